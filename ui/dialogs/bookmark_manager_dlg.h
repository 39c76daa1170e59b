// The bookmark manager "Lesezeichen-Manager": the bookmarks of all titles
// as a tree (a row per title folder with its bookmarks below), with dates,
// opening (only bookmarks of the selected title), properties and deleting.
// It works on the live bookmark list; changes take effect at once.
//
// TdlgBookmarkProps edits one bookmark's title and remark.
#pragma once

#include <functional>

#include <QString>

#include "ui/platform/form.h"

class QLineEdit;
class QLabel;
class QMenu;
class QAction;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace catalog {
class Tqv2Bookmark;
class Tqv2BookmarkList;
}  // namespace catalog

namespace ui {

class TfrmDlgBookmarkManager : public platform::Form {
  Q_OBJECT

 public:
  // Roles of the row data: the bookmark's index in the list (-1 for a
  // folder row) and the row kind (1 folder, 0 bookmark).
  static constexpr int kIndexRole = Qt::UserRole;
  static constexpr int kFolderRole = Qt::UserRole + 1;
  static constexpr int kGuidRole = Qt::UserRole + 2;
  static constexpr int kIsbnRole = Qt::UserRole + 3;

  TfrmDlgBookmarkManager(QWidget* owner, catalog::Tqv2BookmarkList& bookmarks);

  // Kept only when it is a GUID.
  void setSelectedLehrwerkGUID(const QString& guid);
  const QString& selectedLehrwerkGUID() const { return selectedGUID_; }
  QString selectedLehrwerkISBN;
  bool openBookmarkDisable = false;
  catalog::Tqv2Bookmark* selectedBookmark = nullptr;
  std::function<void(TfrmDlgBookmarkManager& manager)> onOpenBookmark;
  std::function<void(TfrmDlgBookmarkManager& manager)> onDeleteBookmark;
  // Called after the list changed here (a bookmark edited, or deleted with
  // the folder of its title when that became empty), so that it is written.
  std::function<void(TfrmDlgBookmarkManager& manager)> onBookmarksChanged;

  // Builds the tree from the list.
  void fillLocalBookmarks();
  // The title and date columns take their designed widths, wider where the
  // shown rows' texts (bold, as when selected) need it; the description
  // column takes the room that remains.
  void fitColumns();
  // The actions of the popup, for the row given.
  void openRow(QTreeWidgetItem* row);
  void propertiesRow(QTreeWidgetItem* row);
  void deleteRow(QTreeWidgetItem* row);

  QTreeWidget* vstBookmarks = nullptr;
  QMenu* pmBookmarks = nullptr;
  QAction* miOpen = nullptr;
  QAction* miProperties = nullptr;
  QAction* miDelete = nullptr;
  QPushButton* btnClose = nullptr;

 protected:
  virtual void doOpenBookmark();
  virtual void doDeleteBookmark();
  virtual void doBookmarksChanged();

 private:
  void contextPopup(const QPoint& pos);
  void renumber();
  static QString rowTitle(const catalog::Tqv2Bookmark& bookmark);
  catalog::Tqv2BookmarkList& bookmarks_;
  QString selectedGUID_;
};

class TdlgBookmarkProps : public platform::Form {
  Q_OBJECT

 public:
  TdlgBookmarkProps(QWidget* owner, catalog::Tqv2Bookmark& bookmark);
  // On Ok: the remark and title are taken and the modification time set.
  void apply();

  QLineEdit* edtTitel = nullptr;
  QLabel* lblSeite = nullptr;
  QLabel* lblDokumentCaption = nullptr;
  QLabel* lblDokument = nullptr;
  QLabel* lblDokTitel = nullptr;
  QPlainTextEdit* memoBemerkung = nullptr;
  QPushButton* btnOk = nullptr;
  QPushButton* btnCancel = nullptr;

 private:
  catalog::Tqv2Bookmark& bookmark_;
};

}  // namespace ui
