#include "ui/platform/tab_control.h"

#include <algorithm>
#include <vector>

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

namespace {
// Room a close button takes beside the caption.
constexpr int kCloseRoom = 16;
// Room beside a caption, and what is left of it when the tabs are crowded.
constexpr int kPadding = 28;
constexpr int kTightPadding = 14;
constexpr int kMinTabWidth = 40;

// The caption shortened to a width; a count in brackets at its end stays.
QString fitCaption(const QString& caption, const QFontMetrics& fm, int width) {
  if (fm.horizontalAdvance(caption) <= width) return caption;
  const qsizetype open = caption.lastIndexOf(QStringLiteral(" ["));
  if (open > 0 && caption.endsWith(QLatin1Char(']'))) {
    const QString count = caption.mid(open);
    const int room = width - fm.horizontalAdvance(count);
    if (room > fm.horizontalAdvance(QStringLiteral("W…")))
      return fm.elidedText(caption.left(open), Qt::ElideRight, room) + count;
  }
  return fm.elidedText(caption, Qt::ElideRight, width);
}
}  // namespace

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
  tabs_.push_back({name, caption, tag, true, false, false});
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

void TabControl::setTabClosable(int index, bool closable) {
  if (index < 0 || index >= count()) return;
  tabs_[std::size_t(index)].closable = closable;
  update();
}

void TabControl::setTabClosed(int index, bool closed) {
  if (index < 0 || index >= count() || tabs_[std::size_t(index)].closed == closed) return;
  tabs_[std::size_t(index)].closed = closed;
  if (closed && index == active_) {
    for (int i = 0; i < count(); ++i)
      if (!tabs_[std::size_t(i)].closed) {
        setActiveIndex(i, true);
        break;
      }
  }
  update();
}

bool TabControl::setActiveIndex(int index, bool notify) {
  if (index < 0 || index >= count() || index == active_) return index == active_ && index >= 0;
  if (tabs_[std::size_t(index)].closed) return false;
  if (notify && onCanChange && !guardedOr(false, [&] { return onCanChange(index); })) return false;
  active_ = index;
  update();
  if (notify && onChange) guarded(onChange);
  return true;
}

int TabControl::naturalWidth(int index, int padding, int smaller) const {
  if (style_.tabWidth > 0) return style_.tabWidth;
  const auto width = [&](QFont font) {
    if (smaller > 0 && font.pointSizeF() > 7) font.setPointSizeF(std::max(7.0, font.pointSizeF() - smaller));
    return QFontMetrics(font).horizontalAdvance(tabs_[std::size_t(index)].caption);
  };
  const int closeRoom = tabs_[std::size_t(index)].closable ? kCloseRoom : 0;
  return std::max(width(style_.inactiveFont), width(style_.activeFont)) + padding + closeRoom + style_.overlap;
}

int TabControl::tabWidth(int index) const {
  // Tabs that do not fit side by side first give up some of their padding,
  // then take a font a point smaller; when that is not enough, the widest
  // are made narrower, down to the width of the next ones, so that short
  // captions stay whole.
  const int room = width() - style_.marginLeft - style_.marginRight - style_.overlap;
  const auto total = [&](int padding, int smaller) {
    int sum = 0;
    for (int i = 0; i < count(); ++i)
      if (!tabs_[std::size_t(i)].closed) sum += naturalWidth(i, padding, smaller) - style_.overlap;
    return sum;
  };
  if (style_.tabWidth > 0 || room <= 0 || total(kPadding, 0) <= room) return naturalWidth(index, kPadding, 0);
  if (total(kTightPadding, 0) <= room) return naturalWidth(index, kTightPadding, 0);
  if (total(kTightPadding, 1) <= room) return naturalWidth(index, kTightPadding, 1);
  std::vector<int> widths;
  for (int i = 0; i < count(); ++i)
    if (!tabs_[std::size_t(i)].closed) widths.push_back(naturalWidth(i, kTightPadding, 1) - style_.overlap);
  std::sort(widths.begin(), widths.end());
  // The cap c with the sum of min(width, c) equal to the room.
  int cap = 0;
  int rest = room;
  for (std::size_t i = 0; i < widths.size(); ++i) {
    const int left = int(widths.size() - i);
    if (widths[i] * left >= rest) {
      cap = rest / left;
      break;
    }
    rest -= widths[i];
    cap = widths[i];
  }
  return std::max(kMinTabWidth, std::min(naturalWidth(index, kTightPadding, 1) - style_.overlap, cap) + style_.overlap);
}

QRect TabControl::tabRect(int index) const {
  if (index < 0 || index >= count() || tabs_[std::size_t(index)].closed) return {};
  int x = style_.marginLeft;
  for (int i = 0; i < index; ++i)
    if (!tabs_[std::size_t(i)].closed) x += tabWidth(i) - style_.overlap;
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

QRect TabControl::closeButtonRect(int index) const {
  if (index < 0 || index >= count() || !tabs_[std::size_t(index)].closable) return {};
  const QRect tab = tabRect(index);
  if (tab.isEmpty()) return {};
  const int side = 11;
  return QRect(tab.right() - 6 - side, tab.top() + (style_.tabHeight - side) / 2, side, side);
}

QSize TabControl::sizeHint() const { return QSize(200, style_.marginTop + style_.tabHeight + style_.lowerActive); }

namespace {

// A picture drawn into a rectangle with its corners kept and the rest
// stretched.
void drawNinePatch(QPainter& painter, const QRect& target, const QImage& picture, int corner) {
  const int c = std::max(0, std::min({corner, picture.width() / 2, picture.height() / 2, target.width() / 2,
                                      target.height() / 2}));
  const int pw = picture.width(), ph = picture.height();
  const int xs[4] = {0, c, pw - c, pw}, ys[4] = {0, c, ph - c, ph};
  const int xt[4] = {target.left(), target.left() + c, target.right() + 1 - c, target.right() + 1};
  const int yt[4] = {target.top(), target.top() + c, target.bottom() + 1 - c, target.bottom() + 1};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) {
      const QRect from(xs[col], ys[row], xs[col + 1] - xs[col], ys[row + 1] - ys[row]);
      const QRect to(xt[col], yt[row], xt[col + 1] - xt[col], yt[row + 1] - yt[row]);
      if (!from.isEmpty() && !to.isEmpty()) painter.drawImage(to, picture, from);
    }
}

}  // namespace

void TabControl::paintTab(QPainter& painter, int index) {
  const Tab& t = tabs_[std::size_t(index)];
  const bool active = index == active_;
  const QRectF r = QRectF(tabRect(index)).adjusted(0.5, 0.5, -0.5, active ? 2 : -0.5);
  const QImage& picture = active ? style_.activeTabPicture : style_.tabPicture;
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
  if (picture.isNull()) {
    painter.setPen(QPen(style_.borderColor, 1));
    painter.drawPath(path);
  } else {
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    drawNinePatch(painter, tabRect(index).adjusted(0, 0, 0, active ? 2 : 0), picture, style_.pictureCorner);
    painter.restore();
  }
  QFont font = active ? style_.activeFont : style_.inactiveFont;
  QColor text = active ? style_.activeFontColor : style_.inactiveFontColor;
  if (!t.enabled) text.setAlpha(110);
  painter.setPen(text);
  // The left neighbour covers the first `overlap` pixels of an inactive tab.
  const int inset = 5 + (active || index == 0 ? 0 : style_.overlap);
  const QRectF textRect = r.adjusted(inset, 0, t.closable ? -5 - kCloseRoom : -5, active ? -2 - style_.lowerActive : 0);
  // A crowded tab first takes a font up to two points smaller, then its
  // caption is shortened.
  for (int step = 0; step < 2 && QFontMetrics(font).horizontalAdvance(t.caption) > textRect.width() &&
                     font.pointSizeF() > 7;
       ++step)
    font.setPointSizeF(font.pointSizeF() - 1);
  painter.setFont(font);
  painter.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine,
                   fitCaption(t.caption, painter.fontMetrics(), int(textRect.width())));
  if (t.closable) {
    const QRectF x = QRectF(closeButtonRect(index)).adjusted(2.5, 2.5, -2.5, -2.5);
    painter.setPen(QPen(text, 1.5, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(x.topLeft(), x.bottomRight());
    painter.drawLine(x.topRight(), x.bottomLeft());
  }
}

void TabControl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), style_.background);
  painter.setRenderHint(QPainter::Antialiasing);
  for (int i = count() - 1; i >= 0; --i)
    if (i != active_ && !tabs_[std::size_t(i)].closed) paintTab(painter, i);
  // The line the tabs stand on; the active tab covers it.
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(style_.borderColor);
  painter.drawLine(0, height() - 1, width() - 1, height() - 1);
  painter.setRenderHint(QPainter::Antialiasing, true);
  if (active_ >= 0 && !tabs_[std::size_t(active_)].closed) paintTab(painter, active_);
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
    const QPoint pos = event->position().toPoint();
    const int index = tabAt(pos);
    if (index >= 0 && closeButtonRect(index).contains(pos)) {
      setTabClosed(index, true);
      if (onClose) guarded([&] { onClose(index); });
      return;
    }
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
