// The presentation view reached from the main window on the demo catalog:
// only the primary-school layout opens it for its book page (F11 or a double
// click on the page preview), and it shows that page's PDF with a drawing
// list; the books of the other layouts never open it.
#include <gtest/gtest.h>

#include <QApplication>

#include "catalog/base/catalog_test_util.h"
#include "catalog/model/lehrwerk.h"
#include "catalog/model/lehrwerk_details.h"
#include "catalog/model/page_info.h"
#include "catalog/user/data_module.h"
#include "catalog/user/user_test_util.h"
#include "tools/demo/demo_catalog.h"
#include "ui/kiosk/kiosk_form.h"
#include "ui/kiosk/user_page_attached_elements.h"
#include "ui/main/main_window.h"
#include "ui/platform/image_view.h"
#include "ui/platform/modal_host.h"
#include "ui/platform/tool_bar.h"
#include "ui/platform/test_app.h"

namespace ui {
namespace {

class KioskFromMainWindowTest : public ::testing::Test, platform::testing::WithApp {
 protected:
  void TearDown() override {
    window_.reset();
    catalog::dModule = nullptr;
    module_.reset();
  }

  TfrmMain& show() {
    std::string error;
    EXPECT_TRUE(demo::writeDemoCatalog(tmp_.path("demo"), &error)) << error;
    const std::string home = tmp_.path("home");
    catalog::TdModuleEnvironment e;
    e.folders = catalog::testing::homeFolders(home, tmp_.path("bin/"));
    e.workingFolder = tmp_.path("work/");
    e.scanFolders = {tmp_.path("demo/products")};
    module_ = std::make_unique<catalog::TdModule>(e);
    catalog::dModule = module_.get();
    window_ = std::make_unique<TfrmMain>();
    window_->setBounds(QRect(0, 0, 1024, 768));
    window_->show();
    return *window_;
  }

  catalog::testing::TempFolder tmp_;
  std::unique_ptr<catalog::TdModule> module_;
  std::unique_ptr<TfrmMain> window_;
};

TEST_F(KioskFromMainWindowTest, OnlyThePrimarySchoolLayoutOpensTheView) {
  TfrmMain& w = show();
  const catalog::TLehrwerke& titles = module_->fr2Projekte().lehrwerke();
  int views = 0;
  int pageShown = -1;
  bool withDrawings = false;
  platform::ModalHost host([&](platform::Form& form) {
    if (auto* kiosk = dynamic_cast<TfrmKiosk*>(&form)) {
      ++views;
      pageShown = kiosk->activePage() ? kiosk->activePage()->seitenNummer() : -1;
      withDrawings = kiosk->elemente() != nullptr && !kiosk->interaction().shownPicture().isNull();
    }
    form.setModalResult(platform::Form::mrOk);
    form.close();
  });
  bool grundschuleSeen = false;
  for (int i = 0; i < titles.count(); ++i) {
    SCOPED_TRACE(titles.getLehrwerk(i)->titel());
    if (!titles.getLehrwerk(i)->isInstalled()) continue;
    w.openLehrwerk(i);
    ASSERT_NE(w.lehrwerkDetailsSelected, nullptr);
    // A page of the book with a high-resolution file.
    catalog::TPageList& pages = w.lehrwerkDetailsSelected->pageInfos();
    catalog::TPageInfo* page = nullptr;
    for (int p = 0; p < pages.count() && !page; ++p) {
      catalog::TPageInfo* candidate = pages.pageInfoFromIndex(p);
      if (candidate && candidate != pages.U1() && !candidate->fileNameHiRes().empty()) page = candidate;
    }
    ASSERT_NE(page, nullptr);
    w.gotoSeite(page);
    const bool grundschule = w.formLayout == TFormLayout::flOderlinGrundschule;
    // The full-screen button stands in the primary-school layout only.
    ASSERT_TRUE(w.toolbarKiosk);
    EXPECT_EQ(w.toolbarKiosk->isVisible(), grundschule);
    if (grundschule) {
      EXPECT_TRUE(w.atnLWShowKiosk->isEnabled());
      EXPECT_EQ(w.atnLWShowKiosk->hint(), "Vollbild/Präsentation");
    }
    views = 0;
    pageShown = -1;
    withDrawings = false;
    w.atnLWShowKiosk->execute();
    if (!grundschule) {
      EXPECT_EQ(views, 0);
    } else {
      grundschuleSeen = true;
      EXPECT_EQ(views, 1);
      EXPECT_EQ(pageShown, page->seitenNummer());
      EXPECT_TRUE(withDrawings);
      // Closed, the view hands the keys back to the main window.
      QCoreApplication::processEvents();
      EXPECT_EQ(QApplication::activeWindow(), &w);
      // A double click on the page preview opens it as well.
      ASSERT_TRUE(w.imagePage);
      ASSERT_TRUE(platform::testing::doubleClick(w.imagePage));
      EXPECT_EQ(views, 2);
    }
    w.atnSwitchToTitleSelect->execute();
  }
  EXPECT_TRUE(grundschuleSeen);
}

}  // namespace
}  // namespace ui
