#include "ui/platform/track_bar.h"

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

}  // namespace ui::platform
