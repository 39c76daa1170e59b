#include "ui/kiosk/kiosk_picture.h"

#include <QMouseEvent>
#include <QPainter>

#include "ui/platform/exception_guard.h"

namespace ui {

KioskPicture::KioskPicture(QWidget* parent) : QWidget(parent) {
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent, true);
}

void KioskPicture::pictureChanged(const QRect& area) {
  const QSize size = image ? image().size() : QSize();
  if (size != this->size()) {
    resize(size);
    update();
  } else {
    update(area);
  }
}

void KioskPicture::paintEvent(QPaintEvent* event) {
  if (!image) return;
  const QImage& picture = image();
  QPainter painter(this);
  const QRect area = event->rect();
  painter.drawImage(area.topLeft(), picture, area);
  // Beyond the picture (only while the widget waits for its new size).
  const QRegion outside = QRegion(area) - QRegion(picture.rect());
  for (const QRect& r : outside) painter.fillRect(r, palette().window());
}

void KioskPicture::mousePressEvent(QMouseEvent* event) {
  if (onPress) platform::guarded([&] { onPress(*event); });
}

void KioskPicture::mouseMoveEvent(QMouseEvent* event) {
  if (onMove) platform::guarded([&] { onMove(*event); });
}

void KioskPicture::mouseReleaseEvent(QMouseEvent* event) {
  if (onRelease) platform::guarded([&] { onRelease(*event); });
}

void KioskPicture::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  if (onLeave) platform::guarded([&] { onLeave(); });
}

}  // namespace ui
