// The page picture of the presentation view: shows a picture at its own
// size and hands the mouse on to the view.
#pragma once

#include <functional>

#include <QImage>
#include <QWidget>

namespace ui {

class KioskPicture : public QWidget {
  Q_OBJECT

 public:
  explicit KioskPicture(QWidget* parent = nullptr);

  // Where the picture comes from; read at each paint.
  std::function<const QImage&()> image;
  // The picture changed in this area: resizes the widget to the picture and
  // repaints the area.
  void pictureChanged(const QRect& area);

  std::function<void(QMouseEvent& event)> onPress;
  std::function<void(QMouseEvent& event)> onMove;
  std::function<void(QMouseEvent& event)> onRelease;
  std::function<void()> onLeave;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
};

}  // namespace ui
