// Drawing of the title list: the cells of the grid (thumbnail, title,
// federal states, ISBN), the cells and row backgrounds of the detail list,
// and the header of the detail list.
#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

#include "catalog/user/list_view_mode.h"
#include "ui/main/title_grid_node_data.h"

class QFontMetrics;
class QPainter;

namespace ui::title_list {

// A cell text that is wider than `width`: while it is longer than 10
// characters and too wide, its last two characters go; when it is then still
// longer than 10 characters, three more go and "..." is appended. Texts that
// fit, and texts of 10 characters or fewer, are returned as they are.
QString shortenText(const QString& text, const QFontMetrics& metrics, int width);

// A header caption for a column: unchanged when it fits into the column
// width - 10; in a column of at most 10 pixels its first three characters;
// otherwise cut until the rest followed by "..." fits.
QString headerCaption(const QString& caption, const QFontMetrics& metrics, int columnWidth);

// The font of the list's cells in a view mode ("Arial" at the mode's size).
QFont cellFont(catalog::TViewMode mode);

// One column of the header: background, grey frame and caption.
void paintHeaderColumn(QPainter& painter, const QRect& rect, int column, const QString& caption,
                       const QColor& background, const QFont& font);

// A cell of the detail list (one title per row, five columns).
void paintDetailCell(QPainter& painter, const QRect& cellRect, const TTitleGridNodeData& row, int column,
                     catalog::TViewMode mode);

// The row background of the detail list: white under the pointer, a light
// blue when selected.
void paintDetailRowBackground(QPainter& painter, const QRect& rowRect, const TTitleGridNodeData& row);

// Where a grid cell's thumbnail of that size goes: 10 pixels below the
// cell's top, centred, the mode's width (full under the pointer, else
// reduced) at the picture's aspect, made smaller to end above the title line
// (`textHeight` high) with room for its rings.
QRect thumbnailRect(const QRect& cellRect, QSize thumb, catalog::TViewMode mode, bool hot, int textHeight);

// A cell of the grid: thumbnail 10 pixels below the top with a frame or
// shadow for installed titles, below it the title, the federal states and
// the ISBN (texts wider than the cell shortened by shortenText).
void paintGridCell(QPainter& painter, const QRect& cellRect, const TTitleGridNodeData& row, int column,
                   catalog::TViewMode mode);

}  // namespace ui::title_list
