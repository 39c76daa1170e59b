// The materials grid: the record of one grid row and the drawing of its
// cells, as thumbnail cards (three sizes) or as the rows of the detail list
// ("Nr.", "Art", "Titel", "Dateiname").
#pragma once

#include <array>

#include <QImage>
#include <QRect>
#include <QString>

#include "catalog/user/list_view_mode.h"

class QPainter;

namespace catalog {
class TMFTheme;
class TMatItem;
}  // namespace catalog

namespace ui {

// One row of the materials grid. In the thumbnail modes each cell is one
// material; in the detail list the row is one material, its four column
// texts in cells 0 to 3 and its index in cell 0 of cellItemIndices.
struct TMatGridNodeData {
  static constexpr int kMaxCells = 20;

  std::array<QString, kMaxCells> cellTexts;
  std::array<int, kMaxCells> cellItemIndices;
  std::array<bool, kMaxCells> cellHot{};
  std::array<bool, kMaxCells> cellSelected{};

  TMatGridNodeData() { clear(); }
  // Empties every text, sets every index to -1 and clears both flags.
  void clear() {
    cellTexts = {};
    cellItemIndices.fill(-1);
    cellHot.fill(false);
    cellSelected.fill(false);
  }
};

namespace mat_grid {

struct GridStyle {
  const catalog::TMFTheme* theme = nullptr;  // null: no title open
  QString fontName = QStringLiteral("Arial");
  catalog::TViewMode mode = catalog::TViewMode::vmMediumThumbs;
};

// Row background of the detail list: selected rows in the theme's
// selection colour, the row under the pointer in its hot colour.
void paintRowBackground(QPainter& painter, const QRect& rowRect, bool selected, bool hot, const GridStyle& style);

// One cell of the detail list; `item` is the material of the row.
void paintDetailCell(QPainter& painter, const QRect& contentRect, const TMatGridNodeData& row, int column,
                     const catalog::TMatItem* item, bool hotRow, const GridStyle& style);

// One card of the thumbnail modes; `thumb` is the material's rendered
// thumbnail (null: a dotted outline marks its place).
void paintGridCell(QPainter& painter, const QRect& contentRect, const TMatGridNodeData& row, int column,
                   const catalog::TMatItem* item, const QImage& thumb, const GridStyle& style);

// The thumbnail area of a card: thumbWidth x thumbHeight, centred, 10
// pixels below the cell top.
QRect thumbRect(const QRect& contentRect, catalog::TViewMode mode);

}  // namespace mat_grid
}  // namespace ui
