#include "ui/platform/tool_bar.h"

#include <gtest/gtest.h>

#include <QTest>

#include "ui/platform/test_app.h"

namespace ui::platform {
namespace {

TEST(ToolBarTest, ButtonsFollowTheirActions) {
  testing::testApp();
  ImageList images(QSize(16, 16));
  QPixmap red(16, 16);
  red.fill(Qt::red);
  images.add(red);

  ToolBar bar;
  bar.resize(300, 30);
  bar.setImages(&images);
  bar.setShowCaptions(false);
  bar.setAutoSize(true);
  Action small(QStringLiteral("Vorschau &klein"));
  Action details(QStringLiteral("&Details"));
  small.setImageIndex(0);
  small.setCheckable(true);
  int runs = 0;
  small.onExecute = [&](Action&) { ++runs; };
  ToolButton* smallButton = bar.addAction(&small);
  bar.addSeparator();
  ToolButton* detailsButton = bar.addAction(&details);
  bar.show();

  QTest::mouseClick(smallButton, Qt::LeftButton);
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(small.isChecked());

  small.setEnabled(false);
  EXPECT_FALSE(smallButton->isEnabled());
  QTest::mouseClick(smallButton, Qt::LeftButton);
  EXPECT_EQ(runs, 1);

  // Hiding an action removes its button from the row and shrinks the bar.
  const int widthBefore = bar.width();
  const int detailsXBefore = detailsButton->x();
  small.setVisible(false);
  EXPECT_FALSE(smallButton->isVisible());
  EXPECT_LT(detailsButton->x(), detailsXBefore);
  EXPECT_LT(bar.width(), widthBefore);
  EXPECT_EQ(bar.buttonFor(&details), detailsButton);
}

TEST(ImageListTest, MissingIndicesGiveNullPicturesAndTransparencyIsKeyed) {
  testing::testApp();
  ImageList list(QSize(4, 4));
  QImage image(4, 4, QImage::Format_RGB32);
  image.fill(Qt::white);
  image.setPixelColor(1, 1, Qt::black);
  EXPECT_EQ(list.add(QPixmap::fromImage(image), Qt::white), 0);
  EXPECT_TRUE(list.pixmap(1).isNull());
  EXPECT_TRUE(list.pixmap(-1).isNull());
  EXPECT_TRUE(list.disabledPixmap(5).isNull());
  const QImage stored = list.pixmap(0).toImage();
  EXPECT_EQ(qAlpha(stored.pixel(0, 0)), 0);
  EXPECT_EQ(stored.pixelColor(1, 1), QColor(Qt::black));
  EXPECT_FALSE(list.disabledPixmap(0).isNull());
}

}  // namespace
}  // namespace ui::platform
