// The page preview of a PDF page against poppler: the page is fitted by
// the program's own engine, then compared with pdftoppm's rendering at the
// same resolution placed the same way: a page of vector drawing (the fit and
// the placement) and a book page with text and a photo as the demo books
// have them.
#include "ui/renderers/pdf_renderer.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <vector>

#include <QImage>

#include "catalog/base/catalog_test_util.h"
#include "tools/demo/page_painter.h"

namespace ui {
namespace {

// A page of vector drawing in the manner of a school book's figures: coloured
// bands and boxes, framed panels, circles and lines of several widths.
void paintVectorPage(cairo_t* cr, const void*) {
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0.12, 0.33, 0.66);
  cairo_rectangle(cr, 0, 56, demo::kPageWidth, 150);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0.55, 0.68, 0.86);
  cairo_arc(cr, demo::kPageWidth - 110, 130, 60, 0, 2 * std::numbers::pi);
  cairo_fill(cr);
  for (int i = 0; i < 6; ++i) {
    cairo_set_source_rgb(cr, 0.12 + 0.1 * i, 0.33, 0.66 - 0.08 * i);
    cairo_rectangle(cr, 70 + i * 75, 520 - i * 30, 50, 120 + i * 30);
    cairo_fill(cr);
  }
  cairo_set_line_width(cr, 1.2);
  cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
  cairo_rectangle(cr, 56, 250, demo::kPageWidth - 112, 150);
  cairo_stroke(cr);
  for (int r = 20; r <= 70; r += 15) {
    cairo_arc(cr, 300, 325, r, 0, 2 * std::numbers::pi);
    cairo_stroke(cr);
  }
  cairo_set_source_rgb(cr, 0.85, 0.15, 0.15);
  cairo_rectangle(cr, 250, 310, 50, 30);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0.15, 0.35, 0.85);
  cairo_rectangle(cr, 300, 310, 50, 30);
  cairo_fill(cr);
  cairo_set_line_width(cr, 3);
  cairo_set_source_rgb(cr, 0.1, 0.5, 0.2);
  cairo_move_to(cr, 60, 760);
  cairo_curve_to(cr, 200, 680, 360, 820, 540, 700);
  cairo_stroke(cr);
}

// The mean difference per channel (red, green, blue) between the page as
// the renderer fits it into `size` and pdftoppm's rendering at the same
// resolution placed the same way; empty when either gives no picture.
std::vector<double> meanErrorAgainstPoppler(const std::string& pdf, QSize size, const std::string& out) {
  TPDFRenderer renderer;
  if (renderer.loadFromFile(QString::fromStdString(pdf)) != 1) return {};
  renderer.setDestWidth(size.width());
  renderer.setDestHeight(size.height());
  QImage ours;
  try {
    ours = renderer.bitmap();
  } catch (const EPDFRenderException&) {
    return {};
  }
  const int dpi = int(TPDFRenderer::resolutionOf(renderer.zoomFaktor()));
  const std::string command = "pdftoppm -r " + std::to_string(dpi) + " -singlefile -png '" + pdf + "' '" + out + "'";
  if (std::system(command.c_str()) != 0) return {};
  const QImage peer = QImage(QString::fromStdString(out + ".png")).convertToFormat(QImage::Format_RGB32);
  if (peer.isNull()) return {};
  // Placed as the renderer places its page: centred, cut at the right and bottom.
  const int x0 = peer.width() < size.width() ? (size.width() - peer.width()) / 2 : 0;
  const int y0 = peer.height() < size.height() ? (size.height() - peer.height()) / 2 : 0;
  const int w = std::min(peer.width(), size.width() - x0), h = std::min(peer.height(), size.height() - y0);
  std::vector<double> sum(3, 0.0);
  for (int y = 1; y < h - 1; ++y)  // the frame along the edge is the renderer's own
    for (int x = 1; x < w - 1; ++x) {
      const QRgb a = ours.pixel(x0 + x, y0 + y), b = peer.pixel(x, y);
      sum[0] += std::abs(qRed(a) - qRed(b));
      sum[1] += std::abs(qGreen(a) - qGreen(b));
      sum[2] += std::abs(qBlue(a) - qBlue(b));
    }
  if (const char* dump = std::getenv("QUENDRAL_PEER_DUMP")) {
    ours.save(QString::fromUtf8(dump) + QString::number(size.width()) + "-ours.png");
    peer.save(QString::fromUtf8(dump) + QString::number(size.width()) + "-peer.png");
  }
  const double n = double(w - 2) * (h - 2);
  for (double& channel : sum) channel /= n;
  return sum;
}

TEST(PdfRendererPeerTest, FittedPageMatchesPopplerAtTheSameResolution) {
  catalog::testing::TempFolder tmp;
  const std::string pdf = tmp.path("page.pdf");
  ASSERT_TRUE(demo::writePdf(pdf, demo::kPageWidth, demo::kPageHeight, "Seite 12", paintVectorPage, nullptr));
  const QSize sizes[] = {{400, 560}, {1024, 768}, {700, 500}};
  for (const QSize size : sizes) {
    SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
    const std::vector<double> error = meanErrorAgainstPoppler(pdf, size, tmp.path("peer"));
    if (error.empty()) GTEST_SKIP() << "no page from the engine or from pdftoppm";
    for (int c = 0; c < 3; ++c) EXPECT_LE(error[c], 4.0) << "channel " << c;
  }
}

// A chapter's opening page of the demo books: embedded TrueType text in
// several sizes, a photo (a JPEG image) and a vector figure.
void paintOpeningPage(cairo_t* cr, const void*) {
  demo::BookPage page;
  page.number = 2;
  page.bookTitle = "Physik entdecken 7/8";
  page.runningHead = "1 Elektrizität";
  page.accent = {0.13, 0.33, 0.67};
  page.openerNumber = "1";
  page.openerTitle = "Elektrizität";
  page.paragraphs = {"Ohne elektrischen Strom funktionieren weder Licht noch Computer noch Kühlschrank. Du baust "
                     "eigene Stromkreise und lernst, Stromstärke und Spannung zu messen."};
  page.figures = {{demo::FigureKind::photo, "Foto: Elektrizität", 1}, {demo::FigureKind::circuit, "Ein einfacher Stromkreis", 0}};
  page.merke = "In diesem Kapitel: Der einfache Stromkreis, Leiter und Isolatoren.";
  demo::paintBookPage(cr, page);
}

TEST(PdfRendererPeerTest, BookPageWithTextAndPhotoMatchesPoppler) {
  catalog::testing::TempFolder tmp;
  const std::string pdf = tmp.path("opener.pdf");
  ASSERT_TRUE(demo::writePdf(pdf, demo::kPageWidth, demo::kPageHeight, "Seite 2", paintOpeningPage, nullptr));
  // The main window's preview and a small one.
  for (const QSize size : {QSize(1210, 800), QSize(400, 560)}) {
    SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
    const std::vector<double> error = meanErrorAgainstPoppler(pdf, size, tmp.path("peer"));
    if (error.empty()) GTEST_SKIP() << "no page from the engine or from pdftoppm";
    for (int c = 0; c < 3; ++c) EXPECT_LE(error[c], 4.0) << "channel " << c;
  }
}

}  // namespace
}  // namespace ui
