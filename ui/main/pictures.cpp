#include "ui/main/pictures.h"

#include <algorithm>

#include <QPainter>
#include <QPainterPath>

namespace ui::pictures {
namespace {

QPixmap blank(int w, int h) {
  QPixmap pixmap(w, h);
  pixmap.fill(Qt::transparent);
  return pixmap;
}

}  // namespace

QPixmap viewMode(int index) {
  static const QColor inks[4] = {QColor(0x40, 0x58, 0x78), QColor(0x22, 0x44, 0x81), QColor(0x58, 0x58, 0x58),
                                 QColor(0xE6, 0x89, 0x00)};
  const QColor ink = inks[std::clamp(index / 4, 0, 3)];
  const int kind = index % 4;
  QPixmap pixmap = blank(24, 24);
  QPainter p(&pixmap);
  if (kind == 3) {
    for (int y = 4; y <= 19; y += 5) {
      p.fillRect(3, y, 3, 3, ink);
      p.fillRect(8, y, 13, 3, ink);
    }
    return pixmap;
  }
  const int boxes = kind + 1;  // big: one box, medium: 2 x 2, small: 3 x 3
  const int cell = 18 / boxes;
  for (int row = 0; row < boxes; ++row)
    for (int col = 0; col < boxes; ++col) p.fillRect(3 + col * cell, 3 + row * cell, cell - 2, cell - 2, ink);
  return pixmap;
}

QPixmap pageArrow(bool next, int size, bool enabled) {
  QPixmap pixmap = blank(size, size);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor ink = enabled ? QColor(0x30, 0x50, 0x80) : QColor(0xB8, 0xB8, 0xB8);
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  const double s = size;
  QPolygonF arrow;
  if (next) arrow << QPointF(s * 0.3, s * 0.18) << QPointF(s * 0.78, s * 0.5) << QPointF(s * 0.3, s * 0.82);
  else arrow << QPointF(s * 0.7, s * 0.18) << QPointF(s * 0.22, s * 0.5) << QPointF(s * 0.7, s * 0.82);
  p.drawPolygon(arrow);
  return pixmap;
}

QPixmap scrollChevron(bool down) {
  QPixmap pixmap = blank(16, 12);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  QPen pen(QColor(0xF0, 0xF0, 0xF0), 2.5);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  p.setPen(pen);
  if (down) p.drawPolyline(QPolygonF({QPointF(3, 3), QPointF(8, 8.5), QPointF(13, 3)}));
  else p.drawPolyline(QPolygonF({QPointF(3, 9), QPointF(8, 3.5), QPointF(13, 9)}));
  return pixmap;
}

QPixmap titleSelect() {
  QPixmap pixmap = blank(20, 20);
  QPainter p(&pixmap);
  const QColor colours[4] = {QColor(0x2E, 0x7D, 0x32), QColor(0x15, 0x65, 0xC0), QColor(0xE6, 0x89, 0x00),
                             QColor(0x8E, 0x24, 0xAA)};
  for (int i = 0; i < 4; ++i) p.fillRect(2 + i * 4, 3 + (i % 2) * 2, 3, 14 - (i % 2) * 2, colours[i]);
  p.fillRect(1, 17, 18, 2, QColor(0x60, 0x60, 0x60));
  return pixmap;
}

QPixmap fullScreen() {
  QPixmap pixmap = blank(24, 24);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor ink(0x4A, 0x55, 0x60);
  p.setPen(QPen(ink, 1.5));
  p.setBrush(QColor(0xE3, 0xEE, 0xF8));
  p.drawRoundedRect(QRectF(3.5, 5.5, 17, 13), 1.5, 1.5);
  QPen arrow(ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(arrow);
  p.setBrush(Qt::NoBrush);
  // Four corners pointing outwards.
  const QPointF corners[4] = {{1.5, 3.5}, {22.5, 3.5}, {1.5, 20.5}, {22.5, 20.5}};
  for (const QPointF& c : corners) {
    const double dx = c.x() < 12 ? 4 : -4;
    const double dy = c.y() < 12 ? 4 : -4;
    p.drawPolyline(QPolygonF({QPointF(c.x() + dx, c.y()), c, QPointF(c.x(), c.y() + dy)}));
  }
  return pixmap;
}

QImage pageTurnButton(bool next) {
  QImage image(30, 54, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(255, 255, 255, 220), 1.5));
  p.setBrush(QColor(0x30, 0x40, 0x58, 150));
  p.drawRoundedRect(QRectF(1, 1, 28, 52), 8, 8);
  QPen pen(Qt::white, 3.5);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  p.setPen(pen);
  if (next) p.drawPolyline(QPolygonF({QPointF(11, 17), QPointF(19, 27), QPointF(11, 37)}));
  else p.drawPolyline(QPolygonF({QPointF(19, 17), QPointF(11, 27), QPointF(19, 37)}));
  p.end();
  return image.convertToFormat(QImage::Format_ARGB32);
}

QPixmap wordMark(const QString& text, const QColor& color, int height) {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(std::max(8, height * 6 / 10));
  font.setBold(true);
  const QFontMetrics fm(font);
  QPixmap pixmap = blank(fm.horizontalAdvance(text) + height + 6, height);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  p.drawEllipse(QRectF(1, height * 0.15, height * 0.7, height * 0.7));
  p.setFont(font);
  p.setPen(color);
  p.drawText(QRect(int(height * 0.7) + 6, 0, pixmap.width(), height), Qt::AlignLeft | Qt::AlignVCenter, text);
  return pixmap;
}

}  // namespace ui::pictures
