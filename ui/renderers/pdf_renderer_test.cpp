/*
 * Tests the zoom arithmetic directly and the rendering through FakeEngineRenderer, which replaces
 * the engine's BMP with a page whose every pixel encodes its own position. Reading a pixel of the
 * result therefore shows exactly which page pixel landed there, proving the page was moved and cut
 * but not scaled. PdfRendererTest writes its PDFs into a temporary folder. Failures are checked
 * with renderers that were never loaded, loaded a missing or invalid file, or loaded a page of
 * zero height.
 */
#include "ui/renderers/pdf_renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "catalog/base/catalog_test_util.h"
#include "catalog/sys/bitmap24.h"

namespace ui {
namespace {

// A one-page PDF with an empty page of w x h points.
std::string onePagePdf(double w, double h) {
  std::string pdf = "%PDF-1.4\n";
  std::string offsets;
  const std::string objects[] = {
      "<</Type/Catalog/Pages 2 0 R>>",
      "<</Type/Pages/Kids[3 0 R]/Count 1>>",
      "<</Type/Page/Parent 2 0 R/MediaBox[0 0 " + std::to_string(w) + " " + std::to_string(h) + "]>>",
  };
  // Each object's byte offset is taken before the object is appended, as the xref table needs;
  // every entry is exactly 20 bytes.
  for (int i = 0; i < 3; ++i) {
    char entry[32];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", pdf.size());
    offsets += entry;
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  // startxref points at the byte where "xref" begins; Size 4 counts the free object 0 plus the
  // three objects.
  const std::size_t xref = pdf.size();
  pdf += "xref\n0 4\n0000000000 65535 f \n" + offsets + "trailer\n<</Size 4/Root 1 0 R>>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

// Stands in for the engine: the page as a BMP of the size the resolution
// gives, each pixel telling its own position.
class FakeEngineRenderer : public TPDFRenderer {
 public:
  double lastDpi = 0;

  // Red is x % 256, green y % 256, blue packs x / 256 and 16 * (y / 256), so positions below 4096
  // stay distinct; (300, 400) gives red 44, green 144, blue 17.
  static uint32_t colourAt(int x, int y) { return uint32_t(x % 256) | uint32_t(y % 256) << 8 | uint32_t(x / 256 + 16 * (y / 256)) << 16; }

 protected:
  std::string renderPageBmp(double dpi) override {
    lastDpi = dpi;
    // The fake rounds the page size at the given resolution, as a real rendering of A4 would come
    // out.
    const int w = int(std::lround(docWidth() / 25.4 * dpi));
    const int h = int(std::lround(docHeight() / 25.4 * dpi));
    catalog::sys::Bitmap24 page(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) page.setPixel(x, y, colourAt(x, y));
    return catalog::sys::writeBmp(page);
  }
};

// The low byte of the TColor value is red, the third byte blue; qRgb makes the result opaque.
QRgb rgbOf(uint32_t tcolor) { return qRgb(int(tcolor & 0xFF), int((tcolor >> 8) & 0xFF), int((tcolor >> 16) & 0xFF)); }

class PdfRendererTest : public ::testing::Test {
 protected:
  // 595.2756 x 841.8898 points is A4, 210 x 297 mm.
  QString a4() { return QString::fromStdString(tmp_.write("a4.pdf", onePagePdf(595.2756, 841.8898))); }
  catalog::testing::TempFolder tmp_;
};

TEST(PdfRendererFitTest, ZoomAndResolution) {
  struct Case {
    double w, h;
    int W, H;
    double zoom;
    double dpi;
  };
  // Worked dpi values: 65.65 gives 66, 87.53 gives 88, 50.77 gives 51; the last case is fitted by
  // the height as 297 / 1169.88 * 100 ≈ 25.39, giving 25.
  const Case cases[] = {
      {210, 297, 1024, 768, 768 / (297 * 3.93898) * 100, 66},   // the height limits
      {297, 210, 1024, 768, 1024 / (297 * 3.93898) * 100, 88},  // landscape: the width limits
      {200, 100, 400, 200, 200 / (100 * 3.93898) * 100, 51},    // equal ratios: the height branch
      {210, 297, 400, 297, 297 / (297 * 3.93898) * 100, 25},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(TPDFRenderer::fitZoom(c.w, c.h, c.W, c.H), c.zoom) << c.W << "x" << c.H;
    EXPECT_EQ(TPDFRenderer::resolutionOf(TPDFRenderer::fitZoom(c.w, c.h, c.W, c.H)), c.dpi) << c.W << "x" << c.H;
  }
  // Halves go to the even neighbour.
  EXPECT_EQ(TPDFRenderer::resolutionOf(66.5), 66);
  EXPECT_EQ(TPDFRenderer::resolutionOf(67.5), 68);
}

TEST(PdfRendererFitTest, ZoomTexts) {
  // The two page texts use the destination 1000 x 700; an empty text falls through like any
  // unknown one.
  const std::pair<const char*, double> cases[] = {
      {"100%", 100},
      {"25%", 25},
      {"Seitenbreite", 1000 / (210 * 3.93898) * 100},
      {"Seitenhöhe", 700 / (297 * 3.93898) * 100},
      {"xyz", 1},
      {"", 1},
  };
  for (const auto& [text, zoom] : cases)
    EXPECT_DOUBLE_EQ(TPDFRenderer::zoomOf(QString::fromUtf8(text), 210, 297, 1000, 700), zoom) << text;
}

TEST_F(PdfRendererTest, ThePageIsCentredAndCutNeverScaled) {
  FakeEngineRenderer renderer;
  ASSERT_EQ(renderer.loadFromFile(a4()), 1);
  renderer.setBorderColor(0x5D5D5D);
  renderer.setBgColor(0xFFEEEEEE);
  const QImage image = renderer.bitmap();
  ASSERT_EQ(image.size(), QSize(1024, 768));
  // A4 into the default 1024 x 768 is fitted by the height: zoom ≈ 65.65, rendered at 66 dpi.
  EXPECT_EQ(renderer.lastDpi, 66);
  EXPECT_NEAR(renderer.zoomFaktor(), 65.65, 0.01);
  // At 66 dpi the page is 546 x 772: centred horizontally at 239, cut at
  // the bottom (772 > 768 rows).
  const int left = (1024 - 546) / 2;
  EXPECT_EQ(image.pixel(left - 1, 100), 0xFFEEEEEEu);
  // The destination pixel at the page's left edge holds page column 0, so the page was shifted,
  // not scaled.
  EXPECT_EQ(image.pixel(left, 100), rgbOf(FakeEngineRenderer::colourAt(0, 100)));
  EXPECT_EQ(image.pixel(left + 300, 400), rgbOf(FakeEngineRenderer::colourAt(300, 400)));
  // Row 766 is the last inner row; row 767 is frame, and page rows 768 to 771 are cut.
  EXPECT_EQ(image.pixel(left + 545, 766), rgbOf(FakeEngineRenderer::colourAt(545, 766)));
  EXPECT_EQ(image.pixel(left + 546, 100), 0xFFEEEEEEu);
  // The frame runs along the destination's edge.
  for (const QPoint p : {QPoint(0, 0), QPoint(500, 0), QPoint(1023, 300), QPoint(600, 767), QPoint(0, 400)})
    EXPECT_EQ(image.pixel(p), 0xFF5D5D5Du) << p.x() << "," << p.y();
}

TEST_F(PdfRendererTest, ZoomListRendersAtItsOwnSize) {
  FakeEngineRenderer renderer;
  ASSERT_EQ(renderer.loadFromFile(a4()), 1);
  renderer.setDestWidth(1000);
  QImage image;
  ASSERT_TRUE(renderer.renderPage(&image, QStringLiteral("100%")));
  EXPECT_EQ(renderer.lastDpi, 100);
  // 100 dpi gives 210 / 25.4 * 100 ≈ 826.8 and 297 / 25.4 * 100 ≈ 1169.3 pixels, so 827 x 1169;
  // this path is not cut to the destination.
  EXPECT_EQ(image.size(), QSize(827, 1169));
  ASSERT_TRUE(renderer.renderPage(&image, QStringLiteral("Seitenbreite")));
  // For a width of 1000: 1000 / (210 * 3.93898) * 100 ≈ 120.9, so 121 dpi.
  EXPECT_EQ(renderer.lastDpi, 121);
  // 100000 dpi would mean about 9.7e11 pixels, refused before renderPageBmp is called.
  EXPECT_THROW(renderer.renderPage(&image, QStringLiteral("100000%")), EPDFRenderException);
  EXPECT_TRUE(image.isNull());  // emptied before the failure
}

TEST_F(PdfRendererTest, FailuresRaiseTheRenderException) {
  TPDFRenderer notLoaded;
  try {
    notLoaded.bitmap();
    FAIL() << "no exception";
  } catch (const EPDFRenderException& e) {
    // Never loaded, so no file name: the brackets stay empty.
    EXPECT_STREQ(e.what(), "Seiten-Eigenschaften nicht bestimmbar []");
  }
  TPDFRenderer missing;
  const QString none = QString::fromStdString(tmp_.path("none.pdf"));
  EXPECT_EQ(missing.loadFromFile(none), 0);
  try {
    missing.bitmap();
    FAIL() << "no exception";
  } catch (const EPDFRenderException& e) {
    EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Seiten-Eigenschaften nicht bestimmbar [") + none + "]");
  }
  TPDFRenderer garbage;
  EXPECT_EQ(garbage.loadFromFile(QString::fromStdString(tmp_.write("x.pdf", "no pdf at all"))), 0);
  EXPECT_THROW(garbage.bitmap(), EPDFRenderException);
  // A page of no size.
  TPDFRenderer flat;
  // A MediaBox of zero height still loads, but getPageProperties then reports false.
  ASSERT_EQ(flat.loadFromFile(QString::fromStdString(tmp_.write("flat.pdf", onePagePdf(595, 0)))), 1);
  EXPECT_THROW(flat.bitmap(), EPDFRenderException);
}

}  // namespace
}  // namespace ui
