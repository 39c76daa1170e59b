/*
 * Draws and drives a push button painted by the program. The setters store a look and repaint, and
 * sizeHint sizes the button from its caption font. paintEvent derives every colour from the base
 * colour and from the enabled, pressed, checked and hover state, and the enter and leave events
 * keep the hover state. A click, from the mouse or from Enter or Return, first runs onClick
 * through guarded and then, when modalResult_ is non-zero, hands that result to the enclosing
 * Form.
 */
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
      // Calls a copy, so the running handler stays alive even if it replaces or clears onClick.
      auto handler = onClick;
      guarded(handler);
    }
    if (modalResult_ != 0) {
      // A window that is not a Form leaves the result unused.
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

void SmoothButton::setRounding(int radius) {
  rounding_ = radius;
  update();
}

void SmoothButton::setShadow(bool on) {
  shadow_ = on;
  update();
}

void SmoothButton::setBadge(const QString& text, const QColor& fill, const QColor& textColor) {
  badge_ = text;
  badgeFill_ = fill;
  badgeText_ = textColor;
  update();
}

QSize SmoothButton::sizeHint() const {
  const QFontMetrics fm(font());
  // Caption advance plus 12 pixels on each side, at least 75 by 25; an advance of 40 with a font
  // height of 16 gives 75 by 26.
  return QSize(std::max(75, fm.horizontalAdvance(text()) + 24), std::max(25, fm.height() + 10));
}

void SmoothButton::keyPressEvent(QKeyEvent* event) {
  // Auto-repeat is ignored, so holding Enter clicks once; other keys, Space included, go to the
  // base class.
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
  // Disabled wins over pressed or checked, which win over hover.
  if (!isEnabled()) base = QColor(0xF0, 0xF0, 0xF0);
  else if (isDown() || isChecked()) base = color_.darker(112);
  else if (hot_) base = color_.lighter(106);
  // The half-pixel inset puts the 1-pixel antialiased outline on pixel centres.
  QRectF face = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  // Leaves room at the top and right for the badge, which overlaps the face's corner.
  if (!badge_.isEmpty()) face.adjust(0, 6, -8, 0);
  if (shadow_) {
    // The face shrinks by 2, so its shadow, shifted 2 right and down, stays inside the widget.
    face.adjust(0, 0, -2, -2);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 40));
    p.drawRoundedRect(face.translated(2, 2), rounding_, rounding_);
  }
  QLinearGradient gradient(face.topLeft(), face.bottomLeft());
  gradient.setColorAt(0, base.lighter(112));
  gradient.setColorAt(1, base);
  p.setBrush(gradient);
  p.setPen(QPen(isEnabled() ? base.darker(140) : QColor(0xC8, 0xC8, 0xC8), 1));
  p.drawRoundedRect(face, rounding_, rounding_);
  if (hasFocus()) {
    p.setPen(QPen(QColor(0x40, 0x80, 0xC0), 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(face.adjusted(2, 2, -2, -2), 3, 3);
  }
  p.setPen(isEnabled() ? captionColor_ : QColor(0xA0, 0xA0, 0xA0));
  p.setFont(font());
  p.drawText(face, Qt::AlignCenter | Qt::TextShowMnemonic, text());
  if (!badge_.isEmpty()) {
    QFont small = font();
    // 80% of the font size, but never below 6 points.
    small.setPointSizeF(std::max(6.0, small.pointSizeF() * 0.8));
    small.setBold(true);
    const QFontMetrics fm(small);
    // At least as wide as it is tall, so a short badge draws as a circle: its corner radius is
    // half its height.
    const int w = std::max(fm.height() + 2, fm.horizontalAdvance(badge_) + 8);
    // Anchored to the widget's top-right corner rather than the face, over the room reserved
    // above.
    const QRectF badgeRect(width() - w - 0.5, 0.5, w, fm.height() + 2);
    p.setPen(QPen(badgeFill_.darker(130), 1));
    p.setBrush(badgeFill_);
    p.drawRoundedRect(badgeRect, badgeRect.height() / 2, badgeRect.height() / 2);
    p.setPen(badgeText_);
    p.setFont(small);
    p.drawText(badgeRect, Qt::AlignCenter, badge_);
  }
}

}  // namespace ui::platform
