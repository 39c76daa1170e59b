// Clicks on the main window over the demo catalog, sent through the window
// as the desktop sends them: a double click on a title opens the title and
// nothing else, whatever appears under the pointer after its first click;
// the presentation view opens only from the book page of the primary-school
// layout.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include <QTest>
#include <QWheelEvent>

#include "catalog/base/catalog_test_util.h"
#include "catalog/model/lehrwerk.h"
#include "catalog/model/lehrwerk_details.h"
#include "catalog/model/page_info.h"
#include "catalog/user/data_module.h"
#include "catalog/user/user_test_util.h"
#include "tools/demo/demo_catalog.h"
#include "ui/main/main_window.h"
#include "ui/platform/image_view.h"
#include "ui/platform/modal_host.h"
#include "ui/platform/poly_menu.h"
#include "ui/platform/smooth_button.h"
#include "ui/platform/test_app.h"
#include "ui/platform/tool_bar.h"
#include "ui/platform/virtual_tree.h"

namespace ui {
namespace {

using catalog::TViewMode;

constexpr const char* kPrimarySchoolTitle = "Kompass Sachunterricht 3";

class MainWindowClicksTest : public ::testing::Test, platform::testing::WithApp {
 protected:
  static void SetUpTestSuite() { catalog_ = new catalog::testing::TempFolder; }
  static void TearDownTestSuite() {
    delete catalog_;
    catalog_ = nullptr;
  }

  void TearDown() override {
    window_.reset();
    catalog::dModule = nullptr;
    module_.reset();
  }

  // The window on the demo catalog (written once for the tests here); the
  // presentation view is replaced by a counter.
  TfrmMain& show(QSize size = {1024, 768}) {
    std::string error;
    if (!std::filesystem::is_directory(catalog_->path("demo/products"))) {
      EXPECT_TRUE(demo::writeDemoCatalog(catalog_->path("demo"), &error)) << error;
    }
    const std::string home = home_.path();
    catalog::TdModuleEnvironment e;
    e.folders = catalog::testing::homeFolders(home, home_.path("bin/"));
    e.workingFolder = home_.path("work/");
    e.scanFolders = {catalog_->path("demo/products")};
    module_ = std::make_unique<catalog::TdModule>(e);
    catalog::dModule = module_.get();
    window_ = std::make_unique<TfrmMain>();
    window_->onShowKiosk = [this] { ++views_; };
    window_->setBounds(QRect(QPoint(0, 0), size));
    window_->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    return *window_;
  }

  int titleIndex(const char* titel) const {
    const catalog::TLehrwerke& titles = module_->fr2Projekte().lehrwerke();
    for (int i = 0; i < titles.count(); ++i)
      if (titles.getLehrwerk(i)->titel() == titel) return i;
    return -1;
  }

  // A point of a widget in the window's coordinates, where the window
  // system's clicks are given.
  QPoint inWindow(const QWidget* widget, QPoint point) const { return widget->mapTo(window_.get(), point); }
  void click(QPoint atWindow) { QTest::mouseClick(window_->windowHandle(), Qt::LeftButton, {}, atWindow); }

  // The cell (grid) or row (detail list) of a title in the title list.
  QRect titleRect(TfrmMain& w, int index) const {
    TfrmMain::TitleList& list = *w.vdtTitelAuswahl;
    if (w.titleViewMode() == TViewMode::vmDetailedList) return list.nodeRect(list.root(index));
    return list.cellRect(list.root(index / w.titleColumns()), index % w.titleColumns());
  }

  // A page of the open title other than the cover that has a
  // high-resolution file.
  static catalog::TPageInfo* pageWithHiRes(TfrmMain& w) {
    catalog::TPageList& pages = w.lehrwerkDetailsSelected->pageInfos();
    for (int p = 0; p < pages.count(); ++p) {
      catalog::TPageInfo* page = pages.pageInfoFromIndex(p);
      if (page && page != pages.U1() && !page->fileNameHiRes().empty()) return page;
    }
    return nullptr;
  }

  static catalog::testing::TempFolder* catalog_;
  catalog::testing::TempFolder home_;
  std::unique_ptr<catalog::TdModule> module_;
  std::unique_ptr<TfrmMain> window_;
  int views_ = 0;
};

catalog::testing::TempFolder* MainWindowClicksTest::catalog_ = nullptr;

// The first click of a double click on a title card opens the title; its
// second click lands on whatever took the card's place (the page preview,
// the chapter tree) and must do nothing there: no presentation view, no
// page turned. Both clicks on the page preview do open the view.
TEST_F(MainWindowClicksTest, ADoubleClickOnATitleOpensTheTitleAndNothingElse) {
  TfrmMain& w = show();
  const int title = titleIndex(kPrimarySchoolTitle);
  ASSERT_GE(title, 0);
  // Where the page preview of the title lies in the window.
  w.openLehrwerk(title);
  ASSERT_EQ(w.formLayout, TFormLayout::flOderlinGrundschule);
  ASSERT_TRUE(w.atnLWShowKiosk->isEnabled()) << "the cover offers the view";
  const QRect preview(inWindow(w.imagePage, {}), w.imagePage->size());
  w.atnSwitchToTitleSelect->execute();

  int overPreview = 0;
  for (platform::Action* mode : {w.atnViewModeMedium, w.atnViewModeSmall, w.atnViewModeBig, w.atnViewModeDetails}) {
    SCOPED_TRACE(mode->text().toStdString());
    mode->execute();
    ASSERT_EQ(w.formLayout, TFormLayout::flTitleSelect);
    // The wheel brings the card into the list's view where the list is long.
    TfrmMain::TitleList& list = *w.vdtTitelAuswahl;
    for (int i = 0; i < 10 && !list.rect().contains(titleRect(w, title)); ++i) {
      QWheelEvent away(QPointF(10, 10), list.mapToGlobal(QPointF(10, 10)), {}, {0, -120}, Qt::NoButton, {},
                       Qt::NoScrollPhase, false);
      QCoreApplication::sendEvent(&list, &away);
    }
    ASSERT_TRUE(list.rect().contains(titleRect(w, title)));
    const QRect card(inWindow(&list, titleRect(w, title).topLeft()), titleRect(w, title).size());
    // On the page preview when the card and the preview overlap.
    const QRect both = card.intersected(preview);
    const QPoint at = both.isEmpty() ? card.center() : both.center();
    if (!both.isEmpty()) ++overPreview;
    ASSERT_TRUE(platform::testing::doubleClick(&list, list.mapFrom(window_.get(), at)));
    ASSERT_EQ(w.formLayout, TFormLayout::flOderlinGrundschule);
    EXPECT_EQ(w.lehrwerkSelected->titel(), kPrimarySchoolTitle);
    EXPECT_EQ(views_, 0);
    EXPECT_EQ(w.seiteSelected, w.lehrwerkDetailsSelected->pageInfos().U1());
    EXPECT_TRUE(w.lwPagesVisible);
    EXPECT_TRUE(w.lwInhaltVisible);
    w.atnSwitchToTitleSelect->execute();
  }
  EXPECT_GT(overPreview, 0) << "no card lies over the page preview: the test misses its case";

  // A click opens the title; a double click on a page's preview opens the
  // view, as F11 does.
  w.atnViewModeMedium->execute();
  click(inWindow(w.vdtTitelAuswahl, titleRect(w, title).center()));
  ASSERT_EQ(w.formLayout, TFormLayout::flOderlinGrundschule);
  catalog::TPageInfo* page = pageWithHiRes(w);
  ASSERT_NE(page, nullptr);
  w.gotoSeite(page);
  ASSERT_TRUE(w.atnLWShowKiosk->isEnabled());
  ASSERT_TRUE(platform::testing::doubleClick(w.imagePage));
  EXPECT_EQ(views_, 1);
  EXPECT_EQ(w.seiteSelected, page);
  QTest::keyClick(&w, Qt::Key_F11);
  EXPECT_EQ(views_, 2);
}

// The presentation view shows the book page: while the primary-school
// layout shows its extras ("NÜTZLICHES") or a materials list, neither F11,
// the full-screen button nor the page preview opens it; back on the pages
// they do again.
TEST_F(MainWindowClicksTest, TheFullScreenViewOpensOnlyFromTheBookPage) {
  TfrmMain& w = show();
  const int title = titleIndex(kPrimarySchoolTitle);
  ASSERT_GE(title, 0);
  w.openLehrwerk(title);
  ASSERT_EQ(w.formLayout, TFormLayout::flOderlinGrundschule);
  catalog::TPageInfo* page = pageWithHiRes(w);
  ASSERT_NE(page, nullptr);
  w.gotoSeite(page);
  ASSERT_TRUE(w.atnLWShowKiosk->isEnabled());
  ASSERT_TRUE(w.toolbarKiosk->isVisible());
  // Asked where the button is at each click: a new window size may move it.
  const auto button = [&] { return inWindow(w.toolbarKiosk, w.toolbarKiosk->rect().center()); };
  const auto tryAllWays = [&] {
    QTest::keyClick(&w, Qt::Key_F11);
    click(button());
    if (w.imagePage->isVisible()) {
      EXPECT_TRUE(platform::testing::doubleClick(w.imagePage));
    }
  };
  // The two items of the layout's menu: the pages ("INHALT") and the extras.
  platform::PolyMenu& menu = *w.polyMnGrundschule;
  const auto chooseItem = [&](int index) {
    int y = 0;
    for (int i = 0; i < index; ++i) y += menu.item(i).height;
    click(inWindow(&menu, QPoint(menu.width() / 2, y + menu.item(index).height / 2)));
  };

  chooseItem(1);
  ASSERT_FALSE(w.lwInhaltVisible);
  EXPECT_FALSE(w.atnLWShowKiosk->isEnabled());
  tryAllWays();
  EXPECT_EQ(views_, 0);
  // A new size draws the hidden preview anew once the window has settled:
  // still no view.
  int relayouts = 0;
  const std::function<void()> relayout = w.onSizeMoveEnded;
  w.onSizeMoveEnded = [&relayouts, relayout] {
    relayout();
    ++relayouts;
  };
  w.setBounds(QRect(0, 0, 1100, 800));
  const ::testing::AssertionResult settled =
      platform::testing::waitFor("the layout for the new size", 5000, [&] { return relayouts > 0; });
  w.onSizeMoveEnded = relayout;
  ASSERT_TRUE(settled);
  EXPECT_FALSE(w.atnLWShowKiosk->isEnabled());
  tryAllWays();
  EXPECT_EQ(views_, 0);

  chooseItem(0);
  ASSERT_TRUE(w.lwInhaltVisible);
  EXPECT_EQ(w.seiteSelected, page);
  EXPECT_TRUE(w.atnLWShowKiosk->isEnabled());
  QTest::keyClick(&w, Qt::Key_F11);
  EXPECT_EQ(views_, 1);
  click(button());
  EXPECT_EQ(views_, 2);

  // A materials list in place of the page: no view; the title button brings
  // the page back and with it the view.
  ASSERT_FALSE(w.materialienBtns.empty());
  click(inWindow(w.materialienBtns.front(), w.materialienBtns.front()->rect().center()));
  ASSERT_FALSE(w.lwPagesVisible);
  EXPECT_FALSE(w.atnLWShowKiosk->isEnabled());
  tryAllWays();
  EXPECT_EQ(views_, 2);
  click(inWindow(w.btnGrundschuleLehrwerk, w.btnGrundschuleLehrwerk->rect().center()));
  ASSERT_TRUE(w.lwPagesVisible);
  EXPECT_TRUE(w.atnLWShowKiosk->isEnabled());
}

}  // namespace
}  // namespace ui
