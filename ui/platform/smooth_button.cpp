#include "ui/platform/smooth_button.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>

#include "ui/platform/exception_guard.h"
#include "ui/platform/form.h"

namespace ui::platform {

SmoothButton::SmoothButton(const QString& caption, QWidget* parent) : QAbstractButton(parent) {
  setText(caption);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  connect(this, &QAbstractButton::clicked, this, [this] {
    if (onClick) {
      auto handler = onClick;
      guarded(handler);
    }
    if (modalResult_ != 0) {
      if (auto* form = qobject_cast<Form*>(window())) form->setModalResult(modalResult_);
    }
  });
}

void SmoothButton::setColor(const QColor& color) {
  color_ = color;
  update();
}

void SmoothButton::setCaptionColor(const QColor& color) {
  captionColor_ = color;
  update();
}

QSize SmoothButton::sizeHint() const {
  const QFontMetrics fm(font());
  return QSize(std::max(75, fm.horizontalAdvance(text()) + 24), std::max(25, fm.height() + 10));
}

void SmoothButton::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
    click();
    return;
  }
  QAbstractButton::keyPressEvent(event);
}

void SmoothButton::enterEvent(QEnterEvent* event) {
  hot_ = true;
  update();
  QAbstractButton::enterEvent(event);
}

void SmoothButton::leaveEvent(QEvent* event) {
  hot_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

void SmoothButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QColor base = color_;
  if (!isEnabled()) base = QColor(0xF0, 0xF0, 0xF0);
  else if (isDown() || isChecked()) base = color_.darker(112);
  else if (hot_) base = color_.lighter(106);
  const QRectF face = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QLinearGradient gradient(face.topLeft(), face.bottomLeft());
  gradient.setColorAt(0, base.lighter(112));
  gradient.setColorAt(1, base);
  p.setBrush(gradient);
  p.setPen(QPen(isEnabled() ? base.darker(140) : QColor(0xC8, 0xC8, 0xC8), 1));
  p.drawRoundedRect(face, 4, 4);
  if (hasFocus()) {
    p.setPen(QPen(QColor(0x40, 0x80, 0xC0), 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(face.adjusted(2, 2, -2, -2), 3, 3);
  }
  p.setPen(isEnabled() ? captionColor_ : QColor(0xA0, 0xA0, 0xA0));
  p.setFont(font());
  p.drawText(rect(), Qt::AlignCenter | Qt::TextShowMnemonic, text());
}

}  // namespace ui::platform
