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

  // The picture of the thumb; a null picture draws the platform's slider.
  void setThumbPicture(const QImage& picture);

  // Runs when the position changes (user or setPosition with notify).
  std::function<void(int position)> onChange;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage thumb_;
};

}  // namespace ui::platform
