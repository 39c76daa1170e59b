// A vertical track bar over a range of positions (for example from a
// negative value up to 0, the top at 0). The position can be set without
// firing the change handler, which the lists use when they move it to
// follow their own scrolling.
#pragma once

#include <functional>

#include <QImage>
#include <QSlider>

namespace ui::platform {

class TrackBar : public QSlider {
  Q_OBJECT

 public:
  explicit TrackBar(QWidget* parent = nullptr);

  void setRange(int min, int max);
  int position() const { return value(); }
  // With `notify` false the change handler does not run.
  void setPosition(int position, bool notify = true);

  // Pictures of the thumb and of the two step buttons, each as normal,
  // pressed and under the pointer. With a thumb picture the bar draws
  // itself: the button toward the top at the top and the other at the
  // bottom (when they have pictures), the thumb between them; a null thumb
  // draws the platform's slider.
  struct Pictures {
    QImage up[3];
    QImage down[3];
    QImage thumb[3];
  };
  void setPictures(const Pictures& pictures);
  const Pictures& pictures() const { return pictures_; }
  // The parts of a bar that draws itself; empty otherwise.
  QRect upButtonRect() const;
  QRect downButtonRect() const;
  QRect thumbRect() const;

  // Runs when the position changes (user or setPosition with notify).
  std::function<void(int position)> onChange;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  enum class Part { None, Up, Down, Thumb };
  bool drawsItself() const { return !pictures_.thumb[0].isNull(); }
  QRect track() const;
  int valueAt(int y) const;
  Part partAt(const QPoint& pos) const;
  const QImage& pictureOf(const QImage (&states)[3], Part part) const;

  Pictures pictures_;
  Part pressed_ = Part::None;
  Part hot_ = Part::None;
  int dragOffset_ = 0;
};

}  // namespace ui::platform
