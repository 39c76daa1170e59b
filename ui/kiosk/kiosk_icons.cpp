/*
 * Paints the kiosk view's toolbar and palette icons in code rather than loading image files. Each
 * public function hands a drawing lambda to drawn, which makes a transparent square pixmap of the
 * requested size and scales a painter so every shape is laid out on a 32 by 32 grid. It then runs
 * the lambda and wraps the pixmap in a QIcon. icon picks a shape per Icon value, itemIcon decodes
 * a numeric tag into a shape and stroke width, and colorIcon draws a colour swatch; the helpers
 * share the grid coordinates and the three module colours.
 */
#include "ui/kiosk/kiosk_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace ui::kiosk_icons {

namespace {

const QColor kInk(0x33, 0x33, 0x33);
const QColor kBlue(0x1F, 0x5F, 0xB0);
const QColor kRedInk(0xC8, 0x28, 0x28);

// Draws on a 32 x 32 grid scaled to the picture.
template <class Draw>
QIcon drawn(int size, Draw&& draw) {
  // The fill is needed because a new QPixmap holds undefined pixels, which would otherwise show
  // around the shapes. Example: size 24 scales by 0.75, so grid point (16, 16) lands at (12, 12).
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.scale(size / 32.0, size / 32.0);
  draw(p);
  // Ending the painter first makes sure all painting is finished before the pixmap goes into the
  // icon.
  p.end();
  return QIcon(pixmap);
}

QPen pen(const QColor& color, double width) {
  QPen pen(color, width);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  return pen;
}

// dir is expected to be a unit vector; n is dir turned a quarter turn, giving a triangle with its
// point at tip and its base 6 units back, 5 units to each side. Example: tip (16, 3), dir (0, -1)
// gives n (1, 0) and base corners (21, 9) and (11, 9). It fills with the current pen colour, so
// callers set the pen first.
void arrowHead(QPainter& p, QPointF tip, QPointF dir) {
  const QPointF n(-dir.y(), dir.x());
  QPainterPath head;
  head.moveTo(tip);
  head.lineTo(tip - dir * 6 + n * 5);
  head.lineTo(tip - dir * 6 - n * 5);
  head.closeSubpath();
  p.fillPath(head, p.pen().color());
}

// A speech bubble: rounded box, a tail from its lower left edge, and two thinner text lines
// inside.
void noteShape(QPainter& p) {
  p.setPen(pen(QColor(0x90, 0xB9, 0xD7), 2.5));
  p.setBrush(Qt::white);
  p.drawRoundedRect(QRectF(3, 5, 26, 18), 2, 2);
  p.drawLine(QPointF(8, 23), QPointF(8, 29));
  p.drawLine(QPointF(8, 29), QPointF(15, 23));
  p.setPen(pen(QColor(0x90, 0xB9, 0xD7), 1.5));
  p.drawLine(QPointF(8, 12), QPointF(24, 12));
  p.drawLine(QPointF(8, 16), QPointF(21, 16));
}

// Draws an open tray of three sides in ink, then a blue shaft from a to b with its arrow head at
// b.
void box(QPainter& p, QPointF a, QPointF b, bool arrowIn) {
  p.setPen(pen(kInk, 2));
  p.setBrush(Qt::NoBrush);
  p.drawLine(QPointF(5, 18), QPointF(5, 28));
  p.drawLine(QPointF(5, 28), QPointF(27, 28));
  p.drawLine(QPointF(27, 28), QPointF(27, 18));
  p.setPen(pen(kBlue, 3));
  p.drawLine(a, b);
  arrowHead(p, arrowIn ? b : b, arrowIn ? QPointF(0, 1) : QPointF(0, -1));
}

}  // namespace

// Each call gets a fresh painter from drawn, so cases that never set a brush, such as Rectangle
// and Ellipse, draw outlines only.
QIcon icon(Icon which, int size) {
  return drawn(size, [which](QPainter& p) {
    switch (which) {
      case Icon::Move: {
        p.setPen(pen(kInk, 2));
        p.drawLine(QPointF(16, 5), QPointF(16, 27));
        p.drawLine(QPointF(5, 16), QPointF(27, 16));
        arrowHead(p, {16, 3}, {0, -1});
        arrowHead(p, {16, 29}, {0, 1});
        arrowHead(p, {3, 16}, {-1, 0});
        arrowHead(p, {29, 16}, {1, 0});
        break;
      }
      case Icon::Select: {
        QPainterPath arrow;
        arrow.moveTo(9, 4);
        arrow.lineTo(9, 25);
        arrow.lineTo(14, 20);
        arrow.lineTo(18, 28);
        arrow.lineTo(21, 26.5);
        arrow.lineTo(17, 19);
        arrow.lineTo(24, 19);
        arrow.closeSubpath();
        p.setPen(pen(kInk, 1.5));
        p.setBrush(Qt::white);
        p.drawPath(arrow);
        break;
      }
      case Icon::Rectangle:
        p.setPen(pen(kInk, 2.5));
        p.drawRect(QRectF(4, 8, 24, 16));
        break;
      case Icon::Ellipse:
        p.setPen(pen(kInk, 2.5));
        p.drawEllipse(QRectF(3, 7, 26, 18));
        break;
      case Icon::Marker: {
        p.fillRect(QRectF(3, 12, 26, 9), QColor(0xFF, 0xE0, 0x30, 200));
        p.setPen(pen(kInk, 1.5));
        p.drawLine(QPointF(6, 16.5), QPointF(26, 16.5));
        QPainterPath tip;
        tip.moveTo(20, 10);
        tip.lineTo(28, 2);
        tip.lineTo(31, 5);
        tip.lineTo(23, 13);
        tip.closeSubpath();
        p.setBrush(QColor(0xF0, 0xC0, 0x10));
        p.drawPath(tip);
        break;
      }
      case Icon::Line:
        p.setPen(pen(kInk, 2.5));
        p.drawLine(QPointF(5, 27), QPointF(27, 5));
        break;
      case Icon::Pen: {
        QPainterPath wave;
        wave.moveTo(3, 22);
        wave.cubicTo(9, 6, 13, 30, 19, 16);
        wave.cubicTo(22, 9, 26, 12, 29, 8);
        p.setPen(pen(kInk, 2.5));
        p.drawPath(wave);
        break;
      }
      case Icon::Note:
        noteShape(p);
        break;
      case Icon::Delete:
        p.setPen(pen(kRedInk, 3.5));
        p.drawLine(QPointF(8, 8), QPointF(24, 24));
        p.drawLine(QPointF(24, 8), QPointF(8, 24));
        break;
      case Icon::DeleteAll:
        p.setPen(pen(kInk, 2));
        p.setBrush(QColor(0xE8, 0xE8, 0xE8));
        p.drawRect(QRectF(8, 9, 16, 19));
        p.drawLine(QPointF(5, 8), QPointF(27, 8));
        p.drawLine(QPointF(13, 5), QPointF(19, 5));
        p.setPen(pen(kRedInk, 2));
        p.drawLine(QPointF(13, 13), QPointF(13, 24));
        p.drawLine(QPointF(19, 13), QPointF(19, 24));
        break;
      case Icon::Export:
        box(p, {16, 22}, {16, 5}, false);
        break;
      case Icon::Import:
        box(p, {16, 4}, {16, 21}, true);
        break;
      case Icon::PrevPage:
      case Icon::NextPage: {
        QPainterPath triangle;
        // Both page arrows share one triangle, mirrored: the next arrow points right from x 10 to
        // 25, the previous one left from x 22 to 7.
        const bool next = which == Icon::NextPage;
        triangle.moveTo(next ? 10 : 22, 5);
        triangle.lineTo(next ? 25 : 7, 16);
        triangle.lineTo(next ? 10 : 22, 27);
        triangle.closeSubpath();
        p.setPen(pen(kBlue.darker(120), 1.5));
        p.setBrush(kBlue);
        p.drawPath(triangle);
        break;
      }
      case Icon::Close:
        p.setPen(pen(kInk, 1.5));
        p.setBrush(QColor(0xD0, 0x40, 0x40));
        p.drawEllipse(QRectF(3, 3, 26, 26));
        p.setPen(pen(Qt::white, 3));
        p.drawLine(QPointF(11, 11), QPointF(21, 21));
        p.drawLine(QPointF(21, 11), QPointF(11, 21));
        break;
    }
  });
}

// The tens digit of tag picks the shape (0 rectangle, 1 ellipse, 2 marker band, 3 wave, 4 line)
// and the ones digit the width: 1 gives 1.5, 2 gives 3.5, 4 a light blue fill with a 1.5 outline,
// any other 6. Groups outside 0 to 4 yield a blank icon. Example: tag 14 is a filled ellipse.
QIcon itemIcon(int tag, int size) {
  const int group = tag / 10, item = tag % 10;
  const bool filled = item == 4;
  const double width = filled ? 1.5 : item == 1 ? 1.5 : item == 2 ? 3.5 : 6;
  return drawn(size, [=](QPainter& p) {
    QPen line = pen(kInk, width);
    line.setJoinStyle(Qt::MiterJoin);
    p.setPen(line);
    p.setBrush(filled ? QBrush(kBlue.lighter(150)) : QBrush(Qt::NoBrush));
    switch (group) {
      case 0:
        p.drawRect(QRectF(5, 8, 22, 16));
        break;
      case 1:
        p.drawEllipse(QRectF(4, 7, 24, 18));
        break;
      case 2:
        // The band is 2.4 times the width tall, centred on y 16; tag 23 gives width 6 and a band
        // from 8.8 to 23.2.
        p.fillRect(QRectF(3, 16 - width * 1.2, 26, width * 2.4), QColor(0xFF, 0xE0, 0x30, 210));
        break;
      case 3: {
        QPainterPath wave;
        wave.moveTo(3, 22);
        wave.cubicTo(9, 6, 13, 30, 19, 16);
        wave.cubicTo(22, 9, 26, 12, 29, 8);
        p.drawPath(wave);
        break;
      }
      case 4:
        // Rebuilding the pen through pen() restores the round join for the line, undoing the mitre
        // set above.
        p.setPen(pen(kInk, width));
        p.drawLine(QPointF(5, 27), QPointF(27, 5));
        break;
      default:
        break;
    }
  });
}

QIcon colorIcon(WinColor color, int size) {
  return drawn(size, [color](QPainter& p) {
    p.setPen(pen(kInk, 1.5));
    p.setBrush(color.toQColor());
    p.drawRoundedRect(QRectF(5, 5, 22, 22), 3, 3);
  });
}

}  // namespace ui::kiosk_icons
