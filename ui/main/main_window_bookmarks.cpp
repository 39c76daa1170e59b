// Bookmarks of the open title: setting them on a page, chapter or material,
// the "Lesezeichen..." menu, the red mark of bookmarked materials, going to
// a bookmark and the bookmark manager. The list lives in the data module; it
// is written whenever it changes, so that a crash or a kill loses nothing,
// and once more when the window closes.
#include <algorithm>

#include <QAction>
#include <QMenu>

#include "catalog/base/tools.h"
#include "catalog/model/lehrwerk.h"
#include "catalog/model/lehrwerk_details.h"
#include "catalog/model/mat_filter_settings.h"
#include "catalog/model/materialien.h"
#include "catalog/model/page_info.h"
#include "catalog/sys/text.h"
#include "catalog/user/bookmark.h"
#include "catalog/user/bookmark_list.h"
#include "catalog/user/data_module.h"
#include "ui/dialogs/bookmark_manager_dlg.h"
#include "ui/dialogs/message_dlg_linux.h"
#include "ui/main/main_window.h"
#include "ui/platform/smooth_button.h"
#include "ui/platform/std_text.h"
#include "ui/platform/tab_control.h"

namespace ui {
namespace {

// Reads the chapter record that the content tree keeps on a node. It serves both the focused node
// when a bookmark is set and each node walked when one is opened.
catalog::TTreeNodeData* chapterData(platform::VirtualNode* node) { return TfrmMain::ChapterTree::data(node); }

}  // namespace

// Returns the list index where the open title's entries begin, or -1 when no title is open or
// nothing matches. The details' GUID is tried first, but only when catalog::IsGUID accepts it. The
// title's ISBN is the fallback when the GUID finds nothing.
int TfrmMain::titleBookmarkIndex() const {
  if (!lehrwerkSelected || !lehrwerkDetailsSelected) return -1;
  const catalog::Tqv2BookmarkList& list = catalog::dModule->bookmarkList();
  const std::string& guid = lehrwerkDetailsSelected->GUID();
  const std::string& isbn = lehrwerkSelected->ISBN();
  int index = catalog::IsGUID(guid) ? list.indexOfGUID(guid) : -1;
  if (index < 0 && !isbn.empty()) index = list.indexOfISBN(isbn);
  return index;
}

namespace {

// The indices of the open title's bookmark entries, in list order.
std::vector<int> titleEntries(const catalog::Tqv2BookmarkList& list, int first) {
  // An index below zero means the title has no entries, so the result is empty.
  std::vector<int> entries;
  if (first < 0) return entries;
  const catalog::Tqv2Bookmark* head = list.getBookmark(first);
  // A folder found at the start is skipped. Only the bookmark entries that follow it without a
  // break are taken: with a folder at 3, bookmarks at 4 and 5 and a folder at 6, the result is {4,
  // 5}.
  if (head && head->typ() == catalog::TBookmarkType::bmkFolder) ++first;
  for (int i = first; i < list.count(); ++i) {
    const catalog::Tqv2Bookmark* b = list.getBookmark(i);
    if (!b || b->typ() != catalog::TBookmarkType::bmkBookmark) break;
    entries.push_back(i);
  }
  return entries;
}

}  // namespace

void TfrmMain::updateBookmarkSetItem() {
  // Enables the menu item only for something that can be bookmarked. The action's tag tells
  // atnBookmarkSetExecute what to take: -1 for a page or chapter, otherwise the index of the
  // material.
  bool enabled = false;
  if (lehrwerkSelected && lehrwerkDetailsSelected && lwInhaltVisible) {
    if (lwPagesVisible) {
      // In the page view, a focused chapter node is enough. Without one, the selected page must
      // not be the one that pageInfos().U1() returns.
      enabled = vdtInhalt->focusedNode() ||
                (seiteSelected && seiteSelected != lehrwerkDetailsSelected->pageInfos().U1());
      atnMainMenuBearbLesezeichenSetzen->setTag(-1);
    } else if (materialienSelected && materialienSelected->typ() != catalog::TMatListType::mltSuchErgebnisse) {
      if (platform::VirtualNode* node = vdtMaterialien->focusedNode()) {
        // In the detailed list each row is one material, so column 0 is used. In the other modes
        // the focused column picks the cell, and a column of -1 is clamped to 0.
        const int column =
            matFilledMode_ == catalog::TViewMode::vmDetailedList ? 0 : std::max(0, vdtMaterialien->focusedColumn());
        const int index = gridCellIndex(node, column);
        const catalog::TMatItem* item = index >= 0 ? materialienSelected->getMatItem(index) : nullptr;
        // A material that already carries the red mark cannot be bookmarked twice.
        enabled = item && !item->bookmarked();
        if (enabled) atnMainMenuBearbLesezeichenSetzen->setTag(index);
      }
    }
  }
  mmiBearbLesezeichenSetzen->setEnabled(enabled);
}

void TfrmMain::atnBookmarkSetExecute(bool fromPopup) {
  // The bookmark is built before it is known whether anything will be added. An early return drops
  // it through the unique_ptr, so the list stays unchanged.
  if (!lehrwerkSelected || !lehrwerkDetailsSelected || !lwInhaltVisible) return;
  catalog::Tqv2BookmarkList& list = catalog::dModule->bookmarkList();
  const std::string guid = lehrwerkDetailsSelected->GUID();
  const std::string isbn = lehrwerkSelected->ISBN();
  const bool material = materialienSelected && materialienSelected->typ() != catalog::TMatListType::mltSuchErgebnisse;
  if (materialienSelected && !material) return;  // hits are bookmarked in their own lists
  // From the grid's popup, only a material bookmark is made.
  if (fromPopup && !material) return;

  auto bookmark = std::make_unique<catalog::Tqv2Bookmark>();
  bookmark->setTyp(catalog::TBookmarkType::bmkBookmark);
  bookmark->setLehrwerkGUID(guid);
  bookmark->setLehrwerkISBN(isbn);
  // The page is -1 when none is selected. A material bookmark in chapter mode overwrites it below
  // with the chapter's first page.
  bookmark->setSeite(seiteSelected ? seiteSelected->seitenNummer() : -1);
  platform::VirtualNode* node = vdtInhalt->focusedNode();
  const catalog::TTreeNodeData* chapter = node ? chapterData(node) : nullptr;
  if (!material) {
    // A page or chapter bookmark; without a focused chapter it names the page.
    if (chapter) {
      bookmark->setKapitel(chapter->itemChap);
      // The tree keeps "&" doubled for drawing; the bookmark holds the text.
      bookmark->setTitel(QString::fromStdString(chapter->caption).replace(QStringLiteral("&&"), QStringLiteral("&")).toStdString());
    } else if (seiteSelected && seiteSelected != lehrwerkDetailsSelected->pageInfos().U1()) {
      bookmark->setTitel("Seite " + std::to_string(seiteSelected->seitenNummer()));
    } else {
      // With neither a chapter nor a bookmarkable page there is nothing to name, so no entry and
      // no folder is added.
      return;
    }
    bookmark->setFilterMode(filterSettingsSelected ? filterSettingsSelected->filterMode()
                                                   : catalog::TMatFilterMode::fmNone);
  } else {
    // The tag comes from updateBookmarkSetItem or from the popup. At -1, the selected cell of the
    // grid is used.
    const int index = atnMainMenuBearbLesezeichenSetzen->tag() >= 0 ? atnMainMenuBearbLesezeichenSetzen->tag() : getSelectedMatCell();
    catalog::TMatItem* item = materialienSelected->getMatItem(index);
    if (!item || item->bookmarked()) return;
    // The material is marked before the entry is stored, so the repaint below already shows it.
    materialienSelected->setBookmark(item->itemIndex());
    if (materialienSelected->filterSettings().filterMode() == catalog::TMatFilterMode::fmKapitel && chapter) {
      bookmark->setKapitel(chapter->itemChap);
      bookmark->setSeite(chapter->pageRangeMin);
    }
    // The index of the last tab whose list is the selected one. It is stored 1-based, so 0 means
    // no tab matched: position -1 becomes 0. markBookmarkedMaterials reads it back 1-based.
    int position = -1;
    for (int i = 0; i < lehrwerkDetailsSelected->tabCount(); ++i)
      if (lehrwerkDetailsSelected->getMaterialien(i) == materialienSelected) position = i;
    bookmark->setMatGUID(materialienSelected->GUID());
    bookmark->setTabSheet(position + 1);
    bookmark->setTitel(item->title());
    bookmark->setDocTitle(item->title());
    bookmark->setDocIndex(item->itemIndex());
    bookmark->setDocName(item->fileName());
    bookmark->setFilterMode(materialienSelected->filterSettings().filterMode());
  }
  // The title's first bookmark comes with its folder.
  if (titleBookmarkIndex() < 0) {
    // The folder is appended ahead of the bookmark, so the list order is folder, then entries.
    // titleBookmarkIndex and titleEntries rely on that order. Because of this check, later
    // bookmarks of the same title add no second folder.
    auto folder = std::make_unique<catalog::Tqv2Bookmark>();
    folder->setTyp(catalog::TBookmarkType::bmkFolder);
    folder->setLehrwerkGUID(guid);
    folder->setLehrwerkISBN(isbn);
    folder->setTitel(lehrwerkSelected->titel());
    list.addBookmark(std::move(folder));
  }
  list.addBookmark(std::move(bookmark));
  // The file is written right away, so an ended process loses no bookmark.
  saveBookmarks();
  refreshBookmarkMenu();
  atnMainMenuBearbLesezeichenMgr->setEnabled(true);
  // Repaints the grid for the new red mark. The next call then disables the item, since the
  // material is now bookmarked.
  vdtMaterialien->update();
  updateBookmarkSetItem();
}

void TfrmMain::refreshBookmarkMenu() {
  // The menu starts disabled and is enabled again only when at least one entry that is not deleted
  // goes in.
  mmiBearbLesezeichen->menuAction()->setEnabled(false);
  atnMainMenuBearbLesezeichenGoTo->setEnabled(false);
  mmiBearbLesezeichen->clear();
  catalog::Tqv2BookmarkList& list = catalog::dModule->bookmarkList();
  if (lehrwerkSelected && lehrwerkDetailsSelected && list.count() > 0) {
    for (int index : titleEntries(list, titleBookmarkIndex())) {
      const catalog::Tqv2Bookmark* b = list.getBookmark(index);
      if (b->deleted()) continue;
      // The caption is the document title, then "/" and the bookmark's own title when the two
      // differ. For example, "Brüche addieren/Mein Bruch". A page or chapter bookmark has no
      // document title, so its caption is its title alone.
      QString caption = qs(b->docTitle());
      if (!b->titel().empty() && b->titel() != b->docTitle()) {
        if (!caption.isEmpty()) caption += QLatin1Char('/');
        caption += qs(b->titel());
      }
      // A single "&" would mark a shortcut letter in a menu.
      QAction* item = mmiBearbLesezeichen->addAction(QString(caption).replace(QLatin1Char('&'), QStringLiteral("&&")));
      item->setData(index);
      // The list index is captured when the menu is built. The type check on trigger guards
      // against the list having changed since then. Going to the bookmark runs through the GoTo
      // action with that index as its tag.
      connect(item, &QAction::triggered, this, [this, index] {
        const catalog::Tqv2Bookmark* entry = catalog::dModule->bookmarkList().getBookmark(index);
        if (!entry || entry->typ() != catalog::TBookmarkType::bmkBookmark) return;
        atnMainMenuBearbLesezeichenGoTo->setTag(index);
        atnMainMenuBearbLesezeichenGoTo->execute();
      });
      mmiBearbLesezeichen->menuAction()->setEnabled(true);
      atnMainMenuBearbLesezeichenGoTo->setEnabled(true);
    }
  }
  vdtMaterialien->update();
}

// Finds each bookmark's materials list by its GUID. Without a GUID, the 1-based tab number is
// used, but only when it is in range. The stored document index is then marked. Marks are only
// ever set here, never cleared.
void TfrmMain::markBookmarkedMaterials() {
  if (!lehrwerkDetailsSelected) return;
  const catalog::Tqv2BookmarkList& list = catalog::dModule->bookmarkList();
  for (int index : titleEntries(list, titleBookmarkIndex())) {
    const catalog::Tqv2Bookmark* b = list.getBookmark(index);
    if (b->deleted()) continue;
    catalog::TMaterialien* materials = nullptr;
    if (!b->matGUID().empty()) materials = lehrwerkDetailsSelected->materialienByGUID(b->matGUID());
    else if (b->tabSheet() > 0 && b->tabSheet() <= lehrwerkDetailsSelected->tabCount())
      materials = lehrwerkDetailsSelected->getMaterialien(b->tabSheet() - 1);
    if (materials) materials->setBookmark(b->docIndex());
  }
}

void TfrmMain::openBookmark(const catalog::Tqv2Bookmark& bookmark) {
  // Only bookmark entries are opened. The page or chapter is restored first, then either the
  // material's list or the content view.
  if (bookmark.typ() != catalog::TBookmarkType::bmkBookmark || !lehrwerkDetailsSelected) return;
  catalog::TPageList& pages = lehrwerkDetailsSelected->pageInfos();
  const auto gotoPage = [&](int number) {
    // Takes the page with exactly that number. Nothing is done when there is none, or when it is
    // already selected. Otherwise the view switches to page filtering.
    catalog::TPageInfo* page = pages.getSeiteExact(number);
    if (!page || page == seiteSelected) return;
    filterSettingsSelected->setFilterMode(catalog::TMatFilterMode::fmSeite);
    gotoSeite(page);
  };
  // Walks the content tree for a node whose page range holds the number. A node with children is
  // passed over unless its range starts at that very page. For page 13, a chapter covering pages
  // 12 to 20 that has children is skipped, and a leaf child covering 13 matches. The callback
  // returns false at the match.
  const auto findPageNode = [&](int number) {
    platform::VirtualNode* found = nullptr;
    vdtInhalt->forEachNode([&](platform::VirtualNode& node) {
      const catalog::TTreeNodeData* d = chapterData(&node);
      const bool inRange = d && number >= d->pageRangeMin && number <= d->pageRangeMax;
      if (!inRange || (node.childCount() > 0 && d->pageRangeMin != number)) return true;
      found = &node;
      return false;
    });
    return found;
  };
  const QString kapitel = qs(bookmark.kapitel());
  // A named chapter is selected when its node still exists. Otherwise its page is opened when the
  // page is positive. Without a chapter name, the tree node that holds the page is selected in
  // chapter mode.
  const auto byChapter = [&] {
    if (!kapitel.isEmpty()) {
      if (platform::VirtualNode* node = findChapterNode(kapitel)) {
        filterSettingsSelected->setFilterMode(catalog::TMatFilterMode::fmKapitel);
        selectChapter(node);
      } else if (bookmark.seite() > 0) {
        gotoPage(bookmark.seite());  // the chapter is gone: its page
      }
      return;
    }
    if (platform::VirtualNode* node = findPageNode(bookmark.seite())) {
      filterSettingsSelected->setFilterMode(catalog::TMatFilterMode::fmKapitel);
      selectChapter(node);
    }
  };
  switch (bookmark.filterMode()) {
    case catalog::TMatFilterMode::fmKapitel: byChapter(); break;
    case catalog::TMatFilterMode::fmSeite: gotoPage(bookmark.seite()); break;
    // With no filter mode, a chapter name wins. Without a chapter, a page of zero or less resets
    // the content tree, and any other page is opened.
    case catalog::TMatFilterMode::fmNone:
      if (!kapitel.isEmpty()) byChapter();
      else if (bookmark.seite() <= 0) resetVdtInhalt();
      else gotoPage(bookmark.seite());
      break;
  }

  catalog::TMaterialien* materials = nullptr;
  if (!bookmark.matGUID().empty()) materials = lehrwerkDetailsSelected->materialienByGUID(bookmark.matGUID());
  else if (bookmark.tabSheet() > 0 && bookmark.tabSheet() <= lehrwerkDetailsSelected->tabCount())
    materials = lehrwerkDetailsSelected->getMaterialien(bookmark.tabSheet() - 1);
  // The argument may be a copy held outside the list. It is found by address, and only an entry
  // that lives in the list gets its visit time written and saved.
  catalog::Tqv2Bookmark* live = nullptr;
  catalog::Tqv2BookmarkList& list = catalog::dModule->bookmarkList();
  for (int i = 0; i < list.count(); ++i)
    if (list.getBookmark(i) == &bookmark) live = list.getBookmark(i);
  const auto visited = [&] {
    if (!live) return;
    live->setLastVisit(catalog::sys::localClockSecondsNow());
    saveBookmarks();
  };
  if (materials) {
    // In this layout the buttons are matched by their exact caption. The tab control instead takes
    // the first tab whose tag is not negative and whose caption starts with the list's tab
    // caption.
    if (formLayout == TFormLayout::flOderlinGrundschule) {
      for (platform::SmoothButton* button : materialienBtns)
        if (button->text() == qs(materials->tabCaption())) {
          visited();
          btnGrundschuleClick(button->property("tag").toInt());
          break;
        }
    } else if (platform::TabControl* tabs = rightTabs()) {
      for (int t = 0; t < tabs->count(); ++t)
        if (tabs->tab(t).tag >= 0 && tabs->tab(t).caption.startsWith(qs(materials->tabCaption()))) {
          tabs->setActiveIndex(t);
          visited();
          pgcRightChange();
          break;
        }
    }
    // The material is focused only when its list is now the selected one, the grid is shown, and
    // an item's index equals the stored document index.
    if (vdtMaterialien->isVisible() && materialienSelected == materials && materials->count() > 0) {
      for (int i = 0; i < materials->count(); ++i)
        if (materials->getMatItem(i)->itemIndex() == bookmark.docIndex()) {
          markMatCell(i);
          focusMatCell(i);
          break;
        }
    }
    return;
  }
  // A page-mode bookmark was already shown through gotoPage above, and it records no visit here.
  if (bookmark.filterMode() != catalog::TMatFilterMode::fmSeite) {
    if (!kapitel.isEmpty()) {
      if (platform::VirtualNode* node = findChapterNode(kapitel)) selectChapter(node);
    } else {
      gotoRootVdtInhalt();
    }
    visited();
  }
  // Returns to the content view: the Grundschule layout uses btnGrundschuleClick(-1), and the
  // other layout activates each tab tagged -1 that is not already active.
  if (formLayout == TFormLayout::flOderlinGrundschule) {
    if (!lwPagesVisible) btnGrundschuleClick(-1);
  } else if (platform::TabControl* tabs = rightTabs()) {
    for (int t = 0; t < tabs->count(); ++t)
      if (tabs->tab(t).tag == -1 && tabs->activeIndex() != t) {
        tabs->setActiveIndex(t);
        pgcRightChange();
      }
  }
}

void TfrmMain::bookmarkDeleted(const catalog::Tqv2Bookmark& bookmark) {
  // Rebuilds the menu from the list, then clears the red mark in each tab whose list has the
  // bookmark's GUID. A bookmark without a list GUID clears no mark.
  refreshBookmarkMenu();
  if (lehrwerkDetailsSelected && !bookmark.matGUID().empty()) {
    for (int i = 0; i < lehrwerkDetailsSelected->tabCount(); ++i) {
      catalog::TMaterialien* list = lehrwerkDetailsSelected->getMaterialien(i);
      if (!list || list->GUID() != bookmark.matGUID()) continue;
      list->unsetBookmark(bookmark.docIndex());
      if (list == materialienSelected) vdtMaterialien->update();
    }
  }
}

void TfrmMain::saveUserData() {
  // Both files are attempted even when the first fails. Every failure and its HTML-escaped reason
  // then go into one message.
  catalog::TdModule& dm = *catalog::dModule;
  QStringList failed, reasons;
  if (dm.userPreferences().saveToFile() != 0) {
    dm.logger().AddHint("prefrences.xml not saved: " + dm.userPreferences().lastError());
    failed << QStringLiteral("Die Einstellungen konnten nicht gespeichert werden.");
    reasons << qs(dm.userPreferences().lastError()).toHtmlEscaped();
  }
  if (!writeBookmarkFile()) {
    failed << QStringLiteral("Die Lesezeichen konnten nicht gespeichert werden.");
    reasons << qs(dm.bookmarkList().lastError()).toHtmlEscaped();
  }
  if (!failed.isEmpty()) showSaveFailure(failed, reasons);
}

bool TfrmMain::writeBookmarkFile() {
  catalog::Tqv2BookmarkList& list = catalog::dModule->bookmarkList();
  // Any result other than these three counts as a failure and is logged with the list's last
  // error.
  const int saved = list.saveToFile();
  // -11: the list is empty and its file is gone; -4: no file to write.
  if (saved == 0 || saved == -11 || saved == -4) return true;
  catalog::dModule->logger().AddHint("bookmarks.xml not saved: " + list.lastError());
  return false;
}

void TfrmMain::saveBookmarks() {
  // A successful write clears the flag, so a later failure is reported again.
  if (writeBookmarkFile()) {
    bookmarkWriteFailed_ = false;
    return;
  }
  // Said once; the next change tries again quietly until a write succeeds.
  if (bookmarkWriteFailed_) return;
  bookmarkWriteFailed_ = true;
  showSaveFailure({QStringLiteral("Die Lesezeichen konnten nicht gespeichert werden.")},
                  {qs(catalog::dModule->bookmarkList().lastError()).toHtmlEscaped()});
}

void TfrmMain::showSaveFailure(const QStringList& failed, const QStringList& reasons) {
  // The failure lines come first, followed by a note that the earlier file is kept. The reasons
  // sit in the part behind the Details link, after an empty line.
  TfrmMessageDlgLinux box(this);
  box.init(QStringLiteral("Achtung!"));
  for (const QString& line : failed) box.addLine(line, true);
  box.addLine(QStringLiteral("Die bisherige Datei bleibt unverändert erhalten."), true);
  box.addLine(QStringLiteral("<a href=\"details\">Details</a> ..."), false);
  box.addMoreLine(QString(), true);
  for (const QString& line : reasons) box.addMoreLine(line, true);
  box.showModal();
}

void TfrmMain::atnBookmarkManagerExecute() {
  catalog::Tqv2BookmarkList& list = catalog::dModule->bookmarkList();
  // The manager works on the same list. Its callbacks open a bookmark in this window, clear the
  // marks of a deleted one, and save after each change.
  TfrmDlgBookmarkManager manager(this, list);
  if (lehrwerkSelected && lehrwerkDetailsSelected) {
    manager.setSelectedLehrwerkGUID(qs(lehrwerkDetailsSelected->GUID()));
    manager.selectedLehrwerkISBN = qs(lehrwerkSelected->ISBN());
  }
  // Opening is disabled while the content view is hidden or no title is selected.
  manager.openBookmarkDisable = !lwInhaltVisible || !lehrwerkSelected;
  manager.onOpenBookmark = [this](TfrmDlgBookmarkManager& m) {
    if (m.selectedBookmark) openBookmark(*m.selectedBookmark);
  };
  manager.onDeleteBookmark = [this](TfrmDlgBookmarkManager& m) {
    if (m.selectedBookmark) bookmarkDeleted(*m.selectedBookmark);
  };
  manager.onBookmarksChanged = [this](TfrmDlgBookmarkManager&) { saveBookmarks(); };
  manager.fillLocalBookmarks();
  manager.showModal();
  // Indices moved with the deletions: the menu is built anew.
  refreshBookmarkMenu();
  // The manager stays enabled only while the list holds an entry.
  atnMainMenuBearbLesezeichenMgr->setEnabled(list.count() > 0);
}

}  // namespace ui
