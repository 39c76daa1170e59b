#include "ui/platform/track_bar.h"

#include <algorithm>
#include <cmath>

#include <QMouseEvent>
#include <QPainter>

#include "ui/platform/exception_guard.h"

namespace ui::platform {

TrackBar::TrackBar(QWidget* parent) : QSlider(Qt::Vertical, parent) {
  setTickPosition(QSlider::NoTicks);
  setPageStep(1);
  setSingleStep(1);
  connect(this, &QSlider::valueChanged, this, [this](int v) {
    if (!onChange) return;
    auto handler = onChange;
    guarded([&] { handler(v); });
  });
}

void TrackBar::setRange(int min, int max) {
  const QSignalBlocker block(this);
  QSlider::setRange(std::min(min, max), std::max(min, max));
}

void TrackBar::setPosition(int position, bool notify) {
  if (notify) {
    setValue(position);
    return;
  }
  const QSignalBlocker block(this);
  setValue(position);
}

void TrackBar::setPictures(const Pictures& pictures) {
  pictures_ = pictures;
  update();
}

QRect TrackBar::upButtonRect() const {
  if (!drawsItself() || pictures_.up[0].isNull()) return {};
  return QRect(0, 0, width(), std::min(width(), height() / 3));
}

QRect TrackBar::downButtonRect() const {
  if (!drawsItself() || pictures_.down[0].isNull()) return {};
  const int side = std::min(width(), height() / 3);
  return QRect(0, height() - side, width(), side);
}

QRect TrackBar::track() const {
  const QRect up = upButtonRect(), down = downButtonRect();
  const int top = up.isEmpty() ? 0 : up.bottom() + 1;
  const int bottom = down.isEmpty() ? height() : down.top();
  return QRect(0, top, width(), std::max(0, bottom - top));
}

QRect TrackBar::thumbRect() const {
  if (!drawsItself()) return {};
  const QRect t = track();
  const QSize picture = pictures_.thumb[0].size();
  const int w = std::min(t.width(), picture.width());
  const int h = std::min(t.height(), std::max(1, picture.height() * w / std::max(1, picture.width())));
  const int span = std::max(1, maximum() - minimum());
  // The maximum lies at the top.
  const int y = t.top() + int(std::lround(double(maximum() - value()) * (t.height() - h) / span));
  return QRect(t.center().x() - w / 2, y, w, h);
}

int TrackBar::valueAt(int y) const {
  const QRect t = track();
  const int h = thumbRect().height();
  const int room = std::max(1, t.height() - h);
  const double share = std::clamp(double(y - t.top()) / room, 0.0, 1.0);
  return maximum() - int(std::lround(share * (maximum() - minimum())));
}

TrackBar::Part TrackBar::partAt(const QPoint& pos) const {
  if (upButtonRect().contains(pos)) return Part::Up;
  if (downButtonRect().contains(pos)) return Part::Down;
  if (thumbRect().contains(pos)) return Part::Thumb;
  return Part::None;
}

const QImage& TrackBar::pictureOf(const QImage (&states)[3], Part part) const {
  if (pressed_ == part && !states[1].isNull()) return states[1];
  if (hot_ == part && pressed_ == Part::None && !states[2].isNull()) return states[2];
  return states[0];
}

void TrackBar::paintEvent(QPaintEvent* event) {
  if (!drawsItself()) return QSlider::paintEvent(event);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  // A thin groove down the middle of the track, the thumb over it.
  const QRect t = track();
  p.setPen(Qt::NoPen);
  p.setBrush(palette().color(QPalette::Mid));
  p.drawRoundedRect(QRectF(t.center().x() - 2, t.top() + 2, 4, std::max(0, t.height() - 4)), 2, 2);
  const auto draw = [&](const QRect& area, const QImage& picture) {
    if (area.isEmpty() || picture.isNull()) return;
    const QSize size = picture.size().scaled(area.size(), Qt::KeepAspectRatio);
    p.drawImage(QRect(area.center().x() - size.width() / 2 + 1, area.center().y() - size.height() / 2 + 1,
                      size.width(), size.height()),
                picture);
  };
  draw(upButtonRect(), pictureOf(pictures_.up, Part::Up));
  draw(downButtonRect(), pictureOf(pictures_.down, Part::Down));
  draw(thumbRect(), pictureOf(pictures_.thumb, Part::Thumb));
}

void TrackBar::mousePressEvent(QMouseEvent* event) {
  if (!drawsItself() || event->button() != Qt::LeftButton) return QSlider::mousePressEvent(event);
  const QPoint pos = event->position().toPoint();
  pressed_ = partAt(pos);
  switch (pressed_) {
    case Part::Up: setValue(value() + singleStep()); break;
    case Part::Down: setValue(value() - singleStep()); break;
    case Part::Thumb: dragOffset_ = pos.y() - thumbRect().top(); break;
    case Part::None:
      // A click on the track moves a page toward it.
      if (track().contains(pos)) setValue(value() + (pos.y() < thumbRect().top() ? pageStep() : -pageStep()));
      break;
  }
  update();
}

void TrackBar::mouseMoveEvent(QMouseEvent* event) {
  if (!drawsItself()) return QSlider::mouseMoveEvent(event);
  const QPoint pos = event->position().toPoint();
  if (pressed_ == Part::Thumb) {
    setValue(valueAt(pos.y() - dragOffset_));
  } else if (pressed_ == Part::None) {
    const Part hot = partAt(pos);
    if (hot != hot_) {
      hot_ = hot;
      update();
    }
  }
}

void TrackBar::mouseReleaseEvent(QMouseEvent* event) {
  if (!drawsItself()) return QSlider::mouseReleaseEvent(event);
  pressed_ = Part::None;
  update();
}

void TrackBar::leaveEvent(QEvent* event) {
  hot_ = Part::None;
  update();
  QSlider::leaveEvent(event);
}

}  // namespace ui::platform
