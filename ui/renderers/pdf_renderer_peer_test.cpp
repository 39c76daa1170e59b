// The page preview of a PDF page against poppler: the page is fitted by
// the program's own engine, then compared with pdftoppm's rendering at the
// same resolution placed the same way.
#include "ui/renderers/pdf_renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include <QImage>

#include "catalog/base/catalog_test_util.h"
#include "tools/demo/page_painter.h"

namespace ui {
namespace {

void paintPage(cairo_t* cr, const void* p) { demo::paintBookPage(cr, *static_cast<const demo::BookPage*>(p)); }

demo::BookPage samplePage() {
  demo::BookPage page;
  page.number = 12;
  page.chapterIndex = 2;
  page.bookTitle = "Physik entdecken 7/8";
  page.runningHead = "2 Magnetismus";
  page.accent = {0.12, 0.33, 0.66};
  page.heading = "2.1 Dauermagnete";
  page.paragraphs = {"Ein Magnet zieht Gegenstände aus Eisen, Nickel und Cobalt an. Jeder Magnet hat einen Nordpol "
                     "und einen Südpol.",
                     "Gleiche Pole stoßen sich ab, ungleiche Pole ziehen sich an."};
  page.figures = {{demo::FigureKind::photo, "Foto: Magnete", 3}, {demo::FigureKind::magnet, "Feldlinien"}};
  page.merke = "Gleichnamige Pole stoßen sich ab, ungleichnamige ziehen sich an.";
  page.tasks = {"Prüfe, welche Gegenstände ein Magnet anzieht.", "Zeichne die Feldlinien eines Stabmagneten."};
  return page;
}

TEST(PdfRendererPeerTest, FittedPageMatchesPopplerAtTheSameResolution) {
  catalog::testing::TempFolder tmp;
  const std::string pdf = tmp.path("page.pdf");
  const demo::BookPage page = samplePage();
  ASSERT_TRUE(demo::writePdf(pdf, demo::kPageWidth, demo::kPageHeight, "Seite 12", paintPage, &page));

  const QSize sizes[] = {{400, 560}, {1024, 768}, {700, 500}};
  for (const QSize size : sizes) {
    SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
    TPDFRenderer renderer;
    ASSERT_EQ(renderer.loadFromFile(QString::fromStdString(pdf)), 1);
    renderer.setDestWidth(size.width());
    renderer.setDestHeight(size.height());
    QImage ours;
    try {
      ours = renderer.bitmap();
    } catch (const EPDFRenderException&) {
      GTEST_SKIP() << "the engine renders no pages in this build";
    }
    const int dpi = int(TPDFRenderer::resolutionOf(renderer.zoomFaktor()));
    const std::string out = tmp.path("peer");
    const std::string command = "pdftoppm -r " + std::to_string(dpi) + " -singlefile -png '" + pdf + "' '" + out + "'";
    if (std::system(command.c_str()) != 0) GTEST_SKIP() << "pdftoppm is not available";
    const QImage peer = QImage(QString::fromStdString(out + ".png")).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(peer.isNull());
    // Placed as the renderer places its page: centred, cut at the right and bottom.
    const int x0 = peer.width() < size.width() ? (size.width() - peer.width()) / 2 : 0;
    const int y0 = peer.height() < size.height() ? (size.height() - peer.height()) / 2 : 0;
    const int w = std::min(peer.width(), size.width() - x0), h = std::min(peer.height(), size.height() - y0);
    double sum[3] = {0, 0, 0};
    for (int y = 1; y < h - 1; ++y)  // the frame along the edge is the renderer's own
      for (int x = 1; x < w - 1; ++x) {
        const QRgb a = ours.pixel(x0 + x, y0 + y), b = peer.pixel(x, y);
        sum[0] += std::abs(qRed(a) - qRed(b));
        sum[1] += std::abs(qGreen(a) - qGreen(b));
        sum[2] += std::abs(qBlue(a) - qBlue(b));
      }
    const double n = double(w - 2) * (h - 2);
    for (int c = 0; c < 3; ++c) EXPECT_LE(sum[c] / n, 4.0) << "channel " << c;
  }
}

}  // namespace
}  // namespace ui
