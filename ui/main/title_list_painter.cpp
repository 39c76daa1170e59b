#include "ui/main/title_list_painter.h"

#include <cmath>

#include <QFontMetrics>
#include <QPainter>

#include "ui/platform/color.h"

namespace ui::title_list {
namespace {

// Shortening never cuts titles of this many characters or fewer.
constexpr int kShortTextLength = 10;

// Space above the picture of a grid cell.
constexpr int kThumbTop = 10;
// The rings around a picture reach this far out.
constexpr int kRingRoom = 7;

// Height kept free for the texts below the picture, and the line step, per
// thumbnail mode (small, medium, big).
int textAreaRaise(catalog::TViewMode mode) {
  switch (mode) {
    case catalog::TViewMode::vmSmallThumbs: return 60;
    case catalog::TViewMode::vmBigThumbs: return 80;
    default: return 70;
  }
}

int lineStep(catalog::TViewMode mode) {
  switch (mode) {
    case catalog::TViewMode::vmSmallThumbs: return 14;
    case catalog::TViewMode::vmBigThumbs: return 18;
    default: return 17;
  }
}

// The rings around an installed title's picture, from inside to outside.
const platform::TColor kRingGreys[6] = {0xB0B0B0, 0xC0C0C0, 0xD0D0D0, 0xE0E0E0, 0xE8E8E8, 0xF4F4F4};

const platform::TColor kNotInstalledText = 0xC0C0C0;
const platform::TColor kSelectedRow = 0xFEF2E8;
const platform::TColor kHeaderFrame = 0x808080;

std::size_t at(int column) { return static_cast<std::size_t>(column); }

void drawRings(QPainter& painter, const QRect& picture, bool hot) {
  for (int d = 1; d <= 6; ++d) {
    painter.setPen(platform::toQColor(kRingGreys[d - 1]));
    if (hot) {
      // A full frame d pixels outside the picture.
      painter.drawRect(picture.adjusted(-d, -d, d - 1, d - 1));
    } else {
      // A shadow along the right edge and along the bottom edge.
      const int right = picture.right() + d;
      const int bottom = picture.bottom() + d;
      painter.drawLine(right, picture.top() + d, right, bottom);
      painter.drawLine(picture.left() + d, bottom, right, bottom);
    }
  }
}

}  // namespace

QString shortenText(const QString& text, const QFontMetrics& metrics, int width) {
  if (metrics.horizontalAdvance(text) <= width) return text;
  QString result = text;
  while (result.size() > kShortTextLength && metrics.horizontalAdvance(result) > width) result.chop(2);
  if (result.size() > kShortTextLength) {
    result.chop(3);
    result += QStringLiteral("...");
  }
  return result;
}

QString headerCaption(const QString& caption, const QFontMetrics& metrics, int columnWidth) {
  if (metrics.horizontalAdvance(caption) <= columnWidth - 10) return caption;
  if (columnWidth <= 10) return caption.left(3);
  QString result = caption;
  while (!result.isEmpty() && metrics.horizontalAdvance(result + QStringLiteral("...")) > columnWidth - 10)
    result.chop(1);
  return result + QStringLiteral("...");
}

QFont cellFont(catalog::TViewMode mode) {
  QFont font(QStringLiteral("Arial"));
  font.setPointSize(catalog::TViewModeSetting::fontSize(mode));
  return font;
}

void paintHeaderColumn(QPainter& painter, const QRect& rect, int column, const QString& caption,
                       const QColor& background, const QFont& font) {
  painter.save();
  painter.fillRect(rect, background);
  painter.setPen(platform::toQColor(kHeaderFrame));
  const int right = rect.right();
  const int bottom = rect.bottom();
  painter.drawLine(rect.left(), rect.top(), right, rect.top());
  painter.drawLine(right, rect.top(), right, bottom);
  painter.drawLine(right, bottom, rect.left(), bottom);
  if (column == 0) painter.drawLine(rect.left(), bottom, rect.left(), rect.top());
  painter.setFont(font);
  painter.setPen(Qt::black);
  const QString text = headerCaption(caption, QFontMetrics(font), rect.width());
  painter.drawText(rect.adjusted(5, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
  painter.restore();
}

void paintDetailCell(QPainter& painter, const QRect& cellRect, const TTitleGridNodeData& row, int column,
                     catalog::TViewMode mode) {
  if (column < 0 || column >= TTitleGridNodeData::kMaxCells) return;
  painter.save();
  QFont font = cellFont(mode);
  const bool installed = row.cellInstalled[0];
  if (installed && (row.cellHot[at(column)] || row.cellSelected[at(column)])) font.setBold(true);
  painter.setFont(font);
  painter.setPen(installed ? QColor(Qt::black) : platform::toQColor(kNotInstalledText));
  const QString text = shortenText(row.cellTexts[at(column)], QFontMetrics(font), cellRect.width());
  painter.drawText(cellRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
  painter.restore();
}

void paintDetailRowBackground(QPainter& painter, const QRect& rowRect, const TTitleGridNodeData& row) {
  if (row.anyHot(5)) painter.fillRect(rowRect, Qt::white);
  if (row.anySelected(5)) painter.fillRect(rowRect, platform::toQColor(kSelectedRow));
}

QRect thumbnailRect(const QRect& cellRect, QSize thumb, catalog::TViewMode mode, bool hot, int textHeight) {
  if (thumb.width() <= 0 || thumb.height() <= 0) return {};
  int width = hot ? catalog::TViewModeSetting::thumbWidth(mode) : catalog::TViewModeSetting::thumbWidthMini(mode);
  int height = int(std::lrint(double(thumb.height()) * width / thumb.width()));
  // The picture keeps its aspect and ends above the title line, with room
  // for its rings: a tall picture is made narrower instead.
  const int titleTop = cellRect.bottom() + 1 - textAreaRaise(mode) - textHeight;
  const int room = std::max(1, titleTop - kRingRoom - (cellRect.top() + kThumbTop));
  if (height > room) {
    height = room;
    width = std::max(1, int(std::lrint(double(thumb.width()) * height / thumb.height())));
  }
  return QRect(cellRect.left() + (cellRect.width() - width) / 2, cellRect.top() + kThumbTop, width, height);
}

void paintGridCell(QPainter& painter, const QRect& cellRect, const TTitleGridNodeData& row, int column,
                   catalog::TViewMode mode) {
  if (column < 0 || column >= TTitleGridNodeData::kMaxCells) return;
  const std::size_t c = at(column);
  if (row.cellTexts[c].isEmpty()) return;
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const bool installed = row.cellInstalled[c];
  const bool hot = installed && row.cellHot[c];

  QFont font = cellFont(mode);
  font.setBold(hot);
  painter.setFont(font);
  painter.setPen(Qt::black);
  const QFontMetrics metrics(font);
  const int step = lineStep(mode);
  QRect textArea = cellRect.adjusted(0, 0, 0, -textAreaRaise(mode));
  const int flags = Qt::AlignHCenter | Qt::AlignBottom | Qt::TextSingleLine;
  // Texts stay inside their cell: a title too wide for it is shortened like
  // the federal states below it.
  painter.setClipRect(cellRect);
  painter.drawText(textArea, flags, shortenText(row.cellTexts[c], metrics, cellRect.width()));
  textArea.translate(0, step);
  painter.drawText(textArea, flags, shortenText(row.cellStates[c], metrics, cellRect.width()));
  textArea.translate(0, step);
  painter.drawText(textArea, flags, row.cellIsbns[c]);

  const QImage& thumb = row.cellThumbs[c];
  if (!thumb.isNull() && thumb.width() > 0 && thumb.height() > 0) {
    const QRect picture = thumbnailRect(cellRect, thumb.size(), mode, hot, metrics.height());
    painter.drawImage(picture, thumb);
    if (installed) drawRings(painter, picture, hot);
  }
  painter.restore();
}

}  // namespace ui::title_list
