#include "ui/platform/tab_control.h"

#include <gtest/gtest.h>

#include <QTest>

#include <vector>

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
    // The long caption gives way; the short ones lose no more than some
    // padding and a point of their font.
    EXPECT_LT(tabs.tabRect(1).width(), natural[1] - 14);
    for (int i : {0, 2, 3}) EXPECT_GE(tabs.tabRect(i).width(), natural[i] * 4 / 5) << i;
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

}  // namespace
}  // namespace ui::platform
