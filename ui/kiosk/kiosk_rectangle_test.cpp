/*
 * Tests the rectangle and ellipse widgets through their public calls: the XML they write at a 96
 * dpi scaling, reading it back and reading faulty attributes, hit tests on the box and its grips,
 * grips following the box, and pixels drawn on a white page. Boxes come from box(), which uses the
 * four setters, and nodes from firstNode.
 */
#include "ui/kiosk/kiosk_rectangle.h"

#include <gtest/gtest.h>

#include "ui/kiosk/kiosk_canvas.h"
#include "ui/kiosk/kiosk_test_util.h"

namespace ui {
namespace {

using H = THitHandleType;
using kiosk_testing::firstNode;
using kiosk_testing::whitePage;

// Pixels per hundredth of a millimetre at 96 dpi, with 2540 hundredths to the inch: a pixel value
// of 10 is written as 10 / k96dpi = 264.6, so 265.
constexpr double k96dpi = 96.0 / 2540;

TKioskRectangle box(int left, int top, int width, int height) {
  TKioskRectangle r;
  r.setLeft(left);
  r.setTop(top);
  r.setWidth(width);
  r.setHeight(height);
  return r;
}

TEST(KioskRectangleTest, WritesHundredthsOfAMillimetreAndBgrDigits) {
  TKioskRectangle r = box(10, 20, 100, 50);
  r.setScaling(k96dpi);
  r.setBorderColor(kRed);
  r.setFillColor(WinColor{0xFFFF00});
  // At k96dpi the box 10, 20, 100, 50 becomes 265, 529, 2646, 1323; the rectangle has no z-index
  // and the ellipse no fill, as neither was set.
  EXPECT_EQ(r.asXMLText(), std::vector<std::string>{
                               "<rect x=\"265\" y=\"529\" width=\"2646\" height=\"1323\" stroke=\"#0000FF\" "
                               "stroke-width=\"0\" fill=\"#FFFF00\" />"});
  // A fresh ellipse is 100 by 100 pixels at 0, 0 with a black border, as the 2646s show; a thick
  // border is written as 2.
  TKioskEllipse e;
  e.setScaling(k96dpi);
  e.setBorderWidth(TWidgetLineWidthValue::wlwThickLine);
  e.setZIndex(3);
  EXPECT_EQ(e.asXMLText(), std::vector<std::string>{"<ellipse x=\"0\" y=\"0\" width=\"2646\" height=\"2646\" "
                                                    "stroke=\"#000000\" stroke-width=\"2\" z-index=\"3\" />"});
}

TEST(KioskRectangleTest, ReadsBackWhatItWrote) {
  TKioskRectangle r = box(10, 20, 100, 50);
  r.setScaling(k96dpi);
  r.setBorderColor(kRed);
  r.setBorderWidth(TWidgetLineWidthValue::wlwMediumLine);
  r.setFillColor(WinColor{0x00FFFF});
  // At the same scaling, 265 hundredths come back as 10 pixels, so the bounds and the text written
  // again match.
  auto back = TKioskRectangle::parseTag(firstNode(r.asXMLText()[0]), k96dpi);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->bounds(), r.bounds());
  EXPECT_EQ(back->borderColor(), kRed);
  EXPECT_EQ(back->fillColor(), (WinColor{0x00FFFF}));
  EXPECT_EQ(back->borderWidth(), TWidgetLineWidthValue::wlwMediumLine);
  EXPECT_EQ(back->asXMLText(), r.asXMLText());
  // An ellipse is not read as a rectangle, nor an element without attributes.
  EXPECT_FALSE(TKioskRectangle::parseTag(firstNode("<ellipse x=\"1\"/>"), 1));
  EXPECT_FALSE(TKioskRectangle::parseTag(firstNode("<rect/>"), 1));
  EXPECT_TRUE(TKioskEllipse::parseTag(firstNode("<ellipse x=\"1\"/>"), 1));
}

TEST(KioskRectangleTest, ForgivingReader) {
  // At scaling 0.5, width 200 and height -40 become 100 and -20, and the negative height is kept
  // as read; the fill without '#' is still read, and unknown attributes do not stop the read.
  auto r = TKioskRectangle::parseTag(
      firstNode("<rect x=\"1.5\" y=\"abc\" width=\"200\" height=\"-40\" stroke=\"#XYZXYZ\" stroke-width=\"7\" "
                "fill=\"ff0000\" style=\"whatever\" unknown=\"1\" z-index=\"x\" />"),
      0.5);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->left(), 0);  // not a whole number: skipped
  EXPECT_EQ(r->top(), 0);
  EXPECT_EQ(r->width(), 100);
  EXPECT_EQ(r->height(), -20);
  EXPECT_EQ(r->borderColor(), kWhite);
  EXPECT_EQ(r->borderWidth(), TWidgetLineWidthValue::wlwThickLine);
  EXPECT_EQ(r->fillColor(), (WinColor{0xFF0000}));  // BGR digits: blue
  EXPECT_EQ(r->zIndex(), 0);
  // An empty stroke width reads thick too.
  EXPECT_EQ(TKioskRectangle::parseTag(firstNode("<rect stroke-width=\"\"/>"), 1)->borderWidth(),
            TWidgetLineWidthValue::wlwThickLine);
}

TEST(KioskRectangleTest, GripTests) {
  TKioskRectangle r = box(100, 100, 200, 100);  // R = 300, B = 200, mid (200, 150)
  EXPECT_EQ(r.hitTestAnfasser(120, 120), H::hhtInnen);
  EXPECT_EQ(r.hitTestAnfasser(105, 105), H::hhtNone);  // not marked: no grips
  r.setMarked(true);
  struct Case {
    int x, y;
    H expected;
  } cases[] = {
      {105, 105, H::hhtLinksOben}, {305, 95, H::hhtRechtsOben},  {200, 209, H::hhtUnten},
      {120, 120, H::hhtInnen},     {200, 91, H::hhtOben},        {100, 195, H::hhtLinksUnten},
      {109, 150, H::hhtLinks},     {309, 159, H::hhtRechts},     {295, 209, H::hhtRechtsUnten},
      {285, 150, H::hhtNone},  // right of the inside (which ends 18 before R), left of the grips
      {150, 105, H::hhtNone},      {90, 150, H::hhtNone},
  };
  // Grips catch points a few pixels outside the box, such as (305, 95) and (200, 91), while an
  // edge between grips, such as (150, 105), hits nothing.
  for (const Case& c : cases) EXPECT_EQ(r.hitTestAnfasser(c.x, c.y), c.expected) << c.x << "," << c.y;
  // The hit test is the box with its edges.
  EXPECT_TRUE(r.hitTest(300, 200));
  EXPECT_FALSE(r.hitTest(301, 200));
}

TEST(KioskRectangleTest, GripsFollowTheBox) {
  TKioskRectangle r = box(10, 20, 100, 60);
  // Grips are 9 pixels square: the north-east left is right 110 − 9 = 101, the south-east top is
  // bottom 80 − 9 = 71, and the middle grips start at the midpoints 60 and 50.
  EXPECT_EQ(r.grip(TGripType::gtNorthWest).left, 10);
  EXPECT_EQ(r.grip(TGripType::gtNorth).left, 60);
  EXPECT_EQ(r.grip(TGripType::gtNorthEast).left, 101);
  EXPECT_EQ(r.grip(TGripType::gtEast).top, 50);
  EXPECT_EQ(r.grip(TGripType::gtSouthEast).top, 71);
  // translate(-5, 10) takes the box to left 15 and top 10; the south-west grip follows at 15 and
  // 70 − 9 = 61.
  r.translate(-5, 10);
  EXPECT_EQ(r.left(), 15);
  EXPECT_EQ(r.top(), 10);
  EXPECT_EQ(r.grip(TGripType::gtSouthWest).left, 15);
  EXPECT_EQ(r.grip(TGripType::gtSouthWest).top, 61);
}

TEST(KioskRectangleTest, DrawsBoxWithExclusiveEdgesAndMarkedGrips) {
  QImage page = whitePage(60, 60);
  TKioskRectangle r = box(10, 10, 30, 20);
  r.setScaling(0.02);  // a thin border is one pixel
  r.setBorderColor(kRed);
  r.setFillColor(WinColor{0x00FF00});
  {
    // The canvas lives only in this block, so it is gone before the page's pixels are read.
    KioskCanvas canvas(page);
    r.draw(canvas);
  }
  EXPECT_EQ(page.pixel(10, 10), 0xFFFF0000u);
  EXPECT_EQ(page.pixel(39, 29), 0xFFFF0000u);  // right - 1, bottom - 1
  EXPECT_EQ(page.pixel(40, 20), 0xFFFFFFFFu);  // the right edge itself stays
  EXPECT_EQ(page.pixel(20, 20), 0xFF00FF00u);  // fill

  r.setMarked(true);
  page = whitePage(60, 60);
  {
    KioskCanvas canvas(page);
    r.draw(canvas);
  }
  // A 9 x 9 grip centred on the bottom-right corner pixel: red inside, the
  // inverted border colour around.
  EXPECT_EQ(page.pixel(39, 29), 0xFFFF0000u);
  // The grip spans 39 − 4 to 39 + 4, so (43, 33) and (35, 25) lie on its rim and (44, 34) just
  // outside.
  EXPECT_EQ(page.pixel(43, 33), 0xFF00FFFFu);
  EXPECT_EQ(page.pixel(44, 34), 0xFFFFFFFFu);
  EXPECT_EQ(page.pixel(35, 25), 0xFF00FFFFu);
}

}  // namespace
}  // namespace ui
