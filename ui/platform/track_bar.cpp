#include "ui/platform/track_bar.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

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

void TrackBar::setThumbPicture(const QImage& picture) {
  thumb_ = picture;
  update();
}

void TrackBar::paintEvent(QPaintEvent* event) {
  if (thumb_.isNull()) return QSlider::paintEvent(event);
  QStyleOptionSlider option;
  initStyleOption(&option);
  const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
  const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // A thin groove down the middle, the thumb picture over it at its place.
  const int x = groove.center().x();
  p.setPen(Qt::NoPen);
  p.setBrush(palette().color(QPalette::Mid));
  p.drawRoundedRect(QRectF(x - 2, groove.top(), 4, groove.height()), 2, 2);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const QSize size = thumb_.size().scaled(handle.size().expandedTo(QSize(width() - 4, handle.height())),
                                          Qt::KeepAspectRatio);
  const QRect target(handle.center().x() - size.width() / 2, handle.center().y() - size.height() / 2, size.width(),
                     size.height());
  p.drawImage(target, thumb_);
}

}  // namespace ui::platform
