/*
 * Tests clipping on a CanvasPage from the test helpers, reading pixels back in the 0x00BBGGRR form
 * that SetFillColor takes. A PDF save (q) is modelled as GetCurrentClipRegion and a restore (Q) as
 * SetClippingRegion with the token saved. The cases cover capture reuse, nested restores, list
 * growth, foreign tokens, the ProcessNullPath setting, the clip's own fill rule and the reduced
 * model.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "pdf/canvas/picasso.h"
#include "pdf/canvas/picasso_test_util.h"

namespace pdf {
namespace {

using testing::CanvasPage;
using testing::DefaultSettings;

// Pixels nothing painted are expected to read as this colour, so the page starts white.
constexpr uint32_t kWhite = 0xFFFFFF;

// q ... W n: intersects the clip with a rectangle.
void ClipRect(CanvasPage& page, double x0, double y0, double x1, double y1) {
  page.canvas.BeginPath();
  page.Rect(x0, y0, x1, y1);
  page.canvas.SetClippingPath(TPDFFillMode::pfWinding);
  page.canvas.NullPath();
}

// The rectangle from the origin to 100, 100 covers every pixel the tests read.
void FillAll(CanvasPage& page, uint32_t color) {
  page.canvas.SetFillColor(color);
  page.canvas.BeginPath();
  page.Rect(0, 0, 100, 100);
  page.canvas.FillPath();
}

TEST(PicassoClip, CapturesAreMadeOnlyWhenTheClipChanged) {
  CanvasPage page(DefaultSettings());
  TPDFPicasso& c = page.canvas;
  gfx::GpRegion* r1 = c.GetCurrentClipRegion();
  ASSERT_NE(r1, nullptr);
  // A second capture with no clip change returns the same token and adds no region, and restoring
  // the current token is a no-op.
  EXPECT_EQ(c.GetCurrentClipRegion(), r1);
  EXPECT_EQ(c.ClipRegionCount(), 1);
  c.SetClippingRegion(r1);
  EXPECT_EQ(c.LastClipRegion(), r1);

  ClipRect(page, 10, 10, 30, 30);
  // NullPath forgets the last token, so the restore below really resets the clip.
  EXPECT_EQ(c.LastClipRegion(), nullptr);
  FillAll(page, 0x0000FF);
  EXPECT_EQ(page.At(20, 20), 0x0000FFu);
  EXPECT_EQ(page.At(50, 50), kWhite);
  c.SetClippingRegion(r1);  // Q: unlimited again
  FillAll(page, 0x00FF00);
  EXPECT_EQ(page.At(50, 50), 0x00FF00u);
}

// Blue can only land where A (x below 60) and B (x from 40) overlap; the green band is limited by
// A alone; the red band, drawn after the outermost restore, is unlimited.
TEST(PicassoClip, NestedSavesRestoreTheirClips) {
  CanvasPage page(DefaultSettings());
  TPDFPicasso& c = page.canvas;
  gfx::GpRegion* unlimited = c.GetCurrentClipRegion();  // q
  ClipRect(page, 0, 0, 60, 100);                        // clip A
  gfx::GpRegion* a = c.GetCurrentClipRegion();          // q
  EXPECT_NE(a, unlimited);
  ClipRect(page, 40, 0, 100, 100);                      // clip B
  FillAll(page, 0x0000FF);
  c.SetClippingRegion(a);                               // Q
  c.SetFillColor(0x00FF00);
  c.BeginPath();
  page.Rect(0, 0, 100, 10);
  c.FillPath();
  c.SetClippingRegion(unlimited);                       // Q
  c.SetFillColor(0xFF0000);
  c.BeginPath();
  page.Rect(0, 90, 100, 100);
  c.FillPath();
  EXPECT_EQ(page.At(50, 50), 0x0000FFu);
  EXPECT_EQ(page.At(20, 50), kWhite);
  EXPECT_EQ(page.At(80, 50), kWhite);
  EXPECT_EQ(page.At(20, 5), 0x00FF00u);
  EXPECT_EQ(page.At(80, 5), kWhite);
  EXPECT_EQ(page.At(80, 95), 0xFF0000u);
}

// Each ClipRect changes the clip, so each of the 150 captures makes a new region. The list grows
// once, at the 100th capture, from 100 to 200 slots.
TEST(PicassoClip, RegionListGrowsByHundredsAndForeignTokensAreIgnored) {
  CanvasPage page(DefaultSettings());
  TPDFPicasso& c = page.canvas;
  EXPECT_EQ(c.ClipRegionCapacity(), 100u);
  for (int i = 0; i < 150; ++i) {
    ClipRect(page, 0, 0, 100, 100);
    c.GetCurrentClipRegion();
  }
  EXPECT_EQ(c.ClipRegionCount(), 150);
  EXPECT_EQ(c.ClipRegionCapacity(), 200u);

  ClipRect(page, 0, 0, 10, 10);
  gfx::Region foreign;
  // This region was never handed out, so it is ignored and the 10 x 10 clip stays; the fill cannot
  // reach 50, 50.
  c.SetClippingRegion(&foreign);
  FillAll(page, 0);
  EXPECT_EQ(page.At(50, 50), kWhite);
}

// With ProcessNullPath off, W n leaves the clip unlimited and clears the pending flag. A pending
// clip on a filled path applies after the fill, so the later red fill stops at 50, 50.
TEST(PicassoClip, NullPathClipsOnlyWhenTheSettingsSaySo) {
  TGDIPlusSettings settings = DefaultSettings();
  settings.ProcessNullPath = false;
  CanvasPage page(settings);
  ClipRect(page, 0, 0, 10, 10);  // W n: no clip
  EXPECT_FALSE(page.canvas.IsClippingPath());
  FillAll(page, 0x0000FF);
  EXPECT_EQ(page.At(50, 50), 0x0000FFu);
  // W f: fills, then clips.
  page.canvas.SetFillColor(0x00FF00);
  page.canvas.BeginPath();
  page.Rect(0, 0, 50, 50);
  page.canvas.SetClippingPath(TPDFFillMode::pfWinding);
  page.canvas.FillPath();
  EXPECT_EQ(page.At(20, 20), 0x00FF00u);
  FillAll(page, 0xFF0000);
  EXPECT_EQ(page.At(20, 20), 0xFF0000u);
  EXPECT_EQ(page.At(70, 70), 0x0000FFu);
}

// The five points lie on a circle of radius 45 at 144-degree steps, starting at 50, 5 (k = 0,
// angle -90), and form a star. Under the even-odd rule the centre pentagon falls outside the clip,
// while 50, 12 lies inside the top tip.
TEST(PicassoClip, ClippingPathTakesItsOwnFillRule) {
  CanvasPage page(DefaultSettings());
  TPDFPicasso& c = page.canvas;
  c.SetFillMode(TPDFFillMode::pfWinding);
  c.BeginPath();
  for (int k = 0; k < 5; ++k) {
    const double a = (-90 + 144.0 * k) * std::numbers::pi / 180;
    const double x = 50 + 45 * std::cos(a), y = 50 + 45 * std::sin(a);
    if (k == 0)
      c.MoveTo(x, y);
    else
      c.AddLineToPath(x, y);
  }
  c.ClosePath();
  c.SetClippingPath(TPDFFillMode::pfAlternate);
  c.NullPath();
  FillAll(page, 0);
  EXPECT_EQ(page.At(50, 50), kWhite);  // even-odd: the centre is outside the clip
  EXPECT_EQ(page.At(50, 12), 0u);
}

TEST(PicassoClip, ReducedModelHasNoClip) {
  TBitmap bm(20, 20, TPixelFormat::pf24bit);
  bm.Fill(kWhite);
  {
    TPDFPicasso c;
    c.UseGDIModel(bm);
    EXPECT_EQ(c.GetCurrentClipRegion(), nullptr);
    c.BeginPath();
    c.MoveTo(0, 0);
    c.AddLineToPath(5, 0);
    c.AddLineToPath(5, 5);
    c.ClosePath();
    c.SetClippingPath(TPDFFillMode::pfWinding);
    c.NullPath();
    c.SetFillColor(0);
    c.BeginPath();
    c.MoveTo(0, 0);
    c.AddLineToPath(20, 0);
    c.AddLineToPath(20, 20);
    c.AddLineToPath(0, 20);
    c.FillPath();
  }
  // 15, 15 lies outside the triangle, so black there shows the clip was ignored.
  EXPECT_EQ(bm.GetPixel(15, 15), 0u);
}

}  // namespace
}  // namespace pdf
