/*
 * Shrinks a JPEG page into a destination picture. The constructor only loads the file's bytes;
 * resizedBitmap32 decodes them, places the picture with placedRect, resamples it onto a
 * background-filled canvas, draws the optional frame, then the button pictures, whose drawn
 * rectangles become the hot ranges. The source is cleared after decoding, so a later call decodes
 * an empty source.
 */
#include "ui/renderers/jpg_renderer.h"

#include <algorithm>
#include <cmath>

#include <QFile>
#include <QPainter>

#include "catalog/sys/jpeg_image.h"
#include "ui/renderers/bitmap_convert.h"

namespace ui {
namespace {

// Preview files larger than this are not read (a JPEG page preview is a
// few hundred kilobytes).
constexpr qint64 kMaxFileSize = qint64(256) << 20;
// How far a button picture may reach beyond the picture's edge.
constexpr int kButtonOverhang = 6;

}  // namespace

TJPGRenderer::TJPGRenderer(const QString& pathAndFileName, TResamplerType resamplerMode)
    : fResamplingMode(resamplerMode), fHotRangePrev(ltrb(-1, -1, -1, -1)), fHotRangeNext(ltrb(-1, -1, -1, -1)) {
  QFile file(pathAndFileName);
  if (!file.open(QIODevice::ReadOnly)) return;
  // Allocated as soon as the file opens, so an oversized file leaves an empty source that reaches
  // the decoder instead of giving a null picture.
  fJPGSource = std::make_unique<std::string>();
  if (file.size() > kMaxFileSize) return;  // read as empty: not a JPEG
  const QByteArray bytes = file.readAll();
  fJPGSource->assign(bytes.constData(), std::size_t(bytes.size()));
}

TJPGRenderer::~TJPGRenderer() = default;

void TJPGRenderer::setBtnPrevPage(const QImage& picture) {
  if (!picture.isNull()) fPictBtnPrev = picture.copy();
}

void TJPGRenderer::setBtnNextPage(const QImage& picture) {
  if (!picture.isNull()) fPictBtnNext = picture.copy();
}

QRect TJPGRenderer::placedRect(int sourceWidth, int sourceHeight, int destWidth, int destHeight) {
  int w = sourceWidth, h = sourceHeight;
  if (sourceWidth > destWidth || sourceHeight > destHeight) {
    // The smaller ratio makes both sides fit: 620 x 877 into 400 x 297 gives min(0.645, 0.339), so
    // w = floor(209.96) = 209 and h = 297, which the epsilon keeps from falling to 296.
    const double scale = std::min(double(destWidth) / sourceWidth, double(destHeight) / sourceHeight);
    // Floor, but a size that is whole up to the rounding error of the
    // division (the side that limits) stays whole.
    w = int(std::floor(sourceWidth * scale + 1e-7));
    h = int(std::floor(sourceHeight * scale + 1e-7));
  }
  // Spare pixels split with floor: (400 - 209) / 2 = 95.5 gives left 95.
  const int left = int(std::floor((destWidth - w) / 2.0));
  const int top = int(std::floor((destHeight - h) / 2.0));
  return QRect(left, top, w, h);
}

int TJPGRenderer::prevButtonLeft(const QRect& placed, int buttonWidth) {
  // The button is centred on the left edge but reaches at most 6 pixels left of 0: a 40-wide
  // button at left 0 gives -20, clamped to -6.
  return std::max(placed.left() - buttonWidth / 2, -kButtonOverhang);
}

int TJPGRenderer::nextButtonLeft(const QRect& placed, int buttonWidth, int destWidth) {
  const int right = placed.left() + placed.width();
  int x = right - buttonWidth / 2;
  // The right end may reach destWidth + 6: 480 + 40 = 520 exceeds 506, so x becomes 500 - 40 + 6 =
  // 466.
  if (x + buttonWidth > destWidth + kButtonOverhang) x = destWidth - buttonWidth + kButtonOverhang;
  return x;
}

QImage TJPGRenderer::resizedBitmap32() {
  if (!fJPGSource) return {};
  std::string error;
  std::optional<catalog::sys::Bitmap24> decoded = catalog::sys::decodeJpeg(*fJPGSource, {}, nullptr, &error);
  // One renderer yields one picture.
  fJPGSource->clear();
  if (!decoded || decoded->empty()) throw EJPEGError("JPEG error: " + error);
  const QImage source = toImage32(*decoded);

  // Negative destination sizes become 0.
  const int W = std::max(0, int(fDestWidth)), H = std::max(0, int(fDestHeight));
  QImage dest(W, H, QImage::Format_ARGB32);
  dest.fill(fBackgroundColor);
  const QRect placed = placedRect(source.width(), source.height(), W, H);
  resampleInto(source, dest, placed, fResamplingMode);

  QPainter painter(&dest);
  // The frame runs along the outermost pixels of the placed rectangle, hence r - 1 and b - 1.
  if (fBorderColor != 0x1FFFFFFF) {
    painter.setPen(colorOfTColor(fBorderColor));
    const int l = placed.left(), t = placed.top();
    const int r = l + placed.width(), b = t + placed.height();
    painter.drawLine(l, t, r - 1, t);
    painter.drawLine(r - 1, t, r - 1, b - 1);
    painter.drawLine(r - 1, b - 1, l, b - 1);
    painter.drawLine(l, b - 1, l, t);
  }
  if (!fPictBtnPrev.isNull()) {
    const int x = prevButtonLeft(placed, fPictBtnPrev.width());
    // Vertically centred on the placed picture with integer division: (297 - 24) / 2 = 136.
    const int y = placed.top() + (placed.height() - fPictBtnPrev.height()) / 2;
    painter.drawImage(x, y, fPictBtnPrev);
    fHotRangePrev = QRect(x, y, fPictBtnPrev.width(), fPictBtnPrev.height());
  }
  if (!fPictBtnNext.isNull()) {
    const int x = nextButtonLeft(placed, fPictBtnNext.width(), W);
    const int y = placed.top() + (placed.height() - fPictBtnNext.height()) / 2;
    painter.drawImage(x, y, fPictBtnNext);
    fHotRangeNext = QRect(x, y, fPictBtnNext.width(), fPictBtnNext.height());
  }
  return dest;
}

}  // namespace ui
