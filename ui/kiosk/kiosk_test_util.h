// Helpers of the presentation view's tests.
#pragma once

#include <memory>
#include <string_view>

#include <QImage>

#include "catalog/sys/xml_node.h"

namespace ui::kiosk_testing {

// The first element of an XML text as the drawing-file reader sees it.
inline catalog::TXMLNode firstNode(std::string_view xml) {
  catalog::TXmlStreamParser parser;
  parser.loadFromMemory(xml);
  catalog::TXMLNodeList nodes = catalog::buildXMLNodeList(parser, "");
  return nodes.empty() ? catalog::TXMLNode() : nodes.front();
}

// A white picture of the given size.
inline QImage whitePage(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

}  // namespace ui::kiosk_testing

#include <cmath>
#include <cstdio>
#include <string>

#include "catalog/sys/bitmap24.h"
#include "ui/renderers/pdf_renderer.h"

namespace ui::kiosk_testing {

// A one-page PDF of the given size in points, with nothing on the page.
inline std::string onePagePdf(double widthPt, double heightPt) {
  std::string pdf = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  char media[96];
  std::snprintf(media, sizeof media, "[0 0 %.2f %.2f]", widthPt, heightPt);
  const std::string objects[] = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      std::string("<< /Type /Page /Parent 2 0 R /MediaBox ") + media + " >>",
  };
  for (std::size_t i = 0; i < 3; ++i) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = pdf.size();
  pdf += "xref\n0 4\n0000000000 65535 f \n";
  for (const std::size_t offset : offsets) {
    char line[24];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    pdf += line;
  }
  pdf += "trailer\n<< /Size 4 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

// A page renderer whose engine output is a page of the right size for the
// resolution: white with a grey frame and a grey band at every inch, so
// pictures of the view show where the page lies. Counts its renderings.
class FakePageRenderer : public TPDFRenderer {
 public:
  explicit FakePageRenderer(int* renderings = nullptr) : renderings_(renderings) {}

 protected:
  std::string renderPageBmp(double dpi) override {
    if (renderings_) ++*renderings_;
    const int w = int(std::nearbyint(docWidth() / 25.4 * dpi)), h = int(std::nearbyint(docHeight() / 25.4 * dpi));
    catalog::sys::Bitmap24 page(w, h);
    page.fill(0xFFFFFF);
    const int inch = std::max(1, int(dpi));
    for (int y = inch; y < h; y += inch) page.fillRect(0, y, w, y + 1, 0xE0E0E0);
    for (int x = inch; x < w; x += inch) page.fillRect(x, 0, x + 1, h, 0xE0E0E0);
    page.fillRect(0, 0, w, 1, 0x808080);
    page.fillRect(0, h - 1, w, h, 0x808080);
    page.fillRect(0, 0, 1, h, 0x808080);
    page.fillRect(w - 1, 0, w, h, 0x808080);
    return catalog::sys::writeBmp(page);
  }

 private:
  int* renderings_;
};

}  // namespace ui::kiosk_testing
