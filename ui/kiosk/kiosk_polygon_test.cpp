#include "ui/kiosk/kiosk_polygon.h"

#include <gtest/gtest.h>

#include "ui/kiosk/kiosk_test_util.h"

namespace ui {
namespace {

using kiosk_testing::firstNode;

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text.append(line).append("\r\n");
  return text;
}

TEST(KioskPolygonTest, WritesRgbDigitsAndWrapsLongPointLists) {
  TKioskPolygon pen;
  pen.setScaling(0.5);
  pen.setLineColor(kRed);
  for (int i = 0; i < 40; ++i) pen.addPoint(1000 + i * 7, 2000 + i);
  const std::vector<std::string> lines = pen.asXMLText();
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines.front(), "<polygon ");
  EXPECT_EQ(lines[1].substr(0, 24), "points=\"2000,4000 2014,4");
  EXPECT_EQ(lines.back(), " stroke=\"#FF0000\" stroke-width=\"0\" />");
  for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (i > 1) {
      EXPECT_EQ(line[0], ' ');
    }
    EXPECT_NE(line.back(), ' ');
    // A line is ended as soon as it exceeds 100 characters: without its last
    // pair it was no longer than 100.
    const std::string withoutLast = line.substr(0, line.rfind(' '));
    EXPECT_LE(withoutLast.size() + 1, 101u) << line;
    if (i + 2 < lines.size()) {
      EXPECT_GT(line.size() + 1, 100u) << line;
    }
  }
  EXPECT_EQ(lines[lines.size() - 2].back(), '"');

  auto back = TKioskPolygon::parseTag(firstNode(joined(lines)), 0.5);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->points(), pen.points());
  EXPECT_EQ(back->lineColor(), kRed);
  EXPECT_EQ(back->asXMLText(), lines);
}

TEST(KioskPolygonTest, ReaderSkipsBadPairsAndIgnoresFill) {
  auto pen = TKioskPolygon::parseTag(
      firstNode("<polygon points=\"1,2 3;4 x,5 6,7\n8,9,\" fill=\"#FF0000\" stroke=\"zz\" stroke-width=\"2\"/>"), 1);
  ASSERT_TRUE(pen);
  EXPECT_EQ(pen->points(), (std::vector<QPoint>{{1, 2}, {6, 7}}));
  EXPECT_TRUE(pen->lineColor().isNone());
  EXPECT_EQ(pen->strokeWidth(), TWidgetLineWidthValue::wlwThickLine);
  auto empty = TKioskPolygon::parseTag(firstNode("<polygon points=\"\"/>"), 1);
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->left(), -1);
  EXPECT_FALSE(empty->hitTest(-1, -1));
  EXPECT_EQ(empty->asXMLText()[1], "points=\"\"");
}

TEST(KioskPolygonTest, ReducePointsByDirection) {
  TKioskPolygon pen;
  for (const QPoint p : {QPoint(10, 10), QPoint(20, 12), QPoint(5, 30)}) pen.addPoint(p.x(), p.y());
  pen.reducePoints();
  EXPECT_EQ(pen.pointCount(), 3);  // free style keeps its points
  pen.setDirection(TPolygonDirection::pdHorizontal);
  pen.reducePoints();
  EXPECT_EQ(pen.points(), (std::vector<QPoint>{{10, 10}, {5, 10}}));
  TKioskPolygon up;
  up.setDirection(TPolygonDirection::pdVertical);
  up.addPoint(10, 50);
  up.addPoint(11, 20);
  up.reducePoints();
  EXPECT_EQ(up.points(), (std::vector<QPoint>{{10, 50}, {10, 20}}));
  EXPECT_TRUE(up.hitTest(10, 30));
  EXPECT_EQ(up.width(), 0);
  EXPECT_EQ(up.height(), 30);
}

}  // namespace
}  // namespace ui
