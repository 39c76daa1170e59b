/*
 * Lends the catalog a text painter built on Qt. installCatalogTextPainter hands paintText to the
 * catalog, which calls it to draw one line of UTF-8 text into its own 24-bit bitmap at a given
 * top-left point.
 */
#include "ui/main/catalog_text_painter.h"

#include <algorithm>

#include <QFont>
#include <QImage>
#include <QPainter>

#include "catalog/model/lehrwerk.h"
#include "ui/platform/color.h"

namespace ui {
namespace {

void paintText(catalog::sys::Bitmap24& bitmap, int x, int y, std::string_view text,
               const catalog::TPlaceholderTextStyle& style) {
  // An empty bitmap has no row 0 to wrap.
  if (bitmap.empty()) return;
  // The bitmap's rows are blue, green, red: the same bytes as Qt's BGR888.
  QImage image(bitmap.row(0), bitmap.width(), bitmap.height(), bitmap.stride(), QImage::Format_BGR888);
  QPainter painter(&image);
  QFont font(QString::fromStdString(style.fontName));
  // A point size below 1 is raised to 1.
  font.setPointSize(std::max(1, style.pointSize));
  painter.setFont(font);
  const QColor ink = platform::toQColor(style.color);
  // A colour that converts to an invalid QColor draws red.
  painter.setPen(ink.isValid() ? ink : QColor(Qt::red));
  const QString line = QString::fromUtf8(text.data(), qsizetype(text.size()));
  // y is the top of the text; adding the ascent turns it into the baseline that drawText expects.
  painter.drawText(QPoint(x, y + painter.fontMetrics().ascent()), line);
}

}  // namespace

void installCatalogTextPainter() { catalog::TLehrwerk::setTextPainter(&paintText); }

}  // namespace ui
