// The materials grid of an open title: the materials of the selected list,
// filtered by the selected chapter or page, as thumbnail cards in three
// sizes or as a detail list; the pointer, focus and popup handling on it;
// and the four view-mode actions.
#include <algorithm>

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>
#include <QWheelEvent>

#include "catalog/base/tools.h"
#include "catalog/model/lehrwerk.h"
#include "catalog/model/lehrwerk_details.h"
#include "catalog/model/mat_item.h"
#include "catalog/model/materialien.h"
#include "catalog/model/projekt.h"
#include "catalog/sys/paths.h"
#include "catalog/user/data_module.h"
#include "ui/dialogs/message_dlg_linux.h"
#include "ui/main/main_window.h"
#include "ui/main/title_list_painter.h"
#include "ui/platform/html_text.h"
#include "ui/platform/panel.h"
#include "ui/platform/std_text.h"
#include "ui/platform/track_bar.h"
#include "ui/renderers/bitmap_convert.h"

namespace ui {
namespace {

using platform::VirtualNode;

// Every grid row keeps its per-cell arrays (texts, item indices, selected and hot flags) at this
// length, so no thumbnail layout may have more columns than this.
constexpr int kMaxCells = TMatGridNodeData::kMaxCells;
constexpr int kTrackBarWidth = 40;
constexpr int kDetailColumns = 4;
constexpr int kMinColumnWidth = 30;

TMatGridNodeData* rowData(VirtualNode* node) { return TfrmMain::MaterialsGrid::data(node); }

// Converts a cell or column number to an array index. Every caller passes a value that is already
// known to be non-negative.
std::size_t at(int i) { return static_cast<std::size_t>(i); }

// The lowest track-bar position of a grid whose rows of one height show in
// a client height: the rows it takes to scroll to the bottom (the grid does
// not scroll further), as a negative number; 0 when everything fits.
int scrollRangeMin(int clientHeight, int rowHeight, int rows) {
  // Example: a client height of 300, rows 100 high and 7 rows give 300/100 - 7 = -4, so the bar
  // runs from -4 to 0. With 2 rows the result would be +1, which min clamps to 0. A zero row
  // height counts as 1, which avoids a division by zero.
  return std::min(0, std::max(0, clientHeight) / std::max(1, rowHeight) - rows);
}

catalog::TViewMode validMode(catalog::TViewMode mode) {
  const int value = static_cast<int>(mode);
  // The four modes are the values 0 to 3, and checkViewModeAction uses them to index its action
  // array. Any stored value outside that range falls back to medium thumbnails.
  return value >= 0 && value <= 3 ? mode : catalog::TViewMode::vmMediumThumbs;
}

// "www" for web links, else the file name's extension without its dot.
QString kindOf(const catalog::TMatItem& item) {
  if (item.typ() == catalog::TMatType::mtInetLink) return QStringLiteral("www");
  const QString name = qs(item.fileName());
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  const qsizetype slash = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
  // The dot must lie after the last slash or backslash. "dir.v2/readme" has its dot at 3 and its
  // slash at 6, so it yields an empty kind. A name with no dot gives -1 > -1, which is false, so
  // it is also empty.
  return dot > slash ? name.mid(dot + 1) : QString();
}

}  // namespace

mat_grid::GridStyle TfrmMain::gridStyle() const {
  mat_grid::GridStyle style;
  style.theme = lehrwerkTheme;
  // The style takes the mode the grid was last filled in, not the stored preference. The painting
  // then matches the rows as they were built.
  style.mode = matFilledMode_;
  // The special font is used only when the selected title's details use the Grundschule layout.
  if (lehrwerkDetailsSelected && lehrwerkDetailsSelected->layout() == catalog::TLehrwerkLayout::llOderlinGrundschule)
    style.fontName = grundschulFontName;
  return style;
}

// ---- Filling -------------------------------------------------------------------------------

void TfrmMain::placeGridTrackBar(int gridTop, int gridHeight) {
  QWidget* parent = vdtMaterialien->parentWidget();
  // The bar sits 10 px in from the parent's right edge, level with the grid. It shows only while
  // the content is visible and the page view is not.
  trackBarMaterialien->setGeometry(parent->width() - 10 - kTrackBarWidth, gridTop, kTrackBarWidth, gridHeight);
  trackBarMaterialien->setVisible(lwInhaltVisible && !lwPagesVisible);
}

void TfrmMain::fillMaterialsGrid(bool resetScroll) {
  // Nothing is touched when no list is selected or the grid has no parent to size itself against.
  if (!materialienSelected || !vdtMaterialien->parentWidget()) return;
  catalog::TUserPrefrences& prefs = catalog::dModule->userPreferences();
  const catalog::TViewMode mode = validMode(prefs.viewModeBook());
  // Every handler below reads matFilledMode_ to tell how rows and cells map to items. It must
  // therefore be set before any rows exist.
  matFilledMode_ = mode;
  MaterialsGrid& grid = *vdtMaterialien;
  QWidget* parent = grid.parentWidget();
  const int count = materialienSelected->count();

  // The area the grid fills when its rows fit: below the information text.
  const bool grundschule = formLayout == TFormLayout::flOderlinGrundschule;
  const int top = panelLWInfoText->geometry().bottom() + 1 + 10;
  const int left = grundschule ? 25 : 10;
  const int right = grundschule ? 25 : 10;
  // The grid stays at least 10 px high, however small the parent is.
  const int areaHeight = std::max(10, parent->height() - top - 10);

  // A refill that keeps the scroll position puts the grid back where it
  // was, as far as the new content reaches.
  const int keptOffset = resetScroll ? 0 : grid.offsetY();
  grid.beginUpdate();
  grid.clear();
  if (mode != catalog::TViewMode::vmDetailedList) {
    platform::VirtualTreeBase::Options options;
    options.cellFocus = true;
    options.hotTrack = false;
    options.horizontalGridLines = false;
    options.paintSelection = false;
    options.fullRowSelect = false;
    grid.setOptions(options);
    grid.setHeaderVisible(false);
    // A value of -1 means no column stretches. The cell widths are computed below instead.
    grid.setAutoSizeColumn(-1);
    const int colWidth = catalog::TViewModeSetting::colWidth(mode);
    const int rowHeight = catalog::TViewModeSetting::rowHeight(mode);
    grid.setDefaultNodeHeight(rowHeight);
    int W = parent->width() - left - right;
    // Example: a usable width of 700 and columns of 160 give 4 columns. The count is clamped to
    // between 1 and kMaxCells.
    int n = std::clamp(W / colWidth, 1, kMaxCells);
    // This is the row count, rounded up: 10 items in 4 columns give 3 rows. For 0 items, -1/n
    // truncates to 0, so one empty row is made.
    int r = (count - 1) / n + 1;
    int gridLeft = left, gridHeight = areaHeight;
    // When the rows overflow, the grid moves to x = 25 and leaves room for the track bar. Columns
    // and rows are then recomputed, because the narrower width may fit fewer columns and so need
    // more rows.
    if (r * rowHeight > areaHeight) {
      gridLeft = 25;
      W = parent->width() - gridLeft - kTrackBarWidth - 10 - 10;
      n = std::clamp(W / colWidth, 1, kMaxCells);
      r = (count - 1) / n + 1;
      placeGridTrackBar(top, gridHeight);
      trackBarMaterialien->setRange(scrollRangeMin(gridHeight, rowHeight, r), 0);
    } else {
      trackBarMaterialien->hide();
    }
    W = std::max(W, colWidth);
    grid.setGeometry(gridLeft, top, W, gridHeight);
    // The spare width is spread evenly after reserving 2 px per column. With W 700, colWidth 160
    // and n 4: (700 - 162*4)/4 = 13, so each cell is 173 wide.
    const int cellWidth = colWidth + (W - (colWidth + 2) * n) / n;
    grid.setColumnCount(n);
    for (int c = 0; c < n; ++c) {
      platform::VirtualColumn& column = grid.column(c);
      column.visible = true;
      column.focusable = true;
      grid.setColumnWidth(c, cellWidth);
    }
    matColumns_ = n;
    // Empty rows are added first, and their data is then filled item by item.
    for (int row = 0; row < r; ++row) grid.addChild(nullptr);
    for (int i = 0; i < count; ++i) {
      const catalog::TMatItem* item = materialienSelected->getMatItem(i);
      // Items fill the rows in order. Item 9 with 4 columns goes to row 2, column 1.
      TMatGridNodeData& row = *rowData(grid.root(i / n));
      // A missing item keeps its slot, with its index set but its text empty.
      row.cellTexts[at(i % n)] = item ? qs(item->title()) : QString();
      row.cellItemIndices[at(i % n)] = i;
    }
  } else {
    platform::VirtualTreeBase::Options options;
    options.cellFocus = false;
    options.hotTrack = true;
    options.fullRowSelect = true;
    options.paintSelection = false;
    options.columnsResizable = true;
    const catalog::TLehrwerkLayout layout =
        lehrwerkDetailsSelected ? lehrwerkDetailsSelected->layout() : catalog::TLehrwerkLayout::llDefault;
    const catalog::TVendorID vendor = lehrwerkSelected ? lehrwerkSelected->vendor() : catalog::TVendorID::veUnDef;
    // Header and grid lines depend on the layout. The two named layouts get a bold 9 pt Arial with
    // grid lines, any other non-default layout gets the Grundschule font at 8 pt, and the default
    // layout draws grid lines only for the two vendors.
    if (layout == catalog::TLehrwerkLayout::llMaubrecht || layout == catalog::TLehrwerkLayout::llOderlin) {
      options.horizontalGridLines = true;
      QFont font(QStringLiteral("Arial"));
      font.setPointSize(9);
      font.setBold(true);
      grid.setHeaderFont(font);
    } else if (layout != catalog::TLehrwerkLayout::llDefault) {
      options.horizontalGridLines = false;
      QFont font(grundschulFontName);
      font.setPointSize(8);
      grid.setHeaderFont(font);
    } else {
      options.horizontalGridLines =
          vendor == catalog::TVendorID::veMaubrecht || vendor == catalog::TVendorID::veOderlin;
    }
    grid.setOptions(options);
    grid.setHeaderVisible(true);
    const int rowHeight = catalog::TViewModeSetting::rowHeight(mode);
    grid.setDefaultNodeHeight(rowHeight);
    int gridLeft = left, W = parent->width() - left - right;
    // Overflow is judged against the area below the header, because the header takes part of the
    // grid's height.
    if (count * rowHeight > areaHeight - grid.headerHeight()) {
      gridLeft = 25;
      W = parent->width() - gridLeft - kTrackBarWidth - 10 - 10;
      placeGridTrackBar(top, areaHeight);
      trackBarMaterialien->setRange(scrollRangeMin(areaHeight - grid.headerHeight(), rowHeight, count), 0);
      trackBarMaterialien->setPageStep(1);
    } else {
      trackBarMaterialien->hide();
    }
    // The grid is kept at least 100 px wide.
    grid.setGeometry(gridLeft, top, std::max(100, W), areaHeight);
    static const char* const kCaptions[kDetailColumns] = {"Nr.", "Art", "Titel", "Dateiname"};
    grid.setColumnCount(kDetailColumns);
    grid.setMainColumn(0);
    for (int c = 0; c < kDetailColumns; ++c) {
      platform::VirtualColumn& column = grid.column(c);
      column.caption = QString::fromUtf8(kCaptions[c]);
      column.minWidth = kMinColumnWidth;
      column.visible = true;
      column.focusable = false;
      // The widths come from the preferences, which onColumnResized writes back. Each is held to
      // at least kMinColumnWidth.
      grid.setColumnWidth(c, std::max(kMinColumnWidth, prefs.getColWidthMaterialien(c)));
    }
    // Column 2, the title, absorbs whatever width the other columns leave over.
    grid.setAutoSizeColumn(2);
    // With one column per row, the row index equals the item index. Selection, focus and mouse
    // code all rely on this in the detail mode.
    matColumns_ = 1;
    for (int i = 0; i < count; ++i) {
      const catalog::TMatItem* item = materialienSelected->getMatItem(i);
      // A row is added even for a missing item, so that row numbers keep matching item numbers.
      // Such a row stays empty.
      TMatGridNodeData& row = *rowData(grid.addChild(nullptr));
      if (!item) continue;
      row.cellTexts[0] = QString::number(i + 1);
      row.cellTexts[1] = kindOf(*item);
      row.cellTexts[2] = qs(item->title());
      row.cellTexts[3] = qs(item->fileName());
      // Only column 0 carries the item index; the detail-mode handlers read cellItemIndices[0].
      row.cellItemIndices[0] = i;
    }
  }
  grid.setOffsetY(keptOffset);
  // Tick marks show only when the theme asks for them and the grid has at most 10 rows.
  const bool ticks = lehrwerkTheme && lehrwerkTheme->fMFTrackBarTickmarks && grid.rootCount() <= 10;
  trackBarMaterialien->setTickPosition(ticks ? QSlider::TicksBothSides : QSlider::NoTicks);
  grid.endUpdate();
  // The range may have changed even where the grid did not move.
  syncGridTrackBar();
  parent->update();
}

void TfrmMain::syncGridTrackBar() {
  // The position counts the rows scrolled past, a partly scrolled row as a
  // whole one: the lowest position is the grid's bottom, and the change
  // handler's offset (position times the row height) gives this position
  // back.
  const int rowHeight = std::max(1, vdtMaterialien->defaultNodeHeight());
  const int scrolled = -vdtMaterialien->offsetY();
  // Example: rows 100 high and an offset of -250 give (250 + 99)/100 = 3, so the position is -3.
  trackBarMaterialien->setPosition(-((scrolled + rowHeight - 1) / rowHeight), false);
}

// ---- Selection across refills -----------------------------------------------------------

int TfrmMain::getSelectedMatCell() const {
  // The result is -1 when there is no list, when the page view is shown, or when the grid is
  // hidden.
  if (!materialienSelected || lwPagesVisible || !vdtMaterialien->isVisible()) return -1;
  const MaterialsGrid& grid = *vdtMaterialien;
  const bool detail = matFilledMode_ == catalog::TViewMode::vmDetailedList;
  for (int r = 0; r < grid.rootCount(); ++r) {
    const TMatGridNodeData& row = *MaterialsGrid::data(grid.root(r));
    if (detail) {
      // In the detail mode the row number itself is the item index.
      if (row.cellSelected[0]) return r;
      continue;
    }
    for (int c = 0; c < kMaxCells; ++c)
      if (row.cellSelected[at(c)]) return r * matColumns_ + c;
  }
  return -1;
}

// `except` is an item index, and -1 clears every cell. In the detail mode every cell of row r
// compares as r, so the row that is kept keeps all of its flags. Only rows that actually changed
// are repainted.
void TfrmMain::clearMatSelection(int except) {
  MaterialsGrid& grid = *vdtMaterialien;
  const bool detail = matFilledMode_ == catalog::TViewMode::vmDetailedList;
  for (int r = 0; r < grid.rootCount(); ++r) {
    TMatGridNodeData& row = *rowData(grid.root(r));
    bool changed = false;
    for (int c = 0; c < kMaxCells; ++c) {
      const int index = detail ? r : r * matColumns_ + c;
      if (row.cellSelected[at(c)] && index != except) {
        row.cellSelected[at(c)] = false;
        changed = true;
      }
    }
    if (changed) grid.invalidateNode(grid.root(r));
  }
}

// This adds a selection flag and clears none, so the caller starts from a cleared or freshly
// filled grid.
void TfrmMain::markMatCell(int index) {
  MaterialsGrid& grid = *vdtMaterialien;
  if (index < 0) return;
  if (matFilledMode_ == catalog::TViewMode::vmDetailedList) {
    if (index >= grid.rootCount()) return;
    TMatGridNodeData& row = *rowData(grid.root(index));
    // All four columns are flagged. gridAfterErase reads column 0 to paint the row's background.
    for (int c = 0; c < kDetailColumns; ++c) row.cellSelected[at(c)] = true;
    grid.invalidateNode(grid.root(index));
    return;
  }
  // Item 9 in 4 columns is row 2, column 1. An index beyond the last row is ignored.
  const int r = index / matColumns_;
  if (r >= grid.rootCount()) return;
  rowData(grid.root(r))->cellSelected[at(index % matColumns_)] = true;
  grid.invalidateNode(grid.root(r));
}

void TfrmMain::focusMatCell(int index) {
  MaterialsGrid& grid = *vdtMaterialien;
  if (index < 0) return;
  const bool detail = matFilledMode_ == catalog::TViewMode::vmDetailedList;
  const int r = detail ? index : index / matColumns_;
  if (r >= grid.rootCount()) return;
  // Detail cells are not focusable, so the row is focused with no column.
  grid.setFocusedNode(grid.root(r), detail ? -1 : index % matColumns_, true);
  // Any scroll this causes reaches the track bar through onOffsetChanged.
  grid.scrollIntoView(grid.root(r));
}

// ---- Pointer and focus --------------------------------------------------------------------

void TfrmMain::bindGridEvents() {
  MaterialsGrid& grid = *vdtMaterialien;
  // Each grid callback forwards to a member of this window. The focus-changing one returns whether
  // the focus may move.
  grid.onFocusChanging = [this](VirtualNode*, VirtualNode* node, int, int column) {
    return gridFocusChanging(node, column);
  };
  grid.onFocusChanged = [this](VirtualNode* node, int column) { gridFocusChanged(node, column); };
  grid.onMouseMove = [this](QMouseEvent&, const platform::VirtualHit& hit) { gridMouseMove(hit); };
  grid.onMouseUp = [this](QMouseEvent& event, const platform::VirtualHit& hit) { gridMouseUp(event, hit); };
  grid.onDoubleClick = [this](QMouseEvent& event, const platform::VirtualHit& hit) {
    if (event.button() == Qt::LeftButton) gridDoubleClick(hit);
  };
  grid.onMouseWheel = [this](QWheelEvent& event) { return gridMouseWheel(event); };
  // The track bar shows wherever the grid goes: a refill, a resize, the
  // wheel, a focused cell scrolled into view, the bar itself.
  grid.onOffsetChanged = [this] { syncGridTrackBar(); };
  grid.onMouseLeave = [this] { updateLWInfoText(); };
  grid.onContextPopup = [this](const QPoint& globalPos, const platform::VirtualHit& hit) {
    gridContextPopup(globalPos, hit);
  };
  // The cell handlers set the pointer shape, so over the header it is put back to an arrow.
  grid.onHeaderMouseMove = [this](QMouseEvent&) { vdtMaterialien->setCursor(Qt::ArrowCursor); };
  grid.onPaintNode = [this](const platform::VirtualPaintInfo& info) { gridPaintNode(info); };
  grid.onAfterItemErase = [this](const platform::VirtualPaintInfo& info) { gridAfterErase(info); };
  grid.onHeaderPaint = [this](const platform::VirtualHeaderPaintInfo& info) { gridHeaderPaint(info); };
  grid.onColumnResized = [this](int column) {
    // Widths are stored only for the four detail columns. fillMaterialsGrid reads them back on the
    // next refill.
    if (matFilledMode_ == catalog::TViewMode::vmDetailedList && column >= 0 && column < kDetailColumns)
      catalog::dModule->userPreferences().setColWidthMaterialien(column, vdtMaterialien->columnWidth(column));
  };
}

int TfrmMain::gridColumnAt(int x) const {
  const int width = std::max(1, vdtMaterialien->columnWidth(0));
  // All thumbnail columns share column 0's width. x = 350 with a width of 173 gives column 2. The
  // clamp stops at kMaxCells - 1, which can lie past the filled columns, so callers compare the
  // result with matColumns_.
  return std::clamp(x / width, 0, kMaxCells - 1);
}

int TfrmMain::gridCellIndex(VirtualNode* node, int column) const {
  const TMatGridNodeData* row = MaterialsGrid::data(node);
  if (!row) return -1;
  // In the detail mode the column is ignored and the row's single index is used.
  if (matFilledMode_ == catalog::TViewMode::vmDetailedList) return row->cellItemIndices[0];
  if (column < 0 || column >= kMaxCells) return -1;
  return row->cellItemIndices[at(column)];
}

bool TfrmMain::gridFocusChanging(VirtualNode* node, int column) {
  if (!materialienSelected) return true;
  const int index = gridCellIndex(node, column);
  // Focus may land only on a cell whose stored index lies within 0..count-1. With no list, any
  // focus change is allowed.
  return index >= 0 && index < materialienSelected->count();
}

void TfrmMain::gridFocusChanged(VirtualNode* node, int column) {
  TMatGridNodeData* row = rowData(node);
  if (!materialienSelected || !row) return;
  // Setting a bookmark is disabled first and enabled again only for an existing, unbookmarked item
  // outside search results. The item's index goes into the action's tag.
  mmiBearbLesezeichenSetzen->setEnabled(false);
  if (matFilledMode_ == catalog::TViewMode::vmDetailedList) {
    setInfoSubLine(row->cellTexts[2]);
    // In the detail mode the selection follows the focus: all rows are cleared and then the
    // focused row is marked whole.
    clearMatSelection(-1);
    for (int c = 0; c < kDetailColumns; ++c) row->cellSelected[at(c)] = true;
    vdtMaterialien->invalidateNode(node);
  } else if (column >= 0 && column < kMaxCells) {
    setInfoSubLine(row->cellTexts[at(column)]);
  }
  const int index = gridCellIndex(node, matFilledMode_ == catalog::TViewMode::vmDetailedList ? 0 : column);
  const catalog::TMatItem* item = index >= 0 ? materialienSelected->getMatItem(index) : nullptr;
  if (item && materialienSelected->typ() != catalog::TMatListType::mltSuchErgebnisse && !item->bookmarked()) {
    mmiBearbLesezeichenSetzen->setEnabled(true);
    atnMainMenuBearbLesezeichenSetzen->setTag(index);
  }
  // The track bar follows when focusing scrolls the grid (onOffsetChanged).
}

void TfrmMain::gridMouseMove(const platform::VirtualHit& hit) {
  MaterialsGrid& grid = *vdtMaterialien;
  // Off the rows, the information text is restored and the pointer becomes an arrow.
  if (!hit.node) {
    updateLWInfoText();
    grid.setCursor(Qt::ArrowCursor);
    return;
  }
  TMatGridNodeData& row = *rowData(hit.node);
  QString text;
  bool openable = false;
  if (matFilledMode_ == catalog::TViewMode::vmDetailedList) {
    text = row.cellTexts[2];
    openable = row.cellItemIndices[0] >= 0;
  } else {
    // The column comes from the x position, not from the hit's column, because all cells share one
    // width.
    const int column = gridColumnAt(hit.pos.x());
    text = row.cellTexts[at(column)];
    // The cell becomes the only hot cell of the grid.
    for (int r = 0; r < grid.rootCount(); ++r) {
      VirtualNode* other = grid.root(r);
      TMatGridNodeData& d = *rowData(other);
      bool changed = false;
      for (int c = 0; c < kMaxCells; ++c) {
        const bool hot = other == hit.node && c == column;
        if (d.cellHot[at(c)] != hot) {
          d.cellHot[at(c)] = hot;
          changed = true;
        }
      }
      if (changed) grid.invalidateNode(other);
    }
    const int index = hit.node->index() * matColumns_ + column;
    // Example: row 2, column 1 with 4 columns is item 9, so the cell counts as openable only when
    // the list holds at least 10 items.
    openable = column < matColumns_ && materialienSelected && index < materialienSelected->count();
  }
  // An empty cell shows a blank line, or a notice when the list has no materials at all. The
  // pointer then stays an arrow.
  if (text.isEmpty()) {
    setInfoSubLine(!materialienSelected || materialienSelected->count() > 0
                       ? QStringLiteral("<br/>")
                       : QStringLiteral("<b>Für dieses Kapitel sind keine Materialien verfügbar!</b>"));
    openable = false;
  } else {
    setInfoSubLine(text);
  }
  grid.setCursor(openable ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TfrmMain::gridMouseUp(QMouseEvent& event, const platform::VirtualHit& hit) {
  if (event.button() != Qt::LeftButton || !hit.node || !materialienSelected) return;
  MaterialsGrid& grid = *vdtMaterialien;
  // Any click clears the selection first. A click on an empty cell therefore leaves nothing
  // selected.
  clearMatSelection(-1);
  TMatGridNodeData& row = *rowData(hit.node);
  if (matFilledMode_ == catalog::TViewMode::vmDetailedList) {
    for (int c = 0; c < kDetailColumns; ++c) row.cellSelected[at(c)] = true;
    if (grid.focusedNode() != hit.node) grid.setFocusedNode(hit.node, -1, false);
    grid.invalidateNode(hit.node);
    return;
  }
  const int column = gridColumnAt(hit.pos.x());
  const int index = hit.node->index() * matColumns_ + column;
  if (column < matColumns_ && index < materialienSelected->count()) {
    row.cellSelected[at(column)] = true;
    grid.invalidateNode(hit.node);
  }
}

void TfrmMain::gridDoubleClick(const platform::VirtualHit& hit) {
  if (!materialienSelected || !hit.node) return;
  const int column = matFilledMode_ == catalog::TViewMode::vmDetailedList ? 0 : gridColumnAt(hit.pos.x());
  const int index = gridCellIndex(hit.node, column);
  if (index < 0) return;
  // The open action takes the item's index from its tag, which is why the tag is set just before
  // execute.
  atnMatOpen->setTag(index);
  atnMatOpen->execute();
}

bool TfrmMain::gridMouseWheel(QWheelEvent& event) {
  MaterialsGrid& grid = *vdtMaterialien;
  const int delta = event.angleDelta().y();
  if (delta == 0 || grid.rootCount() == 0) return true;
  VirtualNode* top = grid.topNode();
  // Each wheel event moves the top row by exactly one, whatever the size of the delta: down for a
  // negative delta, up for a positive one. The result stays within the existing rows. The handler
  // returns true in every case, including a zero delta.
  const int next = std::clamp((top ? top->index() : 0) + (delta < 0 ? 1 : -1), 0, grid.rootCount() - 1);
  // The track bar follows (onOffsetChanged).
  grid.setTopNode(grid.root(next));
  return true;
}

void TfrmMain::gridContextPopup(const QPoint& globalPos, const platform::VirtualHit& hit) {
  // The actions are reset first, so that a tag from an earlier popup cannot survive. Over no row
  // the menu does not open at all; over a row without an item it opens with everything disabled.
  for (platform::Action* a : {atnMatOpen, atnMatCopyToClip, atnMatProperties}) {
    a->setEnabled(false);
    a->setTag(-1);
  }
  miMatLesezeichenSetzen->setEnabled(false);
  atnMainMenuBearbLesezeichenSetzen->setTag(-1);
  if (!hit.node) return;
  if (materialienSelected) {
    const int column = matFilledMode_ == catalog::TViewMode::vmDetailedList ? 0 : gridColumnAt(hit.pos.x());
    const int index = gridCellIndex(hit.node, column);
    const catalog::TMatItem* item = index >= 0 ? materialienSelected->getMatItem(index) : nullptr;
    if (item) {
      atnMatOpen->setEnabled(true);
      atnMatOpen->setTag(index);
      atnMatProperties->setTag(index);
      atnMatCopyToClip->setTag(index);
      // Copying is offered only when the file name contains ".jpg" in any case. "x.JPG" qualifies,
      // but "x.jpeg" does not.
      atnMatCopyToClip->setEnabled(qs(item->fileName()).toLower().contains(QStringLiteral(".jpg")));
      if (materialienSelected->typ() != catalog::TMatListType::mltSuchErgebnisse && !item->bookmarked()) {
        miMatLesezeichenSetzen->setEnabled(true);
        atnMainMenuBearbLesezeichenSetzen->setTag(index);
      }
    }
  }
  pmMaterialien->popup(globalPos);
}

// ---- Painting -----------------------------------------------------------------------------

void TfrmMain::gridAfterErase(const platform::VirtualPaintInfo& info) {
  const TMatGridNodeData* row = rowData(info.node);
  // Row backgrounds are painted here only in the detail mode, using column 0's selection flag and
  // whether the row is hot.
  if (!row || !info.painter || matFilledMode_ != catalog::TViewMode::vmDetailedList) return;
  mat_grid::paintRowBackground(*info.painter, info.cellRect, row->cellSelected[0],
                               vdtMaterialien->hotNode() == info.node, gridStyle());
}

void TfrmMain::gridPaintNode(const platform::VirtualPaintInfo& info) {
  const TMatGridNodeData* row = rowData(info.node);
  if (!row || !info.painter || !materialienSelected) return;
  const mat_grid::GridStyle style = gridStyle();
  if (matFilledMode_ == catalog::TViewMode::vmDetailedList) {
    const catalog::TMatItem* item = materialienSelected->getMatItem(row->cellItemIndices[0]);
    mat_grid::paintDetailCell(*info.painter, info.contentRect, *row, info.column, item,
                              vdtMaterialien->hotNode() == info.node, style);
    return;
  }
  if (info.column < 0 || info.column >= kMaxCells) return;
  const int index = row->cellItemIndices[at(info.column)];
  const catalog::TMatItem* item = index >= 0 ? materialienSelected->getMatItem(index) : nullptr;
  QImage thumb;
  // A thumbnail is passed only when the item has been rendered and has a bitmap. Otherwise the
  // cell gets an empty image.
  if (item && item->thumbRendered() && !item->bmp().empty()) thumb = toImage32(item->bmp());
  mat_grid::paintGridCell(*info.painter, info.cellRect, *row, info.column, item, thumb, style);
}

void TfrmMain::gridHeaderPaint(const platform::VirtualHeaderPaintInfo& info) {
  if (!info.painter) return;
  // A negative column is the header area past the last column, and it is filled in the header
  // color.
  if (info.column < 0) {
    info.painter->fillRect(info.rect, vdtMaterialien->headerColor());
    return;
  }
  title_list::paintHeaderColumn(*info.painter, info.rect, info.column, vdtMaterialien->column(info.column).caption,
                                vdtMaterialien->headerColor(), vdtMaterialien->headerFont());
}

// ---- View modes ------------------------------------------------------------------------------

void TfrmMain::viewModeExecute(catalog::TViewMode mode) {
  if (formLayout == TFormLayout::flTitleSelect) {
    // In the title-selection layout only the title mode changes. Titles are refilled only when the
    // mode differs from the stored or the filled one and at least one title exists.
    if (titleViewMode() != mode || filledMode_ != mode) {
      setTitleViewMode(mode);
      if (titleCount() > 0) fillTitleSelect();
    }
    checkViewModeAction();
    return;
  }
  catalog::TUserPrefrences& prefs = catalog::dModule->userPreferences();
  // This returns early only when the stored book mode already equals the requested one.
  if (validMode(prefs.viewModeBook()) == mode && prefs.viewModeBook() == mode) {
    checkViewModeAction();
    return;
  }
  // The selected item is read before the refill clears the rows. Thumbnail numbers and detail rows
  // are both item indices, so cell 9 becomes detail row 9 and back again.
  const int selected = getSelectedMatCell();
  prefs.setViewModeBook(mode);
  checkViewModeAction();
  if (!materialienSelected) return;
  stopThumbThread();
  // The thumbnails are reset while the thumbnail thread is stopped and are rebuilt once it is
  // started again.
  resetAllThumbPics();
  startThumbThread();
  fillMaterialsGrid(true);
  if (selected >= 0) {
    markMatCell(selected);
    focusMatCell(selected);
  }
}

void TfrmMain::checkViewModeAction() {
  platform::Action* actions[] = {atnViewModeSmall, atnViewModeMedium, atnViewModeBig, atnViewModeDetails};
  const catalog::TViewMode mode = formLayout == TFormLayout::flTitleSelect
                                      ? titleViewMode()
                                      : validMode(catalog::dModule->userPreferences().viewModeBook());
  // The array order (small, medium, big, details) must follow the mode values 0 to 3.
  actions[static_cast<int>(mode)]->setChecked(true);
}

}  // namespace ui
