#include "ui/main/main_window.h"

#include <gtest/gtest.h>

#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "ui/platform/application.h"
#include "ui/platform/panel.h"
#include "ui/platform/test_app.h"

namespace ui {
namespace {

TEST(MainWindowTest, StartsInTheTitleSelectionAndClosesThroughBeenden) {
  auto& app = platform::testing::testApp();
  TfrmMain window({"/data/products"});
  EXPECT_EQ(window.extraScanFolders(), QStringList{"/data/products"});
  EXPECT_EQ(window.windowTitle(), "Ferrolin (2.0) ... - Titelauswahl");
  EXPECT_EQ(app.title(), "Ferrolin (2.0) ... - Titelauswahl");
  EXPECT_EQ(window.bounds(), QRect(0, 0, 1024, 768));
  window.show();

  // The title area fills the window below the menu, the top strip is 78 high.
  EXPECT_EQ(window.panelTitleSelect->geometry(),
            QRect(0, window.mainMenu->height(), 1024, 768 - window.mainMenu->height()));
  EXPECT_EQ(window.panelTitleSelectTop->geometry(), QRect(0, 0, 1024, 78));
  EXPECT_EQ(window.panelTitleSelectCenter->geometry(), QRect(0, 78, 1024, 768 - window.mainMenu->height() - 78));

  const QList<QAction*> menus = window.mainMenu->actions();
  ASSERT_FALSE(menus.isEmpty());
  EXPECT_EQ(menus[0]->text(), "&Datei");
  EXPECT_EQ(window.mmiDatei->actions().value(0), window.atnCloseApplication);

  int closes = 0;
  window.onClose = [&] { ++closes; };
  window.atnCloseApplication->execute();
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(closes, 1);
}

}  // namespace
}  // namespace ui
