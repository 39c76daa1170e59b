/*
 * Checks fitToScreens against a table of placements on one or two screens and against a sweep of
 * stored rectangles, comparing results as text so a failure prints both rectangles. kFrame adds 8
 * pixels across and 34 down, so on the 1024 x 768 projector a framed client is at most 1016 x 734.
 */
#include "ui/platform/screen_fit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace ui::platform {
namespace {

// Rectangles compared as text, readable in failure messages.
std::string text(const QRect& r) {
  return "(" + std::to_string(r.left()) + ", " + std::to_string(r.top()) + ", " + std::to_string(r.width()) + " x " +
         std::to_string(r.height()) + ")";
}

// A 1024 x 768 projector, and a second screen of 1920 x 1080 to its right.
const QRect kProjector(0, 0, 1024, 768);
const QRect kRight(1024, 0, 1920, 1080);
// A title bar of 30 pixels and borders of 4.
const QMargins kFrame(4, 30, 4, 4);

// Worked cases: off to the right, 900 + 400 ends at 1300, past 1024, so it moves to 1024 - 400 =
// 624; mostly on the second screen, the frame 100..1100 overlaps kRight most but ends past 1080,
// so it moves up to 80; as far from both, 1336..1736 lies 312 from each screen, so the tie goes to
// the first; frame larger than the screen, 20 + 400 shrinks to 300, client 280, and 300 + 250
// leaves a client of max(1, -50) = 1.
TEST(ScreenFitTest, MovesAndShrinksTheWindowIntoTheAvailableAreaOfItsScreen) {
  // Beyond both screens: the frame 1700..2000 lies 932 below the projector but 132 below the lower
  // screen (800..1568), so it goes there and moves up to 1568 - 300 = 1268.
  const struct Case {
    const char* what;
    QRect bounds;
    QMargins frame;
    QList<QRect> areas;
    QRect expected;
  } cases[] = {
      {"fits: unchanged", {100, 50, 800, 600}, kFrame, {kProjector}, {100, 50, 800, 600}},
      {"frame fills the area exactly: unchanged", {0, 0, 1016, 734}, kFrame, {kProjector}, {0, 0, 1016, 734}},
      {"from a 1600 x 1000 screen, without frame", {0, 0, 1600, 1000}, {}, {kProjector}, {0, 0, 1024, 768}},
      {"from a 1600 x 1000 screen, with frame", {0, 0, 1600, 1000}, kFrame, {kProjector}, {0, 0, 1016, 734}},
      {"too wide only", {50, 60, 1200, 500}, {}, {kProjector}, {0, 60, 1024, 500}},
      {"too tall only", {50, 60, 500, 900}, {}, {kProjector}, {50, 0, 500, 768}},
      {"off to the right", {900, 100, 400, 300}, {}, {kProjector}, {624, 100, 400, 300}},
      {"off at the bottom", {100, 600, 400, 300}, kFrame, {kProjector}, {100, 434, 400, 300}},
      {"off to the left", {-200, 100, 400, 300}, kFrame, {kProjector}, {0, 100, 400, 300}},
      {"title bar above the screen", {100, -50, 400, 300}, kFrame, {kProjector}, {100, 0, 400, 300}},
      {"below a panel at the top", {0, 0, 800, 600}, {}, {{0, 28, 1024, 740}}, {0, 28, 800, 600}},
      {"panel at the top, too tall", {0, 0, 800, 900}, kFrame, {{0, 28, 1024, 740}}, {0, 28, 800, 706}},
      {"on the second screen: fits there", {1500, 200, 800, 600}, kFrame, {kProjector, kRight}, {1500, 200, 800, 600}},
      {"mostly on the second screen: kept there, not shrunk to the first",
       {1200, 100, 1600, 1000}, {}, {kProjector, kRight}, {1200, 80, 1600, 1000}},
      {"on a screen left of the primary one", {-1500, 50, 800, 600}, {}, {kProjector, {-1280, 0, 1280, 1024}},
       {-1280, 50, 800, 600}},
      {"across both screens: goes where most of it is", {900, 100, 400, 300}, {}, {kProjector, kRight},
       {1024, 100, 400, 300}},
      {"on a screen that is gone: into the one left", {3000, 100, 800, 600}, {}, {kProjector}, {224, 100, 800, 600}},
      {"beyond both screens: into the nearer one", {100, 1700, 400, 300}, {}, {kProjector, {0, 800, 1024, 768}},
       {100, 1268, 400, 300}},
      {"as far from both: into the first (primary)", {1336, 100, 400, 300}, {},
       {kProjector, {2048, 0, 1024, 768}}, {624, 100, 400, 300}},
      {"no area: unchanged", {0, 0, 1600, 1000}, kFrame, {}, {0, 0, 1600, 1000}},
      {"only empty areas: unchanged", {0, 0, 1600, 1000}, kFrame, {QRect(), {0, 0, 0, 768}}, {0, 0, 1600, 1000}},
      {"empty area skipped", {0, 0, 1600, 1000}, {}, {{0, 0, 0, 768}, kProjector}, {0, 0, 1024, 768}},
      {"no width or height: one pixel", {100, 100, 0, -5}, {}, {kProjector}, {100, 100, 1, 1}},
      {"frame larger than the screen: at its top left, client one pixel high", {50, 50, 400, 300},
       {10, 100, 10, 150}, {{0, 0, 300, 200}}, {0, 0, 280, 1}},
  };
  for (const Case& c : cases) EXPECT_EQ(text(fitToScreens(c.bounds, c.frame, c.areas)), text(c.expected)) << c.what;
}

// The frame of the fitted window lies in the area, wherever it was stored.
TEST(ScreenFitTest, TheFittedFrameLiesInTheArea) {
  // Sweeps stored places far off the projector on every side, with sizes from one pixel to several
  // times the screen.
  for (int x = -3000; x <= 3000; x += 750)
    for (int y = -2000; y <= 2000; y += 500)
      for (int w : {1, 300, 1024, 5000})
        for (int h : {1, 200, 768, 4000}) {
          const QRect fitted = fitToScreens({x, y, w, h}, kFrame, {kProjector});
          // The fitted top left is the frame's, so growing the client size by kFrame rebuilds the
          // whole window frame.
          const QRect frame(fitted.topLeft(), fitted.size().grownBy(kFrame));
          EXPECT_TRUE(kProjector.contains(frame)) << x << "," << y << " " << w << "x" << h;
          // Only what does not fit is shrunk.
          EXPECT_EQ(fitted.width(), std::min(w, 1024 - 8)) << w;
          EXPECT_EQ(fitted.height(), std::min(h, 768 - 34)) << h;
        }
}

}  // namespace
}  // namespace ui::platform
