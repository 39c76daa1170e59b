// For the test programs of the user interface only: what every tab strip
// must show, however narrow it is. Every tab shown draws its caption in the
// strip's font for its state; no tab lies over the caption of another; a
// caption fits its place, a count "[n]" at its end is whole, and the tooltip
// over the tab holds the full caption.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QToolTip>

#include "ui/platform/tab_control.h"

namespace ui::platform::testing {

inline void expectReadableTabs(TabControl& tabs) {
  const TabStyle& style = tabs.tabStyle();
  for (int i = 0; i < tabs.count(); ++i) {
    SCOPED_TRACE(tabs.tab(i).caption.toStdString());
    const QRect tab = tabs.tabRect(i);
    if (tab.isEmpty()) continue;
    const QFont& font = i == tabs.activeIndex() ? style.activeFont : style.inactiveFont;
    EXPECT_EQ(tabs.tabFont(i), font) << tabs.tabFont(i).toString().toStdString() << " instead of "
                                     << font.toString().toStdString();
    EXPECT_GE(tab.left(), 0);
    EXPECT_LE(tab.right(), tabs.width() - 1);
    // The tabs drawn in front of this one: its left neighbours and the
    // active tab.
    const QRect caption = tabs.captionRect(i);
    for (int j = 0; j < tabs.count() && i != tabs.activeIndex(); ++j) {
      if (j < i || j == tabs.activeIndex()) {
        EXPECT_FALSE(tabs.tabRect(j).intersects(caption)) << "covered by " << tabs.tab(j).caption.toStdString();
      }
    }
    const QString shown = tabs.shownCaption(i);
    EXPECT_LE(QFontMetrics(tabs.tabFont(i), &tabs).horizontalAdvance(shown), caption.width()) << shown.toStdString();
    const QString& full = tabs.tab(i).caption;
    const qsizetype open = full.lastIndexOf(QStringLiteral(" ["));
    if (open > 0 && full.endsWith(QLatin1Char(']'))) {
      EXPECT_TRUE(shown.endsWith(full.mid(open))) << shown.toStdString();
    }
    if (shown != full) {
      EXPECT_TRUE(shown.contains(QStringLiteral("…"))) << shown.toStdString();
    }
    QHelpEvent help(QEvent::ToolTip, tab.center(), tabs.mapToGlobal(tab.center()));
    QCoreApplication::sendEvent(&tabs, &help);
    EXPECT_EQ(QToolTip::text(), full);
  }
  QToolTip::hideText();
}

}  // namespace ui::platform::testing
