// Pattern brushes of the canvas: shadings become gradient or mesh brushes,
// tiling patterns whose cell was rendered become texture brushes.
#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "pdf/canvas/pdf_pattern.h"
#include "pdf/canvas/picasso.h"

namespace pdf {

namespace {

// The axis of a linear gradient is lengthened by this factor on a side that
// is extended alone, so that the padded colour covers the page there while
// the other side stays unpainted.
constexpr double kOneSidedExtension = 64;

void AddStop(cairo_pattern_t* p, double offset, const TPDFRGBColor& c) {
  cairo_pattern_add_color_stop_rgb(p, offset, c.Red, c.Green, c.Blue);
}

// Stop colours as the canvas paints them: opaque and rounded to bytes.
TPDFRGBColor StopColor(const TZJQPattern& pat, int i) {
  return {ClampToByte(pat.GetRGB(i, 0)) / 255.0, ClampToByte(pat.GetRGB(i, 1)) / 255.0,
          ClampToByte(pat.GetRGB(i, 2)) / 255.0};
}

cairo_pattern_t* CreateAxial(const TZJQPattern& pat) {
  const int n = pat.GetRGBCount();
  double x0 = pat.GetCoords(0), y0 = pat.GetCoords(1), x1 = pat.GetCoords(2), y1 = pat.GetCoords(3);
  const bool e0 = pat.GetExtend(0), e1 = pat.GetExtend(1);
  const double dx = x1 - x0, dy = y1 - y0;
  // Where the original axis lies on the (possibly lengthened) one.
  double lo = 0, hi = 1;
  if (e0 && !e1) {
    x0 -= dx * kOneSidedExtension;
    y0 -= dy * kOneSidedExtension;
    lo = kOneSidedExtension / (1 + kOneSidedExtension);
  } else if (e1 && !e0) {
    x1 += dx * kOneSidedExtension;
    y1 += dy * kOneSidedExtension;
    hi = 1 / (1 + kOneSidedExtension);
  }
  cairo_pattern_t* p = cairo_pattern_create_linear(x0, y0, x1, y1);
  if (lo > 0) AddStop(p, 0, StopColor(pat, 0));
  for (int i = 0; i < n; ++i) AddStop(p, lo + (hi - lo) * i / (n - 1), StopColor(pat, i));
  if (hi < 1) AddStop(p, 1, StopColor(pat, n - 1));
  cairo_pattern_set_extend(p, e0 && e1 ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
  return p;
}

cairo_pattern_t* CreateRadial(const TZJQPattern& pat) {
  const int n = pat.GetRGBCount();
  const double r0 = std::fabs(pat.GetCoords(2)), r1 = std::fabs(pat.GetCoords(5));
  cairo_pattern_t* p =
      cairo_pattern_create_radial(pat.GetCoords(0), pat.GetCoords(1), r0, pat.GetCoords(3), pat.GetCoords(4), r1);
  for (int i = 0; i < n; ++i) AddStop(p, static_cast<double>(i) / (n - 1), StopColor(pat, i));
  // Cairo pads both ends or neither. Extending the end circle is what covers
  // area; the start side only adds circles smaller than the first.
  cairo_pattern_set_extend(p, pat.GetExtend(1) ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
  return p;
}

cairo_pattern_t* CreateMesh(const TZJQPattern& pat) {
  cairo_pattern_t* p = cairo_pattern_create_mesh();
  for (const TZJQMeshPatch& patch : pat.Patches()) {
    const auto& P = patch.P;
    // Points that are not finite would put the pattern into an error state.
    if (!std::all_of(P.begin(), P.end(), [](double v) { return std::isfinite(v); })) continue;
    cairo_mesh_pattern_begin_patch(p);
    cairo_mesh_pattern_move_to(p, P[0], P[1]);
    if (patch.Triangle) {
      cairo_mesh_pattern_line_to(p, P[6], P[7]);
      cairo_mesh_pattern_line_to(p, P[12], P[13]);
    } else {
      for (int s = 0; s < 4; ++s) {
        const size_t a = static_cast<size_t>(6 * s + 2), b = a + 2, e = static_cast<size_t>((6 * s + 6) % 24);
        cairo_mesh_pattern_curve_to(p, P[a], P[a + 1], P[b], P[b + 1], P[e], P[e + 1]);
      }
    }
    const int corners = patch.Triangle ? 3 : 4;
    for (int c = 0; c < corners; ++c) {
      const TPDFRGBColor& col = patch.C[static_cast<size_t>(c)];
      cairo_mesh_pattern_set_corner_color_rgb(p, static_cast<unsigned>(c), col.Red, col.Green, col.Blue);
    }
    cairo_mesh_pattern_end_patch(p);
  }
  return p;
}

}  // namespace

bool TPDFPicasso::PatternPaintsWithBrush(TZJQPattern* Pattern) const {
  return Pattern && Pattern->PatternType() != TZJQPatternType::ptUnknown;
}

bool TPDFPicasso::FillMaskWithPattern(gfx::Image& Mask, const gfx::PointF* Points) {
  if (FModel != TPDFPicassoModel::pmGDIPlus || !FGraphics || !PatternPaintsWithBrush(FFillPattern)) return false;
  gfx::GpBrush* brush = CreatePatternBrush(FFillPattern);
  if (!brush) return false;
  SetGDIPlusImageMode();
  FGraphics->FillImageMask(*brush, Mask, Points);
  SetGDIPlusTextMode();
  FGDIPlus->GdipDeleteBrush(brush);
  return true;
}

gfx::GpBrush* TPDFPicasso::CreatePatternBrush(TZJQPattern* Pattern) {
  if (!Pattern || FModel != TPDFPicassoModel::pmGDIPlus) return nullptr;
  const TZJQPattern& pat = *Pattern;
  const TPDFXForm pm{pat.GetMatrix(0), pat.GetMatrix(1), pat.GetMatrix(2),
                     pat.GetMatrix(3), pat.GetMatrix(4), pat.GetMatrix(5)};

  if (pat.PatternType() == TZJQPatternType::ptColorTile) {
    std::shared_ptr<gfx::Image>& cached = Pattern->TileImage();
    if (!cached) {
      if (pat.TileImageData().empty()) return nullptr;
      std::unique_ptr<gfx::Image> loaded;
      if (gfx::Image::Load(pat.TileImageData(), loaded) != TGPStatus::gsOk || !loaded) return nullptr;
      cached = std::move(loaded);
    }
    gfx::GpImage* image = cached.get();
    unsigned width = 0, height = 0;
    FGDIPlus->GdipGetImageWidth(image, &width);
    FGDIPlus->GdipGetImageHeight(image, &height);
    gfx::GpBrush* brush = nullptr;
    if (FGDIPlus->GdipCreateTexture2(image, gfx::WrapMode::Tile, 0, 0, float(width), float(height), &brush) !=
        TGPStatus::gsOk)
      brush = nullptr;
    if (brush) {
      // Tiles are placed in points with the page's y axis: f' = PageHeight - f.
      const double f = FPageHeight > 0 ? FPageHeight - pm.eDy : pm.eDy;
      gfx::GpMatrix* matrix = nullptr;
      if (FGDIPlus->GdipCreateMatrix2(float(pm.eM11), float(pm.eM12), float(pm.eM21), float(pm.eM22), float(pm.eDx),
                                      float(f), &matrix) == TGPStatus::gsOk &&
          matrix) {
        FGDIPlus->GdipSetTextureTransform(brush, matrix);
        if (pat.TileScale() != 1)
          FGDIPlus->GdipScaleTextureTransform(brush, float(pat.TileScale()), float(pat.TileScale()),
                                              gfx::MatrixOrder::Prepend);
        FGDIPlus->GdipDeleteMatrix(matrix);
      }
    }
    return brush;
  }

  cairo_pattern_t* source = nullptr;
  switch (pat.PatternType()) {
    case TZJQPatternType::ptAxial:
      if (pat.GetRGBCount() >= 2) source = CreateAxial(pat);
      break;
    case TZJQPatternType::ptRadial:
      if (pat.GetRGBCount() >= 2) source = CreateRadial(pat);
      break;
    case TZJQPatternType::ptFunctionBased:
    case TZJQPatternType::ptMesh:
      if (!pat.Patches().empty()) source = CreateMesh(pat);
      break;
    default: break;
  }
  if (!source) return nullptr;
  std::unique_ptr<gfx::Brush> brush;
  const TGPStatus made = gfx::Brush::CreateShading(source, brush);
  cairo_pattern_destroy(source);
  if (made != TGPStatus::gsOk) return nullptr;
  // Shading space to device space: first the current transform, then the
  // pattern matrix.
  const TPDFXForm m = MultiplyXForm(FCurrentXForm, pm);
  if (brush->SetTransform(gfx::Matrix(m.eM11, m.eM12, m.eM21, m.eM22, m.eDx, m.eDy)) != TGPStatus::gsOk) return nullptr;
  return brush.release();
}

}  // namespace pdf
