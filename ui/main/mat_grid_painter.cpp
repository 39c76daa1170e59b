/*
 * Paints the material grid with QPainter in two layouts: a detail row of text columns 0 to 3, and
 * a thumbnail layout where each cell is a card with a wrapped title and an image. Both cell
 * painters save and restore the painter, use a bold font for marked cells, and draw bookmarked
 * items in red. paintRowBackground fills selected or hot rows with theme colors, and falls back to
 * fixed colors when the style has no theme.
 */
#include "ui/main/mat_grid_painter.h"

#include <QFontMetrics>
#include <QPainter>

#include "catalog/model/mat_item.h"
#include "catalog/user/main_form_theme.h"
#include "ui/main/tree_painter.h"

namespace ui::mat_grid {
namespace {

// Vertical offset of the thumbnail from the card's top edge.
constexpr int kThumbTop = 10;
const QColor kBookmarked(255, 0, 0);

// Height kept below the text area of a card, per thumbnail mode.
int textAreaRaise(catalog::TViewMode mode) {
  switch (mode) {
    case catalog::TViewMode::vmSmallThumbs: return 60;
    case catalog::TViewMode::vmBigThumbs: return 100;
    default: return 70;
  }
}

QFont cellFont(const GridStyle& style, bool bold) {
  QFont font(style.fontName);
  font.setPointSize(catalog::TViewModeSetting::fontSize(style.mode));
  font.setBold(bold);
  return font;
}

// Turns a column into an index for the row's cell arrays; callers range-check first, because a
// negative column would wrap to a huge index.
std::size_t at(int column) { return static_cast<std::size_t>(column); }

}  // namespace

QRect thumbRect(const QRect& contentRect, catalog::TViewMode mode) {
  const int w = catalog::TViewModeSetting::thumbWidth(mode);
  const int h = catalog::TViewModeSetting::thumbHeight(mode);
  // The thumbnail is centered horizontally; e.g. a card at left 0 with width 200 and a 120-wide
  // thumb gives left 40 and top card top plus 10.
  return QRect(contentRect.left() + (contentRect.width() - w) / 2, contentRect.top() + kThumbTop, w, h);
}

void paintRowBackground(QPainter& painter, const QRect& rowRect, bool selected, bool hot, const GridStyle& style) {
  if (selected) {
    painter.fillRect(rowRect, style.theme ? tree_painter::themeColor(style.theme->fTextGridSelectedColor)
                                          : tree_painter::themeColor(0xF0E0E0));
  } else if (hot) {
    painter.fillRect(rowRect, style.theme ? tree_painter::themeColor(style.theme->fTextGridHotColor) : QColor(Qt::white));
  }
}

void paintDetailCell(QPainter& painter, const QRect& contentRect, const TMatGridNodeData& row, int column,
                     const catalog::TMatItem* item, bool hotRow, const GridStyle& style) {
  // The detail layout has only columns 0 to 3; any other column draws nothing.
  if (column < 0 || column > 3) return;
  painter.save();
  // Bold when the whole row is hot or this cell alone is selected.
  painter.setFont(cellFont(style, hotRow || row.cellSelected[at(column)]));
  painter.setPen(item && item->bookmarked() ? kBookmarked : QColor(Qt::black));
  const QString& text = row.cellTexts[at(column)];
  if (column == 0) {
    // Column 0 is right-aligned and not elided; the two trailing spaces keep it off the next
    // column.
    painter.drawText(contentRect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, text + QStringLiteral("  "));
  } else {
    const QString shown = painter.fontMetrics().elidedText(text, Qt::ElideRight, contentRect.width());
    painter.drawText(contentRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
  }
  painter.restore();
}

void paintGridCell(QPainter& painter, const QRect& contentRect, const TMatGridNodeData& row, int column,
                   const catalog::TMatItem* item, const QImage& thumb, const GridStyle& style) {
  // An index of -1 marks an empty slot in the grid row, which stays blank.
  if (column < 0 || column >= TMatGridNodeData::kMaxCells || row.cellItemIndices[at(column)] == -1) return;
  painter.save();
  const bool marked = row.cellHot[at(column)] || row.cellSelected[at(column)];
  painter.setFont(cellFont(style, marked));
  painter.setPen(item && item->bookmarked() ? kBookmarked : QColor(Qt::black));

  QRect textArea = contentRect;
  // With big thumbs and a card bottom of 300, the title's first line ends at 200.
  textArea.setBottom(contentRect.bottom() - textAreaRaise(style.mode));
  const QString& title = row.cellTexts[at(column)];
  if (!title.isEmpty()) {
    const QFontMetrics metrics = painter.fontMetrics();
    // Wrapping uses the full card width, so no line needs eliding.
    const QStringList lines = tree_painter::wrapCellText(metrics, contentRect.width(), title);
    const int h = metrics.height();
    // The first line ends at the text area's bottom, further lines follow.
    int bottom = textArea.bottom();
    for (const QString& line : lines) {
      // Each line gets a rect h tall ending at bottom, so later lines move down into the raised
      // band.
      painter.drawText(QRect(textArea.left(), bottom - h + 1, textArea.width(), h),
                       Qt::AlignHCenter | Qt::AlignBottom | Qt::TextSingleLine, line);
      bottom += h;
    }
  }

  const QRect area = thumbRect(contentRect, style.mode);
  if (!thumb.isNull()) {
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(area, thumb);
  } else {
    QPen dotted(Qt::black);
    dotted.setStyle(Qt::DotLine);
    painter.setPen(dotted);
    painter.setBrush(Qt::NoBrush);
    // Shrinking by one pixel keeps the dotted outline inside the thumbnail box.
    painter.drawRect(area.adjusted(0, 0, -1, -1));
  }
  if (row.cellSelected[at(column)]) {
    // Green is the selection outline when no theme is set.
    painter.setPen(style.theme ? tree_painter::themeColor(style.theme->fTextGridSelectedColor) : QColor(0, 255, 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(contentRect.adjusted(0, 0, -1, -1));
  }
  painter.restore();
}

}  // namespace ui::mat_grid
