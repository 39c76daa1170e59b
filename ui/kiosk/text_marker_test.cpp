#include "ui/kiosk/text_marker.h"

#include <gtest/gtest.h>

#include "ui/kiosk/kiosk_canvas.h"
#include "ui/kiosk/kiosk_test_util.h"

namespace ui {
namespace {

using H = THitHandleType;
using kiosk_testing::firstNode;

// A horizontal marker 100 long at (50, 40) whose band is 8 pixels high.
TTextMarker marker() {
  TTextMarker m;
  m.setScaling(0.02);  // medium: 2 x 2.12 mm at 2 pixels per mm = 8
  m.setLeft(50);
  m.setTop(40);
  m.setLineLength(100);
  m.setFillColor(kRed);
  return m;
}

TEST(TextMarkerTest, BlendsThePageAndLeavesTheLastColumnAndRow) {
  TTextMarker m = marker();
  ASSERT_EQ(m.pixelWidth(), 8);
  QImage page = kiosk_testing::whitePage(200, 100);
  {
    KioskCanvas canvas(page);
    m.draw(canvas);
  }
  // Half page, half red: (255 x 50 + colour x 50) / 100 per channel.
  EXPECT_EQ(page.pixel(50, 40), qRgb(255, 127, 127));
  EXPECT_EQ(page.pixel(148, 46), qRgb(255, 127, 127));
  EXPECT_EQ(page.pixel(149, 46), qRgb(255, 255, 255));
  EXPECT_EQ(page.pixel(100, 47), qRgb(255, 255, 255));
  EXPECT_EQ(page.pixel(49, 40), qRgb(255, 255, 255));
  EXPECT_EQ(m.canvasPenWidth(), 8);
  // fill-opacity is the share of the page: 100 leaves it as it was.
  m.setOpacity(150);
  EXPECT_EQ(m.opacity(), 100);
}

TEST(TextMarkerTest, HitsAndGripsAroundTheMiddleRow) {
  TTextMarker m = marker();  // middle row 44, ends at x 50 and 150
  EXPECT_TRUE(m.hitTest(50, 48));
  EXPECT_FALSE(m.hitTest(50, 49));
  EXPECT_FALSE(m.hitTest(151, 44));
  EXPECT_EQ(m.hitTestAnfasser(100, 44), H::hhtInnen);
  EXPECT_EQ(m.hitTestAnfasser(55, 44), H::hhtNone);
  m.setMarked(true);
  EXPECT_EQ(m.hitTestAnfasser(55, 44), H::hhtLinks);
  EXPECT_EQ(m.hitTestAnfasser(158, 40), H::hhtRechts);
  EXPECT_EQ(m.hitTestAnfasser(158, 30), H::hhtNone);
  m.setOrientation(TTextMarkerOrientation::tmoVertikal);
  EXPECT_FALSE(m.hitTest(100, 44));
  EXPECT_EQ(m.hitTestAnfasser(100, 44), H::hhtNone);
}

TEST(TextMarkerTest, XmlRoundTripAndReaderRules) {
  TTextMarker m = marker();
  m.setOpacity(30);
  ASSERT_EQ(m.asXMLText(), std::vector<std::string>{"<textmarker x=\"2500\" y=\"2000\" length=\"5000\" "
                                                    "stroke-width=\"1\" fill=\"#0000FF\" fill-opacity=\"30\" "
                                                    "orientation=\"0\" />"});
  auto back = TTextMarker::parseTag(firstNode(m.asXMLText()[0]), 0.02);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->asXMLText(), m.asXMLText());
  EXPECT_EQ(back->fillColor(), kRed);

  auto odd = TTextMarker::parseTag(
      firstNode("<textmarker length=\"-5\" fill-opacity=\"101\" orientation=\"x\" stroke-width=\"\"/>"), 1);
  ASSERT_TRUE(odd);
  EXPECT_EQ(odd->lineLength(), 100);  // default height of a vertical marker; -5 ignored
  EXPECT_EQ(odd->opacity(), 50);      // out of range: ignored
  EXPECT_EQ(odd->orientation(), TTextMarkerOrientation::tmoVertikal);
  EXPECT_EQ(odd->strokeWidth(), TWidgetLineWidthValue::wlwThickLine);
  EXPECT_EQ(TTextMarker::parseTag(firstNode("<textmarker fill=\"nonsense\"/>"), 1)->fillColor(), kWhite);
}

}  // namespace
}  // namespace ui
