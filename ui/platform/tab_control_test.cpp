#include "ui/platform/tab_control.h"

#include <gtest/gtest.h>

#include <QTest>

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

}  // namespace
}  // namespace ui::platform
