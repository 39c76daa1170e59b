// The main window on the demo catalog and on its robustness variant: every
// title is listed, every installed one opens in the layout of its kind and
// the window returns to the list; odd and broken files never take the
// window down.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <QTest>

#include "catalog/base/catalog_test_util.h"
#include "catalog/model/lehrwerk.h"
#include "catalog/model/lehrwerk_details.h"
#include "catalog/model/materialien.h"
#include "catalog/model/page_info.h"
#include "catalog/user/data_module.h"
#include "catalog/user/user_test_util.h"
#include "tools/demo/demo_catalog.h"
#include "ui/dialogs/message_dlg_linux.h"
#include "ui/main/main_window.h"
#include "ui/platform/html_text.h"
#include "ui/platform/edit.h"
#include "ui/platform/modal_host.h"
#include "ui/platform/tab_control.h"
#include "ui/platform/tab_control_expect.h"
#include "ui/platform/test_app.h"
#include "ui/platform/virtual_tree.h"

namespace ui {
namespace {

// The demo and robustness catalogs live in one folder shared by the suite, while each test gets
// its own temporary home, data module and window.
class MainWindowDemoTest : public ::testing::Test, platform::testing::WithApp {
 protected:
  // A catalog is written once for all tests of the program that use it.
  static void SetUpTestSuite() { catalogs_ = new catalog::testing::TempFolder; }
  // Clearing both flags makes a rerun of the suite write the catalogs again into its new folder
  // rather than trust the deleted one.
  static void TearDownTestSuite() {
    delete catalogs_;
    catalogs_ = nullptr;
    demoWritten_ = robustWritten_ = false;
  }
  // A failed write leaves the flag false, so the next test that needs the catalog tries again and
  // reports its own error.
  static bool writeDemo(std::string* error) {
    if (!demoWritten_) demoWritten_ = demo::writeDemoCatalog(catalogs_->path(), error);
    return demoWritten_;
  }
  static bool writeRobust(std::string* error) {
    if (!robustWritten_) robustWritten_ = demo::writeRobustCatalog(catalogs_->path(), error);
    return robustWritten_;
  }

  // The window is freed while its data module still exists, and the global pointer is cleared
  // before the module it points to goes away.
  void TearDown() override {
    window_.reset();
    catalog::dModule = nullptr;
    module_.reset();
  }

  // A data module on the temporary home with the scan folder given as on the
  // command line, and the window on it.
  TfrmMain& show(const std::string& scanFolder) {
    // Unlike setups that wait for the window to be exposed, this returns right after show(); the
    // tests here drive the window through its methods and actions.
    catalog::TdModuleEnvironment e;
    e.folders = catalog::testing::homeFolders(home_.path(), home_.path("bin/"));
    e.workingFolder = home_.path("work/");
    e.scanFolders = {catalogs_->path(scanFolder)};
    module_ = std::make_unique<catalog::TdModule>(e);
    catalog::dModule = module_.get();
    window_ = std::make_unique<TfrmMain>();
    window_->setBounds(QRect(0, 0, 1024, 768));
    window_->show();
    return *window_;
  }

  static catalog::testing::TempFolder* catalogs_;
  static bool demoWritten_;
  static bool robustWritten_;
  catalog::testing::TempFolder home_;
  std::unique_ptr<catalog::TdModule> module_;
  std::unique_ptr<TfrmMain> window_;
};

catalog::testing::TempFolder* MainWindowDemoTest::catalogs_ = nullptr;
bool MainWindowDemoTest::demoWritten_ = false;
bool MainWindowDemoTest::robustWritten_ = false;

// The demo catalog lists four titles in a known order. One is not installed and must stay on the
// list, and each of the other three must open in its own layout.
TEST_F(MainWindowDemoTest, OpensEveryInstalledTitleInTheLayoutOfItsKind) {
  std::string error;
  ASSERT_TRUE(writeDemo(&error)) << error;
  TfrmMain& w = show("products");
  ASSERT_TRUE(w.vdtTitelAuswahl->isVisible());
  const catalog::TLehrwerke& titles = module_->fr2Projekte().lehrwerke();
  ASSERT_EQ(titles.count(), 4);
  struct Expected {
    const char* titel;
    bool installed;
    TFormLayout layout;
    // The type letter of the preview file expected on page 2; it is never checked for the title
    // that is not installed.
    char previewType;
  };
  const Expected expected[] = {
      {"Biologie heute 5/6", true, TFormLayout::flMaubrechtOderlin, 'J'},
      {"Biologie heute 7/8", false, TFormLayout::flTitleSelect, '?'},
      {"Kompass Sachunterricht 3", true, TFormLayout::flOderlinGrundschule, 'J'},
      {"Physik entdecken 7/8", true, TFormLayout::flTramwick, 'P'},
  };
  int boxes = 0;
  // Counts every modal form and closes it with OK so that no dialog blocks the test; the demo must
  // raise none.
  platform::ModalHost host([&](platform::Form& form) {
    ++boxes;
    form.setModalResult(platform::Form::mrOk);
  });
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(titles.getLehrwerk(i)->titel(), expected[i].titel);
    w.openLehrwerk(i);
    EXPECT_EQ(w.formLayout, expected[i].layout);
    if (!expected[i].installed) {
      EXPECT_EQ(w.lehrwerkSelected, nullptr);
      continue;
    }
    ASSERT_NE(w.lehrwerkDetailsSelected, nullptr);
    EXPECT_EQ(w.windowTitle(), QString::fromUtf8(expected[i].titel) + " - Quendral");
    // Opening the title must have put its ISBN into the project info cache.
    EXPECT_NE(module_->projectInfoCache().indexOfISBN(titles.getLehrwerk(i)->ISBN()), -1);
    // What a real title has: a chapter tree three levels deep, page 2 (a
    // chapter's opening page with a photo) drawn from its preview, every
    // materials list filled and with its thumbnails, extras and an imprint.
    int depth = 0;
    // Levels count from 0, so a node at level 2 gives depth 3; returning true keeps the walk going
    // over every node.
    w.vdtInhalt->forEachNode([&](platform::VirtualNode& node) {
      depth = std::max(depth, node.level() + 1);
      return true;
    });
    EXPECT_GE(depth, 3);
    const catalog::TLehrwerkDetails& details = *w.lehrwerkDetailsSelected;
    w.gotoSeite(details.pageInfos().getSeiteExact(2));
    TPreviewFile preview;
    EXPECT_TRUE(w.getPreviewFile(preview));
    EXPECT_EQ(preview.type, QChar(expected[i].previewType));
    EXPECT_FALSE(w.atnViewPageProperties->isEnabled()) << "the outline was drawn instead of the page";
    // Five materials lists, each checked for at least four entries and for no missing thumbnail.
    EXPECT_EQ(details.tabCount(), 5);
    for (int t = 0; t < details.tabCount(); ++t) {
      catalog::TMaterialien& list = *details.getMaterialien(t);
      EXPECT_GE(list.totalCount(), 4) << list.tabCaption();
      EXPECT_EQ(list.checkThumbAvailability(), 0) << list.tabCaption();
    }
    EXPECT_NE(details.getZMList(0), nullptr);
    EXPECT_FALSE(details.impressum().empty());
    w.atnSwitchToTitleSelect->execute();
    EXPECT_EQ(w.formLayout, TFormLayout::flTitleSelect);
    // Back on the list, the title no longer holds its details.
    EXPECT_EQ(titles.getLehrwerk(i)->details(), nullptr);
  }
  EXPECT_EQ(boxes, 0);
}

TEST_F(MainWindowDemoTest, OddAndBrokenCatalogFilesNeverTakeTheWindowDown) {
  std::string error;
  ASSERT_TRUE(writeRobust(&error)) << error;
  // Skips instead of failing when the generator wrote no robustness variant, so catalogs without
  // one still pass.
  if (!std::filesystem::is_directory(catalogs_->path("robust/products")))
    GTEST_SKIP() << "the generator wrote no robustness variant";
  TfrmMain& w = show("robust/products");
  std::vector<QString> codes;
  platform::ModalHost host([&](platform::Form& form) {
    // Only message dialogs record their text; every modal form is closed with OK either way.
    if (auto* box = dynamic_cast<TfrmMessageDlgLinux*>(&form)) codes.push_back(box->messageText->text());
    form.setModalResult(platform::Form::mrOk);
  });
  const int count = module_->fr2Projekte().lehrwerke().count();
  ASSERT_GT(count, 0);
  QTest::keyClick(&w, Qt::Key_I, Qt::ControlModifier | Qt::AltModifier);  // every title openable
  int opened = 0;
  for (int i = 0; i < count; ++i) {
    w.openLehrwerk(i);
    if (w.lehrwerkSelected) {
      ++opened;
      // The direct method is used here rather than the action that the other tests execute.
      w.switchToTitleSelect();
    }
    EXPECT_EQ(w.formLayout, TFormLayout::flTitleSelect);
  }
  EXPECT_GT(opened, 0);
  // Each title that did not open said why.
  EXPECT_EQ(int(codes.size()), count - opened);
  for (const QString& text : codes) EXPECT_TRUE(text.contains("Fehler-Code: ")) << text.toStdString();
  // Every view mode draws the odd titles.
  for (platform::Action* mode : {w.atnViewModeSmall, w.atnViewModeBig, w.atnViewModeDetails, w.atnViewModeMedium}) {
    mode->execute();
    // A non-null grab means the list painted in that view mode; the loop ends back on the medium
    // mode.
    EXPECT_FALSE(w.vdtTitelAuswahl->grab().isNull());
  }
}

TEST_F(MainWindowDemoTest, MaterialsTabsStayReadableWithTheHitTabAtEveryWindowSize) {
  std::string error;
  ASSERT_TRUE(writeDemo(&error)) << error;
  TfrmMain& w = show("products");
  int boxes = 0;
  platform::ModalHost host([&](platform::Form& form) {
    ++boxes;
    form.setModalResult(platform::Form::mrOk);
  });
  struct Title {
    int index;
    const char* words;
    TFormLayout layout;
  };
  // The same window is reused for both sizes and both titles, and the size is set before each
  // title opens, so every pair is laid out at its own size.
  for (const QSize size : {QSize(1024, 768), QSize(1600, 1000)}) {
    for (const Title title : {Title{0, "Zelle", TFormLayout::flMaubrechtOderlin}, Title{3, "Strom", TFormLayout::flTramwick}}) {
      SCOPED_TRACE(::testing::Message() << size.width() << "x" << size.height() << " title " << title.index);
      w.setBounds(QRect(QPoint(0, 0), size));
      w.openLehrwerk(title.index);
      ASSERT_EQ(w.formLayout, title.layout);
      const bool tramwick = title.layout == TFormLayout::flTramwick;
      platform::TabControl& tabs = tramwick ? *w.pgcLWTramwickRight : *w.pgcLWMaubrechtOderlinRight;
      ASSERT_TRUE(tabs.isVisible());
      // The tab control holds one tab more than the title has materials lists.
      ASSERT_EQ(tabs.count(), w.lehrwerkDetailsSelected->tabCount() + 1);
      platform::testing::expectReadableTabs(tabs);
      // The last list chosen with the mouse.
      QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(tabs.count() - 1).center());
      EXPECT_EQ(tabs.activeIndex(), tabs.count() - 1);
      platform::testing::expectReadableTabs(tabs);

      // A search from the quick finder adds the hit tab at the end, active.
      platform::Edit* edit = tramwick ? w.edtCurvyQuickFinderEdit : w.edtQuickFinder;
      edit->setText(QString::fromUtf8(title.words));
      QTest::keyClick(edit, Qt::Key_Return);
      // Polls for up to 20 seconds until the searcher object is gone, which marks the end of the
      // search.
      ASSERT_TRUE(platform::testing::waitFor("the end of the search", 20000, [&] { return !w.textSearcher; }));
      // The hit tab is found by its name and must be the last one, after the lists and the extra
      // tab.
      const int hitTab = tabs.indexOfName(QStringLiteral("tsSuchErg"));
      ASSERT_EQ(hitTab, tabs.count() - 1);
      EXPECT_EQ(tabs.activeIndex(), hitTab);
      EXPECT_GT(w.foundObjects->count(), 0);
      platform::testing::expectReadableTabs(tabs);
      // The wide window shows every caption whole.
      if (size.width() >= 1600) {
        for (int i = 0; i < tabs.count(); ++i) EXPECT_EQ(tabs.shownCaption(i), tabs.tab(i).caption);
      }
      w.atnSwitchToTitleSelect->execute();
    }
  }
  EXPECT_EQ(boxes, 0);
}

}  // namespace
}  // namespace ui
