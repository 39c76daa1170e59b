/*
 * Tests path building and painting on the canvas in both models. The full model is checked through
 * page pixels and through the Spy, which records point counts, pens, dash arrays, solid fills, pen
 * styles and Bézier points. The reduced model draws into a plain TBitmap set up with UseGDIModel.
 * The cases cover the two-point path fix-up, pen widths and dashes under transforms,
 * EnhanceThinLines, colour and opacity packing, caps and joins, quadratic curves, filling the
 * clip, NaN input and ownership of parked paths.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "pdf/canvas/picasso.h"
#include "pdf/canvas/picasso_test_util.h"

namespace pdf {
namespace {

using testing::CanvasPage;
using testing::DefaultSettings;
using testing::Spy;
using testing::SpySettings;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Leaves an open two-point path for the caller to paint.
void Line(TPDFPicasso& c, double x0, double y0, double x1, double y1) {
  c.BeginPath();
  c.MoveTo(x0, y0);
  c.AddLineToPath(x1, y1);
}

void Star(TPDFPicasso& c, double cx, double cy, double r) {
  for (int k = 0; k < 5; ++k) {
    // Five points 144 degrees apart, starting at the top, trace a pentagram whose centre is
    // enclosed twice. Even-odd filling leaves that centre empty, while winding would fill it.
    const double a = (-90 + 144.0 * k) * std::numbers::pi / 180;
    if (k == 0)
      c.MoveTo(cx + r * std::cos(a), cy + r * std::sin(a));
    else
      c.AddLineToPath(cx + r * std::cos(a), cy + r * std::sin(a));
  }
  c.ClosePath();
}

TEST(PicassoPaint, TwoPointPathsGetAZeroLengthEndSegment) {
  CanvasPage page(SpySettings());
  Line(page.canvas, 10, 10, 50, 10);
  page.canvas.StrokePath();
  Line(page.canvas, 10, 20, 50, 20);
  page.canvas.AddLineToPath(50, 40);
  page.canvas.StrokePath();
  // The plain line grows from two points to three, and the path that already has three points
  // stays at three. Both paths are deleted after painting.
  EXPECT_EQ(Spy().paintedPointCounts, (std::vector<int>{3, 3}));
  EXPECT_EQ(page.canvas.Path(), nullptr);
}

TEST(PicassoPaint, PenWidthAndDashFollowTheCurrentTransform) {
  const double s300 = 300.0 / 72;
  // penWidth is the pen's pixel width and penDash the dashes it gets. Width 2 under 300/72 gives
  // 8.33. Width 0.1 under scale 2 is raised to 1, with dashes {3,3}/0.1 = {30,30}. A width of -4
  // is stored as 1 and scaled by 5. The skewed case keeps width 2, with dashes {4,4}/2.
  const struct {
    const char* what;
    double width;
    TPDFXForm xform;
    TGPDashArray dash;
    float penWidth;
    std::vector<float> penDash;
  } cases[] = {
      {"dash doubled", 1, IdentityXForm(), {3}, 1, {3, 3}},
      {"thin line raised to a pixel", 0.1, {2, 0, 0, 2, 0, 0}, {3}, 1, {30, 30}},
      {"page matrix, flipped y", 2, {s300, 0, 0, -s300, 0, 0}, {}, float(2 * s300), {}},
      // Stretched more one way: the pen keeps the user width and gets the
      // transform as its nib (stroked in user space).
      {"axes scaled unequally", 1, {3, 0, 0, 10, 0, 0}, {}, 1, {}},
      {"skewed", 2, {3, 0, 3, 3, 0, 0}, {4}, 2, {2, 2}},
      {"zero width", 0, IdentityXForm(), {}, 1, {}},
      {"negative width", -4, {5, 0, 0, 5, 0, 0}, {}, 5, {}},
      {"width not a number", kNaN, IdentityXForm(), {}, 1, {}},
  };
  for (const auto& c : cases) {
    CanvasPage page(SpySettings());
    page.canvas.SetCurrentXForm(c.xform);
    page.canvas.SetLineWidth(c.width);
    page.canvas.SetLineDash(c.dash, 0);
    Line(page.canvas, 10, 10, 50, 10);
    page.canvas.StrokePath();
    ASSERT_EQ(Spy().pens.size(), 1u) << c.what;
    EXPECT_NEAR(Spy().pens[0].first, c.penWidth, 1e-4) << c.what;
    if (c.penDash.empty()) {
      EXPECT_TRUE(Spy().dashArrays.empty()) << c.what;
    } else {
      ASSERT_EQ(Spy().dashArrays.size(), 1u) << c.what;
      EXPECT_EQ(Spy().dashArrays[0], c.penDash) << c.what;
      EXPECT_EQ(page.canvas.LineDashArray().size(), 2u) << "the stored array is doubled: " << c.what;
    }
    // CreatePen rewrites non-positive and NaN widths to 1.
    if (!(c.width > 0)) {
      EXPECT_EQ(page.canvas.LineWidth(), 1) << c.what;
    }
  }
}

TEST(PicassoPaint, EnhanceThinLinesRaisesWidthsUpToOne) {
  TGDIPlusSettings settings = DefaultSettings();
  settings.EnhanceThinLines = 2;
  CanvasPage page(settings);
  const struct {
    double set, stored;
  } cases[] = {{0.5, 2}, {1, 2}, {1.5, 1.5}, {0, 2}};
  // Widths of 1 or less, 0 included, are raised to 2, and 1.5 is kept.
  for (const auto& c : cases) {
    page.canvas.SetLineWidth(c.set);
    EXPECT_EQ(page.canvas.LineWidth(), c.stored) << c.set;
  }
  TBitmap bm(4, 4, TPixelFormat::pf24bit);
  // The reduced model ignores EnhanceThinLines.
  TPDFPicasso reduced;
  reduced.UseGDIModel(bm);
  reduced.SetLineWidth(0.5);
  EXPECT_EQ(reduced.LineWidth(), 0.5);
}

TEST(PicassoPaint, ColoursCapsJoinsAndCurves) {
  CanvasPage page(SpySettings());
  TPDFPicasso& c = page.canvas;
  c.SetFillColor(0x0000FF);
  c.SetFillAlpha(0.5);
  // 0.5 × 255 = 127.5 rounds to 128 (0x80), and red moves from the low byte into bits 16 to 23.
  EXPECT_EQ(c.GetFillARGB(), 0x80FF0000u);
  c.SetStrokeColor(0x336699);
  c.SetStrokeAlpha(2.0);  // out of range: clamped to opaque
  EXPECT_EQ(c.GetStrokeARGB(), 0xFF996633u);
  c.BeginPath();
  page.Rect(10, 10, 20, 20);
  c.FillPath();
  EXPECT_EQ(Spy().solidFills, (std::vector<uint32_t>{0x80FF0000u}));

  // Each case lists the pen calls the spy records, in order. The out-of-range cap 7 and join 9 set
  // nothing except the miter limit.
  const struct {
    int cap, join;
    std::vector<std::string> style;
  } cases[] = {
      {0, 0, {"join 0", "end 0", "start 0", "dash 0", "miter 4.000000"}},
      {1, 1, {"join 2", "end 2", "start 2", "dash 2", "miter 4.000000"}},
      {2, 2, {"join 1", "end 1", "start 1", "dash 2", "miter 4.000000"}},
      {7, 9, {"miter 4.000000"}},
  };
  c.SetMiterLimit(4);
  for (const auto& k : cases) {
    Spy().penStyle.clear();
    c.SetLineCapStyle(k.cap);
    c.SetLineJoinStyle(k.join);
    Line(c, 10, 10, 50, 10);
    c.StrokePath();
    EXPECT_EQ(Spy().penStyle, k.style) << k.cap << "/" << k.join;
  }

  c.BeginPath();
  c.MoveTo(0, 0);
  c.AddQBezierToPath(3, 3, 6, 0);
  c.NullPath();
  ASSERT_EQ(Spy().beziers.size(), 1u);
  // The spy records the cubic that replaced the quadratic: start (0,0), controls (2,2) and (4,2),
  // end (6,0).
  EXPECT_EQ(Spy().beziers[0], (std::vector<float>{0, 0, 2, 2, 4, 2, 6, 0}));
}

// With no clip the visible bounds are the whole 60 by 40 page, so the corners and the centre are
// all filled.
TEST(PicassoPaint, FillClippingPathWithoutAClipFillsTheWholePage) {
  CanvasPage page(DefaultSettings(), 60, 40);
  page.canvas.SetFillColor(0x00FF00);
  page.canvas.FillClippingPath();
  for (auto [x, y] : {std::pair{0, 0}, std::pair{59, 39}, std::pair{30, 20}}) EXPECT_EQ(page.At(x, y), 0x00FF00u);
}

TEST(PicassoPaint, ReducedModelIgnoresFillRuleOpacityAndRoundsPenWidths) {
  TBitmap bm(200, 100, TPixelFormat::pf24bit);
  bm.Fill(0xFFFFFF);
  {
    TPDFPicasso c;
    c.UseGDIModel(bm);
    c.SetFillColor(0x0000FF);
    c.SetFillAlpha(0.5);
    c.SetFillMode(TPDFFillMode::pfWinding);
    c.BeginPath();
    Star(c, 50, 50, 40);
    c.FillPath();
    c.SetStrokeColor(0);
    c.SetLineWidth(2.5);
    c.BeginPath();
    c.MoveTo(120, 50.2);
    c.AddLineToPath(190, 50.2);
    c.StrokePath();
  }
  EXPECT_EQ(bm.GetPixel(50, 50), 0xFFFFFFu);  // even-odd: the centre stays empty
  EXPECT_EQ(bm.GetPixel(50, 15), 0x0000FFu);  // full colour despite opacity 0.5
  int thickness = 0;
  // The line at y 50.2 rounds to y 50 and the width 2.5 to 2, so exactly two pixels in this column
  // are black.
  for (int y = 40; y < 60; ++y) thickness += bm.GetPixel(150, y) == 0;
  EXPECT_EQ(thickness, 2);
}

TEST(PicassoPaint, BadValuesSkipOneDrawingOnly) {
  CanvasPage page(DefaultSettings());
  TPDFPicasso& c = page.canvas;
  c.SetFillColor(0);
  c.BeginPath();
  // A NaN coordinate makes this fill draw nothing.
  page.Rect(10, 10, kNaN, 30);
  c.FillPath();
  // A NaN transform makes the next stroke draw nothing as well.
  c.SetCurrentXForm(TPDFXForm{kNaN, 0, 0, 1, 0, 0});
  c.SetLineWidth(3);
  Line(c, 10, 50, 90, 50);
  c.StrokePath();
  EXPECT_EQ(page.At(50, 50), 0xFFFFFFu);
  c.SetCurrentXForm(IdentityXForm());
  Line(c, 10, 50, 90, 50);
  c.StrokePath();
  c.BeginPath();
  page.Rect(60, 60, 80, 80);
  c.FillPath();
  // The later valid stroke and fill do paint, the area of the NaN rectangle stays white, and the
  // graphics reports no recovered errors.
  EXPECT_EQ(page.At(50, 50), 0u);
  EXPECT_EQ(page.At(70, 70), 0u);
  EXPECT_EQ(page.At(20, 20), 0xFFFFFFu);
  EXPECT_EQ(c.Graphics()->RecoveredErrors(), 0);
}

TEST(PicassoPaint, ParkedPathsSurviveAndUnpaintedOnesAreFreed) {
  CanvasPage page(DefaultSettings());
  TPDFPicasso& c = page.canvas;
  c.SetFillColor(0);
  c.BeginPath();
  page.Rect(10, 10, 20, 20);
  // Path() hands out the owned path, and the next BeginPath drops it without freeing it.
  gfx::GpPath* parked = c.Path();
  c.BeginPath();  // e.g. for a glyph while the path above is parked
  page.Rect(50, 50, 60, 60);
  c.FillPath();
  // SetPath accepts the parked path because the canvas still owns it, so this fill paints the
  // first rectangle.
  c.SetPath(parked);
  c.FillPath();
  EXPECT_EQ(page.At(15, 15), 0u);
  EXPECT_EQ(page.At(55, 55), 0u);
  gfx::Path foreign;
  c.SetPath(&foreign);  // not made by this canvas: ignored
  // FillPath left FPath null and the foreign pointer was refused, so the path is still null.
  EXPECT_EQ(c.Path(), nullptr);
  c.BeginPath();  // left unpainted: freed with the canvas
  page.Rect(0, 0, 5, 5);
}

}  // namespace
}  // namespace pdf
