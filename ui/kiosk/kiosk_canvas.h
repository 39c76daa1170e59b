// The drawing surface of the drawing elements: a 32-bit page picture with a
// pen and a brush, drawing the way the elements were designed for (right and
// bottom edges of boxes exclusive, a thin line leaving out its end pixel,
// wide pens centred on the outline, no antialiasing), plus the highlighter
// blend that works on the picture's pixels.
#pragma once

#include <vector>

#include <QImage>
#include <QPainter>
#include <QPoint>

#include "ui/kiosk/kiosk_color.h"

namespace ui {

class KioskCanvas {
 public:
  // image must stay alive and keep its size while the canvas exists; it is
  // converted to Format_RGB32 when it has another format.
  explicit KioskCanvas(QImage& image);
  ~KioskCanvas();
  KioskCanvas(const KioskCanvas&) = delete;
  KioskCanvas& operator=(const KioskCanvas&) = delete;

  QImage& image() { return image_; }
  int width() const { return image_.width(); }
  int height() const { return image_.height(); }

  // Width 1 or less draws one pixel wide. Styles: solid, dotted (previews),
  // dash-dot (the box of a marked ellipse).
  void setPen(WinColor color, int width, Qt::PenStyle style = Qt::SolidLine);
  // A solid brush, or no fill for WinColor::none().
  void setBrush(WinColor color);

  // The box [left, right) x [top, bottom): outline with the pen, inside with
  // the brush.
  void rectangle(int left, int top, int right, int bottom);
  // The ellipse inscribed in that box.
  void ellipse(int left, int top, int right, int bottom);
  // From (x0, y0) to (x1, y1); a one-pixel pen leaves out the end pixel, a
  // wider one has round ends.
  void line(int x0, int y0, int x1, int y1);
  void polyline(const std::vector<QPoint>& points);

  // Mixes the pixels of [left, left + width) x [top, top + height), clipped to
  // the picture, with colour: channel = (pixel x percent + colour x (100 -
  // percent)) / 100. With leaveOutLastEdge the last column and row of the
  // band keep their pixels (as the highlighter has always drawn).
  void blend(int left, int top, int width, int height, WinColor color, int percent, bool leaveOutLastEdge);

 private:
  QPainter& painter();
  void endPainter();

  QImage& image_;
  QPainter painter_;
  QPen pen_;
  QBrush brush_;
  bool penWide_ = false;
};

}  // namespace ui
