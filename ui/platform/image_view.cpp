/*
 * Draws one pixmap into a rectangle chosen by the fit mode, and passes pointer and context-menu
 * events to optional callbacks, each run through guarded. pictureRect does all placement and
 * paintEvent only draws into that rectangle, so the two always agree. The setters call update() so
 * that the next paint uses the new picture or mode.
 */
#include "ui/platform/image_view.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>

#include "ui/platform/exception_guard.h"

namespace ui::platform {

ImageView::ImageView(QWidget* parent) : QWidget(parent) {}

void ImageView::setPicture(const QPixmap& picture) {
  picture_ = picture;
  update();
}

void ImageView::setFit(Fit fit) {
  fit_ = fit;
  update();
}

QRect ImageView::pictureRect() const {
  if (picture_.isNull()) return {};
  // Using the device-independent size means a pixmap with device pixel ratio 2 and 64×64 pixels is
  // laid out as 32×32.
  const QSize natural = picture_.deviceIndependentSize().toSize();
  switch (fit_) {
    case Fit::Natural:
      return QRect(QPoint(0, 0), natural);
    case Fit::Centre:
      // A picture larger than the widget gets negative coordinates and is cropped evenly: 100 wide
      // in 60 starts at x = -20.
      return QRect(QPoint((width() - natural.width()) / 2, (height() - natural.height()) / 2), natural);
    case Fit::Stretch:
      return rect();
    case Fit::Proportional: {
      // For example, 200×100 in a 100×100 widget scales to 100×50 and is placed at (0, 25).
      const QSize scaled = natural.scaled(size(), Qt::KeepAspectRatio);
      return QRect(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled);
    }
  }
  return {};
}

void ImageView::paintEvent(QPaintEvent*) {
  if (picture_.isNull()) return;
  QPainter p(this);
  // Smoothing is turned on only for the modes that scale the picture.
  p.setRenderHint(QPainter::SmoothPixmapTransform, fit_ == Fit::Stretch || fit_ == Fit::Proportional);
  p.drawPixmap(pictureRect(), picture_);
}

}  // namespace ui::platform

namespace ui::platform {

void ImageView::mouseMoveEvent(QMouseEvent* event) {
  if (onMouseMove) guarded([&] { onMouseMove(*event); });
  // The base handler still runs after the callback, so default processing continues.
  QWidget::mouseMoveEvent(event);
}

void ImageView::mouseReleaseEvent(QMouseEvent* event) {
  if (onMouseUp) guarded([&] { onMouseUp(*event); });
  QWidget::mouseReleaseEvent(event);
}

void ImageView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (onDoubleClick) guarded([&] { onDoubleClick(*event); });
  QWidget::mouseDoubleClickEvent(event);
}

void ImageView::contextMenuEvent(QContextMenuEvent* event) {
  // Without a handler the event goes to the base class; with one it ends here.
  if (!onContextPopup) return QWidget::contextMenuEvent(event);
  guarded([&] { onContextPopup(event->globalPos()); });
}

}  // namespace ui::platform
