#include "ui/platform/tab_control.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QResizeEvent>
#include <QToolTip>

#include "ui/platform/exception_guard.h"

namespace ui::platform {

namespace {
// Room a close button takes beside the caption.
constexpr int kCloseRoom = 16;
// Room between a caption and the strip a neighbour may cover.
constexpr int kTextInset = 5;
// Room beside a caption, and what is left of it when the tabs are crowded.
constexpr int kPadding = 16;
constexpr int kTightPadding = 2;
// A shortened caption keeps at least this many characters before its "…".
constexpr int kMinNameChars = 3;
// Width of each of the two scroll buttons, and the gap before them.
constexpr int kScrollButton = 18;
constexpr int kScrollGap = 2;

const QString kEllipsis = QStringLiteral("…");

// A caption split into its name and its count " [n]" (empty when it ends
// in none).
std::pair<QString, QString> splitCount(const QString& caption) {
  const qsizetype open = caption.lastIndexOf(QStringLiteral(" ["));
  if (open > 0 && caption.endsWith(QLatin1Char(']'))) return {caption.left(open), caption.mid(open)};
  return {caption, QString()};
}

// The shortest form a caption is shortened to: a few characters of its
// name, "…" and its count. A name hardly longer stays whole: the "…"
// would take the room of the characters it replaces.
QString shortestCaption(const QString& caption) {
  const auto [name, count] = splitCount(caption);
  if (name.size() <= kMinNameChars + 2) return caption;
  return name.left(kMinNameChars) + kEllipsis + count;
}

// The caption shortened to a width; a count in brackets at its end stays.
QString fitCaption(const QString& caption, const QFontMetrics& fm, int width) {
  if (fm.horizontalAdvance(caption) <= width) return caption;
  const auto [name, count] = splitCount(caption);
  QString shortName = fm.elidedText(name, Qt::ElideRight, std::max(0, width - fm.horizontalAdvance(count)));
  if (shortName.isEmpty()) shortName = kEllipsis;
  return shortName + count;
}
}  // namespace

TabControl::TabControl(QWidget* parent) : QWidget(parent) {
  setMouseTracking(true);
  style_.activeFont = font();
  style_.inactiveFont = font();
}

void TabControl::setStyle(const TabStyle& style) {
  style_ = style;
  keepActiveShown();
  update();
}

int TabControl::addTab(const QString& name, const QString& caption, int tag) {
  tabs_.push_back({name, caption, tag, true, false, false});
  if (active_ < 0) active_ = 0;
  keepActiveShown();
  update();
  return count() - 1;
}

void TabControl::removeTab(int index) {
  if (index < 0 || index >= count()) return;
  tabs_.erase(tabs_.begin() + index);
  if (active_ >= count()) active_ = count() - 1;
  else if (active_ > index) --active_;
  if (first_ > index) --first_;
  keepActiveShown();
  update();
}

void TabControl::setCaption(int index, const QString& caption) {
  if (index < 0 || index >= count()) return;
  tabs_[std::size_t(index)].caption = caption;
  keepActiveShown();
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
  keepActiveShown();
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
  keepActiveShown();
  update();
}

bool TabControl::setActiveIndex(int index, bool notify) {
  if (index < 0 || index >= count() || index == active_) return index == active_ && index >= 0;
  if (tabs_[std::size_t(index)].closed) return false;
  if (notify && onCanChange && !guardedOr(false, [&] { return onCanChange(index); })) return false;
  active_ = index;
  keepActiveShown();
  update();
  if (notify && onChange) guarded(onChange);
  return true;
}

std::vector<int> TabControl::tabWidths(bool* scrolling) const {
  *scrolling = false;
  std::vector<int> widths(tabs_.size(), 0);
  const auto shown = [&](std::size_t i) { return !tabs_[i].closed; };
  if (style_.tabWidth > 0) {
    for (std::size_t i = 0; i < tabs_.size(); ++i)
      if (shown(i)) widths[i] = style_.tabWidth;
    return widths;
  }
  // The width a caption asks for. An active tab lies in front and shows all
  // of itself; an inactive one loses `overlap` pixels to its left neighbour
  // and, when that is the active one, as many to its right neighbour. The
  // greater need counts, so that no tab changes its width when another
  // becomes active.
  const QFontMetrics active(style_.activeFont, this), inactive(style_.inactiveFont, this);
  int firstShown = -1, lastShown = -1;
  for (std::size_t i = 0; i < tabs_.size(); ++i)
    if (shown(i)) {
      if (firstShown < 0) firstShown = int(i);
      lastShown = int(i);
    }
  const auto need = [&](std::size_t i, const QString& text) {
    const int covered = style_.overlap * ((int(i) > firstShown ? 1 : 0) + (int(i) < lastShown ? 1 : 0));
    return std::max(active.horizontalAdvance(text), inactive.horizontalAdvance(text) + covered) + 2 * kTextInset +
           (tabs_[i].closable ? kCloseRoom : 0) + kTightPadding;
  };
  // Whole captions with tight padding, and the shortest captions.
  std::vector<int> natural(tabs_.size(), 0), least(tabs_.size(), 0);
  for (std::size_t i = 0; i < tabs_.size(); ++i) {
    if (!shown(i)) continue;
    natural[i] = need(i, tabs_[i].caption);
    least[i] = std::min(natural[i], need(i, shortestCaption(tabs_[i].caption)));
  }
  // The room the tabs take: each gives `overlap` pixels to its neighbour.
  const auto extent = [&](const std::vector<int>& w) {
    int sum = 0;
    for (std::size_t i = 0; i < tabs_.size(); ++i)
      if (shown(i)) sum += w[i] - style_.overlap;
    return sum;
  };
  const int room = width() - style_.marginLeft - style_.marginRight - style_.overlap;
  std::vector<int> loose = natural;
  for (std::size_t i = 0; i < tabs_.size(); ++i)
    if (shown(i)) loose[i] += kPadding - kTightPadding;
  if (room <= 0 || extent(loose) <= room) return loose;
  if (extent(natural) <= room) return natural;
  if (extent(least) <= room) {
    // The longest captions are shortened to one common width, the largest
    // with which all tabs fit; shorter captions stay whole.
    const auto capped = [&](int cap) {
      for (std::size_t i = 0; i < tabs_.size(); ++i)
        if (shown(i)) widths[i] = std::max(least[i], std::min(natural[i], cap));
      return widths;
    };
    int low = 0, high = *std::max_element(natural.begin(), natural.end());
    while (low < high) {
      const int mid = (low + high + 1) / 2;
      if (extent(capped(mid)) <= room) low = mid;
      else high = mid - 1;
    }
    return capped(low);
  }
  // Not even the shortest captions fit: the tabs keep their captions and
  // the strip scrolls; a tab wider than the whole strip is shortened.
  *scrolling = true;
  const int scrollRoom = room - 2 * kScrollButton - kScrollGap + style_.overlap;
  for (std::size_t i = 0; i < tabs_.size(); ++i)
    if (shown(i)) widths[i] = std::max(1, std::min(natural[i], scrollRoom));
  return widths;
}

TabControl::Placement TabControl::placeTabs() const {
  Placement l;
  const std::vector<int> widths = tabWidths(&l.scrolling);
  l.rects.resize(tabs_.size());
  const int end = l.scrolling ? width() - style_.marginRight - 2 * kScrollButton - kScrollGap : width();
  int x = style_.marginLeft;
  for (int i = l.scrolling ? first_ : 0; i < count(); ++i) {
    const std::size_t k = std::size_t(i);
    if (tabs_[k].closed) continue;
    // While the strip scrolls, a tab that does not fit whole is not shown.
    if (l.scrolling && x + widths[k] > end) break;
    l.rects[k] = QRect(x, style_.marginTop, widths[k], style_.tabHeight + (i == active_ ? style_.lowerActive : 0));
    x += widths[k] - style_.overlap;
  }
  return l;
}

QRect TabControl::tabRect(int index) const {
  if (index < 0 || index >= count()) return {};
  return placeTabs().rects[std::size_t(index)];
}

int TabControl::tabAt(const QPoint& pos) const {
  const Placement l = placeTabs();
  // The active tab lies in front of its neighbours, and each tab in front
  // of the one to its right.
  if (active_ >= 0 && l.rects[std::size_t(active_)].contains(pos)) return active_;
  for (int i = 0; i < count(); ++i)
    if (l.rects[std::size_t(i)].contains(pos)) return i;
  return -1;
}

QFont TabControl::tabFont(int index) const { return index == active_ ? style_.activeFont : style_.inactiveFont; }

QRect TabControl::captionRect(int index, const Placement& l) const {
  const QRect& tab = l.rects[std::size_t(index)];
  if (tab.isEmpty()) return {};
  int left = kTextInset;
  int right = kTextInset + (tabs_[std::size_t(index)].closable ? kCloseRoom : 0);
  if (index != active_) {
    // The tabs drawn in front of an inactive one: its left neighbour, and
    // its right neighbour when that is active.
    for (int j = index - 1; j >= 0; --j)
      if (!l.rects[std::size_t(j)].isEmpty()) {
        left += style_.overlap;
        break;
      }
    for (int j = index + 1; j < count(); ++j)
      if (!l.rects[std::size_t(j)].isEmpty()) {
        if (j == active_) right += style_.overlap;
        break;
      }
  }
  return QRect(tab.left() + left, tab.top(), std::max(0, tab.width() - left - right), style_.tabHeight);
}

QRect TabControl::captionRect(int index) const {
  if (index < 0 || index >= count()) return {};
  return captionRect(index, placeTabs());
}

QString TabControl::shownCaption(int index) const {
  if (index < 0 || index >= count()) return {};
  return fitCaption(tabs_[std::size_t(index)].caption, QFontMetrics(tabFont(index), this), captionRect(index).width());
}

QRect TabControl::closeButtonRect(int index) const {
  if (index < 0 || index >= count() || !tabs_[std::size_t(index)].closable) return {};
  if (tabRect(index).isEmpty()) return {};
  const QRect caption = captionRect(index);
  const int side = 11;
  return QRect(caption.right() + 4, caption.top() + (style_.tabHeight - side) / 2, side, side);
}

QRect TabControl::scrollButtonRect(bool forward) const {
  bool scrolling = false;
  tabWidths(&scrolling);
  if (!scrolling) return {};
  const int right = width() - style_.marginRight - (forward ? 0 : kScrollButton);
  return QRect(right - kScrollButton, style_.marginTop, kScrollButton, style_.tabHeight);
}

bool TabControl::canScroll(bool forward) const {
  const Placement l = placeTabs();
  if (!l.scrolling) return false;
  if (forward) {
    for (int i = count() - 1; i >= 0; --i)
      if (!tabs_[std::size_t(i)].closed) return l.rects[std::size_t(i)].isEmpty();
    return false;
  }
  for (int i = 0; i < first_ && i < count(); ++i)
    if (!tabs_[std::size_t(i)].closed) return true;
  return false;
}

void TabControl::scroll(bool forward) {
  if (!canScroll(forward)) return;
  if (forward) {
    // From the first tab shown to the one after it.
    int i = first_;
    while (i < count() && tabs_[std::size_t(i)].closed) ++i;
    for (++i; i < count() && tabs_[std::size_t(i)].closed;) ++i;
    first_ = std::min(i, count() - 1);
  } else {
    int i = std::min(first_, count()) - 1;
    while (i > 0 && tabs_[std::size_t(i)].closed) --i;
    first_ = std::max(0, i);
  }
  update();
}

void TabControl::keepActiveShown() {
  bool scrolling = false;
  tabWidths(&scrolling);
  if (!scrolling) {
    first_ = 0;
    return;
  }
  first_ = std::clamp(first_, 0, std::max(0, count() - 1));
  if (active_ >= 0 && !tabs_[std::size_t(active_)].closed) {
    if (active_ < first_) first_ = active_;
    while (first_ < active_ && tabRect(active_).isEmpty()) scroll(true);
  }
  // No room left empty at the end after the strip grew or tabs went.
  while (canScroll(false) && !canScroll(true)) {
    const int before = first_;
    scroll(false);
    if (canScroll(true) || (active_ >= 0 && !tabs_[std::size_t(active_)].closed && tabRect(active_).isEmpty())) {
      first_ = before;
      break;
    }
  }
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

void TabControl::paintTab(QPainter& painter, int index, const Placement& l) {
  const QRect& rect = l.rects[std::size_t(index)];
  const Tab& t = tabs_[std::size_t(index)];
  const bool active = index == active_;
  const QRectF r = QRectF(rect).adjusted(0.5, 0.5, -0.5, active ? 2 : -0.5);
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
    drawNinePatch(painter, rect.adjusted(0, 0, 0, active ? 2 : 0), picture, style_.pictureCorner);
    painter.restore();
  }
  QColor text = active ? style_.activeFontColor : style_.inactiveFontColor;
  if (!t.enabled) text.setAlpha(110);
  painter.setPen(text);
  const QFont font = tabFont(index);
  const QRect caption = captionRect(index, l);
  painter.setFont(font);
  painter.drawText(caption, Qt::AlignCenter | Qt::TextSingleLine,
                   fitCaption(t.caption, QFontMetrics(font, this), caption.width()));
  if (t.closable) {
    const QRectF x = QRectF(closeButtonRect(index)).adjusted(2.5, 2.5, -2.5, -2.5);
    painter.setPen(QPen(text, 1.5, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(x.topLeft(), x.bottomRight());
    painter.drawLine(x.topRight(), x.bottomLeft());
  }
}

void TabControl::paintScrollButtons(QPainter& painter) {
  for (const bool forward : {false, true}) {
    const QRectF r = QRectF(scrollButtonRect(forward)).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(style_.borderColor, 1));
    painter.setBrush(style_.inactiveColor);
    painter.drawRoundedRect(r, 2, 2);
    QColor arrow = style_.inactiveFontColor;
    if (!canScroll(forward)) arrow.setAlpha(90);
    painter.setPen(QPen(arrow, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF c = r.center();
    const double d = forward ? 2.5 : -2.5;
    painter.drawPolyline(QPolygonF{{c.x() - d, c.y() - 5}, {c.x() + d, c.y()}, {c.x() - d, c.y() + 5}});
  }
}

void TabControl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), style_.background);
  painter.setRenderHint(QPainter::Antialiasing);
  const Placement l = placeTabs();
  // From right to left, so that each tab lies in front of its right
  // neighbour; the active tab last, in front of both of its neighbours.
  for (int i = count() - 1; i >= 0; --i)
    if (i != active_ && !l.rects[std::size_t(i)].isEmpty()) paintTab(painter, i, l);
  // The line the tabs stand on; the active tab covers it.
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(style_.borderColor);
  painter.drawLine(0, height() - 1, width() - 1, height() - 1);
  painter.setRenderHint(QPainter::Antialiasing, true);
  if (active_ >= 0 && !l.rects[std::size_t(active_)].isEmpty()) paintTab(painter, active_, l);
  if (l.scrolling) paintScrollButtons(painter);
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
    for (const bool forward : {false, true})
      if (scrollButtonRect(forward).contains(pos)) {
        scroll(forward);
        return;
      }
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

void TabControl::resizeEvent(QResizeEvent* event) {
  keepActiveShown();
  QWidget::resizeEvent(event);
}

void TabControl::contextMenuEvent(QContextMenuEvent* event) {
  if (!onContextPopup) return QWidget::contextMenuEvent(event);
  const int index = tabAt(event->pos());
  guarded([&] { onContextPopup(event->globalPos(), index); });
}

}  // namespace ui::platform
