// A strip of tabs drawn by the program: the tabs overlap by a few pixels,
// the active tab is drawn in front in the colour of the page below it (and
// a few pixels lower when asked), and each tab carries a name, a tag and an
// enabled state. The strip holds no pages: the program shows what belongs
// to the active tab itself.
//
// Every tab of a strip draws its caption in the style's font for its state
// (active or not), whatever room it has. When the tabs do not fit side by
// side they give up padding first, then the longest captions are shortened
// with "…" to one common width while a count "[n]" at a caption's end stays
// whole; only when even the shortest captions do not fit does the strip show
// its tabs whole with two scroll buttons at its right end.
#pragma once

#include <functional>
#include <vector>

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>
#include <QWidget>

namespace ui::platform {

struct TabStyle {
  QColor background{Qt::white};       // the strip behind the tabs
  QColor activeColor{Qt::white};      // the active tab (and the page below)
  QColor inactiveColor{0xE4, 0xE4, 0xE4};
  QColor inactiveColorTo;             // gradient of inactive tabs; invalid: none
  QColor activeFontColor{Qt::black};
  QColor inactiveFontColor{0x80, 0x80, 0x80};
  QColor borderColor{0xB0, 0xB0, 0xB0};
  QFont activeFont;
  QFont inactiveFont;
  int tabHeight = 26;
  int overlap = 0;       // pixels neighbouring tabs share
  int lowerActive = 0;   // the active tab reaches this much lower
  int marginTop = 4;
  int marginLeft = 4;
  int marginRight = 4;
  int tabWidth = 0;      // fixed tab width; 0: from the caption
  int rounding = 5;
  // When not null, the tabs are drawn from these pictures instead: their
  // corners (`pictureCorner` pixels) kept, the rest stretched.
  QImage tabPicture;
  QImage activeTabPicture;
  int pictureCorner = 6;
};

class TabControl : public QWidget {
  Q_OBJECT

 public:
  struct Tab {
    QString name;
    QString caption;
    int tag = 0;
    bool enabled = true;
    bool closable = false;  // shows a close button
    bool closed = false;    // closed by its button: not shown until reopened
  };

  explicit TabControl(QWidget* parent = nullptr);

  void setStyle(const TabStyle& style);
  const TabStyle& tabStyle() const { return style_; }

  int addTab(const QString& name, const QString& caption, int tag);
  void removeTab(int index);
  int count() const { return int(tabs_.size()); }
  const Tab& tab(int index) const { return tabs_.at(std::size_t(index)); }
  void setCaption(int index, const QString& caption);
  void setTabEnabled(int index, bool enabled);
  int indexOfName(const QString& name) const;
  // A closable tab carries a close button; closing keeps the tab so that it
  // can be reopened, and a closed active tab hands over to the first tab.
  void setTabClosable(int index, bool closable);
  void setTabClosed(int index, bool closed);
  bool isTabClosed(int index) const { return tab(index).closed; }
  // The close button of a closable tab.
  QRect closeButtonRect(int index) const;

  int activeIndex() const { return active_; }
  // Makes a tab active; with `notify` the change veto and the change
  // handler run as for a click. Returns whether the tab became active.
  bool setActiveIndex(int index, bool notify = false);

  // The tab at a point of the control; -1 when none.
  int tabAt(const QPoint& pos) const;
  // A tab's place; empty for a closed tab and for a tab scrolled out of
  // the strip.
  QRect tabRect(int index) const;
  // The font a tab's caption is drawn in: the style's active or inactive
  // font, the same for every tab in that state.
  QFont tabFont(int index) const;
  // Where a tab's caption is drawn: the part of the tab no neighbour
  // covers, less its padding and its close button.
  QRect captionRect(int index) const;
  // The caption as drawn: shortened with "…" to its rectangle, a count in
  // brackets at its end kept whole. The tooltip shows the full caption.
  QString shownCaption(int index) const;
  // The buttons that scroll a strip whose tabs do not fit even shortened
  // (`forward`: towards the last tab); empty when the tabs fit.
  QRect scrollButtonRect(bool forward) const;
  // The first tab the strip shows while it scrolls.
  int firstShownIndex() const { return first_; }

  // Returning false keeps the active tab.
  std::function<bool(int newIndex)> onCanChange;
  std::function<void()> onChange;
  // A tab was closed by its button.
  std::function<void(int index)> onClose;
  // The pointer moved; the tab under it or -1.
  std::function<void(QMouseEvent& event, int index)> onMouseMove;
  // A context menu was asked for over a tab (-1: none).
  std::function<void(const QPoint& globalPos, int index)> onContextPopup;

  QSize sizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  // The places of all tabs (empty for those not shown) and whether the
  // strip scrolls.
  struct Placement {
    std::vector<QRect> rects;
    bool scrolling = false;
  };
  Placement placeTabs() const;
  // The width every tab takes, in order, and whether they need scrolling.
  std::vector<int> tabWidths(bool* scrolling) const;
  QRect captionRect(int index, const Placement& placement) const;
  void paintTab(QPainter& painter, int index, const Placement& placement);
  void paintScrollButtons(QPainter& painter);
  // Moves the scroll position so that the active tab is shown and no room
  // is left empty at the strip's end.
  void keepActiveShown();
  bool canScroll(bool forward) const;
  void scroll(bool forward);

  TabStyle style_;
  std::vector<Tab> tabs_;
  int active_ = -1;
  int first_ = 0;  // the first tab shown while the strip scrolls
};

}  // namespace ui::platform
