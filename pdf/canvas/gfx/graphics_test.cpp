#include "pdf/canvas/gfx/graphics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "pdf/canvas/gfx/codec_test_util.h"

namespace pdf::gfx {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr uint32_t kWhite = 0xFFFFFF;

// A white 32-bit page and a graphics on it with the canvas's vector modes.
struct Page {
  TBitmap bitmap;
  std::unique_ptr<Graphics> g;
  explicit Page(int w = 100, int h = 100, TPixelFormat pf = TPixelFormat::pf32bit) : bitmap(w, h, pf) {
    bitmap.Fill(kWhite);
    EXPECT_EQ(Graphics::FromBitmap(bitmap, g), TGPStatus::gsOk);
    g->SetSmoothingMode(SmoothingMode::AntiAlias);
    g->SetPixelOffsetMode(PixelOffsetMode::Half);
  }
  uint32_t At(int x, int y) {
    g->Flush();
    return bitmap.GetPixel(x, y);
  }
};

Path Rect(float x0, float y0, float x1, float y1, FillMode mode = FillMode::Alternate) {
  Path p(mode);
  p.AddLine({x0, y0}, {x1, y0});
  p.AddLine({x1, y0}, {x1, y1});
  p.AddLine({x1, y1}, {x0, y1});
  p.CloseFigure();
  return p;
}

Path Polyline(std::initializer_list<PointF> pts, bool close = false, FillMode mode = FillMode::Alternate) {
  Path p(mode);
  const PointF* prev = nullptr;
  for (const PointF& q : pts) {
    if (prev) p.AddLine(*prev, q);
    prev = &q;
  }
  if (close) p.CloseFigure();
  return p;
}

Path Star(float cx, float cy, float r, FillMode mode) {
  PointF pts[5];
  for (int k = 0; k < 5; ++k) {
    const double a = (-90 + 144.0 * k) * std::numbers::pi / 180;
    pts[k] = PointF{float(cx + r * std::cos(a)), float(cy + r * std::sin(a))};
  }
  Path p(mode);
  for (int k = 0; k < 4; ++k) p.AddLine(pts[k], pts[k + 1]);
  p.CloseFigure();
  return p;
}

std::unique_ptr<Brush> Solid(uint32_t argb) { return Brush::CreateSolid(argb); }

TEST(Graphics, FillRulesDecideTheStarCentre) {
  Page page(200, 100);
  page.g->FillPath(*Solid(0xFFFF0000), Star(50, 50, 40, FillMode::Alternate));
  page.g->FillPath(*Solid(0xFF0000FF), Star(150, 50, 40, FillMode::Winding));
  EXPECT_EQ(page.At(50, 50), kWhite);
  EXPECT_EQ(page.At(150, 50), 0xFF0000u);
  EXPECT_EQ(page.At(50, 15), 0x0000FFu);  // a point of the even-odd star is filled
}

TEST(Graphics, PixelOffsetModesPlacePixelCentres) {
  // Half: pixel 9 covers [9, 10), so an edge at 9.5 halves it; None: pixel
  // centres lie on integers, pixel 9 covers [8.5, 9.5) and stays white.
  const struct {
    int mode;
    int x;
    uint32_t want;
  } cases[] = {{PixelOffsetMode::Half, 10, 0}, {PixelOffsetMode::Half, 9, 0x808080},
               {PixelOffsetMode::None, 10, 0}, {PixelOffsetMode::None, 9, kWhite}};
  for (const auto& c : cases) {
    Page page;
    page.g->SetPixelOffsetMode(c.mode);
    page.g->FillPath(*Solid(0xFF000000), Rect(9.5f, 20, 30, 40));
    const uint32_t got = page.At(c.x, 30);
    EXPECT_NEAR(int(got & 0xFF), int(c.want & 0xFF), 2) << "mode " << c.mode << " x " << c.x;
  }
}

TEST(Graphics, BadCoordinatesSkipOneDrawingAndEverythingAfterStillDraws) {
  Page page;
  const auto black = Solid(0xFF000000);
  Pen pen(0xFF000000, 2);
  const Path bad[] = {Polyline({{10, 10}, {kNaN, 20}, {30, 30}}, true), Polyline({{10, 10}, {kInf, 20}, {30, 30}}, true),
                      Polyline({{-kInf, 0}, {5, 5}})};
  for (const Path& p : bad) {
    EXPECT_EQ(page.g->FillPath(*black, p), TGPStatus::gsInvalidParameter);
    EXPECT_EQ(page.g->DrawPath(pen, p), TGPStatus::gsInvalidParameter);
    EXPECT_EQ(page.g->SetClipPath(p, CombineMode::Intersect), TGPStatus::gsInvalidParameter);
  }
  Image image;
  const PointF nanCorners[3] = {{0, 0}, {kNaN, 0}, {0, 10}};
  EXPECT_EQ(page.g->DrawImagePoints(image, nanCorners, 3, RectF{0, 0, 1, 1}, nullptr), TGPStatus::gsInvalidParameter);
  EXPECT_EQ(page.g->SetWorldTransform(Matrix(0, 0, 0, 0, 0, 0)), TGPStatus::gsInvalidParameter);
  EXPECT_EQ(page.g->SetWorldTransform(Matrix(1, 0, 0, kNaN, 0, 0)), TGPStatus::gsInvalidParameter);
  EXPECT_EQ(page.At(20, 20), kWhite);

  EXPECT_EQ(page.g->FillPath(*black, Rect(40, 40, 60, 60)), TGPStatus::gsOk);
  EXPECT_EQ(page.At(50, 50), 0u);
  EXPECT_EQ(page.g->RecoveredErrors(), 0);
}

TEST(Graphics, InvalidDashArraysAreRefusedAndThePenDrawsSolid) {
  const std::vector<std::vector<float>> invalid = {{0, 0}, {-1, 2}, {kNaN, 1}, {kInf, 1}, {}};
  for (const auto& dashes : invalid) {
    Page page;
    Pen pen(0xFF000000, 4);
    EXPECT_EQ(pen.SetDashArray(dashes), TGPStatus::gsInvalidParameter);
    EXPECT_TRUE(pen.DashArray().empty());
    page.g->DrawPath(pen, Polyline({{10, 50}, {90, 50}}));
    for (int x = 12; x < 88; x += 5) ASSERT_EQ(page.At(x, 50), 0u) << x;
    EXPECT_EQ(page.g->RecoveredErrors(), 0);
  }
  // Dashes too fine for pixels to show (here a quarter of the line, 1e-7
  // pixels each) would take ages: the line is drawn solid at the share of
  // the line the dashes cover.
  Page page(2000, 10);
  page.g->SetSmoothingMode(SmoothingMode::None);
  Pen pen(0xFF000000, 1);
  const float tiny[] = {1e-7f, 3e-7f};
  ASSERT_EQ(pen.SetDashArray(tiny), TGPStatus::gsOk);
  page.g->DrawPath(pen, Polyline({{0, 5.5f}, {2000, 5.5f}}));
  EXPECT_NEAR(int(page.At(1000, 5) & 0xFF), 191, 2);
  EXPECT_NEAR(int(page.At(10, 5) & 0xFF), 191, 2);
}

TEST(Graphics, AStretchedNibNarrowerThanAPixelDrawsAOnePixelLine) {
  // A page squeezed 50:1 the other way: across the nib's narrow side the
  // pen is a fiftieth of a pixel, along its long side 25 pixels.
  Page page;
  Pen pen(0xFF000000, 1);
  ASSERT_EQ(pen.SetTransform(Matrix(25, 0, 0, 0.02f, 0, 0)), TGPStatus::gsOk);
  page.g->DrawPath(pen, Polyline({{50.5f, 10}, {50.5f, 90}}));
  EXPECT_NE(page.At(50, 50), kWhite);
  for (int x : {47, 54, 80}) EXPECT_EQ(page.At(x, 50), kWhite) << x;

  // Under a pixel both ways (a fifth of one on the long side, a hundredth
  // on the narrow one): a quarter of the colour, as the reference
  // rasterizers show such hairlines; drawn aliased, the whole colour. A
  // narrow side of a tenth of a pixel is still widened to a whole one.
  for (const bool smooth : {true, false}) {
    Page small;
    if (!smooth) small.g->SetSmoothingMode(SmoothingMode::None);
    ASSERT_EQ(pen.SetTransform(Matrix(0.2f, 0, 0, 0.01f, 0, 0)), TGPStatus::gsOk);
    small.g->DrawPath(pen, Polyline({{10, 50.5f}, {90, 50.5f}}));
    const int grey = int(small.At(50, 50) & 0xFF);
    if (smooth) {
      EXPECT_NEAR(grey, 191, 4);
    } else {
      EXPECT_EQ(grey, 0);
    }
  }
  Page wider;
  ASSERT_EQ(pen.SetTransform(Matrix(0.2f, 0, 0, 0.1f, 0, 0)), TGPStatus::gsOk);
  wider.g->DrawPath(pen, Polyline({{10, 50.5f}, {90, 50.5f}}));
  EXPECT_EQ(wider.At(50, 50) & 0xFF, 0u);
}

TEST(Graphics, DashesAreMeasuredInPenWidths) {
  Page page(120, 20);
  Pen pen(0xFF000000, 4);
  const float dashes[] = {2, 1};  // 8 pixels on, 4 off
  ASSERT_EQ(pen.SetDashArray(dashes), TGPStatus::gsOk);
  page.g->SetSmoothingMode(SmoothingMode::None);
  page.g->DrawPath(pen, Polyline({{0, 10}, {120, 10}}));
  for (int x : {1, 6, 13, 18, 25}) EXPECT_EQ(page.At(x, 10), 0u) << x;
  for (int x : {9, 10, 21, 22}) EXPECT_EQ(page.At(x, 10), kWhite) << x;
}

TEST(Graphics, CapsJoinsAndTrailingZeroLengthSegments) {
  const struct {
    LineCap cap;
    uint32_t beyondEnd, corner;
  } cases[] = {{LineCap::Flat, kWhite, kWhite}, {LineCap::Round, 0, kWhite}, {LineCap::Square, 0, 0}};
  for (const auto& c : cases) {
    Page page;
    page.g->SetSmoothingMode(SmoothingMode::None);
    Pen pen(0xFF000000, 20);
    pen.SetStartCap(c.cap);
    pen.SetEndCap(c.cap);
    Path p = Polyline({{20, 50}, {60, 50}});
    p.AddLine({60, 50}, {60, 50});  // a zero-length end segment adds no cap of its own
    page.g->DrawPath(pen, p);
    EXPECT_EQ(page.At(64, 50), c.beyondEnd) << int(c.cap);
    EXPECT_EQ(page.At(68, 58), c.corner) << int(c.cap);
    EXPECT_EQ(page.At(72, 50), kWhite) << int(c.cap);
  }
  // A lone zero-length segment draws the dot of a round cap.
  Page dot;
  Pen round(0xFF000000, 10);
  round.SetEndCap(LineCap::Round);
  dot.g->DrawPath(round, Polyline({{50, 50}, {50, 50}}));
  EXPECT_EQ(dot.At(50, 50), 0u);
}

TEST(Graphics, FarOutCoordinatesKeepTheVisibleGeometry) {
  Page page(200, 100);
  page.g->SetSmoothingMode(SmoothingMode::None);
  // A band reaching a trillion pixels to each side.
  page.g->FillPath(*Solid(0xFF000000), Rect(-1e12f, 10, 1e12f, 20));
  EXPECT_EQ(page.At(0, 15), 0u);
  EXPECT_EQ(page.At(199, 15), 0u);
  EXPECT_EQ(page.At(100, 25), kWhite);
  // A line of slope 0.1 to a point a billion pixels away keeps its slope.
  Pen pen(0xFF000000, 3);
  page.g->DrawPath(pen, Polyline({{0, 50}, {1e9f, 50 + 1e8f}}));
  EXPECT_EQ(page.At(100, 60), 0u);
  EXPECT_EQ(page.At(100, 66), kWhite);
  EXPECT_EQ(page.At(100, 55), kWhite);
  // A triangle with a far vertex, filled: the visible edge has slope 1.
  page.g->FillPath(*Solid(0xFFFF0000), Polyline({{100, 80}, {1e9f, 80}, {1e9f, 80 + 1e9f}}, true));
  EXPECT_EQ(page.At(150, 90), 0x0000FFu);
  EXPECT_EQ(page.At(150, 99), 0x0000FFu);
  EXPECT_EQ(page.At(105, 95), kWhite);
  EXPECT_EQ(page.g->RecoveredErrors(), 0);
}

TEST(Graphics, SurfacesBeyondTheLimitsAreRefusedAndEmptyOnesDrawNothing) {
  std::unique_ptr<Graphics> g;
  TBitmap wide(40000, 2, TPixelFormat::pf1bit);
  EXPECT_EQ(Graphics::FromBitmap(wide, g), TGPStatus::gsValueOverflow);
  TBitmap big(20000, 20000, TPixelFormat::pf1bit);  // 1.6 GB as a drawing surface
  EXPECT_EQ(Graphics::FromBitmap(big, g), TGPStatus::gsValueOverflow);
  TBitmap empty(0, 0, TPixelFormat::pf24bit);
  ASSERT_EQ(Graphics::FromBitmap(empty, g), TGPStatus::gsOk);
  EXPECT_EQ(g->FillPath(*Solid(0xFF000000), Rect(0, 0, 10, 10)), TGPStatus::gsOk);
  EXPECT_EQ(g->RecoveredErrors(), 0);
}

TEST(Graphics, WritesBackIntoBitmapsOfEveryFormat) {
  for (TPixelFormat pf : {TPixelFormat::pf1bit, TPixelFormat::pf8bit, TPixelFormat::pf24bit, TPixelFormat::pf32bit}) {
    TBitmap bm(20, 10, pf);
    bm.Fill(kWhite);
    {
      std::unique_ptr<Graphics> g;
      ASSERT_EQ(Graphics::FromBitmap(bm, g), TGPStatus::gsOk);
      g->SetPixelOffsetMode(PixelOffsetMode::Half);
      g->FillPath(*Solid(0xFF000000), Rect(0, 0, 10, 10));
    }
    EXPECT_EQ(bm.GetPixel(5, 5), 0u) << int(pf);
    EXPECT_EQ(bm.GetPixel(15, 5), kWhite) << int(pf);
  }
}

TEST(Graphics, ClipsNestCaptureAndRestore) {
  Page page;
  page.g->SetSmoothingMode(SmoothingMode::None);
  Region unlimited;
  page.g->GetClip(unlimited);
  EXPECT_TRUE(unlimited.IsInfinite());
  page.g->SetClipPath(Rect(10, 10, 60, 60), CombineMode::Intersect);
  Region a;
  page.g->GetClip(a);
  page.g->SetClipPath(Rect(40, 40, 90, 90), CombineMode::Intersect);
  const RectF bounds = page.g->VisibleClipBounds();
  EXPECT_FLOAT_EQ(bounds.X, 40);
  EXPECT_FLOAT_EQ(bounds.Width, 20);
  page.g->FillPath(*Solid(0xFF00FF00), Rect(0, 0, 100, 100));
  page.g->SetClipRegion(a, CombineMode::Replace);
  page.g->FillPath(*Solid(0xFFFF0000), Rect(0, 0, 30, 30));
  page.g->SetClipRegion(unlimited, CombineMode::Replace);
  page.g->FillPath(*Solid(0xFF0000FF), Rect(90, 0, 100, 10));
  EXPECT_EQ(page.At(50, 50), 0x00FF00u);
  EXPECT_EQ(page.At(70, 70), kWhite);
  EXPECT_EQ(page.At(20, 20), 0x0000FFu);
  EXPECT_EQ(page.At(5, 5), kWhite);
  EXPECT_EQ(page.At(95, 5), 0xFF0000u);
  // An empty path clips everything; Replace with a path starts afresh.
  page.g->SetClipPath(Path(), CombineMode::Intersect);
  page.g->FillPath(*Solid(0xFF000000), Rect(0, 0, 100, 100));
  EXPECT_EQ(page.At(5, 95), kWhite);
  page.g->SetClipPath(Rect(0, 90, 10, 100), CombineMode::Replace);
  page.g->FillPath(*Solid(0xFF000000), Rect(0, 0, 100, 100));
  EXPECT_EQ(page.At(5, 95), 0u);
  EXPECT_EQ(page.At(50, 95), kWhite);
}

TEST(Graphics, ClipEdgesAreAntialiasedUnlessSwitchedOff) {
  for (bool antialias : {true, false}) {
    Page page;
    page.g->SetClipAntialias(antialias);
    page.g->SetClipPath(Rect(10.5f, 0, 90, 100), CombineMode::Intersect);
    page.g->FillPath(*Solid(0xFF000000), Rect(0, 0, 100, 100));
    const int edge = int(page.At(10, 50) & 0xFF);
    if (antialias)
      EXPECT_NEAR(edge, 128, 3);
    else
      EXPECT_TRUE(edge == 0 || edge == 255) << edge;
  }
}

TEST(Graphics, LongClipChainsAreReleasedWithoutRecursion) {
  Page page;
  for (int i = 0; i < 200000; ++i) page.g->SetClipPath(Rect(0, 0, 100, 100), CombineMode::Intersect);
  Region deep;
  page.g->GetClip(deep);
  page.g->SetClipRegion(Region(), CombineMode::Replace);
  page.g->FillPath(*Solid(0xFF000000), Rect(0, 0, 10, 10));
  EXPECT_EQ(page.At(5, 5), 0u);
}

TEST(Graphics, LinearGradientsRepeatAndTakePresetBlends) {
  Page page(300, 10);
  std::unique_ptr<Brush> b;
  ASSERT_EQ(Brush::CreateLinear({0, 0}, {100, 0}, 0xFFFF0000, 0xFF0000FF, WrapMode::Tile, b), TGPStatus::gsOk);
  page.g->FillPath(*b, Rect(0, 0, 300, 10));
  EXPECT_GT(page.At(1, 5) & 0xFF, 0xF0u);             // red at the start
  EXPECT_GT((page.At(99, 5) >> 16) & 0xFF, 0xF0u);    // blue at the end
  EXPECT_GT(page.At(101, 5) & 0xFF, 0xF0u);           // red again beyond it
  EXPECT_NEAR(int(page.At(50, 5) & 0xFF), 127, 4);

  const uint32_t colors[] = {0xFF000000, 0xFFFFFFFF, 0xFF000000};
  const float positions[] = {0, 0.5f, 1};
  ASSERT_EQ(b->SetPresetBlend(colors, positions), TGPStatus::gsOk);
  page.g->FillPath(*b, Rect(0, 0, 100, 10));
  EXPECT_GT(page.At(50, 5) & 0xFF, 0xF0u);
  EXPECT_LT(page.At(2, 5) & 0xFF, 0x10u);
  const float badPositions[] = {0.1f, 0.5f, 1};
  EXPECT_EQ(b->SetPresetBlend(colors, badPositions), TGPStatus::gsInvalidParameter);
  EXPECT_EQ(Brush::CreateLinear({5, 5}, {5, 5}, 0, 0, WrapMode::Tile, b), TGPStatus::gsOutOfMemory);
  EXPECT_EQ(Brush::CreateLinear({kNaN, 5}, {5, 5}, 0, 0, WrapMode::Tile, b), TGPStatus::gsInvalidParameter);
}

TEST(Graphics, TextureBrushesTileThroughTheirTransform) {
  TBitmap tile(2, 2, TPixelFormat::pf24bit);
  tile.SetPixel(0, 0, 0);
  tile.SetPixel(1, 0, kWhite);
  tile.SetPixel(0, 1, kWhite);
  tile.SetPixel(1, 1, 0);
  auto image = Image::FromBitmap(tile);
  std::unique_ptr<Brush> b;
  ASSERT_EQ(Brush::CreateTexture(*image, WrapMode::Tile, RectF{0, 0, 2, 2}, b), TGPStatus::gsOk);
  EXPECT_EQ(b->SetTransform(Matrix(0, 0, 0, 0, 1, 1)), TGPStatus::gsInvalidParameter);  // kept as it was
  ASSERT_EQ(b->SetTransform(Matrix(1, 0, 0, 1, 5, 0)), TGPStatus::gsOk);
  ASSERT_EQ(b->ScaleTransform(10, 10, MatrixOrder::Prepend), TGPStatus::gsOk);
  image.reset();  // the brush keeps its own pixels
  Page page;
  page.g->SetInterpolationMode(InterpolationMode::NearestNeighbor);
  page.g->FillPath(*b, Rect(0, 0, 100, 100));
  // Cells of 10 pixels, the pattern shifted right by 5.
  EXPECT_EQ(page.At(10, 5), 0u);
  EXPECT_EQ(page.At(20, 5), kWhite);
  EXPECT_EQ(page.At(30, 5), 0u);
  EXPECT_EQ(page.At(10, 15), kWhite);
  EXPECT_EQ(page.At(2, 5), kWhite);  // the cell left of x = 5 belongs to the previous tile
}

TEST(Graphics, ImagesLandOnTheirParallelogram) {
  TBitmap src(2, 2, TPixelFormat::pf24bit);
  src.SetPixel(0, 0, 0x0000FF);  // red upper left
  src.SetPixel(1, 0, 0x00FF00);
  src.SetPixel(0, 1, 0xFF0000);  // blue lower left
  src.SetPixel(1, 1, 0x000000);
  auto image = Image::FromBitmap(src);
  Page page;
  page.g->SetInterpolationMode(InterpolationMode::NearestNeighbor);
  page.g->SetSmoothingMode(SmoothingMode::None);
  const PointF upright[3] = {{0, 0}, {40, 0}, {0, 40}};
  const PointF flipped[3] = {{50, 40}, {90, 40}, {50, 0}};
  ASSERT_EQ(page.g->DrawImagePoints(*image, upright, 3, RectF{0, 0, 2, 2}, nullptr), TGPStatus::gsOk);
  ASSERT_EQ(page.g->DrawImagePoints(*image, flipped, 3, RectF{0, 0, 2, 2}, nullptr), TGPStatus::gsOk);
  EXPECT_EQ(page.At(10, 10), 0x0000FFu);
  EXPECT_EQ(page.At(10, 30), 0xFF0000u);
  EXPECT_EQ(page.At(60, 10), 0xFF0000u);
  EXPECT_EQ(page.At(60, 30), 0x0000FFu);
  EXPECT_EQ(page.At(45, 10), kWhite);

  // A source rectangle picks part of the image; a colour key hides pixels.
  ImageAttributes keyBlack;
  keyBlack.SetColorKeys(ColorAdjustType::Bitmap, true, 0xFF000000, 0xFF000000);
  const PointF part[3] = {{0, 50}, {40, 50}, {0, 90}};
  ASSERT_EQ(page.g->DrawImagePoints(*image, part, 3, RectF{1, 1, 1, 1}, &keyBlack), TGPStatus::gsOk);
  EXPECT_EQ(page.At(20, 70), kWhite);
  ASSERT_EQ(page.g->DrawImagePoints(*image, part, 3, RectF{1, 0, 1, 1}, &keyBlack), TGPStatus::gsOk);
  EXPECT_EQ(page.At(20, 70), 0x00FF00u);

  // A degenerate parallelogram shows nothing and harms nothing.
  const PointF line[3] = {{60, 60}, {90, 90}, {75, 75}};
  EXPECT_EQ(page.g->DrawImagePoints(*image, line, 3, RectF{0, 0, 2, 2}, nullptr), TGPStatus::gsOk);
  EXPECT_EQ(page.At(75, 75), kWhite);
  EXPECT_EQ(page.g->RecoveredErrors(), 0);

  // An image less than a pixel tall (a line drawn as an image) covers the
  // whole rows it touches instead of vanishing between pixel centres.
  TBitmap black(1, 1, TPixelFormat::pf24bit);
  black.SetPixel(0, 0, 0);
  auto dot = Image::FromBitmap(black);
  Page thin;
  const PointF slim[3] = {{10, 40.2f}, {30, 40.2f}, {10, 40.6f}};
  ASSERT_EQ(thin.g->DrawImagePoints(*dot, slim, 3, RectF{0, 0, 1, 1}, nullptr), TGPStatus::gsOk);
  int dark = 0;
  for (int y = 30; y < 50; ++y) {
    const uint32_t c = thin.At(20, y);
    if (c == 0) ++dark;
    if (c != kWhite) {
      EXPECT_TRUE(y >= 39 && y <= 41) << y;
    }
  }
  EXPECT_GE(dark, 1);
}

}  // namespace
}  // namespace pdf::gfx

namespace pdf::gfx {
namespace {

// A glyph-like shape: an outer curved contour with a hole, its origin at
// (X, Y).
Path Ring(double X, double Y, FillMode mode = FillMode::Winding) {
  Path p(mode);
  const auto at = [&](double x, double y) { return PointF{float(X + x), float(Y + y)}; };
  p.AddBezier(at(0, 0), at(4, -9.3), at(11, -9.3), at(13.7, 0));
  p.AddBezier(at(13.7, 0), at(11, 8.6), at(4, 8.6), at(0, 0));
  p.CloseFigure();
  p.StartFigure();
  p.AddLine(at(4.2, -1), at(4.2, 2.3));
  p.AddLine(at(4.2, 2.3), at(9.5, 1.7));
  p.AddLine(at(9.5, 1.7), at(4.2, -1));
  p.CloseFigure();
  return p;
}

// Every pixel of two pages; the largest difference of a channel.
int LargestDifference(Page& a, Page& b) {
  int largest = 0;
  for (int y = 0; y < a.bitmap.Height(); ++y)
    for (int x = 0; x < a.bitmap.Width(); ++x) {
      const uint32_t p = a.At(x, y), q = b.At(x, y);
      for (int shift = 0; shift < 24; shift += 8)
        largest = std::max(largest, std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)));
    }
  return largest;
}

TEST(GraphicsMasks, MasksPaintWhatTheirPathsFill) {
  // The mask made at one place, painted at others whole pixels away, over
  // a coloured background: without clip exactly as the fill; under a clip
  // of whole pixels within the rounding of the clipped fill. A curved clip
  // gives no mask style: its edges meet glyph edges inside pixels, where
  // the fill cuts the shapes and masks would multiply coverages.
  struct Case {
    const char* name;
    int pixelOffset;
    bool clip;
    int tolerance;
  };
  const Case cases[] = {
      {"no clip, half-pixel offset", PixelOffsetMode::Half, false, 0},
      {"no clip, pixel centres", PixelOffsetMode::Default, false, 0},
      {"rectangle clip", PixelOffsetMode::Half, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const double phase : {0.0, 0.25, 0.5, 0.75}) {
      Page filled(60, 40), masked(60, 40);
      for (Page* p : {&filled, &masked}) {
        p->g->SetPixelOffsetMode(c.pixelOffset);
        p->g->FillPath(*Brush::CreateSolid(0xFF40A0C0), Rect(0, 20, 60, 40));
        if (c.clip) p->g->SetClipPath(Rect(20, 5, 45, 33), CombineMode::Replace);
      }
      CoverageMask mask;
      ASSERT_GE(masked.g->MaskStyle(), 0);
      ASSERT_TRUE(masked.g->RasterizeMask(Ring(phase, 0), 64, mask));
      std::vector<MaskPlacement> places;
      for (const auto& [x, y] : {std::pair{3, 12}, {17, 19}, {30, 25}, {44, 31}}) {
        filled.g->FillPath(*Brush::CreateSolid(0xFF102030), Ring(x + phase, y));
        places.push_back(MaskPlacement{&mask, x, y});
      }
      ASSERT_EQ(masked.g->FillMasks(0xFF102030, places), TGPStatus::gsOk);
      EXPECT_LE(LargestDifference(filled, masked), c.tolerance) << "phase " << phase;
    }
  }
  Page page(60, 40);
  const int style = page.g->MaskStyle();
  page.g->SetClipPath(Ring(15, 20, FillMode::Alternate), CombineMode::Replace);
  EXPECT_EQ(page.g->MaskStyle(), -1);
  page.g->SetClipPath(Rect(0, 0, 30, 30), CombineMode::Replace);
  EXPECT_EQ(page.g->MaskStyle(), style);
}

TEST(GraphicsMasks, EmptyTooLargeAndFarAwayMasks) {
  Page page(40, 40);
  CoverageMask mask;
  EXPECT_TRUE(page.g->RasterizeMask(Path(FillMode::Winding), 64, mask));  // nothing to cover
  EXPECT_TRUE(mask.Empty());
  EXPECT_FALSE(page.g->RasterizeMask(Rect(0, 0, 100, 10), 64, mask));  // wider than allowed
  Path bad(FillMode::Winding);
  bad.AddLine({0, 0}, {kNaN, 1});
  EXPECT_FALSE(page.g->RasterizeMask(bad, 64, mask));
  // Placed off the page, cut to it, or nothing at all: nothing breaks.
  ASSERT_TRUE(page.g->RasterizeMask(Ring(0, 0), 64, mask));
  const MaskPlacement places[] = {{&mask, -2000000000, 5}, {&mask, 38, 38}, {&mask, -5, -5}, {nullptr, 0, 0}};
  EXPECT_EQ(page.g->FillMasks(0xFF000000, places), TGPStatus::gsOk);
  EXPECT_NE(page.At(39, 38), kWhite);
  EXPECT_EQ(page.At(20, 20), kWhite);
}

}  // namespace
}  // namespace pdf::gfx
