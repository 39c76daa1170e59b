#include "ui/kiosk/kiosk_line.h"

#include <gtest/gtest.h>

#include "ui/kiosk/kiosk_canvas.h"
#include "ui/kiosk/kiosk_test_util.h"

namespace ui {
namespace {

using H = THitHandleType;
using kiosk_testing::firstNode;

TKioskLine lineOf(QPoint a, QPoint b) {
  TKioskLine line;
  line.setStartPoint(a);
  line.setEndPoint(b);
  return line;
}

TEST(KioskLineTest, HitTests) {
  const TKioskLine slanted = lineOf({0, 0}, {100, 50});  // at x = 50 the line is at y = 25
  EXPECT_TRUE(slanted.hitTest(50, 33));                   // 8 below
  EXPECT_FALSE(slanted.hitTest(50, 35));                  // 10 below
  EXPECT_FALSE(slanted.hitTest(101, 50));                 // beyond the ends
  const TKioskLine vertical = lineOf({20, 10}, {20, 60});
  EXPECT_TRUE(vertical.hitTest(22, 60));
  EXPECT_FALSE(vertical.hitTest(23, 30));
  EXPECT_FALSE(vertical.hitTest(20, 61));
  const TKioskLine horizontal = lineOf({10, 40}, {90, 40});  // only its own row
  EXPECT_TRUE(horizontal.hitTest(50, 40));
  EXPECT_FALSE(horizontal.hitTest(50, 41));
}

TEST(KioskLineTest, GripsAtTheEndsWhetherMarkedOrNot) {
  const TKioskLine line = lineOf({10, 10}, {110, 60});
  EXPECT_EQ(line.hitTestAnfasser(14, 6), H::hhtLinksOben);
  EXPECT_EQ(line.hitTestAnfasser(15, 10), H::hhtInnen);  // 5 away is outside the grip, but on the line
  EXPECT_EQ(line.hitTestAnfasser(106, 64), H::hhtRechtsUnten);
  EXPECT_EQ(line.hitTestAnfasser(60, 35), H::hhtInnen);
  EXPECT_EQ(line.hitTestAnfasser(60, 5), H::hhtNone);
  EXPECT_EQ(line.width(), 100);
  EXPECT_EQ(lineOf({5, 5}, {5, 9}).width(), 1);
  EXPECT_EQ(lineOf({50, 5}, {5, 9}).leftTopPoint(), QPoint(5, 5));
}

TEST(KioskLineTest, XmlRoundTrip) {
  TKioskLine line = lineOf({100, 200}, {300, 50});
  line.setScaling(0.5);
  line.setLineColor(kRed);
  line.setStrokeWidth(TWidgetLineWidthValue::wlwMediumLine);
  ASSERT_EQ(line.asXMLText(), std::vector<std::string>{"<line x1=\"200\" y1=\"400\" x2=\"600\" y2=\"100\" "
                                                       "stroke=\"#0000FF\" stroke-width=\"1\" />"});
  auto back = TKioskLine::parseTag(firstNode(line.asXMLText()[0]), 0.5);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->startPoint(), QPoint(100, 200));
  EXPECT_EQ(back->endPoint(), QPoint(300, 50));
  EXPECT_EQ(back->lineColor(), kRed);
  // The stroke width sets both width fields.
  EXPECT_EQ(back->strokeWidth(), TWidgetLineWidthValue::wlwMediumLine);
  EXPECT_EQ(back->borderWidth(), TWidgetLineWidthValue::wlwMediumLine);
  // Bad colour digits read as white.
  EXPECT_EQ(TKioskLine::parseTag(firstNode("<line stroke=\"#12345G\"/>"), 1)->lineColor(), kWhite);
}

TEST(KioskLineTest, ListKeepsOrderAndChanges) {
  TKioskLines lines;
  lines.setScaling(4.0);
  TKioskLine* a = lines.add();
  EXPECT_DOUBLE_EQ(a->scaling(), 0.25);
  a->setEndPoint({100, 0});
  lines.add(std::make_unique<TKioskLine>(lineOf({0, 10}, {100, 10})));
  lines.add(std::make_unique<TKioskLine>(lineOf({0, 20}, {100, 20})));
  EXPECT_EQ(lines.hitTest(50, 10), lines.getLine(1));
  lines.setWasChanged(false);
  lines.getLine(1)->setMarked(true);
  EXPECT_EQ(lines.getMarkedLine(), lines.getLine(1));
  lines.deleteMarkedLines();
  EXPECT_TRUE(lines.wasChanged());
  ASSERT_EQ(lines.count(), 2);
  EXPECT_EQ(lines.getLine(1)->startPoint(), QPoint(0, 20));
  EXPECT_EQ(lines.getLine(2), nullptr);
  lines.setLine(5, std::make_unique<TKioskLine>());  // ignored
  EXPECT_EQ(lines.count(), 2);
}

TEST(KioskLineTest, ThinLineLeavesOutItsEndPixel) {
  QImage page = kiosk_testing::whitePage(20, 10);
  TKioskLine line = lineOf({2, 5}, {12, 5});
  line.setScaling(0.02);
  {
    KioskCanvas canvas(page);
    line.draw(canvas);
  }
  EXPECT_EQ(page.pixel(2, 5), 0xFF000000u);
  EXPECT_EQ(page.pixel(11, 5), 0xFF000000u);
  EXPECT_EQ(page.pixel(12, 5), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace ui
