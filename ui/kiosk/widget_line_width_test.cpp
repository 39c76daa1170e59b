/*
 * Checks the line-width conversions, the rounding rule with its NaN and overflow clamps, and the
 * pixel widths that four element kinds derive from scaling and width. The last test builds a
 * rectangle, a line, a text marker and a pen stroke for each case and compares their pixelWidth
 * against a table, so a change to any kind's factor table shows up here.
 */
#include "ui/kiosk/widget_line_width.h"

#include <gtest/gtest.h>

#include "ui/kiosk/kiosk_line.h"
#include "ui/kiosk/kiosk_polygon.h"
#include "ui/kiosk/kiosk_rectangle.h"
#include "ui/kiosk/text_marker.h"

namespace ui {
namespace {

using W = TWidgetLineWidthValue;

TEST(WidgetLineWidthTest, ConversionsOfTheWidthValue) {
  EXPECT_EQ(TWidgetLineWidth::toPixel(W::wlwThinLine, 10), 1);
  EXPECT_EQ(TWidgetLineWidth::toPixel(W::wlwMediumLine, 10), 20);
  EXPECT_EQ(TWidgetLineWidth::toPixel(W::wlwThickLine, 10), 30);
  EXPECT_EQ(TWidgetLineWidth::toOrdString(W::wlwMediumLine), "1");
  EXPECT_EQ(TWidgetLineWidth::toWLineWidth("0"), W::wlwThinLine);
  EXPECT_EQ(TWidgetLineWidth::toWLineWidth("1"), W::wlwMediumLine);
  // Anything else, also "7" and an empty text, is thick.
  EXPECT_EQ(TWidgetLineWidth::toWLineWidth("7"), W::wlwThickLine);
  EXPECT_EQ(TWidgetLineWidth::toWLineWidth(""), W::wlwThickLine);
  // -1 passes both tests of the int overload and reads as thick, the same as unknown text.
  EXPECT_EQ(TWidgetLineWidth::toWLineWidth(-1), W::wlwThickLine);
}

TEST(WidgetLineWidthTest, RoundingIsHalfToEvenAndNeverUndefined) {
  // Halves go to the even neighbour: 0.5 gives 0, 1.5 and 2.5 both give 2, and -2.5 gives -2,
  // unlike rounding away from zero.
  EXPECT_EQ(roundHalfEven(0.5), 0);
  EXPECT_EQ(roundHalfEven(1.5), 2);
  EXPECT_EQ(roundHalfEven(2.5), 2);
  EXPECT_EQ(roundHalfEven(-2.5), -2);
  // Values beyond int are clamped rather than cast, and NaN becomes 0.
  EXPECT_EQ(roundHalfEven(1e300), INT_MAX);
  EXPECT_EQ(roundHalfEven(-1e300), INT_MIN);
  EXPECT_EQ(roundHalfEven(std::nan("")), 0);
}

// n x k millimetres per kind and width, at least one pixel.
TEST(WidgetLineWidthTest, PixelWidthsByKind) {
  // One row gives a scaling and a width, with the expected pixel width for each of the four kinds.
  struct Case {
    double scaling;
    W width;
    int rect, line, marker, pen;
  } cases[] = {
      // Two pixels per millimetre: thin rectangle 0.5 -> 1 (the least), medium 4.2 -> 4.
      {0.02, W::wlwThinLine, 1, 1, 4, 1},
      {0.02, W::wlwMediumLine, 4, 4, 8, 3},
      {0.02, W::wlwThickLine, 6, 6, 13, 4},
      // 96 dots per inch.
      {96.0 / 2540, W::wlwThickLine, 12, 12, 25, 7},
  };
  // Every kind gets the same scaling and width. The rectangle takes the width as its border width,
  // and the others take it as their stroke width.
  for (const Case& c : cases) {
    TKioskRectangle rect;
    rect.setScaling(c.scaling);
    rect.setBorderWidth(c.width);
    TKioskLine line;
    line.setScaling(c.scaling);
    line.setStrokeWidth(c.width);
    TTextMarker marker;
    marker.setScaling(c.scaling);
    marker.setStrokeWidth(c.width);
    TKioskPolygon pen;
    pen.setScaling(c.scaling);
    pen.setStrokeWidth(c.width);
    // The streamed scaling and width ordinal name the failing case.
    EXPECT_EQ(rect.pixelWidth(), c.rect) << c.scaling << " " << int(c.width);
    EXPECT_EQ(line.pixelWidth(), c.line) << c.scaling << " " << int(c.width);
    EXPECT_EQ(marker.pixelWidth(), c.marker) << c.scaling << " " << int(c.width);
    EXPECT_EQ(pen.pixelWidth(), c.pen) << c.scaling << " " << int(c.width);
  }
}

}  // namespace
}  // namespace ui
