#include "ui/platform/tab_control.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QToolTip>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "ui/platform/exception_guard.h"

namespace ui::platform {

TabControl::TabControl(QWidget* parent) : QWidget(parent) {
  setMouseTracking(true);
  style_.activeFont = font();
  style_.inactiveFont = font();
}

void TabControl::setStyle(const TabStyle& style) {
  style_ = style;
  update();
}

int TabControl::addTab(const QString& name, const QString& caption, int tag) {
  tabs_.push_back({name, caption, tag, true});
  if (active_ < 0) active_ = 0;
  update();
  return count() - 1;
}

void TabControl::removeTab(int index) {
  if (index < 0 || index >= count()) return;
  tabs_.erase(tabs_.begin() + index);
  if (active_ >= count()) active_ = count() - 1;
  else if (active_ > index) --active_;
  update();
}

void TabControl::setCaption(int index, const QString& caption) {
  if (index < 0 || index >= count()) return;
  tabs_[std::size_t(index)].caption = caption;
  update();
}

void TabControl::setTabEnabled(int index, bool enabled) {
  if (index < 0 || index >= count()) return;
  tabs_[std::size_t(index)].enabled = enabled;
  update();
}

int TabControl::indexOfName(const QString& name) const {
  for (int i = 0; i < count(); ++i)
    if (tabs_[std::size_t(i)].name == name) return i;
  return -1;
}

bool TabControl::setActiveIndex(int index, bool notify) {
  if (index < 0 || index >= count() || index == active_) return index == active_ && index >= 0;
  if (notify && onCanChange && !guardedOr(false, [&] { return onCanChange(index); })) return false;
  active_ = index;
  update();
  if (notify && onChange) guarded(onChange);
  return true;
}

int TabControl::naturalWidth(int index) const {
  if (style_.tabWidth > 0) return style_.tabWidth;
  const QFontMetrics fm(index == active_ ? style_.activeFont : style_.inactiveFont);
  const QFontMetrics fmActive(style_.activeFont);
  return std::max(fm.horizontalAdvance(tabs_[std::size_t(index)].caption),
                  fmActive.horizontalAdvance(tabs_[std::size_t(index)].caption)) + 28 + style_.overlap;
}

int TabControl::tabWidth(int index) const {
  // Tabs that do not fit side by side share the room, each keeping a part
  // of its natural width.
  int total = 0;
  for (int i = 0; i < count(); ++i) total += naturalWidth(i) - style_.overlap;
  total += style_.overlap;
  const int room = width() - style_.marginLeft - style_.marginRight;
  const int natural = naturalWidth(index);
  if (total <= room || total <= 0 || room <= 0) return natural;
  return std::max(48, natural * room / total);
}

QRect TabControl::tabRect(int index) const {
  if (index < 0 || index >= count()) return {};
  int x = style_.marginLeft;
  for (int i = 0; i < index; ++i) x += tabWidth(i) - style_.overlap;
  const int lower = index == active_ ? style_.lowerActive : 0;
  return QRect(x, style_.marginTop, tabWidth(index), style_.tabHeight + lower);
}

int TabControl::tabAt(const QPoint& pos) const {
  // The active tab lies in front of its neighbours.
  if (tabRect(active_).contains(pos)) return active_;
  for (int i = count() - 1; i >= 0; --i)
    if (tabRect(i).contains(pos)) return i;
  return -1;
}

QSize TabControl::sizeHint() const { return QSize(200, style_.marginTop + style_.tabHeight + style_.lowerActive); }

void TabControl::paintTab(QPainter& painter, int index) {
  const Tab& t = tabs_[std::size_t(index)];
  const bool active = index == active_;
  const QRectF r = QRectF(tabRect(index)).adjusted(0.5, 0.5, -0.5, active ? 2 : -0.5);
  QPainterPath path;
  const double k = style_.rounding;
  path.moveTo(r.left(), r.bottom());
  path.lineTo(r.left(), r.top() + k);
  path.quadTo(r.left(), r.top(), r.left() + k, r.top());
  path.lineTo(r.right() - k, r.top());
  path.quadTo(r.right(), r.top(), r.right(), r.top() + k);
  path.lineTo(r.right(), r.bottom());
  if (active) {
    painter.setBrush(style_.activeColor);
  } else if (style_.inactiveColorTo.isValid()) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, style_.inactiveColor);
    g.setColorAt(1, style_.inactiveColorTo);
    painter.setBrush(g);
  } else {
    painter.setBrush(style_.inactiveColor);
  }
  painter.setPen(QPen(style_.borderColor, 1));
  painter.drawPath(path);
  painter.setFont(active ? style_.activeFont : style_.inactiveFont);
  QColor text = active ? style_.activeFontColor : style_.inactiveFontColor;
  if (!t.enabled) text.setAlpha(110);
  painter.setPen(text);
  const QRectF textRect = r.adjusted(6, 0, -6, active ? -2 - style_.lowerActive : 0);
  painter.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine,
                   painter.fontMetrics().elidedText(t.caption, Qt::ElideMiddle, int(textRect.width())));
}

void TabControl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), style_.background);
  painter.setRenderHint(QPainter::Antialiasing);
  for (int i = count() - 1; i >= 0; --i)
    if (i != active_) paintTab(painter, i);
  // The line the tabs stand on; the active tab covers it.
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(style_.borderColor);
  painter.drawLine(0, height() - 1, width() - 1, height() - 1);
  painter.setRenderHint(QPainter::Antialiasing, true);
  if (active_ >= 0) paintTab(painter, active_);
}

bool TabControl::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    // A tab's full caption, for tabs too narrow to show it.
    auto* help = static_cast<QHelpEvent*>(event);
    const int index = tabAt(help->pos());
    if (index >= 0) QToolTip::showText(help->globalPos(), tabs_[std::size_t(index)].caption, this);
    else QToolTip::hideText();
    return true;
  }
  return QWidget::event(event);
}

void TabControl::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    const int index = tabAt(event->position().toPoint());
    if (index >= 0) setActiveIndex(index, true);
  }
  QWidget::mousePressEvent(event);
}

void TabControl::mouseMoveEvent(QMouseEvent* event) {
  if (onMouseMove) {
    const int index = tabAt(event->position().toPoint());
    guarded([&] { onMouseMove(*event, index); });
  }
  QWidget::mouseMoveEvent(event);
}

void TabControl::contextMenuEvent(QContextMenuEvent* event) {
  if (!onContextPopup) return QWidget::contextMenuEvent(event);
  const int index = tabAt(event->pos());
  guarded([&] { onContextPopup(event->globalPos(), index); });
}

}  // namespace ui::platform
