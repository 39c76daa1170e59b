#include "pdf/canvas/gfx/brush.h"

#include <cmath>

#include "pdf/canvas/gfx/image.h"

namespace pdf::gfx {

namespace {

bool Finite(PointF p) { return std::isfinite(p.X) && std::isfinite(p.Y); }

cairo_extend_t ExtendOf(WrapMode wrap) {
  switch (wrap) {
    case WrapMode::Tile: return CAIRO_EXTEND_REPEAT;
    case WrapMode::TileFlipX:
    case WrapMode::TileFlipY:
    case WrapMode::TileFlipXY: return CAIRO_EXTEND_REFLECT;
    case WrapMode::Clamp: return CAIRO_EXTEND_NONE;
  }
  return CAIRO_EXTEND_REPEAT;
}

}  // namespace

Brush::~Brush() {
  if (fTile) cairo_surface_destroy(fTile);
  if (fShading) cairo_pattern_destroy(fShading);
}

TGPStatus Brush::CreateShading(cairo_pattern_t* pattern, std::unique_ptr<Brush>& out) {
  if (!pattern || cairo_pattern_status(pattern) != CAIRO_STATUS_SUCCESS) return TGPStatus::gsInvalidParameter;
  auto b = std::make_unique<Brush>(Kind::Shading);
  b->fShading = cairo_pattern_reference(pattern);
  out = std::move(b);
  return TGPStatus::gsOk;
}

std::unique_ptr<Brush> Brush::CreateSolid(uint32_t argb) {
  auto b = std::make_unique<Brush>(Kind::Solid);
  b->fColor = argb;
  return b;
}

TGPStatus Brush::CreateLinear(PointF p0, PointF p1, uint32_t c0, uint32_t c1, WrapMode wrap,
                              std::unique_ptr<Brush>& out) {
  if (!Finite(p0) || !Finite(p1) || wrap == WrapMode::Clamp || int(wrap) < 0 || int(wrap) > 4)
    return TGPStatus::gsInvalidParameter;
  if (p0 == p1) return TGPStatus::gsOutOfMemory;
  auto b = std::make_unique<Brush>(Kind::LinearGradient);
  b->fP0 = p0;
  b->fP1 = p1;
  b->fColors = {c0, c1};
  b->fPositions = {0.0f, 1.0f};
  b->fWrap = wrap;
  out = std::move(b);
  return TGPStatus::gsOk;
}

TGPStatus Brush::CreateTexture(Image& image, WrapMode wrap, RectF src, std::unique_ptr<Brush>& out) {
  if (int(wrap) < 0 || int(wrap) > 4) return TGPStatus::gsInvalidParameter;
  cairo_surface_t* surface = image.Surface();
  if (!surface) return TGPStatus::gsInvalidParameter;
  const int x = int(std::lround(src.X)), y = int(std::lround(src.Y));
  const int w = int(std::lround(src.Width)), h = int(std::lround(src.Height));
  if (!(std::isfinite(src.X) && std::isfinite(src.Y) && std::isfinite(src.Width) && std::isfinite(src.Height)) ||
      x < 0 || y < 0 || w <= 0 || h <= 0 || x > image.Width() - w || y > image.Height() - h)
    return TGPStatus::gsInvalidParameter;
  cairo_surface_t* tile = nullptr;
  if (x == 0 && y == 0 && w == image.Width() && h == image.Height()) {
    tile = cairo_surface_reference(surface);
  } else {
    tile = cairo_image_surface_create(cairo_image_surface_get_format(surface), w, h);
    cairo_t* cr = cairo_create(tile);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, surface, -x, -y);
    cairo_paint(cr);
    cairo_destroy(cr);
    if (cairo_surface_status(tile) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(tile);
      return TGPStatus::gsOutOfMemory;
    }
  }
  auto b = std::make_unique<Brush>(Kind::Texture);
  b->fTile = tile;
  b->fWrap = wrap;
  out = std::move(b);
  return TGPStatus::gsOk;
}

TGPStatus Brush::SetPresetBlend(std::span<const uint32_t> colors, std::span<const float> positions) {
  if (fKind != Kind::LinearGradient) return TGPStatus::gsInvalidParameter;
  if (colors.size() < 2 || colors.size() != positions.size()) return TGPStatus::gsInvalidParameter;
  for (float p : positions)
    if (!std::isfinite(p)) return TGPStatus::gsInvalidParameter;
  if (positions.front() != 0.0f || positions.back() != 1.0f) return TGPStatus::gsInvalidParameter;
  fColors.assign(colors.begin(), colors.end());
  fPositions.assign(positions.begin(), positions.end());
  return TGPStatus::gsOk;
}

TGPStatus Brush::SetTransform(const Matrix& m) {
  if (fKind == Kind::Solid) return TGPStatus::gsInvalidParameter;
  if (!m.IsInvertible()) return TGPStatus::gsInvalidParameter;
  fTransform = m;
  return TGPStatus::gsOk;
}

TGPStatus Brush::MultiplyTransform(const Matrix& m, MatrixOrder order) {
  Matrix t = fTransform;
  t.Multiply(m, order);
  return SetTransform(t);
}

TGPStatus Brush::ScaleTransform(float sx, float sy, MatrixOrder order) {
  Matrix t = fTransform;
  t.Scale(sx, sy, order);
  return SetTransform(t);
}

cairo_pattern_t* Brush::CreateSource(cairo_filter_t filter, const Matrix& world) const {
  if (fKind == Kind::Solid)
    return cairo_pattern_create_rgba(ArgbR(fColor) / 255.0, ArgbG(fColor) / 255.0, ArgbB(fColor) / 255.0,
                                     ArgbA(fColor) / 255.0);
  // Brush space -> device space, inverted for cairo (device -> pattern space).
  Matrix toDevice = fTransform;
  toDevice.Multiply(world, MatrixOrder::Append);
  Matrix inverse = toDevice;
  if (!inverse.Invert()) return nullptr;
  cairo_pattern_t* p = nullptr;
  if (fKind == Kind::Shading) {
    // A copy of the pattern would cost a mesh rebuild; the shared pattern's
    // matrix is set for this use (the canvas draws on one thread).
    p = cairo_pattern_reference(fShading);
    const cairo_matrix_t m = inverse.ToCairo();
    cairo_pattern_set_matrix(p, &m);
    return p;
  }
  if (fKind == Kind::LinearGradient) {
    p = cairo_pattern_create_linear(fP0.X, fP0.Y, fP1.X, fP1.Y);
    for (size_t i = 0; i < fColors.size(); ++i) {
      const uint32_t c = fColors[i];
      cairo_pattern_add_color_stop_rgba(p, fPositions[i], ArgbR(c) / 255.0, ArgbG(c) / 255.0, ArgbB(c) / 255.0,
                                        ArgbA(c) / 255.0);
    }
  } else {
    p = cairo_pattern_create_for_surface(fTile);
    cairo_pattern_set_filter(p, filter);
  }
  cairo_pattern_set_extend(p, ExtendOf(fWrap));
  const cairo_matrix_t m = inverse.ToCairo();
  cairo_pattern_set_matrix(p, &m);
  if (cairo_pattern_status(p) != CAIRO_STATUS_SUCCESS) {
    cairo_pattern_destroy(p);
    return nullptr;
  }
  return p;
}

}  // namespace pdf::gfx
