#include "pdf/canvas/demo/gfx_demo_scene.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "pdf/canvas/picasso.h"

namespace pdf::demo {

namespace {

constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF, kRed = 0x0000FF, kBlue = 0xFF0000, kGreen = 0x00A000,
                   kOrange = 0x0080FF, kPurple = 0x800080;

void Rect(TPDFPicasso& c, double x0, double y0, double x1, double y1) {
  c.MoveTo(x0, y0);
  c.AddLineToPath(x1, y0);
  c.AddLineToPath(x1, y1);
  c.AddLineToPath(x0, y1);
  c.ClosePath();
}

void Star(TPDFPicasso& c, double cx, double cy, double r) {
  for (int k = 0; k < 5; ++k) {
    const double a = (-90 + 144.0 * k) * std::numbers::pi / 180;
    const double x = cx + r * std::cos(a), y = cy + r * std::sin(a);
    if (k == 0)
      c.MoveTo(x, y);
    else
      c.AddLineToPath(x, y);
  }
  c.ClosePath();
}

std::vector<uint8_t> DemoImageBmp(int size, bool checker) {
  TBitmap bm(size, size, TPixelFormat::pf24bit);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) bm.SetPixel(x, y, checker ? (((x + y) & 1) ? kWhite : kBlack) : DemoImagePixel(x, y));
  return bm.SaveToBytes();
}

void Stars(TPDFPicasso& c) {
  c.SetFillColor(kRed);
  c.SetFillMode(TPDFFillMode::pfAlternate);
  c.BeginPath();
  Star(c, 100, 100, 80);
  c.FillPath();

  c.SetFillColor(kBlue);
  c.SetFillMode(TPDFFillMode::pfWinding);
  c.BeginPath();
  Star(c, 300, 100, 80);
  c.FillPath();
}

void CapsJoinsAndDashes(TPDFPicasso& c) {
  c.SetStrokeColor(kBlack);
  c.SetLineWidth(20);
  for (int cap = 0; cap < 3; ++cap) {
    const double y = 40 + 50 * cap;
    c.SetLineCapStyle(cap);
    c.BeginPath();
    c.MoveTo(460, y);
    c.AddLineToPath(700, y);
    c.StrokePath();
  }
  c.SetLineCapStyle(0);
  c.SetLineWidth(16);
  c.SetMiterLimit(10);
  for (int join = 0; join < 3; ++join) {
    const double x = 90 + 150 * join;
    c.SetLineJoinStyle(join);
    c.BeginPath();
    c.MoveTo(x - 50, 360);
    c.AddLineToPath(x, 230);
    c.AddLineToPath(x + 50, 360);
    c.StrokePath();
  }
  c.SetLineJoinStyle(0);
  c.SetLineWidth(8);
  c.SetLineDash({20, 10}, 0);
  c.BeginPath();
  c.MoveTo(500, 230);
  c.AddLineToPath(780, 230);
  c.StrokePath();
  c.SetLineDash({}, 0);
}

void NestedClips(TPDFPicasso& c) {
  gfx::GpRegion* outer = c.GetCurrentClipRegion();
  c.BeginPath();
  Rect(c, 520, 280, 700, 370);
  c.SetClippingPath(TPDFFillMode::pfWinding);
  c.NullPath();
  gfx::GpRegion* inner = c.GetCurrentClipRegion();
  c.BeginPath();
  Rect(c, 600, 260, 760, 360);
  c.SetClippingPath(TPDFFillMode::pfWinding);
  c.NullPath();
  c.SetFillColor(kGreen);
  c.BeginPath();
  Rect(c, 480, 250, 790, 390);
  c.FillPath();
  c.SetClippingRegion(inner);
  c.SetFillColor(kOrange);
  c.BeginPath();
  Rect(c, 480, 362, 790, 390);
  c.FillPath();
  c.SetClippingRegion(outer);
  c.SetFillColor(kPurple);
  c.BeginPath();
  Rect(c, 710, 375, 790, 390);
  c.FillPath();
}

// Fills a rectangle through the canvas's path with a brush of the drawing layer.
void FillWithBrush(TPDFPicasso& c, gfx::GpBrush* brush, double x0, double y0, double x1, double y1) {
  c.BeginPath();
  Rect(c, x0, y0, x1, y1);
  if (brush) c.GDIPlus()->GdipFillPath(c.Graphics(), brush, c.Path());
  c.NullPath();
}

void Brushes(TPDFPicasso& c) {
  if (c.Model() != TPDFPicassoModel::pmGDIPlus) return;
  TVZJQGDIPlus& g = *c.GDIPlus();

  const gfx::PointF p0{20, 0}, p1{260, 0};
  gfx::GpBrush* gradient = nullptr;
  g.GdipCreateLineBrush(&p0, &p1, 0xFFFF0000u, 0xFF0000FFu, gfx::WrapMode::Tile, &gradient);
  FillWithBrush(c, gradient, 20, 410, 260, 580);
  if (gradient) g.GdipDeleteBrush(gradient);

  // A 2 x 2 checker tile, each cell 10 pixels on the page.
  std::vector<uint8_t> png;
  c.ConvertStream(DemoImageBmp(2, true), png, c.PNGEncoderGUID());
  gfx::GpImage* tile = nullptr;
  gfx::GpBrush* texture = nullptr;
  gfx::GpMatrix* m = nullptr;
  if (g.GdipLoadImageFromStream(png, &tile) == TGPStatus::gsOk &&
      g.GdipCreateTexture2(tile, gfx::WrapMode::Tile, 0, 0, 2, 2, &texture) == TGPStatus::gsOk &&
      g.GdipCreateMatrix2(1, 0, 0, 1, 280, 410, &m) == TGPStatus::gsOk) {
    g.GdipSetTextureTransform(texture, m);
    g.GdipScaleTextureTransform(texture, 10, 10, gfx::MatrixOrder::Prepend);
    // Cell edges stay sharp with nearest-neighbour sampling.
    g.GdipSetInterpolationMode(c.Graphics(), gfx::InterpolationMode::NearestNeighbor);
    FillWithBrush(c, texture, 280, 410, 440, 580);
    c.SetGDIPlusTextMode();
  }
  if (m) g.GdipDeleteMatrix(m);
  if (texture) g.GdipDeleteBrush(texture);
  if (tile) g.GdipDisposeImage(tile);
}

void Images(TPDFPicasso& c) {
  std::vector<uint8_t> png;
  if (!c.ConvertStream(DemoImageBmp(4, false), png, c.PNGEncoderGUID())) return;
  c.DrawAnyImagePoints(460, 410, 580, 410, 460, 530, png);

  const double a = kRotatedAngle * std::numbers::pi / 180, h = kRotatedSide / 2;
  auto corner = [&](double dx, double dy, double& x, double& y) {
    x = kRotatedCentreX + dx * std::cos(a) - dy * std::sin(a);
    y = kRotatedCentreY + dx * std::sin(a) + dy * std::cos(a);
  };
  double ulx, uly, urx, ury, llx, lly;
  corner(-h, -h, ulx, uly);
  corner(h, -h, urx, ury);
  corner(-h, h, llx, lly);
  c.DrawAnyImagePoints(ulx, uly, urx, ury, llx, lly, png);
}

}  // namespace

uint32_t DemoImagePixel(int X, int Y) {
  return uint32_t(60 * X + 30) | (uint32_t(60 * Y + 30) << 8) | (uint32_t(200) << 16);
}

TBitmap DrawDemoScene() {
  TBitmap target(kSceneWidth, kSceneHeight, TPixelFormat::pf24bit);
  target.Fill(kWhite);
  {
    TPDFPicasso canvas;
    TGDIPlusSettings settings;
    InitGDIPlusSettings(settings);
    canvas.UseGDIPlusModel(target, settings);
    canvas.SetCurrentXForm(IdentityXForm());
    Stars(canvas);
    CapsJoinsAndDashes(canvas);
    NestedClips(canvas);
    Brushes(canvas);
    Images(canvas);
  }
  return target;
}

}  // namespace pdf::demo
