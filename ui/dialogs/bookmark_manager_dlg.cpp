/*
 * Shows the shared bookmark list as a two-level tree: each folder entry starts a top-level row and
 * each bookmark after it becomes that row's child, with the list index stored under kIndexRole and
 * -1 stored for folders. fillLocalBookmarks builds the rows. Open, properties and delete reach the
 * list entry through that index and report through onOpenBookmark, onDeleteBookmark and
 * onBookmarksChanged, while selectedBookmark holds the entry during those calls. Opening is
 * allowed only for bookmarks whose GUID or ISBN matches the selected title, so
 * setSelectedLehrwerkGUID and selectedLehrwerkISBN belong before fillLocalBookmarks.
 * TdlgBookmarkProps writes its edits back to one bookmark only in apply.
 */
#include "ui/dialogs/bookmark_manager_dlg.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include "catalog/base/tools.h"
#include "catalog/sys/text.h"
#include "catalog/user/bookmark.h"
#include "catalog/user/bookmark_list.h"
#include "ui/dialogs/message_dlg_linux.h"
#include "ui/platform/std_text.h"
#include "ui/res/resource_manager.h"

namespace ui {
namespace {

constexpr int kManagerWidth = 900;
constexpr int kManagerHeight = 460;

// The designed widths of the columns; the description takes what the others leave.
constexpr int kColumnWidths[] = {160, 250, 120, 120, 120};
// fitColumns skips this column, and the header stretches it over whatever width the others leave.
constexpr int kDescriptionColumn = 1;

// Selected rows are painted bold.
class BoldSelectionDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    if (option->state & QStyle::State_Selected) option->font.setBold(true);
  }
  // Any row may be selected: its size is that of its bold text.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem selected(option);
    selected.state |= QStyle::State_Selected;
    return QStyledItemDelegate::sizeHint(selected, index);
  }
};

}  // namespace

TfrmDlgBookmarkManager::TfrmDlgBookmarkManager(QWidget* owner, catalog::Tqv2BookmarkList& bookmarks)
    : Form(owner), bookmarks_(bookmarks) {
  setObjectName(QStringLiteral("frmDlgBookmarkManager"));
  setWindowTitle(QStringLiteral("Lesezeichen-Manager"));
  // 245 / 255 gives an opacity of about 0.96.
  setWindowOpacity(245.0 / 255.0);
  resize(kManagerWidth, kManagerHeight);
  setCentreOnShow(true);

  vstBookmarks = new QTreeWidget(this);
  vstBookmarks->setObjectName(QStringLiteral("vstBookmarks"));
  vstBookmarks->setColumnCount(5);
  vstBookmarks->setHeaderLabels({QStringLiteral("Titel"), QStringLiteral("Beschreibung"), QStringLiteral("Angelegt"),
                                 QStringLiteral("Geändert"), QStringLiteral("zuletzt besucht")});
  for (int c = 0; c < 5; ++c) vstBookmarks->setColumnWidth(c, kColumnWidths[c]);
  // With the last section not stretching, the description is the only column that takes up extra
  // width.
  vstBookmarks->header()->setStretchLastSection(false);
  vstBookmarks->header()->setSectionResizeMode(kDescriptionColumn, QHeaderView::Stretch);
  QFont headerFont(QStringLiteral("Verdana"));
  headerFont.setBold(true);
  headerFont.setPointSize(8);
  vstBookmarks->header()->setFont(headerFont);
  vstBookmarks->header()->setFixedHeight(24);
  vstBookmarks->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  vstBookmarks->setItemDelegate(new BoldSelectionDelegate(vstBookmarks));
  vstBookmarks->setRootIsDecorated(true);
  vstBookmarks->setAlternatingRowColors(true);
  vstBookmarks->setContextMenuPolicy(Qt::CustomContextMenu);
  vstBookmarks->setGeometry(8, 8, kManagerWidth - 16, kManagerHeight - 56);
  connect(vstBookmarks, &QTreeWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { contextPopup(pos); });
  connect(vstBookmarks, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* row) { openRow(row); });
  // resizeColumnToContents measures the rows as the tree stands, so the widths are fitted again
  // each time a folder opens or closes.
  connect(vstBookmarks, &QTreeWidget::itemExpanded, this, [this] { fitColumns(); });
  connect(vstBookmarks, &QTreeWidget::itemCollapsed, this, [this] { fitColumns(); });

  pmBookmarks = new QMenu(this);
  miOpen = pmBookmarks->addAction(QStringLiteral("Öffnen"));
  miProperties = pmBookmarks->addAction(QStringLiteral("Eigenschaften"));
  pmBookmarks->addSeparator();
  miDelete = pmBookmarks->addAction(QStringLiteral("Löschen"));
  // Maps an action back to its row by scanning every row for the index that contextPopup stored in
  // the action's data. For folders that index is -1, which yields null, and every handler returns
  // early on null.
  const auto rowOf = [this](QAction* action) -> QTreeWidgetItem* {
    const int index = action->data().toInt();
    if (index < 0) return nullptr;
    QTreeWidgetItem* found = nullptr;
    for (QTreeWidgetItemIterator it(vstBookmarks); *it && !found; ++it)
      if ((*it)->data(0, kIndexRole).toInt() == index) found = *it;
    return found;
  };
  connect(miOpen, &QAction::triggered, this, [this, rowOf] { openRow(rowOf(miOpen)); });
  connect(miProperties, &QAction::triggered, this, [this, rowOf] { propertiesRow(rowOf(miProperties)); });
  connect(miDelete, &QAction::triggered, this, [this, rowOf] { deleteRow(rowOf(miDelete)); });

  btnClose = new QPushButton(QStringLiteral("&Schließen"), this);
  btnClose->setGeometry(kManagerWidth - 108, kManagerHeight - 40, 100, 30);
  connect(btnClose, &QPushButton::clicked, this, [this] { setModalResult(mrOk); });
  setCancelButton(btnClose);
}

void TfrmDlgBookmarkManager::setSelectedLehrwerkGUID(const QString& guid) {
  // Anything that is not a GUID leaves the selection empty, so a folder can then only be matched
  // through its ISBN.
  selectedGUID_ = catalog::IsGUID(guid.toStdString()) ? guid : QString();
}

// The caption is the document title, then "/" and the bookmark title when that is set and differs.
// Example: "Band 1" and "Kapitel 3" give "Band 1/Kapitel 3"; when both are "Band 1" the caption is
// "Band 1"; an empty document title gives "Kapitel 3" without a slash.
QString TfrmDlgBookmarkManager::rowTitle(const catalog::Tqv2Bookmark& bookmark) {
  QString caption = qs(bookmark.docTitle());
  if (!bookmark.titel().empty() && bookmark.titel() != bookmark.docTitle()) {
    if (!caption.isEmpty()) caption += QLatin1Char('/');
    caption += qs(bookmark.titel());
  }
  return caption;
}

void TfrmDlgBookmarkManager::fillLocalBookmarks() {
  vstBookmarks->clear();
  // The most recent folder row: bookmarks attach to it in list order, so a folder entry has to
  // come before the bookmarks of its title.
  QTreeWidgetItem* folder = nullptr;
  for (int i = 0; i < bookmarks_.count(); ++i) {
    const catalog::Tqv2Bookmark* b = bookmarks_.getBookmark(i);
    if (!b) continue;
    if (b->typ() == catalog::TBookmarkType::bmkFolder) {
      folder = new QTreeWidgetItem(vstBookmarks, {qs(b->titel()), qs(b->bemerkung()), QStringLiteral("-"),
                                                  QStringLiteral("-"), QStringLiteral("-")});
      // -1 marks a folder for rowOf and renumber; the dashes fill the date columns, which a folder
      // does not have.
      folder->setData(0, kIndexRole, -1);
      folder->setData(0, kFolderRole, 1);
      folder->setData(0, kGuidRole, qs(b->lehrwerkGUID()));
      folder->setData(0, kIsbnRole, qs(b->lehrwerkISBN()));
      QFont bold = folder->font(0);
      bold.setBold(true);
      folder->setFont(0, bold);
      // Empty GUIDs and ISBNs never match, so a folder opens only for a real match with the
      // selection.
      const bool selected = (!b->lehrwerkGUID().empty() && qs(b->lehrwerkGUID()) == selectedGUID_) ||
                            (!b->lehrwerkISBN().empty() && qs(b->lehrwerkISBN()) == selectedLehrwerkISBN);
      folder->setExpanded(selected);
      continue;
    }
    if (!folder) continue;  // a bookmark before any folder has no row
    auto* row = new QTreeWidgetItem(folder, {rowTitle(*b), qs(b->bemerkung()), qs(b->dateStrAdd()),
                                             qs(b->dateStrModify()), qs(b->dateStrVisit())});
    row->setData(0, kIndexRole, i);
    row->setData(0, kFolderRole, 0);
    row->setData(0, kGuidRole, qs(b->lehrwerkGUID()));
    row->setData(0, kIsbnRole, qs(b->lehrwerkISBN()));
  }
  fitColumns();
}

void TfrmDlgBookmarkManager::fitColumns() {
  for (int c = 0; c < vstBookmarks->columnCount(); ++c) {
    if (c == kDescriptionColumn) continue;
    // Contents may need less than the designed width, which acts as a floor: a column 2 whose
    // contents need 90 px stays at 120.
    vstBookmarks->resizeColumnToContents(c);
    if (vstBookmarks->columnWidth(c) < kColumnWidths[c]) vstBookmarks->setColumnWidth(c, kColumnWidths[c]);
  }
}

void TfrmDlgBookmarkManager::contextPopup(const QPoint& pos) {
  QTreeWidgetItem* row = vstBookmarks->itemAt(pos);
  // A click on empty space shows no menu.
  if (!row) return;
  vstBookmarks->setCurrentItem(row);
  const int index = row->data(0, kIndexRole).toInt();
  const bool folder = row->data(0, kFolderRole).toInt() == 1;
  // Folders put -1 into all three actions, so even a triggered action finds no row.
  for (QAction* a : {miOpen, miProperties, miDelete}) a->setData(folder ? -1 : index);
  miProperties->setEnabled(!folder);
  miDelete->setEnabled(!folder);
  // A row counts as another title only when both its GUID and its ISBN differ from the selection.
  const bool otherTitle = row->data(0, kGuidRole).toString() != selectedGUID_ &&
                          row->data(0, kIsbnRole).toString() != selectedLehrwerkISBN;
  miOpen->setEnabled(!folder && !otherTitle && !openBookmarkDisable);
  pmBookmarks->popup(vstBookmarks->viewport()->mapToGlobal(pos));
}

void TfrmDlgBookmarkManager::openRow(QTreeWidgetItem* row) {
  if (!row || row->data(0, kFolderRole).toInt() == 1) return;
  catalog::Tqv2Bookmark* b = bookmarks_.getBookmark(row->data(0, kIndexRole).toInt());
  if (!b || b->typ() != catalog::TBookmarkType::bmkBookmark) return;
  // A double-click reaches this point without the menu's check, so the same test is made here and
  // answered with a message.
  if (qs(b->lehrwerkGUID()) != selectedGUID_ && qs(b->lehrwerkISBN()) != selectedLehrwerkISBN) {
    TfrmMessageDlgLinux box(this);
    box.init(TResourceManager::GetString(1451));
    box.addLine(TResourceManager::GetString(1454), true);
    box.showModal();
    return;
  }
  // The callback reads the bookmark from selectedBookmark; the visit column is read again after
  // the callback returns.
  selectedBookmark = b;
  doOpenBookmark();
  row->setText(4, qs(b->dateStrVisit()));
  fitColumns();
}

void TfrmDlgBookmarkManager::propertiesRow(QTreeWidgetItem* row) {
  if (!row || row->data(0, kFolderRole).toInt() == 1) return;
  catalog::Tqv2Bookmark* b = bookmarks_.getBookmark(row->data(0, kIndexRole).toInt());
  if (!b) return;
  TdlgBookmarkProps dialog(this, *b);
  dialog.move(x() + 20, y() + 20);
  // Cancel leaves the bookmark untouched; after apply, the columns for title, description and date
  // of change are refreshed.
  if (dialog.showModal() != mrOk) return;
  dialog.apply();
  row->setText(0, rowTitle(*b));
  row->setText(1, qs(b->bemerkung()));
  row->setText(3, qs(b->dateStrModify()));
  fitColumns();
  doBookmarksChanged();
}

void TfrmDlgBookmarkManager::deleteRow(QTreeWidgetItem* row) {
  if (!row || row->data(0, kFolderRole).toInt() == 1) return;
  const int index = row->data(0, kIndexRole).toInt();
  catalog::Tqv2Bookmark* b = bookmarks_.getBookmark(index);
  if (!b) return;
  TfrmConfirmDlgLinux confirm(this);
  confirm.init(QStringLiteral("Nachfrage"));
  confirm.addLine(QStringLiteral("Lesezeichen löschen?"), true);
  if (confirm.showModal() != mrOk) return;
  // The entry is marked deleted and exposed through selectedBookmark before onDeleteBookmark runs,
  // and selectedBookmark is cleared once the entry is removed from the list.
  b->setDeleted(true);
  selectedBookmark = b;
  doDeleteBookmark();
  bookmarks_.Delete(index);
  selectedBookmark = nullptr;
  QTreeWidgetItem* folder = row->parent();
  delete row;
  // A title without bookmarks loses its folder.
  const catalog::Tqv2Bookmark* before = bookmarks_.getBookmark(index - 1);
  if (folder && folder->childCount() == 0 && before && before->typ() == catalog::TBookmarkType::bmkFolder) {
    bookmarks_.Delete(index - 1);
    delete folder;
  }
  renumber();
  fitColumns();
  doBookmarksChanged();
}

// Each row gets its position in the tree's depth-first order, folders counted but left at -1,
// matching the order the list was filled in. Example: folder, A, B, folder, C gives A = 1, B = 2
// and C = 4.
void TfrmDlgBookmarkManager::renumber() {
  int counter = 0;
  for (QTreeWidgetItemIterator it(vstBookmarks); *it; ++it, ++counter)
    if ((*it)->data(0, kIndexRole).toInt() != -1) (*it)->setData(0, kIndexRole, counter);
}

void TfrmDlgBookmarkManager::doOpenBookmark() {
  // While openBookmarkDisable is set, the open callback is not called.
  if (!openBookmarkDisable && onOpenBookmark) onOpenBookmark(*this);
}

void TfrmDlgBookmarkManager::doDeleteBookmark() {
  if (onDeleteBookmark) onDeleteBookmark(*this);
}

void TfrmDlgBookmarkManager::doBookmarksChanged() {
  if (onBookmarksChanged) onBookmarksChanged(*this);
}

// ---- Properties of one bookmark ---------------------------------------------------------------

TdlgBookmarkProps::TdlgBookmarkProps(QWidget* owner, catalog::Tqv2Bookmark& bookmark)
    : Form(owner), bookmark_(bookmark) {
  setObjectName(QStringLiteral("dlgBookmarkProps"));
  setWindowTitle(QStringLiteral("Lesezeichen - Eigenschaften"));
  resize(420, 330);
  auto* group = new QGroupBox(QStringLiteral("  Eigenschaften  "), this);
  group->setGeometry(8, 8, 404, 272);
  const auto label = [group](const char* text, int y) {
    auto* l = new QLabel(QString::fromUtf8(text), group);
    l->setGeometry(10, y, 120, 20);
    return l;
  };
  label("Lesezeichen-Titel:", 24);
  edtTitel = new QLineEdit(qs(bookmark.titel()), group);
  edtTitel->setObjectName(QStringLiteral("edtTitel"));
  edtTitel->setGeometry(130, 22, 262, 24);
  label("Seite:", 54);
  // A page of 0 or less is shown with the text "Titel" rather than a number.
  lblSeite = new QLabel(bookmark.seite() > 0 ? QString::number(bookmark.seite()) : QStringLiteral("Titel"), group);
  lblSeite->setGeometry(130, 54, 262, 20);
  lblDokumentCaption = label("Dokument:", 78);
  lblDokument = new QLabel(qs(bookmark.docName()), group);
  lblDokument->setGeometry(130, 78, 262, 20);
  // Both the caption and the value are hidden when the bookmark has no document name.
  lblDokumentCaption->setVisible(!bookmark.docName().empty());
  lblDokument->setVisible(!bookmark.docName().empty());
  label("Dokument-Titel:", 102);
  lblDokTitel = new QLabel(bookmark.docTitle().empty() ? QStringLiteral("-") : qs(bookmark.docTitle()), group);
  lblDokTitel->setGeometry(130, 102, 262, 20);
  label("Beschreibung:", 128);
  memoBemerkung = new QPlainTextEdit(qs(bookmark.bemerkung()), group);
  memoBemerkung->setObjectName(QStringLiteral("memoBemerkung"));
  memoBemerkung->setGeometry(130, 128, 262, 132);
  btnOk = new QPushButton(QStringLiteral("&Ok"), this);
  btnOk->setGeometry(224, 290, 90, 30);
  btnCancel = new QPushButton(QStringLiteral("&Abbrechen"), this);
  btnCancel->setGeometry(322, 290, 90, 30);
  connect(btnOk, &QPushButton::clicked, this, [this] { setModalResult(mrOk); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });
  setCancelButton(btnCancel);
}

// Copies both edits into the bookmark and stamps its change date with the current local clock in
// seconds; propertiesRow calls it only after OK.
void TdlgBookmarkProps::apply() {
  bookmark_.setBemerkung(memoBemerkung->toPlainText().toStdString());
  bookmark_.setTitel(edtTitel->text().toStdString());
  bookmark_.setModifyDate(catalog::sys::localClockSecondsNow());
}

}  // namespace ui
