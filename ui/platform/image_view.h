// Shows one picture: at its own size, centred, stretched, or scaled to fit
// with its aspect kept. Without a picture it shows nothing (a missing
// picture is never an error).
#pragma once

#include <functional>

#include <QPixmap>
#include <QWidget>

namespace ui::platform {

class ImageView : public QWidget {
  Q_OBJECT

 public:
  enum class Fit { Natural, Centre, Stretch, Proportional };

  explicit ImageView(QWidget* parent = nullptr);

  void setPicture(const QPixmap& picture);
  const QPixmap& picture() const { return picture_; }
  void setFit(Fit fit);
  Fit fit() const { return fit_; }

  // Where the picture is drawn inside the widget.
  QRect pictureRect() const;

  // Pointer handlers (each run inside the program's exception guard).
  std::function<void(QMouseEvent& event)> onMouseMove;
  std::function<void(QMouseEvent& event)> onMouseUp;
  std::function<void(QMouseEvent& event)> onDoubleClick;
  // A context menu was asked for at a global position.
  std::function<void(const QPoint& globalPos)> onContextPopup;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  QPixmap picture_;
  Fit fit_ = Fit::Natural;
};

}  // namespace ui::platform
