#include "ui/main/title_list_painter.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include "ui/platform/test_app.h"

namespace ui::title_list {
namespace {

class TitleListPainterTest : public ::testing::Test, platform::testing::WithApp {
 protected:
  QFont font_ = cellFont(catalog::TViewMode::vmDetailedList);
  QFontMetrics metrics_{font_};
};

TEST_F(TitleListPainterTest, ShortensOnlyTextsThatDoNotFitAndKeepsTenCharacters) {
  const QString ten = QStringLiteral("Mathematik");
  EXPECT_EQ(shortenText(ten, metrics_, 1), ten);  // never cut, however narrow
  EXPECT_EQ(shortenText(QStringLiteral("Kurz"), metrics_, 500), "Kurz");

  const QString longText = QStringLiteral("Geschichte und Geschehen Oberstufe Band 2");
  const int width = metrics_.horizontalAdvance(QStringLiteral("Geschichte und"));
  const QString cut = shortenText(longText, metrics_, width);
  EXPECT_TRUE(cut.endsWith("...")) << cut.toStdString();
  EXPECT_TRUE(longText.startsWith(cut.chopped(3)));
  EXPECT_LT(cut.size(), longText.size());

  // The text is cut two characters at a time while it is longer than ten;
  // a text that ends at ten or fewer gets no "...".
  EXPECT_EQ(shortenText(QStringLiteral("Biologie 5a"), metrics_, 1), "Biologie ");
  EXPECT_EQ(shortenText(QStringLiteral("Biologie 5ab"), metrics_, 1), "Biologie 5");
  EXPECT_EQ(shortenText(QStringLiteral("Biologie 5abcd"), metrics_, 1), "Biologie 5");
}

TEST_F(TitleListPainterTest, HeaderCaptionsFitTheirColumn) {
  const QString caption = QStringLiteral("Klassenstufen");
  EXPECT_EQ(headerCaption(caption, metrics_, 500), caption);
  EXPECT_EQ(headerCaption(caption, metrics_, 10), "Kla");
  EXPECT_EQ(headerCaption(caption, metrics_, 8), "Kla");
  const QString cut = headerCaption(caption, metrics_, 60);
  EXPECT_TRUE(cut.endsWith("..."));
  EXPECT_LE(metrics_.horizontalAdvance(cut), 50);
}

TEST_F(TitleListPainterTest, GridCellDrawsTheThumbnailTenPixelsBelowTheTop) {
  TTitleGridNodeData row;
  row.cellTexts[0] = QStringLiteral("Titel");
  row.cellInstalled[0] = true;
  QImage thumb(120, 160, QImage::Format_RGB32);
  thumb.fill(Qt::red);
  row.cellThumbs[0] = thumb;
  const catalog::TViewMode mode = catalog::TViewMode::vmMediumThumbs;
  QImage canvas(204, 301, QImage::Format_RGB32);
  canvas.fill(Qt::white);
  {
    QPainter p(&canvas);
    paintGridCell(p, canvas.rect(), row, 0, mode);
  }
  // Not under the pointer: the reduced width (144 - 30), centred.
  const int width = catalog::TViewModeSetting::thumbWidthMini(mode);
  const int left = (204 - width) / 2;
  EXPECT_EQ(canvas.pixelColor(left + 2, 12), QColor(Qt::red));
  EXPECT_EQ(canvas.pixelColor(left + 2, 8), QColor(Qt::white));
  EXPECT_EQ(canvas.pixelColor(left - 2, 50), QColor(Qt::white));
  // The shadow ring right of the picture.
  EXPECT_EQ(canvas.pixelColor(left + width, 50), QColor(0xB0, 0xB0, 0xB0));

  // Under the pointer: full width and a frame all round.
  row.cellHot[0] = true;
  canvas.fill(Qt::white);
  {
    QPainter p(&canvas);
    paintGridCell(p, canvas.rect(), row, 0, mode);
  }
  const int fullLeft = (204 - catalog::TViewModeSetting::thumbWidth(mode)) / 2;
  EXPECT_EQ(canvas.pixelColor(fullLeft + 1, 12), QColor(Qt::red));
  EXPECT_EQ(canvas.pixelColor(fullLeft - 1, 12), QColor(0xB0, 0xB0, 0xB0));
  EXPECT_EQ(canvas.pixelColor(fullLeft + 5, 9), QColor(0xB0, 0xB0, 0xB0));
}

TEST_F(TitleListPainterTest, OddThumbnailsStayAboveTheTitleLine) {
  const catalog::TViewMode modes[] = {catalog::TViewMode::vmSmallThumbs, catalog::TViewMode::vmMediumThumbs,
                                      catalog::TViewMode::vmBigThumbs};
  const QSize thumbs[] = {{8, 16}, {100, 400}, {1, 1}, {400, 30}, {96, 128}};
  for (const catalog::TViewMode mode : modes) {
    const QRect cell(0, 0, catalog::TViewModeSetting::colWidth(mode), catalog::TViewModeSetting::rowHeight(mode));
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(catalog::TViewModeSetting::fontSize(mode));
    const int textHeight = QFontMetrics(font).height();
    for (const QSize size : thumbs) {
      for (const bool hot : {false, true}) {
        SCOPED_TRACE(QStringLiteral("%1 %2x%3 %4").arg(int(mode)).arg(size.width()).arg(size.height()).arg(hot).toStdString());
        TTitleGridNodeData row;
        row.cellTexts[0] = QStringLiteral("Titel");
        row.cellStates[0] = QStringLiteral("Bayern");
        row.cellInstalled[0] = true;
        row.cellHot[0] = hot;
        QImage thumb(size, QImage::Format_RGB32);
        thumb.fill(Qt::red);
        row.cellThumbs[0] = thumb;
        QImage canvas(cell.size(), QImage::Format_RGB32);
        canvas.fill(Qt::white);
        {
          QPainter p(&canvas);
          paintGridCell(p, cell, row, 0, mode);
        }
        const QRect picture = thumbnailRect(cell, size, mode, hot, textHeight);
        // Never wider than the mode allows, the aspect kept, centred.
        const int widest = hot ? catalog::TViewModeSetting::thumbWidth(mode)
                               : catalog::TViewModeSetting::thumbWidthMini(mode);
        EXPECT_LE(picture.width(), widest);
        EXPECT_NEAR(double(picture.height()) / picture.width(), double(size.height()) / size.width(),
                    1.5 / std::min(picture.width(), picture.height()) + 0.02);
        EXPECT_LE(std::abs(picture.center().x() - cell.center().x()), 1);
        // Nothing red on or below the title line.
        const int titleTop = cell.bottom() + 1 - (mode == catalog::TViewMode::vmSmallThumbs    ? 60
                                                  : mode == catalog::TViewMode::vmMediumThumbs ? 70
                                                                                               : 80) -
                             textHeight;
        int red = 0;
        for (int y = titleTop; y < canvas.height(); ++y)
          for (int x = 0; x < canvas.width(); ++x) red += canvas.pixelColor(x, y) == QColor(Qt::red);
        EXPECT_EQ(red, 0);
      }
    }
  }
}

}  // namespace
}  // namespace ui::title_list
