#include "ui/platform/poly_menu.h"

#include <QMouseEvent>
#include <QPainter>

#include "ui/platform/exception_guard.h"

namespace ui::platform {

PolyMenu::PolyMenu(QWidget* parent) : QWidget(parent) {
  setMouseTracking(true);
  itemFont_ = font();
}

int PolyMenu::addItem(const QString& caption, int height) {
  items_.push_back({caption, height, 0});
  update();
  return count() - 1;
}

void PolyMenu::setItemHeight(int index, int height) {
  if (index < 0 || index >= count()) return;
  items_[std::size_t(index)].height = height;
  update();
}

void PolyMenu::setSelectedIndex(int index) {
  selected_ = index;
  update();
}

void PolyMenu::setColors(const QColor& text, const QColor& selectedText, const QColor& selectedBackground) {
  text_ = text;
  selectedText_ = selectedText;
  selectedBackground_ = selectedBackground;
  update();
}

void PolyMenu::setItemFont(const QFont& font) {
  itemFont_ = font;
  update();
}

QSize PolyMenu::sizeHint() const {
  int h = 0;
  for (const Item& item : items_) h += item.height;
  return QSize(220, h);
}

int PolyMenu::itemAt(int y) const {
  int top = 0;
  for (int i = 0; i < count(); ++i) {
    const int h = items_[std::size_t(i)].height;
    if (y >= top && y < top + h) return i;
    top += h;
  }
  return -1;
}

void PolyMenu::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  int top = 0;
  for (int i = 0; i < count(); ++i) {
    const Item& item = items_[std::size_t(i)];
    const QRectF r(0.5, top + 0.5, width() - 1.0, item.height - 1.0);
    QFont font = itemFont_;
    if (i == selected_) {
      p.setPen(Qt::NoPen);
      p.setBrush(selectedBackground_);
      p.drawRoundedRect(r.adjusted(0, 4, 0, -4), 6, 6);
      font.setBold(true);
      font.setPointSizeF(font.pointSizeF() * 1.3);
      p.setPen(selectedText_);
    } else {
      p.setPen(i == hot_ ? selectedBackground_ : text_);
      font.setBold(true);
    }
    p.setFont(font);
    p.drawText(r.adjusted(14, 0, -8, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, item.caption);
    top += item.height;
  }
}

void PolyMenu::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    const int index = itemAt(int(event->position().y()));
    if (index >= 0 && index != selected_ && onItemSelect) guarded([&] { onItemSelect(index); });
  }
  QWidget::mouseReleaseEvent(event);
}

void PolyMenu::mouseMoveEvent(QMouseEvent* event) {
  const int index = itemAt(int(event->position().y()));
  if (index != hot_) {
    hot_ = index;
    setCursor(index >= 0 && index != selected_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
  }
  QWidget::mouseMoveEvent(event);
}

void PolyMenu::leaveEvent(QEvent* event) {
  hot_ = -1;
  update();
  QWidget::leaveEvent(event);
}

}  // namespace ui::platform
