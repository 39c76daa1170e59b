// The title selection of the main window: the title list as a grid of title
// cards or as a detail list, its pointer, key and wheel handling, and the
// opening and closing of a title.
#include <algorithm>

#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "catalog/user/data_module.h"
#include "catalog/sys/paths.h"
#include "ui/dialogs/message_dlg_linux.h"
#include "ui/main/main_window.h"
#include "ui/main/title_list_painter.h"
#include "ui/platform/application.h"
#include "ui/platform/html_text.h"
#include "ui/platform/image_view.h"
#include "ui/platform/panel.h"
#include "ui/platform/std_text.h"
#include "ui/platform/tool_bar.h"
#include "ui/platform/track_bar.h"

namespace ui {
namespace {

// Space above and below the title list inside the centre panel.
constexpr int kListMarginY = 20;
// Left and right margin of the detail list.
constexpr int kDetailMarginX = 40;
// The track bar beside the list: its width and its distance from the right.
constexpr int kTrackBarWidth = 24;
// Together with kTrackBarWidth this takes 44 pixels off the usable width whenever the track bar is
// shown, and the bar's left edge sits at the panel width minus 44.
constexpr int kTrackBarMarginRight = 20;
// Least width of a column of the detail list.
constexpr int kMinDetailColumnWidth = 30;
// The detail list has five columns: title, two ISBNs, grades and states. The caption table, the
// stored column widths and the per-row selected and hot loops all use this count.
constexpr int kDetailColumns = 5;

// Converts a cell index to the size_t the row record's arrays take; the value is not checked here.
std::size_t at(int index) { return static_cast<std::size_t>(index); }

// Gives the row record kept with a list node; titleFocusChanging and the paint handlers test it
// for null, and the other callers use it directly.
TTitleGridNodeData* rowData(platform::VirtualNode* node) { return TfrmMain::TitleList::data(node); }

}  // namespace

// ---- Geometry ----------------------------------------------------------------

int TfrmMain::viewModeToolbarLeft(int windowWidth) {
  // There are three fixed positions by window width: below 801 the view-mode tool bar sits at x
  // 230, from 801 to 950 at 350, and wider windows put it at 496. For example, a 900-wide window
  // gives 350.
  if (windowWidth < 801) return 230;
  if (windowWidth <= 950) return 350;
  return 496;
}

// Counts the card columns that fit. For example, 1000 usable pixels and 180-wide columns give 5,
// and a panel narrower than one column still gives 1.
int TfrmMain::gridColumns(int usableWidth, catalog::TViewMode mode) {
  const int width = catalog::TViewModeSetting::colWidth(mode);
  // A column width of zero or less would divide by zero, so one column is used instead.
  if (width <= 0) return 1;
  // A row record has 20 cells: a wider window gets wider margins, not more columns.
  return std::clamp(usableWidth / width, 1, TTitleGridNodeData::kMaxCells);
}

// The check is on the underlying int, so stored values outside 0 to 3 are caught even though the
// enum type would hold them.
catalog::TViewMode TfrmMain::titleViewMode() const {
  const catalog::TViewMode mode = catalog::dModule->userPreferences().viewModeTitleSelect();
  const int value = static_cast<int>(mode);
  // A damaged preference gives the medium cards.
  return value >= 0 && value <= 3 ? mode : catalog::TViewMode::vmMediumThumbs;
}

// This only stores the mode. The list changes layout when fillTitleSelect runs again and reads it
// back through titleViewMode.
void TfrmMain::setTitleViewMode(catalog::TViewMode mode) {
  catalog::dModule->userPreferences().setViewModeTitleSelect(mode);
}

// Tests the mode the list was last filled with, not the stored preference, so events and painting
// match the rows that were actually built even after the preference has changed.
bool TfrmMain::isDetailList() const { return filledMode_ == catalog::TViewMode::vmDetailedList; }

int TfrmMain::titleCount() const { return catalog::dModule->fr2Projekte().lehrwerke().count(); }

catalog::TLehrwerk* TfrmMain::titleAt(int index) const {
  return catalog::dModule->fr2Projekte().lehrwerke().getLehrwerk(index);
}

// Maps a node and column to a title index. In the detail list a row is one title; in the grid row
// r and column c give r * titleColumns_ + c, so row 2, column 1 of a 4-column grid is title 9. It
// returns -1 for no node or a column outside the grid. In a short last row the index can still lie
// past the last title.
int TfrmMain::titleIndexAt(platform::VirtualNode* node, int column) const {
  if (!node) return -1;
  if (isDetailList()) return node->index();
  if (column < 0 || column >= titleColumns_) return -1;
  return node->index() * titleColumns_ + column;
}

// Converts the title's 24-bit bitmap to a QImage, cached in thumbCache_ under the bitmap's
// address. A cached image is reused only while its size still matches the bitmap; otherwise it is
// rebuilt and replaces the entry. An empty bitmap gives a null image and is not cached.
QImage TfrmMain::thumbnailOf(const catalog::TLehrwerk& lehrwerk) {
  const catalog::sys::Bitmap24& bitmap = lehrwerk.thumbnail();
  if (bitmap.empty()) return {};
  auto it = thumbCache_.find(&bitmap);
  if (it != thumbCache_.end() && it->second.size() == QSize(bitmap.width(), bitmap.height())) return it->second;
  // BGR888 uses three bytes per pixel, so each row copies width * 3 bytes, e.g. 360 for 120
  // pixels. Rows are copied one at a time because QImage pads each scan line to 4 bytes.
  QImage image(bitmap.width(), bitmap.height(), QImage::Format_BGR888);
  for (int y = 0; y < bitmap.height(); ++y)
    std::copy_n(bitmap.row(y), std::size_t(bitmap.width()) * 3, image.scanLine(y));
  thumbCache_[&bitmap] = image;
  return image;
}

// ---- The empty scan ------------------------------------------------------------

void TfrmMain::showNoTitlesNotice() {
  // The list and its track bar are hidden so the notice has the centre panel to itself;
  // fillTitleSelect hides the notice and shows the list again.
  vdtTitelAuswahl->hide();
  trackBarTitelAuswahl->hide();
  htTitleSelectNotice->setLines({
      QStringLiteral("<font size=\"10\" color=\"#FF0000\"><b>Es sind keine installierten \"Ferrolin (2.0)\"-Titel "
                     "verfügbar!</b></font><br/>"),
      QStringLiteral("<br/><a href=\"errorDetails\">Details</a>"),
  });
  htTitleSelectNotice->setAutoScroll(true);
  placeNotice();
  htTitleSelectNotice->show();
}

// Keeps an 80-pixel left and 100-pixel top offset and leaves 10 pixels below, so an 800x600 panel
// gives a 720x490 notice. Width and height are held at zero for tiny panels.
void TfrmMain::placeNotice() {
  const QSize panel = panelTitleSelectCenter->size();
  htTitleSelectNotice->setGeometry(80, 100, std::max(0, panel.width() - 80), std::max(0, panel.height() - 110));
}

// Expands the Details link: the link line is replaced by a heading, and the scanned folders follow
// as a list. Other links are ignored, and so is a notice with fewer than two lines, since
// setLine(1) needs the second line. Once replaced, the link is gone and cannot be clicked again.
void TfrmMain::noticeAnchorClick(const QString& href) {
  if (href != QLatin1String("errorDetails") || htTitleSelectNotice->lineCount() < 2) return;
  htTitleSelectNotice->setLine(
      1, QStringLiteral("<br/><u>Details</u><br/><br/><b>Folgende Verzeichnisse wurden gescannt:</b><br/><br/>"));
  htTitleSelectNotice->addLine(QStringLiteral("<ul>"));
  for (const std::string& folder : catalog::dModule->fr2Projekte().directoriesToScan())
    htTitleSelectNotice->addLine(QStringLiteral("<li>") + qs(catalog::sys::XMLPathToPath(folder)).toHtmlEscaped());
  htTitleSelectNotice->addLine(QStringLiteral("</ul><br/><br/>"));
}

// ---- Filling the list -------------------------------------------------------------

void TfrmMain::fillTitleSelect() {
  // No thumbnail thread may run while the title list is rebuilt; false skips the message rounds
  // after the stop.
  stopThumbThread(false);
  setTitleSelectMenus();

  // The toolbar position depends on the window width, so it is recomputed on every fill.
  toolbarTitleSelectViewMode->move(viewModeToolbarLeft(width()), toolbarTitleSelectViewMode->y());
  applyViewModePictures(0);
  checkViewModeAction();

  const catalog::TViewMode mode = titleViewMode();
  // From here on, isDetailList and the painters read this mode rather than the preference.
  filledMode_ = mode;
  vdtTitelAuswahl->beginUpdate();
  vdtTitelAuswahl->clear();
  vdtTitelAuswahl->setDefaultNodeHeight(catalog::TViewModeSetting::rowHeight(mode));

  const int usableWidth = panelTitleSelectCenter->width();
  const int listTop = kListMarginY;
  // Leaves 20 pixels above and below the list, so a 500-high panel gives 460 and a panel under 40
  // high gives 0.
  const int listHeight = std::max(0, panelTitleSelectCenter->height() - 2 * kListMarginY);
  if (mode == catalog::TViewMode::vmDetailedList) fillDetailList(usableWidth, listTop, listHeight);
  else fillGrid(usableWidth, listTop, listHeight);

  // A refill always starts at the top, with the scroll offset and the track bar position both back
  // at 0 so that they agree.
  vdtTitelAuswahl->setOffsetY(0);
  trackBarTitelAuswahl->setPosition(0, false);
  vdtTitelAuswahl->endUpdate();
  htTitleSelectNotice->hide();
  vdtTitelAuswahl->show();
  panelTitleSelectCenter->update();
}

// Puts the bar 24 wide and 20 from the panel's right edge, level with the list; an 800-wide panel
// places it at x 756.
void TfrmMain::placeTrackBar(int listTop, int listHeight) {
  trackBarTitelAuswahl->setGeometry(panelTitleSelectCenter->width() - kTrackBarMarginRight - kTrackBarWidth, listTop,
                                    kTrackBarWidth, listHeight);
  trackBarTitelAuswahl->show();
}

void TfrmMain::fillDetailList(int usableWidth, int listTop, int listHeight) {
  TitleList& list = *vdtTitelAuswahl;
  platform::VirtualTreeBase::Options options;
  options.cellFocus = false;
  options.hotTrack = true;
  options.horizontalGridLines = true;
  options.paintSelection = false;
  options.columnsResizable = true;
  list.setOptions(options);
  list.setHeaderVisible(true);

  const int rowHeight = catalog::TViewModeSetting::rowHeight(catalog::TViewMode::vmDetailedList);
  const int titles = titleCount();
  // The track bar appears only when not all rows fit. Its range runs from minus the number of rows
  // that can scroll off up to 0. For example, a 400-pixel list with a 20-pixel header, 20-pixel
  // rows and 30 titles gives (400-20)/20 - 30 + 1 = -10, so positions -10 to 0.
  if (listHeight < rowHeight * titles) {
    placeTrackBar(listTop, listHeight);
    trackBarTitelAuswahl->setRange((listHeight - list.headerHeight()) / rowHeight - titles + 1, 0);
    // The list gives up the bar's width and margin so it does not run under the bar.
    usableWidth -= kTrackBarWidth + kTrackBarMarginRight;
  } else {
    trackBarTitelAuswahl->hide();
  }
  // 40-pixel margins on both sides; the width is held at zero for narrow panels.
  list.setGeometry(kDetailMarginX, listTop, std::max(0, usableWidth - 2 * kDetailMarginX), listHeight);

  static const char* const kCaptions[kDetailColumns] = {"Titel Lehrwerk", "ISBN Lehrwerk", "ISBN Ferrolin",
                                                        "Klassenstufen", "Bundesländer"};
  const catalog::TUserPrefrences& prefs = catalog::dModule->userPreferences();
  list.setColumnCount(kDetailColumns);
  list.setMainColumn(0);
  for (int c = 0; c < kDetailColumns; ++c) {
    platform::VirtualColumn& column = list.column(c);
    column.caption = QString::fromUtf8(kCaptions[c]);
    column.minWidth = kMinDetailColumnWidth;
    column.visible = true;
    column.focusable = false;
    // Stored widths below 30 are raised to 30, so a stored 12 becomes 30.
    list.setColumnWidth(c, std::max(kMinDetailColumnWidth, prefs.getColWidthTitelSelect(c)));
  }
  list.setAutoSizeColumn(kDetailColumns - 1);
  // One title per row: with titleColumns_ at 1, row * 1 + column equals the row index.
  titleColumns_ = 1;

  catalog::TFR2ProjektListe& products = catalog::dModule->fr2Projekte();
  catalog::TProjectInfoCache& cache = catalog::dModule->projectInfoCache();
  for (int i = 0; i < titles; ++i) {
    catalog::TLehrwerk* lw = titleAt(i);
    // The row is added before the null check, so row i stays title i even when titleAt returns
    // null. Such a row stays empty, and with no text it cannot take focus.
    TTitleGridNodeData& row = *rowData(list.addChild(nullptr));
    if (!lw) continue;
    const catalog::TFR2Projekt* product = products.getProjectByIndex(lw->projektIndex());
    row.cellTexts[0] = qs(lw->titel());
    row.cellTexts[1] = qs(lw->ISBN());
    // A title whose project index finds no project shows three question marks in the project ISBN
    // column.
    row.cellTexts[2] = product ? qs(product->ISBN()) : QStringLiteral("???");
    // Grades come from the project info cache, looked up by the title's ISBN; openLehrwerk passes
    // ISBN and grades to addEntry.
    row.cellTexts[3] = qs(catalog::TCacheEntry::klStufenAsString(cache.getEntry(cache.indexOfISBN(lw->ISBN()))));
    row.cellTexts[4] = qs(lw->laendername());
    // Only cell 0 carries the ISBN, state, picture and installed flag. The focus, hot and open
    // checks of the detail list all read cell 0.
    row.cellIsbns[0] = qs(lw->ISBN());
    row.cellStates[0] = row.cellTexts[4];
    row.cellThumbs[0] = thumbnailOf(*lw);
    row.cellInstalled[0] = lw->isInstalled();
  }
}

// Lays the titles out row by row: title i goes to row i / columns and column i % columns. For
// example, 11 titles in 4 columns give 3 rows, the last holding 3 cards.
void TfrmMain::fillGrid(int usableWidth, int listTop, int listHeight) {
  TitleList& list = *vdtTitelAuswahl;
  const catalog::TViewMode mode = filledMode_;
  platform::VirtualTreeBase::Options options;
  options.cellFocus = true;
  options.hotTrack = false;
  options.horizontalGridLines = false;
  options.paintSelection = false;
  options.columnsResizable = false;
  list.setOptions(options);
  list.setHeaderVisible(false);
  list.setAutoSizeColumn(-1);

  const int titles = titleCount();
  const int colWidth = catalog::TViewModeSetting::colWidth(mode);
  const int rowHeight = catalog::TViewModeSetting::rowHeight(mode);
  int columns = gridColumns(usableWidth, mode);
  int rows = (titles - 1) / columns + 1;
  // When the rows overflow, the bar takes its 44 pixels, and columns and rows are counted again
  // because fewer columns may fit: 900 pixels with 180-wide cards give 5 columns, but 856 give 4.
  // The range 1 - rows to 0 lets any row reach the top.
  if (listHeight < rowHeight * rows) {
    placeTrackBar(listTop, listHeight);
    usableWidth -= kTrackBarWidth + kTrackBarMarginRight;
    columns = gridColumns(usableWidth, mode);
    rows = (titles - 1) / columns + 1;
    trackBarTitelAuswahl->setRange(1 - rows, 0);
  } else {
    trackBarTitelAuswahl->hide();
  }
  // The leftover width is split into equal side margins so the cards are centred: 856 - 4*180 =
  // 136 gives 68 on each side and a 720-wide list.
  const int sideMargin = std::max(0, (usableWidth - columns * colWidth) / 2);
  list.setGeometry(sideMargin, listTop, std::max(0, usableWidth - 2 * sideMargin), listHeight);

  list.setColumnCount(columns);
  for (int c = 0; c < columns; ++c) {
    platform::VirtualColumn& column = list.column(c);
    column.visible = true;
    column.focusable = true;
    list.setColumnWidth(c, colWidth);
  }
  titleColumns_ = columns;

  // All rows are added first so that list.root(i / columns) exists for every title; a null title
  // just leaves its cell empty.
  for (int r = 0; r < rows; ++r) list.addChild(nullptr);
  for (int i = 0; i < titles; ++i) {
    catalog::TLehrwerk* lw = titleAt(i);
    if (!lw) continue;
    TTitleGridNodeData& row = *rowData(list.root(i / columns));
    const std::size_t c = at(i % columns);
    row.cellTexts[c] = qs(lw->titel());
    row.cellIsbns[c] = qs(lw->ISBN());
    row.cellStates[c] = qs(lw->laendername());
    row.cellThumbs[c] = thumbnailOf(*lw);
    row.cellInstalled[c] = lw->isInstalled();
  }
}

// ---- Events of the list ------------------------------------------------------------

void TfrmMain::bindTitleListEvents() {
  // Wires the list's callbacks to the handlers below. The handlers test isDetailList themselves,
  // so one binding serves both layouts.
  TitleList& list = *vdtTitelAuswahl;
  list.onFocusChanging = [this](platform::VirtualNode*, platform::VirtualNode* node, int, int column) {
    return titleFocusChanging(node, column);
  };
  list.onFocusChanged = [this](platform::VirtualNode* node, int column) { titleFocusChanged(node, column); };
  list.onMouseMove = [this](QMouseEvent&, const platform::VirtualHit& hit) { titleMouseMove(hit); };
  list.onMouseUp = [this](QMouseEvent& event, const platform::VirtualHit& hit) { titleMouseUp(event, hit); };
  list.onDoubleClick = [this](QMouseEvent& event, const platform::VirtualHit& hit) {
    // A double click opens a title only in the detail list; in the grid, a left-button release
    // already opens the card (see titleMouseUp).
    if (event.button() == Qt::LeftButton && isDetailList() && hit.node) openLehrwerk(hit.node->index());
  };
  list.onKeyUp = [this](QKeyEvent& event) { titleKeyUp(event); };
  // Clears every hot flag in both layouts, so no card or row stays highlighted after the pointer
  // leaves.
  list.onMouseLeave = [this] { clearHot(); };
  list.onMouseWheel = [this](QWheelEvent& event) { return titleMouseWheel(event); };
  list.onContextPopup = [this](const QPoint& globalPos, const platform::VirtualHit& hit) {
    titleContextPopup(globalPos, hit);
  };
  list.onHeaderMouseMove = [this](QMouseEvent&) { vdtTitelAuswahl->setCursor(Qt::ArrowCursor); };
  list.onPaintNode = [this](const platform::VirtualPaintInfo& info) { titlePaintNode(info); };
  list.onAfterItemErase = [this](const platform::VirtualPaintInfo& info) { titleAfterErase(info); };
  list.onHeaderPaint = [this](const platform::VirtualHeaderPaintInfo& info) { titleHeaderPaint(info); };
  list.onColumnResized = [this](int column) {
    // The detail list's column widths are kept in the preferences.
    if (isDetailList() && column >= 0 && column < kDetailColumns)
      catalog::dModule->userPreferences().setColWidthTitelSelect(column, vdtTitelAuswahl->columnWidth(column));
  };
}

// Allows focus only on a cell that holds an installed title. The detail list checks cell 0 for any
// column, and the grid checks the focused column, so empty cells past the last title are refused.
bool TfrmMain::titleFocusChanging(platform::VirtualNode* node, int column) {
  const TTitleGridNodeData* row = rowData(node);
  if (!row) return false;
  const int cell = isDetailList() ? 0 : column;
  if (cell < 0 || cell >= TTitleGridNodeData::kMaxCells) return false;
  return !row->cellTexts[at(cell)].isEmpty() && row->cellInstalled[at(cell)];
}

// Moves the highlight in the layout's own way, then sets the track bar to minus the row index; for
// example, row 3 gives -3.
void TfrmMain::titleFocusChanged(platform::VirtualNode* node, int column) {
  if (!node) return;
  if (isDetailList()) selectDetailRow(node);
  else markHotCell(node, column);
  trackBarTitelAuswahl->setPosition(-node->index(), false);
}

// Sets the single hot flag at node and column and clears all others; only rows whose flags changed
// are redrawn. A null node with column -1 clears them all.
void TfrmMain::markHotCell(platform::VirtualNode* node, int column) {
  TitleList& list = *vdtTitelAuswahl;
  for (int r = 0; r < list.rootCount(); ++r) {
    platform::VirtualNode* other = list.root(r);
    TTitleGridNodeData& row = *rowData(other);
    bool changed = false;
    for (int c = 0; c < TTitleGridNodeData::kMaxCells; ++c) {
      const bool hot = other == node && c == column;
      if (row.cellHot[at(c)] != hot) {
        row.cellHot[at(c)] = hot;
        changed = true;
      }
    }
    if (changed) list.invalidateNode(other);
  }
}

// Cell 0 stands for the whole row, so a row whose first flag already matches is skipped without a
// redraw.
void TfrmMain::selectDetailRow(platform::VirtualNode* node) {
  TitleList& list = *vdtTitelAuswahl;
  for (int r = 0; r < list.rootCount(); ++r) {
    platform::VirtualNode* other = list.root(r);
    TTitleGridNodeData& row = *rowData(other);
    const bool selected = other == node;
    if (row.cellSelected[0] == selected) continue;
    for (int c = 0; c < kDetailColumns; ++c) row.cellSelected[at(c)] = selected;
    list.invalidateNode(other);
  }
}

void TfrmMain::clearHot() { markHotCell(nullptr, -1); }

void TfrmMain::titleMouseMove(const platform::VirtualHit& hit) {
  if (!hit.node) {
    vdtTitelAuswahl->setCursor(Qt::ArrowCursor);
    return;
  }
  bool openable = false;
  if (isDetailList()) {
    TitleList& list = *vdtTitelAuswahl;
    for (int r = 0; r < list.rootCount(); ++r) {
      platform::VirtualNode* other = list.root(r);
      TTitleGridNodeData& row = *rowData(other);
      const bool hot = other == hit.node;
      if (row.cellHot[0] == hot) continue;
      for (int c = 0; c < kDetailColumns; ++c) row.cellHot[at(c)] = hot;
      list.invalidateNode(other);
    }
    openable = rowData(hit.node)->cellInstalled[0];
  } else {
    // All grid columns share one width, so the pointer's column is x divided by column 0's width:
    // x 400 with 180-wide columns gives 2. The result is clamped so markHotCell gets a valid cell.
    const int columnWidth = std::max(1, vdtTitelAuswahl->columnWidth(0));
    const int column = std::clamp(hit.pos.x() / columnWidth, 0, TTitleGridNodeData::kMaxCells - 1);
    markHotCell(hit.node, column);
    const int index = hit.node->index() * titleColumns_ + column;
    // A column at or past titleColumns_ has no title, so the pointer there stays an arrow.
    const catalog::TLehrwerk* lw = column < titleColumns_ ? titleAt(index) : nullptr;
    openable = lw && lw->isInstalled();
  }
  vdtTitelAuswahl->setCursor(openable ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// In the grid a left-button release opens the card under the pointer, and openLehrwerk itself
// refuses indexes past the last title. In the detail list a release only selects; opening needs a
// double click or Return.
void TfrmMain::titleMouseUp(QMouseEvent& event, const platform::VirtualHit& hit) {
  if (event.button() != Qt::LeftButton || !hit.node) return;
  if (isDetailList()) {
    selectDetailRow(hit.node);
    return;
  }
  const int columnWidth = std::max(1, vdtTitelAuswahl->columnWidth(0));
  const int column = hit.pos.x() / columnWidth;
  if (column < titleColumns_) openLehrwerk(hit.node->index() * titleColumns_ + column);
}

// Return or Enter opens the first selected detail row, whose row index is the title index; the
// grid ignores keys here.
void TfrmMain::titleKeyUp(QKeyEvent& event) {
  if (!isDetailList() || (event.key() != Qt::Key_Return && event.key() != Qt::Key_Enter)) return;
  TitleList& list = *vdtTitelAuswahl;
  for (int r = 0; r < list.rootCount(); ++r) {
    if (rowData(list.root(r))->anySelected(kDetailColumns)) {
      openLehrwerk(r);
      return;
    }
  }
}

// Scrolls one row per wheel event whatever the delta's size, clamped to the first and last row. It
// returns true also for a zero delta or an empty list.
bool TfrmMain::titleMouseWheel(QWheelEvent& event) {
  TitleList& list = *vdtTitelAuswahl;
  const int delta = event.angleDelta().y();
  if (delta == 0 || list.rootCount() == 0) return true;
  platform::VirtualNode* top = list.topNode();
  const int topIndex = top ? top->index() : 0;
  const int step = delta < 0 ? 1 : -1;
  const int next = std::clamp(topIndex + step, 0, list.rootCount() - 1);
  list.setTopNode(list.root(next));
  // The track bar follows the row now at the top (the list stops at its end).
  const platform::VirtualNode* nowTop = list.topNode();
  trackBarTitelAuswahl->setPosition(nowTop ? -nowTop->index() : 0, false);
  return true;
}

// Positions are 0 or negative, so position -3 with 100-pixel rows gives offset -300.
void TfrmMain::trackBarTitelAuswahlChange(int position) {
  vdtTitelAuswahl->setOffsetY(position * vdtTitelAuswahl->defaultNodeHeight());
  vdtTitelAuswahl->setFocus();
}

// The open action is disabled and its tag reset to -1 first, so no stale title index remains when
// no menu appears. After that the tag holds the title index, and the action is enabled only for
// installed titles.
void TfrmMain::titleContextPopup(const QPoint& globalPos, const platform::VirtualHit& hit) {
  atnTAOpenLW->setEnabled(false);
  atnTAOpenLW->setTag(-1);
  if (!hit.node) return;
  int index = -1;
  if (isDetailList()) {
    index = hit.node->index();
  } else {
    const int column = hit.pos.x() / std::max(1, vdtTitelAuswahl->columnWidth(0));
    if (column < titleColumns_) index = hit.node->index() * titleColumns_ + column;
  }
  const catalog::TLehrwerk* lw = index >= 0 ? titleAt(index) : nullptr;
  if (!lw) return;
  atnTAOpenLW->setTag(index);
  atnTAOpenLW->setEnabled(lw->isInstalled());
  pmTitleSelect->popup(globalPos);
}

// ---- Painting --------------------------------------------------------------------------

void TfrmMain::titlePaintNode(const platform::VirtualPaintInfo& info) {
  const TTitleGridNodeData* row = rowData(info.node);
  if (!row || !info.painter) return;
  // Detail cells paint into the content rectangle and grid cards into the whole cell; both get the
  // filled mode so sizes match the build.
  if (isDetailList()) title_list::paintDetailCell(*info.painter, info.contentRect, *row, info.column, filledMode_);
  else title_list::paintGridCell(*info.painter, info.cellRect, *row, info.column, filledMode_);
}

void TfrmMain::titleAfterErase(const platform::VirtualPaintInfo& info) {
  const TTitleGridNodeData* row = rowData(info.node);
  // Only the detail list paints its own row background, after the list has erased the row.
  if (row && info.painter && isDetailList()) title_list::paintDetailRowBackground(*info.painter, info.cellRect, *row);
}

void TfrmMain::titleHeaderPaint(const platform::VirtualHeaderPaintInfo& info) {
  if (!info.painter) return;
  // A negative column is the header area right of the last column, and it only gets the header
  // colour.
  if (info.column < 0) {
    info.painter->fillRect(info.rect, vdtTitelAuswahl->headerColor());
    return;
  }
  title_list::paintHeaderColumn(*info.painter, info.rect, info.column, vdtTitelAuswahl->column(info.column).caption,
                                vdtTitelAuswahl->headerColor(), vdtTitelAuswahl->headerFont());
}

// ---- Opening and closing a title -----------------------------------------------------------

void TfrmMain::openLehrwerk(int index) {
  // Out-of-range indexes, missing titles and titles that are not installed are ignored. An open
  // title is closed first, so its threads and lists go before the new details load.
  catalog::TLehrwerk* lw = index >= 0 && index < titleCount() ? titleAt(index) : nullptr;
  if (!lw || !lw->isInstalled()) return;
  if (lehrwerkSelected) closeLehrwerk();

  lehrwerkSelected = lw;
  const int result = lw->loadDetails();
  // A non-zero result or missing details both count as failure, so a result of 0 with no details
  // still shows an error box with code 0.
  if (result != 0 || !lw->details()) {
    // The window stays in the title selection with no title selected and
    // nothing half-read kept.
    lehrwerkSelected = nullptr;
    lw->freeDetails();
    showLoadError(*lw, result);
    return;
  }
  lehrwerkDetailsSelected = lw->details();
  showLehrwerk();
  updateLWInfoText();
  fillTitleTrees();
  updateScrollButtons();
  // Uses the title's ISBN, or the details' ISBN when the title has none; fillDetailList reads the
  // grades back by the title's ISBN.
  const std::string& isbn = lw->ISBN().empty() ? lehrwerkDetailsSelected->ISBN() : lw->ISBN();
  catalog::dModule->projectInfoCache().addEntry(lehrwerkDetailsSelected->GUID(), isbn,
                                                lehrwerkDetailsSelected->klassenstufen());
}

void TfrmMain::showLoadError(const catalog::TLehrwerk& lehrwerk, int result) {
  TfrmMessageDlgLinux box(this);
  box.init(QStringLiteral("Hinweis"));
  box.addLine(QStringLiteral("Fehler beim Laden der Lehrwerks-Daten!"), true);
  box.addLine(QStringLiteral("Fehler-Code: ") + QString::number(result), true);
  box.addLine(QStringLiteral("<a href=\"details\">Details</a> ..."), false);
  box.addMoreLine(QString(), true);
  box.addMoreLine(QStringLiteral("Verzeichnis: ") +
                      qs(catalog::sys::XMLPathToPath(lehrwerk.dataBasePath())).toHtmlEscaped(),
                  true);
  box.addMoreLine(QStringLiteral("Dateiname:   ") + qs(lehrwerk.dataBaseFile()).toHtmlEscaped(), true);
  box.showModal();
}

// Tears down in a fixed order: threads first, then menus, pointers, lists and search results, and
// freeDetails at the very end. It does nothing when no title is open.
void TfrmMain::closeLehrwerk() {
  catalog::TLehrwerk* lw = lehrwerkSelected;
  if (!lw) return;
  // The threads read the title's lists: they go before they do.
  stopThumbThread();
  stopSearch();
  clearTitleMenus();
  // Nothing may point into the details once they are freed.
  materialienSelected = nullptr;
  seiteSelected = nullptr;
  nodeDataSelected = nullptr;
  imgRangePrevBtn = imgRangeNextBtn = QRect();
  vdtMaterialien->clear();
  vdtInhalt->clear();
  vdtZusatz->clear();
  htStaticZusatzInfo->clear();
  htStaticNPInfoText->clear();
  foundObjects.reset();  // its hits point into the title's lists
  foundObjectsWord_.clear();
  searchHits_.reset();
  lehrwerkDetailsSelected = nullptr;
  lehrwerkSelected = nullptr;
  lehrwerkTheme = nullptr;
  lehrwerkTreeViewStyler = nullptr;
  // Freed last, once every user of the details has been stopped or cleared.
  lw->freeDetails();
}

// Closes the open title and does nothing when none is open. All four view-mode actions are enabled
// again for the title list.
void TfrmMain::switchToTitleSelect() {
  if (!lehrwerkSelected) return;
  closeLehrwerk();
  atnSwitchToTitleSelect->setText(QStringLiteral("Titel-Auswahl"));
  showLehrwerk();
  for (platform::Action* a : {atnViewModeSmall, atnViewModeMedium, atnViewModeBig, atnViewModeDetails})
    a->setEnabled(true);
}

}  // namespace ui
