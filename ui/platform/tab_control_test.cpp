#include "ui/platform/tab_control.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

#include <set>
#include <vector>

#include "ui/platform/tab_control_expect.h"
#include "ui/platform/test_app.h"

namespace ui::platform {
namespace {

TEST(TabControlTest, ClicksChangeTabsUnlessVetoedAndNarrowStripsShareTheRoom) {
  testing::testApp();
  TabControl tabs;
  tabs.resize(1000, 40);
  TabStyle style;
  style.overlap = 10;
  style.tabHeight = 30;
  style.marginTop = 6;
  tabs.setStyle(style);
  tabs.addTab("book", "Schülerbuch", -1);
  tabs.addTab("ts_0", "Arbeitsblätter [12]", 0);
  tabs.addTab("ts_1", "Lösungen [3]", 1);
  EXPECT_EQ(tabs.activeIndex(), 0);
  tabs.onCanChange = [&](int index) { return tabs.tab(index).enabled; };
  int changes = 0;
  tabs.onChange = [&] { ++changes; };

  // Neighbours overlap; the active tab lies in front of them.
  const QRect first = tabs.tabRect(0), second = tabs.tabRect(1);
  EXPECT_EQ(second.left(), first.left() + first.width() - 10);
  EXPECT_EQ(tabs.tabAt(QPoint(second.left() + 3, 20)), 0);

  QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(1).center());
  EXPECT_EQ(tabs.activeIndex(), 1);
  EXPECT_EQ(changes, 1);
  tabs.setTabEnabled(2, false);
  QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(2).center());
  EXPECT_EQ(tabs.activeIndex(), 1);
  EXPECT_EQ(changes, 1);
  // Setting the tab from the program runs no handler.
  EXPECT_TRUE(tabs.setActiveIndex(0));
  EXPECT_EQ(changes, 1);

  // A strip narrower than the tabs: they shrink to fit into it.
  tabs.resize(200, 40);
  const QRect last = tabs.tabRect(2);
  EXPECT_LE(last.left() + last.width(), 200);
  tabs.removeTab(0);
  EXPECT_EQ(tabs.count(), 2);
  EXPECT_EQ(tabs.tab(0).name, "ts_0");
}

TEST(TabControlTest, CrowdedTabsNarrowTheWidestFirstAndClosedTabsTakeNoRoom) {
  testing::testApp();
  TabControl tabs;
  TabStyle style;
  style.overlap = 4;
  tabs.setStyle(style);
  tabs.addTab("book", "Schülerbuch", -1);
  tabs.addTab("ts_0", "Kopiervorlagen und Arbeitsblätter zum Schülerbuch [12]", 0);
  tabs.addTab("ts_1", "Lösungen [3]", 1);
  tabs.addTab("hits", "Suche [2]", 2);
  tabs.setTabClosable(3, true);
  tabs.resize(2000, 40);
  std::vector<int> natural;
  for (int i = 0; i < tabs.count(); ++i) natural.push_back(tabs.tabRect(i).width());
  const auto right = [&] {
    int r = 0;
    for (int i = 0; i < tabs.count(); ++i)
      if (!tabs.isTabClosed(i)) r = std::max(r, tabs.tabRect(i).right());
    return r;
  };
  for (const int width : {560, 480, 420}) {
    SCOPED_TRACE(width);
    tabs.resize(width, 40);
    EXPECT_LE(right(), width - style.marginRight);
    // The long caption gives way; the short ones lose at most their padding.
    EXPECT_LT(tabs.tabRect(1).width(), natural[1] - 14);
    for (int i : {0, 2, 3}) EXPECT_GE(tabs.tabRect(i).width(), natural[i] - 14) << i;
  }
  // A closed tab leaves its room to the others and comes back when reopened.
  tabs.resize(420, 40);
  const int before = tabs.tabRect(1).width();
  QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.closeButtonRect(3).center());
  EXPECT_TRUE(tabs.isTabClosed(3));
  EXPECT_TRUE(tabs.tabRect(3).isEmpty());
  EXPECT_GT(tabs.tabRect(1).width(), before);
  tabs.setTabClosed(3, false);
  EXPECT_EQ(tabs.tabRect(1).width(), before);
}

// The height of the caption's ink inside a rectangle, telling the text
// colour by its hue: red for inactive, blue for the active tab.
int inkHeight(const QImage& image, const QRect& rect, bool blue) {
  int top = -1, bottom = -1;
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left(); x <= rect.right(); ++x) {
      const QRgb p = image.pixel(x, y);
      const int ink = blue ? qBlue(p) - qRed(p) : qRed(p) - qGreen(p);
      if (ink > 60) {
        if (top < 0) top = y;
        bottom = y;
      }
    }
  return top < 0 ? 0 : bottom - top + 1;
}

// A strip as the title layouts style it: overlapping tabs, the active one
// in a bigger bold font.
TabStyle themedStyle() {
  TabStyle style;
  style.overlap = 10;
  style.lowerActive = 3;
  style.marginLeft = 20;
  style.marginRight = 20;
  style.tabHeight = 33;
  style.marginTop = 12;
  style.activeFont = QFont(QStringLiteral("Arial"), 11, QFont::Bold);
  style.inactiveFont = QFont(QStringLiteral("Arial"), 10);
  style.activeFontColor = QColor(0, 0, 255);
  style.inactiveFontColor = QColor(255, 0, 0);
  return style;
}

TEST(TabControlTest, CrowdedTabsKeepTheStripsFontAndShortenTheLongestCaptionsEvenly) {
  testing::testApp();
  TabControl tabs;
  tabs.setStyle(themedStyle());
  const QStringList captions = {"Schülerbuch",         "Arbeitsblätter [11]",       "Lösungen [11]",
                                "Abbildungen [11]",    "Folien und Links [8]",      "Tafelbilder und Tests [2]",
                                "Suche [10]"};
  for (int i = 0; i < captions.size(); ++i) tabs.addTab(QString::number(i), captions[i], i - 1);
  tabs.setTabClosable(6, true);
  tabs.setActiveIndex(6);
  tabs.resize(3000, 48);
  const int natural = tabs.tabRect(6).right() + 1 + tabs.tabStyle().marginRight;
  // The ink height of a caption with brackets tells its font size.
  const auto inkOf = [&](const QImage& image, int i) {
    return inkHeight(image, tabs.captionRect(i), i == tabs.activeIndex());
  };
  const QImage wide = tabs.grab().toImage();
  const int activeInk = inkOf(wide, 6), inactiveInk = inkOf(wide, 1);
  ASSERT_GT(activeInk, inactiveInk);

  bool shortenedSome = false;
  for (const int width : {natural, natural * 9 / 10, natural * 4 / 5, natural * 7 / 10, natural * 3 / 5}) {
    SCOPED_TRACE(width);
    tabs.resize(width, 48);
    if (!tabs.scrollButtonRect(true).isEmpty()) continue;
    testing::expectReadableTabs(tabs);
    const QImage image = tabs.grab().toImage();
    EXPECT_EQ(inkOf(image, 6), activeInk);
    std::vector<int> shortened, whole;
    for (int i = 0; i < tabs.count(); ++i) {
      ASSERT_FALSE(tabs.tabRect(i).isEmpty()) << i;
      if (i > 0 && i != 6) {
        EXPECT_EQ(inkOf(image, i), inactiveInk) << captions[i].toStdString();
      }
      (tabs.shownCaption(i) == captions[i] ? whole : shortened).push_back(i);
    }
    if (width == natural) {
      EXPECT_TRUE(shortened.empty());
    }
    if (shortened.empty()) continue;
    shortenedSome = true;
    // The shortened tabs share one width, no narrower than a tab with a
    // whole caption, except a name of five characters or less, which is
    // never shortened; only a tab whose shortest caption (three
    // characters, "…" and the count) needs more is wider.
    int common = 1 << 20;
    for (int i : shortened) common = std::min(common, tabs.tabRect(i).width());
    for (int i : whole) {
      const qsizetype count = captions[i].lastIndexOf(QStringLiteral(" ["));
      if ((count > 0 ? count : captions[i].size()) > 5) {
        EXPECT_LE(tabs.tabRect(i).width(), common) << captions[i].toStdString();
      }
    }
    for (int i : shortened) {
      if (tabs.tabRect(i).width() == common) continue;
      const qsizetype open = captions[i].lastIndexOf(QStringLiteral(" ["));
      const QString shortest = captions[i].left(3) + QStringLiteral("…") + (open > 0 ? captions[i].mid(open) : QString());
      const int text = std::max(QFontMetrics(tabs.tabStyle().activeFont, &tabs).horizontalAdvance(shortest),
                                QFontMetrics(tabs.tabStyle().inactiveFont, &tabs).horizontalAdvance(shortest));
      // Both overlaps, a few pixels of padding and the close button.
      EXPECT_LE(tabs.tabRect(i).width(), text + 2 * tabs.tabStyle().overlap + 12 + (i == 6 ? 16 : 0))
          << captions[i].toStdString();
    }
  }
  EXPECT_TRUE(shortenedSome);

  // The active tab moved to the middle: its left neighbour's count stays
  // clear of it.
  tabs.setActiveIndex(3);
  testing::expectReadableTabs(tabs);
}

TEST(TabControlTest, StripsTooNarrowForShortenedCaptionsScrollToEveryTab) {
  testing::testApp();
  TabControl tabs;
  tabs.setStyle(themedStyle());
  for (int i = 0; i < 12; ++i)
    tabs.addTab(QString::number(i), QStringLiteral("Materialliste %1 [%2]").arg(i).arg(i * 7), i);
  tabs.resize(400, 48);
  ASSERT_FALSE(tabs.scrollButtonRect(true).isEmpty());
  EXPECT_FALSE(tabs.scrollButtonRect(false).intersects(tabs.scrollButtonRect(true)));
  // Stepping forward shows every tab, whole and readable, then stops.
  std::set<int> seen;
  for (int step = 0; step < 20; ++step) {
    testing::expectReadableTabs(tabs);
    for (int i = 0; i < tabs.count(); ++i) {
      const QRect r = tabs.tabRect(i);
      if (r.isEmpty()) continue;
      seen.insert(i);
      EXPECT_LE(r.right(), tabs.scrollButtonRect(false).left()) << i;
    }
    const int first = tabs.firstShownIndex();
    QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.scrollButtonRect(true).center());
    if (tabs.firstShownIndex() == first) break;
  }
  EXPECT_EQ(seen.size(), 12u);
  EXPECT_EQ(tabs.activeIndex(), 0);  // scrolling changes no tab
  // A tab shown after scrolling is clicked as any other; scrolling back
  // and choosing a tab from the program brings it into view.
  QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(11).center());
  EXPECT_EQ(tabs.activeIndex(), 11);
  for (int step = 0; step < 20; ++step)
    QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.scrollButtonRect(false).center());
  EXPECT_EQ(tabs.firstShownIndex(), 0);
  EXPECT_TRUE(tabs.tabRect(11).isEmpty());
  tabs.setActiveIndex(7);
  EXPECT_FALSE(tabs.tabRect(7).isEmpty());
  // Room enough again: no scrolling, every tab shown.
  tabs.resize(3000, 48);
  EXPECT_TRUE(tabs.scrollButtonRect(true).isEmpty());
  for (int i = 0; i < tabs.count(); ++i) EXPECT_EQ(tabs.shownCaption(i), tabs.tab(i).caption);
}

}  // namespace
}  // namespace ui::platform
