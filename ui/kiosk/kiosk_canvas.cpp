/*
 * Draws element shapes onto a page picture through one QPainter that is begun lazily and given the
 * current pen and brush on each call. The highlighter blend instead writes straight into the
 * picture's scan lines. blend() ends the painter before it touches pixels, and the next shape call
 * begins it again.
 */
#include "ui/kiosk/kiosk_canvas.h"

#include <algorithm>

#include "catalog/base/graphic_tools.h"

namespace ui {

KioskCanvas::KioskCanvas(QImage& image) : image_(image) {
  // Only these two 32-bit formats are kept because blend() reads each scan line as QRgb values.
  if (image_.format() != QImage::Format_RGB32 && image_.format() != QImage::Format_ARGB32)
    image_ = image_.convertToFormat(QImage::Format_RGB32);
  setPen(kBlack, 1);
  setBrush(WinColor::none());
}

KioskCanvas::~KioskCanvas() { endPainter(); }

QPainter& KioskCanvas::painter() {
  // A null image never gets a painter, which is why each drawing call checks isNull() first.
  if (!painter_.isActive() && !image_.isNull()) {
    painter_.begin(&image_);
    painter_.setRenderHint(QPainter::Antialiasing, false);
  }
  // Pen and brush are set again on each call because rectangle() changes the join style of the
  // painter's pen for its own drawing.
  painter_.setPen(pen_);
  painter_.setBrush(brush_);
  return painter_;
}

void KioskCanvas::endPainter() {
  if (painter_.isActive()) painter_.end();
}

void KioskCanvas::setPen(WinColor color, int width, Qt::PenStyle style) {
  // For example, width 3 gives round joins and round caps, while width 0 or 1 gives a one-pixel
  // pen with flat caps and mitred corners.
  penWide_ = width > 1;
  pen_ = QPen(color.toQColor());
  pen_.setWidth(std::max(1, width));
  pen_.setStyle(style);
  pen_.setJoinStyle(penWide_ ? Qt::RoundJoin : Qt::MiterJoin);
  pen_.setCapStyle(penWide_ ? Qt::RoundCap : Qt::FlatCap);
}

void KioskCanvas::setBrush(WinColor color) { brush_ = color.isNone() ? QBrush(Qt::NoBrush) : QBrush(color.toQColor()); }

namespace {

// Pixel centres of the outline of [left, right) x [top, bottom).
QRectF outlineOf(int left, int top, int right, int bottom) {
  // For example, the box (10, 20, 14, 23) becomes QRectF(10.5, 20.5, 3, 2), so a one-pixel outline
  // covers columns 10 to 13 and rows 20 to 22, keeping right and bottom exclusive.
  return QRectF(left + 0.5, top + 0.5, double(right) - left - 1, double(bottom) - top - 1);
}

}  // namespace

void KioskCanvas::rectangle(int left, int top, int right, int bottom) {
  if (image_.isNull()) return;
  QPainter& p = painter();
  QPen pen = pen_;
  // The corners of boxes stay square even with a wide pen.
  pen.setJoinStyle(Qt::MiterJoin);
  p.setPen(pen);
  p.drawRect(outlineOf(left, top, right, bottom));
}

void KioskCanvas::ellipse(int left, int top, int right, int bottom) {
  if (image_.isNull()) return;
  painter().drawEllipse(outlineOf(left, top, right, bottom));
}

void KioskCanvas::line(int x0, int y0, int x1, int y1) {
  if (image_.isNull()) return;
  painter().drawLine(QPoint(x0, y0), QPoint(x1, y1));
}

void KioskCanvas::polyline(const std::vector<QPoint>& points) {
  if (image_.isNull() || points.size() < 2) return;
  painter().drawPolyline(points.data(), int(points.size()));
}

void KioskCanvas::blend(int left, int top, int width, int height, WinColor color, int percent, bool leaveOutLastEdge) {
  if (image_.isNull() || width <= 0 || height <= 0) return;
  endPainter();
  // long long keeps left + width from overflowing int before the band is clipped to the picture.
  const long long right = (long long)left + width - (leaveOutLastEdge ? 1 : 0);
  const long long bottom = (long long)top + height - (leaveOutLastEdge ? 1 : 0);
  // For example, left -5, width 10 with leaveOutLastEdge gives right 4, so columns 0 to 3 are
  // blended.
  const int x0 = std::max(left, 0), y0 = std::max(top, 0);
  const int x1 = int(std::min<long long>(right, image_.width()));
  const int y1 = int(std::min<long long>(bottom, image_.height()));
  if (x1 <= x0 || y1 <= y0) return;
  // percent is clamped to 0..100 before BlendChannel mixes each channel, and the pixel's alpha is
  // kept as it was.
  const unsigned share = unsigned(std::clamp(percent, 0, 100));
  const auto red = uint8_t(color.red()), green = uint8_t(color.green()), blue = uint8_t(color.blue());
  for (int y = y0; y < y1; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image_.scanLine(y));
    for (int x = x0; x < x1; ++x) {
      const QRgb px = row[x];
      row[x] = qRgba(catalog::BlendChannel(uint8_t(qRed(px)), red, share),
                     catalog::BlendChannel(uint8_t(qGreen(px)), green, share),
                     catalog::BlendChannel(uint8_t(qBlue(px)), blue, share), qAlpha(px));
    }
  }
}

}  // namespace ui
