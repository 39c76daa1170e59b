/*
 * Loads a PDF through the engine, reads the size of page 1 and renders that page as a picture,
 * either fitted into the destination rectangle by bitmap() or at a zoom-list zoom by renderPage().
 * Both paths call getPageProperties first, then renderAt. renderAt turns the zoom into a
 * whole-number resolution, refuses oversized pages, takes BMP bytes from renderPageBmp and
 * converts them to a QImage. A load must have succeeded at least once before anything renders.
 */
#include "ui/renderers/pdf_renderer.h"

#include <cmath>

#include <QPainter>

#include "catalog/sys/bitmap24.h"
#include "pdf/core/base/pdf_byte_stream.h"
#include "pdf/core/pdf_facade.h"
#include "ui/renderers/bitmap_convert.h"

namespace ui {
namespace {

// Puts the file name in place of %1, so messages read "... [name]"; an empty name gives "[]".
QString withFile(const char* text, const QString& file) { return QString::fromUtf8(text).arg(file); }

}  // namespace

TPDFRenderer::TPDFRenderer() : fPDFLib(std::make_unique<pdf::TVelcaniPDFLibrary1311>()) {}

TPDFRenderer::~TPDFRenderer() = default;

int TPDFRenderer::loadFromFile(const QString& fn) {
  fPDFFileName.clear();
  if (!fPDFLib) return 0;
  // The name is kept even when loading then fails, so later error messages still name the file.
  fPDFFileName = fn;
  const int result = fPDFLib->LoadFromFile(fn.toStdU16String(), u"");
  // Once a load succeeded, fLoaded stays true even if a later load on this renderer fails.
  fLoaded = fLoaded || result == 1;
  return result;
}

bool TPDFRenderer::getPageProperties() {
  if (!fPDFLib || !fLoaded) return false;
  fPDFLib->SelectPage(1);
  fPDFLib->SetMeasurementUnits(1);
  fDocWidth = fPDFLib->PageWidth();
  fDocHeight = fPDFLib->PageHeight();
  return fDocWidth > 0 && fDocHeight > 0;
}

double TPDFRenderer::docWidth() {
  // Zero means not read yet, so a page whose size really is zero is asked for again on every call.
  if (fDocWidth == 0) getPageProperties();
  return fDocWidth;
}

double TPDFRenderer::docHeight() {
  if (fDocHeight == 0) getPageProperties();
  return fDocHeight;
}

double TPDFRenderer::fitZoom(double w, double h, int W, int H) {
  // Equal ratios take the height branch. Example: A4 210 x 297 into 1024 x 768 has 0.707 < 1.333,
  // so the zoom is 768 / (297 * 3.93898) * 100 ≈ 65.65.
  if (w / h > double(W) / H) return W / (w * kPixelsPerMm) * 100;
  return H / (h * kPixelsPerMm) * 100;
}

double TPDFRenderer::zoomOf(const QString& text, double w, double h, int W, int H) {
  // Drops the last character: the "%" of "100%" or the final "e" of "Seitenbreite" and
  // "Seitenhöhe", which then compare against their stems.
  const QString rest = text.left(text.size() - 1);
  bool whole = false;
  const int value = rest.toInt(&whole);
  if (whole) return value;
  if (rest == QStringLiteral("Seitenbreit")) return W / (w * kPixelsPerMm) * 100;
  if (rest == QStringLiteral("Seitenhöh")) return H / (h * kPixelsPerMm) * 100;
  return 1.0;
}

double TPDFRenderer::resolutionOf(double zoom) { return std::nearbyint(zoom); }

std::string TPDFRenderer::renderPageBmp(double dpi) {
  // The engine writes page 1 as a BMP file into the stream. Its result is
  // not needed: a stream without a readable picture is refused by the caller.
  pdf::TMemoryStream stream;
  fPDFLib->RenderPageToStream(dpi, 1, 0, stream);
  return stream.TakeBytes();
}

QImage TPDFRenderer::renderAt(double zoom) {
  // Recorded before the checks, so zoomFaktor changes even when this rendering then throws.
  fZoomFaktor = zoom;
  const double dpi = resolutionOf(zoom);
  // A page that would become a giant picture (an odd page size, a huge
  // zoom) is refused before the engine allocates it.
  const double pixels = (fDocWidth / 25.4 * dpi) * (fDocHeight / 25.4 * dpi);
  // The negated comparisons also refuse NaN. A4 at 66 dpi is about 546 x 772 ≈ 421,000 pixels, far
  // under the 2^26 limit.
  if (!(dpi > 0) || !(pixels <= double(kMaxPixels)))
    throw EPDFRenderException(withFile("Seitenbild zu groß [%1]", fPDFFileName).toStdString());
  const std::string bmp = renderPageBmp(dpi);
  std::string error;
  std::optional<catalog::sys::Bitmap24> page = catalog::sys::readBmp(bmp, &error, kMaxPixels);
  if (!page || page->empty())
    throw EPDFRenderException(withFile("Seitenbild nicht lesbar [%1]", fPDFFileName).toStdString());
  return toImage32(*page);
}

QImage TPDFRenderer::bitmap() {
  if (!fPDFLib) return {};
  if (!getPageProperties())
    throw EPDFRenderException(withFile("Seiten-Eigenschaften nicht bestimmbar [%1]", fPDFFileName).toStdString());
  // Negative destination sizes become 0.
  const int W = std::max(0, int(fDestWidth)), H = std::max(0, int(fDestHeight));
  const QImage page = renderAt(fitZoom(fDocWidth, fDocHeight, W, H));

  QImage dest(W, H, QImage::Format_ARGB32);
  dest.fill(fBackgroundColor);
  QPainter painter(&dest);
  // Source mode copies the page's pixels as they are instead of blending them over the background.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  // A smaller page is centred; a larger one starts at 0 and is cut at the right or bottom.
  const int x = page.width() < W ? (W - page.width()) / 2 : 0;
  const int y = page.height() < H ? (H - page.height()) / 2 : 0;
  painter.drawImage(x, y, page);
  // Any other value draws a one-pixel frame on the outermost rows and columns, over the page.
  if (fBorderColor != 0x1FFFFFFF) {
    painter.setPen(colorOfTColor(fBorderColor));
    painter.drawLine(0, 0, W - 1, 0);
    painter.drawLine(W - 1, 0, W - 1, H - 1);
    painter.drawLine(W - 1, H - 1, 0, H - 1);
    painter.drawLine(0, H - 1, 0, 0);
  }
  return dest;
}

bool TPDFRenderer::renderPage(QImage* toImage, const QString& strProzent) {
  // Emptied first, so a throw below leaves *toImage empty rather than holding an older page.
  if (toImage) *toImage = QImage();
  if (!getPageProperties())
    throw EPDFRenderException(withFile("Seiten-Eigenschaften nicht bestimmbar [%1]", fPDFFileName).toStdString());
  // The destination size matters only for the page-width and page-height texts.
  const QImage page = renderAt(zoomOf(strProzent, fDocWidth, fDocHeight, fDestWidth, fDestHeight));
  if (toImage) *toImage = page;
  return true;
}

}  // namespace ui
