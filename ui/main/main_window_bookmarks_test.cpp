// Bookmarks in the main window: setting them, their menu and marks, the
// round trip through "bookmarks.xml" across a restart, the file written at
// each change while the window stays open, going to them, and the bookmark
// manager's deleting, properties and refusal of other titles.
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTreeWidget>

#include "catalog/model/page_info.h"
#include <filesystem>

#include "catalog/sys/paths.h"
#include "catalog/sys/text_file.h"
#include "catalog/user/bookmark.h"
#include "catalog/user/bookmark_list.h"
#include "ui/dialogs/bookmark_manager_dlg.h"
#include "ui/main/services_test_fixture.h"
#include "ui/platform/smooth_button.h"
#include "ui/platform/tab_control.h"
#include "ui/res/program_resources.h"

namespace ui {
namespace {

class MainWindowBookmarksTest : public testing::ServicesTest {
 protected:
  catalog::Tqv2BookmarkList& bookmarks() { return module_->bookmarkList(); }
  QStringList menuCaptions(TfrmMain& w) {
    QStringList captions;
    for (QAction* a : w.mmiBearbLesezeichen->actions()) captions << a->text().replace("&&", "&");
    return captions;
  }
  void bookmarkMaterial(TfrmMain& w, int index) {
    // As from the grid's popup on that material.
    w.atnMainMenuBearbLesezeichenSetzen->setTag(index);
    w.atnBookmarkSetExecute(true);
  }
  // A bookmark of another title, in a folder of its own; with Dated, it was
  // changed and visited when it was made.
  void addOtherTitlesBookmark(std::string_view folderTitle, std::string_view title, bool dated = false) {
    auto folder = std::make_unique<catalog::Tqv2Bookmark>();
    folder->setTyp(catalog::TBookmarkType::bmkFolder);
    folder->setLehrwerkISBN("978-3-00-000000-0");
    folder->setTitel(folderTitle);
    bookmarks().addBookmark(std::move(folder));
    auto other = std::make_unique<catalog::Tqv2Bookmark>();
    other->setTyp(catalog::TBookmarkType::bmkBookmark);
    other->setLehrwerkISBN("978-3-00-000000-0");
    other->setTitel(title);
    if (dated) {
      other->setModifyDate(other->addDate());
      other->setLastVisit(other->addDate());
    }
    bookmarks().addBookmark(std::move(other));
  }
  std::string bookmarkFile() {
    return catalog::sys::XMLPathToPath(bookmarks().dataBasePath() + bookmarks().dataBaseFile());
  }
  // The bookmarks file as it is on disk now; empty when there is none.
  std::string onDisk() { return catalog::sys::readWholeFile(bookmarkFile()).value_or(std::string()); }

  // A right click on a point of a widget, as the pointer gives it: the
  // press, then the context menu event.
  static void rightClick(QWidget* widget, QPoint pos) {
    QTest::mouseClick(widget, Qt::RightButton, {}, pos);
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, widget->mapToGlobal(pos));
    QApplication::sendEvent(widget, &event);
  }
  // Clicks an item of a popup menu that is showing.
  static void choose(QMenu* menu, QAction* item) {
    ASSERT_TRUE(menu->isVisible());
    ASSERT_TRUE(item->isEnabled()) << item->text().toStdString();
    const QPoint at = menu->actionGeometry(item).center();
    QTest::mouseMove(menu, at);
    QTest::mouseClick(menu, Qt::LeftButton, {}, at);
  }
  // Opens a menu of the main window's menu bar and clicks an item in it.
  static void chooseFromMainMenu(TfrmMain& w, QMenu* menu, QAction* item) {
    QTest::mouseClick(w.mainMenu, Qt::LeftButton, {}, w.mainMenu->actionGeometry(menu->menuAction()).center());
    choose(menu, item);
  }
};

TEST_F(MainWindowBookmarksTest, SetBookmarkIsOfferedOnlyForWhatCanBeBookmarked) {
  TfrmMain& w = open(1);
  QAction& item = *w.mmiBearbLesezeichenSetzen;
  // The front cover names no page: nothing to bookmark, also when asked.
  EXPECT_TRUE(w.atnMainMenuBearbLesezeichenSetzen->isEnabled());
  EXPECT_FALSE(item.isEnabled());
  w.atnBookmarkSetExecute(false);
  EXPECT_EQ(bookmarks().count(), 0);
  // A page of the book, and a chapter.
  w.turnPage(1);
  EXPECT_TRUE(item.isEnabled());
  w.gotoRootVdtInhalt();
  EXPECT_FALSE(item.isEnabled());
  w.selectChapter(w.findChapterNode(QStringLiteral("2.1")));
  EXPECT_TRUE(item.isEnabled());
  // A materials list: only with a focused material.
  w.pgcLWMaubrechtOderlinRight->setActiveIndex(1, true);
  w.gotoRootVdtInhalt();
  EXPECT_FALSE(item.isEnabled());
  ASSERT_TRUE(w.vdtMaterialien->setFocusedNode(w.vdtMaterialien->root(0), 1));
  EXPECT_TRUE(item.isEnabled());
  EXPECT_EQ(w.atnMainMenuBearbLesezeichenSetzen->tag(), 1);
  item.trigger();
  ASSERT_EQ(bookmarks().count(), 2);
  EXPECT_TRUE(w.materialienSelected->getMatItem(1)->bookmarked());
  EXPECT_FALSE(item.isEnabled());
  // The popup offers it for a material not yet bookmarked only.
  struct Case {
    int column;
    bool offered;
  };
  for (const Case c : {Case{1, false}, Case{0, true}}) {
    SCOPED_TRACE(c.column);
    const QRect cell = w.vdtMaterialien->cellRect(w.vdtMaterialien->root(0), c.column);
    w.vdtMaterialien->onContextPopup(QPoint(), platform::VirtualHit{w.vdtMaterialien->root(0), c.column, cell.center()});
    EXPECT_EQ(w.miMatLesezeichenSetzen->isEnabled(), c.offered);
    w.pmMaterialien->hide();
  }
  // The extras view offers nothing to bookmark.
  w.setInhaltVisible(false);
  EXPECT_FALSE(item.isEnabled());
}

TEST_F(MainWindowBookmarksTest, FirstBookmarkAddsTheFolderAndMarksSurviveARestart) {
  TfrmMain& w = open(1);
  EXPECT_FALSE(w.atnMainMenuBearbLesezeichenMgr->isEnabled());
  w.pgcLWMaubrechtOderlinRight->setActiveIndex(1, true);
  bookmarkMaterial(w, 1);
  ASSERT_EQ(bookmarks().count(), 2);
  EXPECT_EQ(bookmarks().getBookmark(0)->typ(), catalog::TBookmarkType::bmkFolder);
  EXPECT_EQ(bookmarks().getBookmark(0)->titel(), "Mathe 6");
  const catalog::Tqv2Bookmark& first = *bookmarks().getBookmark(1);
  EXPECT_EQ(first.docTitle(), "Zahlenstrahl");
  EXPECT_EQ(first.tabSheet(), 1);
  EXPECT_EQ(first.docIndex(), 1);
  EXPECT_TRUE(w.materialienSelected->getMatItem(1)->bookmarked());
  EXPECT_TRUE(w.atnMainMenuBearbLesezeichenMgr->isEnabled());
  // The same material again changes nothing; another one adds no folder.
  bookmarkMaterial(w, 1);
  EXPECT_EQ(bookmarks().count(), 2);
  bookmarkMaterial(w, 0);
  EXPECT_EQ(bookmarks().count(), 3);
  // A page bookmark on the chapter shown.
  w.selectChapter(w.findChapterNode(QStringLiteral("2.1")));
  w.pgcLWMaubrechtOderlinRight->setActiveIndex(0, true);
  w.atnMainMenuBearbLesezeichenSetzen->setTag(-1);
  w.atnBookmarkSetExecute(false);
  ASSERT_EQ(bookmarks().count(), 4);
  EXPECT_EQ(bookmarks().getBookmark(3)->kapitel(), "2.1");
  EXPECT_EQ(menuCaptions(w), (QStringList{"Zahlenstrahl", "Brüche addieren", "2.1 Stellenwerte"}));
  EXPECT_TRUE(w.mmiBearbLesezeichen->menuAction()->isEnabled());

  // Closing writes the file; a new start reads it back and marks again.
  const std::string written = bookmarks().asXMLText();
  window_->close();
  newModule();
  EXPECT_EQ(bookmarks().asXMLText(), written);
  window_ = std::make_unique<TfrmMain>();
  window_->show();
  window_->openLehrwerk(0);
  TfrmMain& again = *window_;
  EXPECT_TRUE(again.lehrwerkDetailsSelected->getMaterialien(0)->getMatItem(1)->bookmarked());
  EXPECT_FALSE(again.lehrwerkDetailsSelected->getMaterialien(0)->getMatItem(2)->bookmarked());
  EXPECT_EQ(menuCaptions(again), (QStringList{"Zahlenstrahl", "Brüche addieren", "2.1 Stellenwerte"}));
  EXPECT_TRUE(again.atnMainMenuBearbLesezeichenMgr->isEnabled());

  // Going to the material bookmark shows its list with the material focused.
  again.mmiBearbLesezeichen->actions().at(0)->trigger();
  EXPECT_EQ(again.materialienSelected, again.lehrwerkDetailsSelected->getMaterialien(0));
  EXPECT_EQ(again.getSelectedMatCell(), 1);
  EXPECT_NE(bookmarks().getBookmark(1)->lastVisit(), 0);
}

TEST_F(MainWindowBookmarksTest, BookmarksAreOnDiskAsSoonAsTheyAreSet) {
  TfrmMain& w = open(1);
  EXPECT_EQ(onDisk(), "");
  // A material of the first list, from the grid's popup.
  platform::TabControl& tabs = *w.pgcLWMaubrechtOderlinRight;
  QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(1).center());
  ASSERT_EQ(w.materialienSelected, w.lehrwerkDetailsSelected->getMaterialien(0));
  platform::VirtualTreeBase& grid = *w.vdtMaterialien;
  rightClick(&grid, grid.cellRect(grid.root(0), 1).center());
  choose(w.pmMaterialien, w.miMatLesezeichenSetzen);
  ASSERT_EQ(bookmarks().count(), 2);
  EXPECT_EQ(bookmarks().getBookmark(1)->docTitle(), "Zahlenstrahl");
  EXPECT_EQ(onDisk(), bookmarks().asXMLText());

  // A chapter, from the main menu.
  QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(0).center());
  w.selectChapter(w.findChapterNode(QStringLiteral("2.1")));
  chooseFromMainMenu(w, w.mmiBearbeiten, w.mmiBearbLesezeichenSetzen);
  ASSERT_EQ(bookmarks().count(), 3);
  EXPECT_EQ(onDisk(), bookmarks().asXMLText());
  // What is on disk reads back as the list the window holds.
  catalog::Tqv2BookmarkList read;
  read.setDataBasePath(bookmarks().dataBasePath());
  read.setDataBaseFile(bookmarks().dataBaseFile());
  ASSERT_EQ(read.loadFromFile(), 0);
  EXPECT_EQ(read.asXMLText(), bookmarks().asXMLText());
  EXPECT_EQ(read.getBookmark(2)->kapitel(), "2.1");

  // Going to a bookmark writes its visit.
  w.mmiBearbLesezeichen->actions().at(0)->trigger();
  ASSERT_NE(bookmarks().getBookmark(1)->lastVisit(), 0);
  EXPECT_EQ(onDisk(), bookmarks().asXMLText());
}

TEST_F(MainWindowBookmarksTest, ManagerEditsAndDeletionsAreOnDiskAtOnce) {
  TfrmMain& w = open(1);
  w.pgcLWMaubrechtOderlinRight->setActiveIndex(1, true);
  bookmarkMaterial(w, 0);
  bookmarkMaterial(w, 2);
  ASSERT_EQ(bookmarks().count(), 3);
  const std::string file = bookmarkFile();

  int managers = 0;
  platform::ModalHost host([&](platform::Form& form) {
    auto* manager = dynamic_cast<TfrmDlgBookmarkManager*>(&form);
    ASSERT_NE(manager, nullptr);
    ++managers;
    QTreeWidget& tree = *manager->vstBookmarks;
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    const auto popupOn = [&](QTreeWidgetItem* row, QAction* item) {
      const QPoint at = tree.visualItemRect(row).center();
      rightClick(tree.viewport(), at);
      choose(manager->pmBookmarks, item);
    };
    // The dialogs opened from the manager are answered through their controls.
    platform::ModalHost inner([&](platform::Form& f) {
      if (auto* props = dynamic_cast<TdlgBookmarkProps*>(&f)) {
        props->edtTitel->selectAll();
        QTest::keyClicks(props->edtTitel, QStringLiteral("Montag, 3. Stunde"));
        QTest::keyClicks(props->memoBemerkung, QStringLiteral("mit Folie"));
        QTest::mouseClick(props->btnOk, Qt::LeftButton);
      } else if (auto* confirm = dynamic_cast<TfrmConfirmDlgLinux*>(&f)) {
        QTest::mouseClick(confirm->btnYes, Qt::LeftButton, {}, confirm->btnYes->rect().center());
      } else {
        ADD_FAILURE() << "unexpected dialog";
        f.setModalResult(platform::Form::mrCancel);
      }
    });
    popupOn(tree.topLevelItem(0)->child(1), manager->miProperties);
    EXPECT_EQ(bookmarks().getBookmark(2)->titel(), "Montag, 3. Stunde");
    EXPECT_EQ(bookmarks().getBookmark(2)->bemerkung(), "mit Folie");
    EXPECT_NE(bookmarks().getBookmark(2)->modifyDate(), 0);
    EXPECT_EQ(onDisk(), bookmarks().asXMLText());

    popupOn(tree.topLevelItem(0)->child(0), manager->miDelete);
    ASSERT_EQ(bookmarks().count(), 2);
    EXPECT_EQ(bookmarks().getBookmark(1)->titel(), "Montag, 3. Stunde");
    EXPECT_EQ(onDisk(), bookmarks().asXMLText());
    // The title's last bookmark takes its folder, and the file goes.
    popupOn(tree.topLevelItem(0)->child(0), manager->miDelete);
    EXPECT_EQ(bookmarks().count(), 0);
    EXPECT_FALSE(std::filesystem::exists(file));
    QTest::mouseClick(manager->btnClose, Qt::LeftButton);
  });
  chooseFromMainMenu(w, w.mmiBearbeiten, w.atnMainMenuBearbLesezeichenMgr);
  EXPECT_EQ(managers, 1);
  EXPECT_FALSE(w.atnMainMenuBearbLesezeichenMgr->isEnabled());
}

TEST_F(MainWindowBookmarksTest, ManagerShowsTitlesAndDatesWhole) {
  TfrmMain& w = open(1);
  w.pgcLWMaubrechtOderlinRight->setActiveIndex(1, true);
  bookmarkMaterial(w, 0);
  // Another title whose folder and bookmark have long captions.
  addOtherTitlesBookmark("Kompass Sachunterricht 3/4 Hessen", "1.1 Kennzeichen des Lebendigen", true);

  // Every text of a row shows whole, also in the bold of a selected row.
  const auto expectWhole = [](QTreeWidget& tree, QTreeWidgetItem* row) {
    const int margin = 2 * (tree.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &tree) + 1);
    for (int c : {0, 2, 3, 4}) {
      QFont bold = row->data(c, Qt::FontRole).isValid() ? row->font(c) : tree.font();
      bold.setBold(true);
      const int needed = QFontMetrics(bold).horizontalAdvance(row->text(c)) + margin;
      const QModelIndex index = tree.indexFromItem(row, c);
      EXPECT_GE(tree.visualRect(index).width(), needed) << row->text(c).toStdString();
    }
  };
  int managers = 0;
  platform::ModalHost host([&](platform::Form& form) {
    auto* manager = dynamic_cast<TfrmDlgBookmarkManager*>(&form);
    ASSERT_NE(manager, nullptr);
    ++managers;
    QTreeWidget& tree = *manager->vstBookmarks;
    ASSERT_EQ(tree.topLevelItemCount(), 2);
    // The other title's folder opens from the keyboard.
    QTreeWidgetItem* otherFolder = tree.topLevelItem(1);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(otherFolder).center());
    QTest::keyClick(tree.viewport(), Qt::Key_Right);
    ASSERT_TRUE(otherFolder->isExpanded());
    for (QTreeWidgetItemIterator it(&tree); *it; ++it) expectWhole(tree, *it);
    // The columns fit the tree; the description has the room that is left.
    EXPECT_LE(tree.header()->length(), tree.viewport()->width());
    EXPECT_GE(tree.columnWidth(1), 150);
    QTest::mouseClick(manager->btnClose, Qt::LeftButton);
  });
  w.atnMainMenuBearbLesezeichenMgr->execute();
  EXPECT_EQ(managers, 1);
}

TEST_F(MainWindowBookmarksTest, FailedSaveSaysSoAndLeavesWhatWasThere) {
  TfrmMain& w = open(1);
  w.pgcLWMaubrechtOderlinRight->setActiveIndex(1, true);
  // Something that is not a file stands where the bookmarks go.
  const std::filesystem::path file = bookmarkFile();
  std::filesystem::create_directories(file / "inhalt");
  // Setting a bookmark tells of the failed write once, not at every change.
  QStringList lines = boxLines([&] { bookmarkMaterial(w, 0); });
  ASSERT_GE(lines.size(), 3);
  EXPECT_EQ(lines[0], "Achtung!");
  EXPECT_EQ(lines[1], "Die Lesezeichen konnten nicht gespeichert werden.<br/>");
  EXPECT_EQ(boxLines([&] { bookmarkMaterial(w, 1); }), QStringList());
  EXPECT_EQ(bookmarks().count(), 3);
  lines = boxLines([&] { w.close(); });
  ASSERT_GE(lines.size(), 3);
  EXPECT_EQ(lines[0], "Achtung!");
  EXPECT_EQ(lines[1], "Die Lesezeichen konnten nicht gespeichert werden.<br/>");
  EXPECT_TRUE(std::filesystem::is_directory(file / "inhalt"));
}

TEST_F(MainWindowBookmarksTest, ChapterBookmarkOfAVanishedChapterGoesToItsPage) {
  TfrmMain& w = open(1);
  catalog::Tqv2Bookmark bookmark;
  bookmark.setTyp(catalog::TBookmarkType::bmkBookmark);
  bookmark.setKapitel("9.9");
  bookmark.setSeite(13);
  bookmark.setFilterMode(catalog::TMatFilterMode::fmKapitel);
  w.openBookmark(bookmark);
  ASSERT_NE(w.seiteSelected, nullptr);
  EXPECT_EQ(w.seiteSelected->seitenNummer(), 13);
  bookmark.setKapitel("1.2");
  w.openBookmark(bookmark);
  EXPECT_EQ(TfrmMain::ChapterTree::data(w.vdtInhalt->focusedNode())->itemChap, "1.2");
}

TEST_F(MainWindowBookmarksTest, ManagerDeletesAndTheLastBookmarkTakesItsFolder) {
  TfrmMain& w = open(1);
  w.pgcLWMaubrechtOderlinRight->setActiveIndex(1, true);
  bookmarkMaterial(w, 0);
  bookmarkMaterial(w, 2);
  addOtherTitlesBookmark("Anderes Buch", "Fremd");
  ASSERT_EQ(bookmarks().count(), 5);

  int managers = 0;
  platform::ModalHost host([&](platform::Form& form) {
    if (auto* box = dynamic_cast<TfrmHtmlBoxLinux*>(&form)) {
      if (box->sTxtMsgCapation->text() == programResources().string(1451)) {
        EXPECT_EQ(box->messageText->lines().value(0), programResources().string(1454) + "<br/>");
      }
      form.setModalResult(platform::Form::mrOk);  // "ja" to deleting
      return;
    }
    auto* manager = dynamic_cast<TfrmDlgBookmarkManager*>(&form);
    ASSERT_NE(manager, nullptr);
    ++managers;
    QTreeWidget& tree = *manager->vstBookmarks;
    ASSERT_EQ(tree.topLevelItemCount(), 2);
    EXPECT_TRUE(tree.topLevelItem(0)->isExpanded());   // the open title
    EXPECT_FALSE(tree.topLevelItem(1)->isExpanded());
    // Another title's bookmark is not opened.
    manager->openRow(tree.topLevelItem(1)->child(0));
    // Properties: title and remark are taken over.
    platform::ModalHost props([&](platform::Form& f) {
      auto* dialog = dynamic_cast<TdlgBookmarkProps*>(&f);
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(dialog->lblSeite->text(), "Titel");
      dialog->edtTitel->setText(QStringLiteral("Mein Bruch"));
      dialog->memoBemerkung->setPlainText(QStringLiteral("für Montag"));
      f.setModalResult(platform::Form::mrOk);
    });
    manager->propertiesRow(tree.topLevelItem(0)->child(0));
    EXPECT_EQ(bookmarks().getBookmark(1)->bemerkung(), "für Montag");
    EXPECT_EQ(tree.topLevelItem(0)->child(0)->text(0), "Brüche addieren/Mein Bruch");
    EXPECT_NE(tree.topLevelItem(0)->child(0)->text(3), "-");
    // Deleting both bookmarks of the open title removes its folder too.
    platform::ModalHost yes([&](platform::Form& f) { f.setModalResult(platform::Form::mrOk); });
    manager->deleteRow(tree.topLevelItem(0)->child(0));
    EXPECT_EQ(bookmarks().count(), 4);
    EXPECT_EQ(tree.topLevelItem(0)->child(0)->data(0, TfrmDlgBookmarkManager::kIndexRole).toInt(), 1);
    manager->deleteRow(tree.topLevelItem(0)->child(0));
    EXPECT_EQ(bookmarks().count(), 2);
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    EXPECT_EQ(tree.topLevelItem(0)->child(0)->data(0, TfrmDlgBookmarkManager::kIndexRole).toInt(), 1);
    manager->deleteRow(tree.topLevelItem(0)->child(0));
    EXPECT_EQ(tree.topLevelItemCount(), 0);
    form.setModalResult(platform::Form::mrOk);
  });
  w.atnMainMenuBearbLesezeichenMgr->execute();
  EXPECT_EQ(managers, 1);
  EXPECT_EQ(bookmarks().count(), 0);
  EXPECT_FALSE(w.atnMainMenuBearbLesezeichenMgr->isEnabled());
  EXPECT_FALSE(w.lehrwerkDetailsSelected->getMaterialien(0)->getMatItem(0)->bookmarked());
  EXPECT_TRUE(menuCaptions(w).isEmpty());
}

}  // namespace
}  // namespace ui
