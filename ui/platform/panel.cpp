#include "ui/platform/panel.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QWindow>

namespace ui::platform {

Panel::Panel(QWidget* parent) : QWidget(parent) {}

void Panel::setColor(const QColor& color) {
  color_ = color;
  update();
}

void Panel::setColorTo(const QColor& colorTo) {
  colorTo_ = colorTo;
  update();
}

void Panel::setGradientDirection(Qt::Orientation direction) {
  direction_ = direction;
  update();
}

void Panel::setCornerRadius(int radius) {
  radius_ = std::max(0, radius);
  update();
}

void Panel::setBorderColor(const QColor& color) {
  borderColor_ = color;
  update();
}

void Panel::setShadowSize(int size) {
  shadow_ = std::max(0, size);
  update();
}

QRect Panel::bodyRect() const { return rect().adjusted(0, 0, -shadow_, -shadow_); }

void Panel::setCaption(const QString& caption) {
  caption_ = caption;
  update();
}

void Panel::setCaptionColor(const QColor& color) {
  captionColor_ = color;
  update();
}

void Panel::setCaptionAlignment(Qt::Alignment alignment) {
  captionAlignment_ = alignment;
  update();
}

void Panel::setPicture(const QPixmap& picture, Qt::Alignment alignment) {
  picture_ = picture;
  pictureAlignment_ = alignment;
  update();
}

void Panel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRectF body = QRectF(bodyRect());
  if (body.width() <= 0 || body.height() <= 0) return;
  const bool rounded = radius_ > 0;
  p.setRenderHint(QPainter::Antialiasing, rounded);

  // Soft shadow: layers of translucent grey, offset towards the lower right.
  if (shadow_ > 0) {
    p.setPen(Qt::NoPen);
    const int alpha = std::max(4, 90 / shadow_);
    for (int i = shadow_; i >= 1; --i) {
      p.setBrush(QColor(0, 0, 0, alpha));
      p.drawRoundedRect(body.translated(i, i), radius_, radius_);
    }
  }

  QBrush fill(color_);
  if (colorTo_.isValid()) {
    QLinearGradient gradient(body.topLeft(),
                             direction_ == Qt::Vertical ? body.bottomLeft() : body.topRight());
    gradient.setColorAt(0, color_);
    gradient.setColorAt(1, colorTo_);
    fill = QBrush(gradient);
  }
  p.setBrush(fill);
  if (borderColor_.isValid()) {
    p.setPen(QPen(borderColor_, 1));
    const QRectF edge = body.adjusted(0.5, 0.5, -0.5, -0.5);
    if (rounded) p.drawRoundedRect(edge, radius_, radius_);
    else p.drawRect(edge);
  } else {
    p.setPen(Qt::NoPen);
    if (rounded) p.drawRoundedRect(body, radius_, radius_);
    else p.fillRect(body, fill);
  }

  if (!picture_.isNull()) {
    const QSize size = picture_.deviceIndependentSize().toSize();
    const QRect at = QStyle::alignedRect(layoutDirection(), pictureAlignment_, size, bodyRect());
    p.drawPixmap(at, picture_);
  }
  if (!caption_.isEmpty()) {
    p.setPen(captionColor_);
    p.setFont(font());
    p.drawText(bodyRect().adjusted(4, 0, -4, 0), int(captionAlignment_) | Qt::TextSingleLine, caption_);
  }
}

void Panel::mousePressEvent(QMouseEvent* event) {
  if (dragsWindow_ && event->button() == Qt::LeftButton) {
    if (QWindow* handle = window()->windowHandle()) {
      if (handle->startSystemMove()) {
        event->accept();
        return;
      }
    }
  }
  QWidget::mousePressEvent(event);
}

}  // namespace ui::platform
