// Canvas paths, fill and stroke state, and painting.
#include <cmath>

#include "pdf/canvas/picasso.h"

namespace pdf {

namespace {

using Model = TPDFPicassoModel;

// Halves to even, as everywhere in the engine.
double Round(double v) { return std::nearbyint(v); }

// Builds 0xAARRGGBB from a colour with red in the low byte. Opacity scales to 0..255 with halves
// rounded to even, a non-finite opacity counts as opaque, and anything outside the range is
// clamped. Example: 0x0000FF at 0.5 gives 127.5, which rounds to 128 = 0x80, so the result is
// 0x80FF0000. 0x336699 at 2.0 gives 510, clamped to 255, so 0xFF996633.
uint32_t Argb(uint32_t bgr, double opacity) {
  double a = std::isfinite(opacity) ? Round(opacity * 255) : 255;
  a = a < 0 ? 0 : a > 255 ? 255 : a;
  const uint32_t r = bgr & 0xFF, g = (bgr >> 8) & 0xFF, b = (bgr >> 16) & 0xFF;
  return (uint32_t(a) << 24) | (r << 16) | (g << 8) | b;
}

// Full alpha. GDIPaint paints its colours this way, so the stored opacities have no effect in the
// reduced model.
uint32_t Opaque(uint32_t bgr) { return Argb(bgr, 1.0); }

}  // namespace

uint32_t TPDFPicasso::GetFillARGB() const { return Argb(FFillColor, FFillAlpha); }
uint32_t TPDFPicasso::GetStrokeARGB() const { return Argb(FStrokeColor, FStrokeAlpha); }

// Accepts only null or a path this canvas created and still owns; any other pointer leaves FPath
// as it was. This is how a path parked by BeginPath gets painted later.
void TPDFPicasso::SetPath(gfx::GpPath* Value) {
  if (Value == nullptr || FOwnedPaths.count(Value)) FPath = Value;
}

// ---------------------------------------------------------------------------
// State

void TPDFPicasso::SetFillColor(uint32_t Color) {
  // A solid colour replaces any fill pattern, so CreateFillBrush falls back to a solid brush.
  FFillColor = Color;
  FFillPattern = nullptr;
}

void TPDFPicasso::SetStrokeColor(uint32_t Color) {
  FStrokeColor = Color;
  FStrokePattern = nullptr;
}

void TPDFPicasso::SetFillMode(TPDFFillMode NewMode) {
  // The mode is always stored for the next BeginPath, but it is applied to an existing path only
  // in the full model. The reduced model keeps its paths even-odd whatever is set here.
  FFillMode = NewMode;
  if (FModel != Model::pmGDIPlus || !FPath) return;
  if (NewMode == TPDFFillMode::pfWinding)
    FGDIPlus->GdipSetPathFillMode(FPath, gfx::FillMode::Winding);
  else if (NewMode == TPDFFillMode::pfAlternate)
    FGDIPlus->GdipSetPathFillMode(FPath, gfx::FillMode::Alternate);
}

void TPDFPicasso::SetLineWidth(double NewWidth) {
  // In the full model with EnhanceThinLines set, any width not above 1 is replaced by that
  // setting, including 0, negative values and NaN, since !(NaN > 1) is true. With a setting of 2,
  // widths 0.5 and 1 become 2 and 1.5 is kept.
  FLineWidth = NewWidth;
  if (FModel == Model::pmGDIPlus && FSettings.EnhanceThinLines != 0 && !(NewWidth > 1))
    FLineWidth = FSettings.EnhanceThinLines;
}

void TPDFPicasso::SetLineDash(const TGPDashArray& DashArray, double Phase) {
  // Stored as given; CreatePen doubles an odd-length array in place when it builds a pen.
  FLineDashArray = DashArray;
  FLineDashPhase = Phase;
}

void TPDFPicasso::SetLineDashDouble(std::span<const double> Values, double Phase) {
  FLineDashDoubleArray.assign(Values.begin(), Values.end());
  FLineDashDoublePhase = Phase;
}

// ---------------------------------------------------------------------------
// Path building

void TPDFPicasso::BeginPath() {
  // In the full model the previous FPath is dropped without being deleted and stays in
  // FOwnedPaths, so SetPath can restore it. The new path takes the current fill mode. If creation
  // fails, FPath stays null and the later path calls receive null.
  if (FModel == Model::pmGDIPlus) {
    // A path still held stays owned by the canvas (a caller may have parked it).
    FPath = nullptr;
    gfx::GpPath* path = nullptr;
    const auto mode = FFillMode == TPDFFillMode::pfWinding ? gfx::FillMode::Winding : gfx::FillMode::Alternate;
    if (FGDIPlus->GdipCreatePath(mode, &path) == TGPStatus::gsOk && path) {
      FOwnedPaths.insert(path);
      FPath = path;
    }
  } else if (FModel == Model::pmGDI) {
    // The reduced model starts a fresh even-odd path and marks it open; GDIPaint closes it again.
    FGDIPath = gfx::Path(gfx::FillMode::Alternate);
    FGDIPathOpen = true;
  }
}

void TPDFPicasso::MoveTo(double NewX, double NewY) {
  // FX/FY hold the unrounded current point in both models, and the reduced model also keeps a
  // rounded copy in FGDIX/FGDIY.
  FX = NewX;
  FY = NewY;
  if (FModel == Model::pmGDIPlus) {
    if (FPath) FGDIPlus->GdipStartPathFigure(FPath);
  } else if (FModel == Model::pmGDI) {
    FGDIX = Round(NewX);
    FGDIY = Round(NewY);
    if (FGDIPathOpen) FGDIPath.StartFigure();
  }
}

// Rounds the end point. The segment is added only while a path is open, but the rounded current
// point moves either way.
void TPDFPicasso::GDILineTo(double X, double Y) {
  const double x = Round(X), y = Round(Y);
  if (FGDIPathOpen)
    FGDIPath.AddLine({float(FGDIX), float(FGDIY)}, {float(x), float(y)});
  FGDIX = x;
  FGDIY = y;
}

void TPDFPicasso::AddLineToPath(double EndX, double EndY) {
  if (FModel == Model::pmGDIPlus)
    FGDIPlus->GdipAddPathLine(FPath, float(FX), float(FY), float(EndX), float(EndY));
  else if (FModel == Model::pmGDI)
    GDILineTo(EndX, EndY);
  // The current point follows the end point in every model, so the next segment starts here.
  FX = EndX;
  FY = EndY;
}

void TPDFPicasso::AddBezierToPath(double CtAX, double CtAY, double CtBX, double CtBY, double EndX, double EndY) {
  if (FModel == Model::pmGDIPlus) {
    FGDIPlus->GdipAddPathBezier(FPath, float(FX), float(FY), float(CtAX), float(CtAY), float(CtBX), float(CtBY),
                                float(EndX), float(EndY));
  } else if (FModel == Model::pmGDI) {
    // The reduced model rounds every control point and the end point, as GDILineTo does for lines.
    const gfx::PointF a{float(Round(CtAX)), float(Round(CtAY))};
    const gfx::PointF b{float(Round(CtBX)), float(Round(CtBY))};
    const gfx::PointF e{float(Round(EndX)), float(Round(EndY))};
    if (FGDIPathOpen) FGDIPath.AddBezier({float(FGDIX), float(FGDIY)}, a, b, e);
    FGDIX = e.X;
    FGDIY = e.Y;
  }
  FX = EndX;
  FY = EndY;
}

void TPDFPicasso::AddQBezierToPath(double QX, double QY, double EndX, double EndY) {
  // The quadratic from the current point through Q to End as a cubic.
  using L = long double;
  // Long double keeps the two-thirds weights exact. The first control point is start + 2/3 (Q -
  // start), and the second is Q + (End - Q)/3, which equals End + 2/3 (Q - End). From (0,0)
  // through (3,3) to (6,0) this gives (2,2) and (4,2).
  const double ax = double(L(FX) + (L(QX) - FX) * 2 / 3), ay = double(L(FY) + (L(QY) - FY) * 2 / 3);
  const double bx = double(L(QX) + (L(EndX) - QX) / 3), by = double(L(QY) + (L(EndY) - QY) / 3);
  AddBezierToPath(ax, ay, bx, by, EndX, EndY);
}

void TPDFPicasso::ClosePath() {
  // Closes the current figure; in the reduced model this happens only while a path is open.
  if (FModel == Model::pmGDIPlus)
    FGDIPlus->GdipClosePathFigure(FPath);
  else if (FModel == Model::pmGDI && FGDIPathOpen)
    FGDIPath.CloseFigure();
}

// ---------------------------------------------------------------------------
// Painting, full model

void TPDFPicasso::PreparePath() {
  // A path of exactly two points, a single line, gets a zero-length segment at the current point
  // and becomes three points. Paths of any other length are left as they are, and with no path
  // nothing happens.
  if (!FPath) return;
  int count = 0;
  FGDIPlus->GdipGetPointCount(FPath, &count);
  if (count == 2) FGDIPlus->GdipAddPathLine(FPath, float(FX), float(FY), float(FX), float(FY));
}

gfx::GpPen* TPDFPicasso::CreatePen() {
  // An odd-length dash array is doubled in place, so {3} becomes {3, 3}. The stored array itself
  // changes, which is why LineDashArray then reports the doubled one.
  if (FLineDashArray.size() % 2 == 1) {
    const size_t n = FLineDashArray.size();
    FLineDashArray.resize(2 * n);
    for (size_t i = 0; i < n; ++i) FLineDashArray[n + i] = FLineDashArray[i];
  }
  // A width that is zero, negative or NaN is stored as 1 before any scaling.
  if (!(FLineWidth > 0)) FLineWidth = 1;
  const TPDFDoublePoint p0 = TransformPoint(FCurrentXForm, {0, 0});
  const TPDFDoublePoint p1 = TransformPoint(FCurrentXForm, {1, 0});
  const TPDFDoublePoint p2 = TransformPoint(FCurrentXForm, {0, 1});
  // scale is the length of the transformed x unit vector. For the page matrix with 300/72 on both
  // axes it is 300/72, so a width of 2 becomes about 8.33 pixels.
  const double scale = std::hypot(p1.X - p0.X, p1.Y - p0.Y);
  // Under a transform that stretches one axis more than the other the pen
  // is given in user space with that transform: an elliptic nib, as the
  // line width is measured in user space.
  const double sx = p1.X - p0.X, sy = p1.Y - p0.Y, tx = p2.X - p0.X, ty = p2.Y - p0.Y;
  const double otherScale = std::hypot(tx, ty);
  // The transformed axes count as skewed when their dot product is not negligible against their
  // lengths. Example: {3,0,3,3} maps x to (3,0) and y to (3,3), their dot product is 9, so the
  // transform is skewed.
  const bool skewed = std::fabs(sx * tx + sy * ty) > 1e-6 * scale * otherScale;
  // Stretched also covers axes whose lengths differ by more than 0.1%, such as 3 and 10. A
  // non-finite or zero scale is never treated as stretched.
  const bool stretched = std::isfinite(scale) && std::isfinite(otherScale) && scale > 0 && otherScale > 0 &&
                         (skewed || std::fabs(scale - otherScale) > 1e-3 * std::max(scale, otherScale));
  // A uniform transform scales the width into pixels and raises it to at least 1, so 0.1 at scale
  // 2 gives 0.2, which becomes 1. A stretched transform keeps the user width and puts its linear
  // part on the pen as the nib.
  double width = stretched ? FLineWidth : FLineWidth * scale;
  if (!stretched && width < 1) width = 1;
  gfx::GpPen* pen = nullptr;
  if (FGDIPlus->GdipCreatePen1(GetStrokeARGB(), float(width), gfx::Unit::Pixel, &pen) != TGPStatus::gsOk)
    return nullptr;
  if (stretched) {
    gfx::GpMatrix* nib = nullptr;
    if (FGDIPlus->GdipCreateMatrix2(float(sx), float(sy), float(tx), float(ty), 0, 0, &nib) == TGPStatus::gsOk && nib) {
      FGDIPlus->GdipSetPenTransform(pen, nib);
      FGDIPlus->GdipDeleteMatrix(nib);
    }
  }
  if (!FLineDashArray.empty()) {
    // Dashes are measured in pen widths.
    std::vector<float> dashes(FLineDashArray.size());
    // Dashes are divided by the user-space width, not the pixel width. Width 0.1 with dashes {3,
    // 3} gives {30, 30}; width 2 with {4, 4} gives {2, 2}.
    for (size_t i = 0; i < dashes.size(); ++i) dashes[i] = float(FLineDashArray[i] / FLineWidth);
    FGDIPlus->GdipSetPenDashArray(pen, dashes.data(), int(dashes.size()));
    FGDIPlus->GdipSetPenDashOffset(pen, float(FLineDashPhase / FLineWidth));
  }
  // Styles 0, 1 and 2 choose miter, round and bevel joins; any other value leaves the pen's
  // default join.
  switch (FLineJoinStyle) {
    case 0: FGDIPlus->GdipSetPenLineJoin(pen, gfx::LineJoin::Miter); break;
    case 1: FGDIPlus->GdipSetPenLineJoin(pen, gfx::LineJoin::Round); break;
    case 2: FGDIPlus->GdipSetPenLineJoin(pen, gfx::LineJoin::Bevel); break;
    default: break;
  }
  auto setCaps = [&](gfx::LineCap cap, gfx::DashCap dash) {
    FGDIPlus->GdipSetPenEndCap(pen, cap);
    FGDIPlus->GdipSetPenStartCap(pen, cap);
    FGDIPlus->GdipSetPenDashCap197819(pen, dash);
  };
  // Caps 0, 1 and 2 choose flat, round and square ends, and the square cap uses a round dash cap.
  // Other values set no cap, while the miter limit below is set in every case.
  switch (FLineCapStyle) {
    case 0: setCaps(gfx::LineCap::Flat, gfx::DashCap::Flat); break;
    case 1: setCaps(gfx::LineCap::Round, gfx::DashCap::Round); break;
    case 2: setCaps(gfx::LineCap::Square, gfx::DashCap::Round); break;
    default: break;
  }
  FGDIPlus->GdipSetPenMiterLimit(pen, float(FMiterLimit));
  return pen;
}

gfx::GpBrush* TPDFPicasso::CreateFillBrush() {
  // A paintable pattern gets a pattern brush. If that brush cannot be made, the result is null and
  // the fill is skipped, not painted solid.
  if (FFillPattern && PatternPaintsWithBrush(FFillPattern)) return CreatePatternBrush(FFillPattern);
  gfx::GpBrush* brush = nullptr;
  if (FGDIPlus->GdipCreateSolidFill(GetFillARGB(), &brush) != TGPStatus::gsOk) return nullptr;
  return brush;
}

void TPDFPicasso::ApplyPendingClip() {
  // Acts only when the path is marked as a clipping path. After painting, the path is intersected
  // into the clip, the stored clip region pointer is cleared, and the mark is reset so the path
  // clips only once.
  if (!FIsClippingPath) return;
  FGDIPlus->GdipSetClipPath(FGraphics, FPath, gfx::CombineMode::Intersect);
  FLastClipRegion = nullptr;
  FIsClippingPath = false;
}

void TPDFPicasso::DeleteCurrentPath() {
  // Removing the path from FOwnedPaths keeps SetPath from accepting the freed pointer later.
  if (FPath) {
    FGDIPlus->GdipDeletePath(FPath);
    FOwnedPaths.erase(FPath);
  }
  FPath = nullptr;
}

void TPDFPicasso::FillPath() {
  // The path is painted first, then used as the clip, and then the brush and path are freed; after
  // the call Path() is null.
  if (FModel == Model::pmGDI) return GDIPaint(true, false);
  if (FModel != Model::pmGDIPlus) return;
  PreparePath();
  gfx::GpBrush* brush = CreateFillBrush();
  if (brush) FGDIPlus->GdipFillPath(FGraphics, brush, FPath);
  ApplyPendingClip();
  if (brush) FGDIPlus->GdipDeleteBrush(brush);
  DeleteCurrentPath();
}

void TPDFPicasso::StrokePath() {
  if (FModel == Model::pmGDI) return GDIPaint(false, true);
  if (FModel != Model::pmGDIPlus) return;
  PreparePath();
  gfx::GpPen* pen = CreatePen();
  if (pen) FGDIPlus->GdipDrawPath(FGraphics, pen, FPath);
  ApplyPendingClip();
  if (pen) FGDIPlus->GdipDeletePen(pen);
  DeleteCurrentPath();
}

void TPDFPicasso::StrokeAndFillPath() {
  if (FModel == Model::pmGDI) return GDIPaint(true, true);
  if (FModel != Model::pmGDIPlus) return;
  PreparePath();
  gfx::GpPen* pen = CreatePen();
  gfx::GpBrush* brush = CreateFillBrush();
  // The fill is painted before the stroke, so the stroke lies on top of it.
  if (brush) FGDIPlus->GdipFillPath(FGraphics, brush, FPath);
  if (pen) FGDIPlus->GdipDrawPath(FGraphics, pen, FPath);
  ApplyPendingClip();
  if (pen) FGDIPlus->GdipDeletePen(pen);
  if (brush) FGDIPlus->GdipDeleteBrush(brush);
  DeleteCurrentPath();
}

void TPDFPicasso::FillClippingPath() {
  // Builds a rectangle over the visible clip bounds as a winding path and fills it. Any previous
  // FPath is left owned, not deleted. The reduced model has no clip and simply paints its open
  // path.
  if (FModel == Model::pmGDIPlus) {
    gfx::RectF r;
    FGDIPlus->GdipGetVisibleClipBounds(FGraphics, &r);
    FPath = nullptr;
    gfx::GpPath* path = nullptr;
    if (FGDIPlus->GdipCreatePath(gfx::FillMode::Winding, &path) == TGPStatus::gsOk && path) {
      FOwnedPaths.insert(path);
      FPath = path;
      FGDIPlus->GdipStartPathFigure(FPath);
      FGDIPlus->GdipAddPathLine(FPath, r.X, r.Y, r.X + r.Width, r.Y);
      FGDIPlus->GdipAddPathLine(FPath, r.X + r.Width, r.Y, r.X + r.Width, r.Y + r.Height);
      FGDIPlus->GdipAddPathLine(FPath, r.X + r.Width, r.Y + r.Height, r.X, r.Y + r.Height);
      FGDIPlus->GdipClosePathFigure(FPath);
    }
  }
  FillPath();
}

// ---------------------------------------------------------------------------
// Painting, reduced model: solid colours, aliased, even-odd, no clip, no
// opacity, no dash; the pen is Round(line width) wide with round ends.

void TPDFPicasso::GDIPaint(bool Fill, bool Stroke) {
  // Nothing is painted without an open path. The path is marked closed before the context check,
  // so a later paint without a new BeginPath also does nothing.
  if (!FGDIPathOpen) return;
  FGDIPathOpen = false;
  if (!FGDIContext) return;
  if (Fill) {
    const auto brush = gfx::Brush::CreateSolid(Opaque(FFillColor));
    FGDIContext->FillPath(*brush, FGDIPath);
  }
  if (Stroke) {
    // Halves round to even, so 2.5 becomes a 2-pixel pen. A non-finite or non-positive width gives
    // 0.
    const double width = std::isfinite(FLineWidth) ? Round(FLineWidth) : 0;
    gfx::Pen pen(Opaque(FStrokeColor), float(width > 0 ? width : 0));
    pen.SetStartCap(gfx::LineCap::Round);
    pen.SetEndCap(gfx::LineCap::Round);
    pen.SetLineJoin(gfx::LineJoin::Round);
    FGDIContext->DrawPath(pen, FGDIPath);
  }
  // The painted figures are discarded, and the next drawing needs BeginPath to open a path again.
  FGDIPath = gfx::Path(gfx::FillMode::Alternate);
}

}  // namespace pdf
