#include "ui/platform/track_bar.h"

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QTest>

#include "ui/platform/test_app.h"

namespace ui::platform {
namespace {

TEST(TrackBarTest, PositionsCanBeSetWithOrWithoutTheChangeHandler) {
  testing::testApp();
  TrackBar bar;
  std::vector<int> changes;
  bar.onChange = [&](int p) { changes.push_back(p); };
  bar.setRange(-7, 0);  // 1 - rows up to 0 for eight rows
  bar.setPosition(0, false);
  bar.setPosition(-3, false);
  EXPECT_EQ(bar.position(), -3);
  EXPECT_TRUE(changes.empty());
  bar.setPosition(-4);
  bar.setPosition(-20);  // clamped to the range
  EXPECT_EQ(bar.position(), -7);
  EXPECT_EQ(changes, (std::vector<int>{-4, -7}));
  // A narrower range pulls the position in without firing.
  bar.setRange(-2, 0);
  EXPECT_EQ(bar.position(), -2);
  EXPECT_EQ(changes.size(), 2u);
}

TEST(TrackBarTest, APictureBarStepsWithItsButtonsAndFollowsTheDraggedThumb) {
  testing::testApp();
  TrackBar bar;
  bar.resize(40, 300);
  bar.setRange(-10, 0);
  bar.setPosition(0, false);
  EXPECT_TRUE(bar.thumbRect().isEmpty());  // the platform's slider
  QImage button(16, 16, QImage::Format_ARGB32);
  button.fill(Qt::blue);
  QImage thumb(20, 34, QImage::Format_ARGB32);
  thumb.fill(Qt::red);
  TrackBar::Pictures pictures;
  pictures.up[0] = pictures.down[0] = button;
  pictures.thumb[0] = thumb;
  bar.setPictures(pictures);
  std::vector<int> changes;
  bar.onChange = [&](int p) { changes.push_back(p); };
  // Position 0 is at the top, right below the upper button.
  EXPECT_EQ(bar.thumbRect().top(), bar.upButtonRect().bottom() + 1);
  QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.downButtonRect().center());
  QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.downButtonRect().center());
  QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.upButtonRect().center());
  EXPECT_EQ(changes, (std::vector<int>{-1, -2, -1}));
  // Dragging the thumb to the lower end reaches the minimum.
  const QPoint grip = bar.thumbRect().center();
  QTest::mousePress(&bar, Qt::LeftButton, {}, grip);
  QMouseEvent move(QEvent::MouseMove, QPointF(grip.x(), 299), QPointF(bar.mapToGlobal(QPoint(grip.x(), 299))),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&bar, &move);
  QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(grip.x(), 299));
  EXPECT_EQ(bar.position(), -10);
  EXPECT_EQ(bar.thumbRect().bottom(), bar.downButtonRect().top() - 1);
  const QImage image = bar.grab().toImage();
  EXPECT_EQ(image.pixelColor(bar.thumbRect().center()), QColor(Qt::red));
  EXPECT_EQ(image.pixelColor(bar.upButtonRect().center()), QColor(Qt::blue));
}

}  // namespace
}  // namespace ui::platform
