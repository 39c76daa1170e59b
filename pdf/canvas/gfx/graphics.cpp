#include "pdf/canvas/gfx/graphics.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "pdf/canvas/gfx/path_clipper.h"

namespace pdf::gfx {

namespace {

// Device coordinates up to this magnitude go to cairo directly; paths that
// reach further are flattened and cut to the square of kClipHalf.
constexpr double kFastReach = double(1 << 20);
constexpr double kClipHalf = double(1 << 18);
// A wider pen covers every drawable surface from anywhere inside that square.
constexpr double kMaxPenWidth = double(1 << 17);
// Dash patterns shorter than this (device pixels), or with more dashes than
// kMaxDashCount along one path, are drawn as a solid line whose opacity is the
// share of the line the dashes cover: pixels cannot show them apart, and
// cairo would spend seconds on millions of dashes.
constexpr double kMinDashPeriod = 2;
constexpr double kMaxDashCount = 1e6;
// The least share of its colour a line thinner than a pixel each way shows,
// and the device width under which a line is no longer widened to a pixel.
constexpr double kThinLineCover = 0.25;
constexpr double kSnapWidth = 0.02;

bool IsAntialiasedMode(int mode) {
  return mode == SmoothingMode::HighQuality || mode == SmoothingMode::AntiAlias ||
         mode == SmoothingMode::AntiAlias8x4;
}

double MatrixScale(const Matrix& m) { return std::sqrt(std::fabs(m[0] * m[3] - m[1] * m[2])); }

// The longest and shortest lengths a unit vector takes under the linear part
// of m (its singular values).
void AxisScales(const Matrix& m, double& Long, double& Short) {
  const double a = m[0], b = m[1], c = m[2], d = m[3];
  const double s = a * a + b * b + c * c + d * d;
  const double det = std::fabs(a * d - b * c);
  const double root = std::sqrt(std::max(0.0, s * s - 4 * det * det));
  Long = std::sqrt((s + root) / 2);
  Short = Long > 0 ? det / Long : 0;
}

cairo_line_cap_t CapOf(LineCap cap) {
  switch (cap) {
    case LineCap::Round: return CAIRO_LINE_CAP_ROUND;
    case LineCap::Square: return CAIRO_LINE_CAP_SQUARE;
    default: return CAIRO_LINE_CAP_BUTT;
  }
}

cairo_line_join_t JoinOf(LineJoin join) {
  switch (join) {
    case LineJoin::Round: return CAIRO_LINE_JOIN_ROUND;
    case LineJoin::Bevel: return CAIRO_LINE_JOIN_BEVEL;
    default: return CAIRO_LINE_JOIN_MITER;
  }
}

void SetSourceArgb(cairo_t* cr, uint32_t c) {
  cairo_set_source_rgba(cr, ArgbR(c) / 255.0, ArgbG(c) / 255.0, ArgbB(c) / 255.0, ArgbA(c) / 255.0);
}

}  // namespace

TGPStatus Graphics::FromBitmap(TBitmap& target, std::unique_ptr<Graphics>& out) {
  auto g = std::make_unique<Graphics>(target);
  if (g->Status() != TGPStatus::gsOk) return g->Status();
  out = std::move(g);
  return TGPStatus::gsOk;
}

Graphics::Graphics(TBitmap& target) : fTarget(target), fWidth(target.Width()), fHeight(target.Height()) {
  if (fWidth > kMaxSurfaceSide || fHeight > kMaxSurfaceSide ||
      uint64_t(fWidth) * uint64_t(fHeight) * 4 > kMaxSurfaceBytes) {
    fStatus = TGPStatus::gsValueOverflow;
    return;
  }
  if (target.Empty()) {
    fSurface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 0, 0);
  } else if (target.PixelFormat() == TPixelFormat::pf32bit && target.AlphaFormat() == TAlphaFormat::afIgnored) {
    fInPlace = true;
    fSurface = cairo_image_surface_create_for_data(target.ScanLine(0), CAIRO_FORMAT_RGB24, fWidth, fHeight,
                                                   int(target.Stride()));
  } else if (target.PixelFormat() == TPixelFormat::pf32bit && target.AlphaFormat() == TAlphaFormat::afPremultiplied) {
    fInPlace = true;
    fWithAlpha = true;
    fSurface = cairo_image_surface_create_for_data(target.ScanLine(0), CAIRO_FORMAT_ARGB32, fWidth, fHeight,
                                                   int(target.Stride()));
  } else {
    fWithAlpha = target.PixelFormat() == TPixelFormat::pf32bit;
    fSurface = cairo_image_surface_create(fWithAlpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, fWidth, fHeight);
  }
  if (cairo_surface_status(fSurface) != CAIRO_STATUS_SUCCESS) {
    fStatus = TGPStatus::gsOutOfMemory;
    return;
  }
  if (!fInPlace && !target.Empty()) CopyIn();
  fCr = cairo_create(fSurface);
  if (cairo_status(fCr) != CAIRO_STATUS_SUCCESS) fStatus = TGPStatus::gsOutOfMemory;
}

Graphics::~Graphics() {
  if (fStatus == TGPStatus::gsOk) Flush();
  fApplied.clear();
  if (fMaskCr) cairo_destroy(fMaskCr);
  if (fMaskScratch) cairo_surface_destroy(fMaskScratch);
  if (fCr) cairo_destroy(fCr);
  if (fSurface) cairo_surface_destroy(fSurface);
}

void Graphics::CopyIn() {
  cairo_surface_flush(fSurface);
  uint8_t* data = cairo_image_surface_get_data(fSurface);
  const int stride = cairo_image_surface_get_stride(fSurface);
  const TPixelFormat pf = fTarget.PixelFormat();
  for (int y = 0; y < fHeight; ++y) {
    const uint8_t* src = fTarget.ScanLine(y);
    auto* dst = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride));
    if (pf == TPixelFormat::pf24bit) {
      for (int x = 0; x < fWidth; ++x)
        dst[x] = 0xFF000000u | (uint32_t(src[x * 3 + 2]) << 16) | (uint32_t(src[x * 3 + 1]) << 8) | src[x * 3];
    } else if (pf == TPixelFormat::pf32bit) {
      for (int x = 0; x < fWidth; ++x) {
        const uint32_t a = src[x * 4 + 3];
        // Transparent and opaque pixels (most of them) need no multiplying.
        if (a == 0) {
          dst[x] = 0;
          continue;
        }
        if (a == 255) {
          dst[x] = 0xFF000000u | (uint32_t(src[x * 4 + 2]) << 16) | (uint32_t(src[x * 4 + 1]) << 8) | src[x * 4];
          continue;
        }
        auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
        dst[x] = (a << 24) | (mul(src[x * 4 + 2]) << 16) | (mul(src[x * 4 + 1]) << 8) | mul(src[x * 4]);
      }
    } else {
      for (int x = 0; x < fWidth; ++x) {
        const uint32_t c = fTarget.GetPixel(x, y);
        dst[x] = 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
      }
    }
  }
  cairo_surface_mark_dirty(fSurface);
}

void Graphics::Flush() {
  if (!fSurface || fStatus != TGPStatus::gsOk) return;
  cairo_surface_flush(fSurface);
  if (fInPlace || fTarget.Empty()) return;
  const uint8_t* data = cairo_image_surface_get_data(fSurface);
  const int stride = cairo_image_surface_get_stride(fSurface);
  const TPixelFormat pf = fTarget.PixelFormat();
  uint32_t lastColor = 0xFFFFFFFFu;
  int lastIndex = 0;
  for (int y = 0; y < fHeight; ++y) {
    const auto* src = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
    uint8_t* dst = fTarget.ScanLine(y);
    for (int x = 0; x < fWidth; ++x) {
      const uint32_t p = src[x];
      uint8_t r = uint8_t(p >> 16), g = uint8_t(p >> 8), b = uint8_t(p);
      if (pf == TPixelFormat::pf24bit) {
        dst[x * 3] = b, dst[x * 3 + 1] = g, dst[x * 3 + 2] = r;
      } else if (pf == TPixelFormat::pf32bit) {
        const uint8_t a = uint8_t(p >> 24);
        r = Unpremultiplied(r, a), g = Unpremultiplied(g, a), b = Unpremultiplied(b, a);
        dst[x * 4] = b, dst[x * 4 + 1] = g, dst[x * 4 + 2] = r, dst[x * 4 + 3] = a;
      } else {
        const uint32_t color = uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16);
        if (color != lastColor) {
          lastColor = color;
          lastIndex = fTarget.NearestPaletteIndex(color);
        }
        if (pf == TPixelFormat::pf8bit) {
          dst[x] = uint8_t(lastIndex);
        } else {
          const uint8_t bit = uint8_t(0x80 >> (x & 7));
          dst[x >> 3] = lastIndex ? uint8_t(dst[x >> 3] | bit) : uint8_t(dst[x >> 3] & ~bit);
        }
      }
    }
  }
}

void Graphics::SetPixelOffsetMode(int mode) { fPixelOffset = mode; }

TGPStatus Graphics::SetPageUnit(Unit unit) {
  // Drawing is in device pixels; World and Display mean the same here.
  if (unit == Unit::Pixel || unit == Unit::World || unit == Unit::Display) return TGPStatus::gsOk;
  return TGPStatus::gsNotImplemented;
}

TGPStatus Graphics::SetWorldTransform(const Matrix& m) {
  if (!m.IsInvertible()) return TGPStatus::gsInvalidParameter;
  fWorld = m;
  return TGPStatus::gsOk;
}

Matrix Graphics::DeviceMatrix() const {
  Matrix m = fWorld;
  if (fPixelOffset != PixelOffsetMode::HighQuality && fPixelOffset != PixelOffsetMode::Half)
    m.Translate(0.5, 0.5, MatrixOrder::Append);
  return m;
}

cairo_antialias_t Graphics::Antialias() const {
  return IsAntialiasedMode(fSmoothing) ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE;
}

cairo_filter_t Graphics::Filter() const {
  switch (fInterpolation) {
    case InterpolationMode::NearestNeighbor: return CAIRO_FILTER_NEAREST;
    case InterpolationMode::HighQualityBilinear: return CAIRO_FILTER_GOOD;
    case InterpolationMode::HighQuality:
    case InterpolationMode::Bicubic:
    case InterpolationMode::HighQualityBicubic: return CAIRO_FILTER_BEST;
    default: return CAIRO_FILTER_BILINEAR;
  }
}

bool Graphics::Ready() {
  if (fStatus != TGPStatus::gsOk) return false;
  if (cairo_status(fCr) == CAIRO_STATUS_SUCCESS) return true;
  // Rebuild the context; the clip is applied again by SyncClip.
  ++fRecovered;
  fApplied.clear();
  cairo_destroy(fCr);
  fCr = cairo_create(fSurface);
  return cairo_status(fCr) == CAIRO_STATUS_SUCCESS;
}

void Graphics::Finish() {
  cairo_new_path(fCr);
  if (cairo_status(fCr) != CAIRO_STATUS_SUCCESS) Ready();
}

void Graphics::PopClip() {
  cairo_restore(fCr);
  fApplied.pop_back();
}

void Graphics::SyncClip() {
  if (fApplied.empty() ? !fClip : fApplied.back() == fClip) return;
  const size_t targetDepth = fClip ? fClip->depth : 0;
  while (fApplied.size() > targetDepth) PopClip();
  std::vector<std::shared_ptr<const ClipNode>> toApply;
  std::shared_ptr<const ClipNode> t = fClip;
  while (t && t->depth > fApplied.size()) {
    toApply.push_back(t);
    t = t->parent;
  }
  while (t && fApplied.back() != t) {
    PopClip();
    toApply.push_back(t);
    t = t->parent;
  }
  for (auto it = toApply.rbegin(); it != toApply.rend(); ++it) {
    const ClipNode& node = **it;
    cairo_save(fCr);
    cairo_new_path(fCr);
    cairo_append_path(fCr, node.path);
    cairo_set_fill_rule(fCr, node.rule);
    cairo_set_antialias(fCr, node.antialias);
    cairo_clip(fCr);
    fApplied.push_back(*it);
  }
}

bool Graphics::AddPath(const Path& path, bool forFill) { return AddPathTo(fCr, path, forFill, DeviceMatrix()); }

bool Graphics::AddPathTo(cairo_t* cr, const Path& path, bool forFill, const Matrix& m) {
  if (!path.AllFinite() || path.PointCount() == 0) return false;
  const bool translateOnly = m[0] == 1 && m[1] == 0 && m[2] == 0 && m[3] == 1;
  double reach;
  if (translateOnly) {
    reach = double(path.MaxAbs()) + std::max(std::fabs(m[4]), std::fabs(m[5]));
  } else {
    const RectF b = path.Bounds();
    reach = 0;
    for (double x : {double(b.X), double(b.X) + b.Width})
      for (double y : {double(b.Y), double(b.Y) + b.Height}) {
        double tx = x, ty = y;
        m.Transform(tx, ty);
        reach = std::max({reach, std::fabs(tx), std::fabs(ty)});
      }
  }
  if (!(reach <= kFastReach)) {
    const std::vector<Polyline> flat = FlattenPath(path, m, 0.25);
    const std::vector<Polyline> cut = forFill ? ClipPolygons(flat, kClipHalf) : ClipPolylines(flat, kClipHalf);
    for (const Polyline& f : cut) {
      cairo_move_to(cr, f.points[0].x, f.points[0].y);
      for (size_t i = 1; i < f.points.size(); ++i) cairo_line_to(cr, f.points[i].x, f.points[i].y);
      if (f.closed) cairo_close_path(cr);
    }
    return !cut.empty();
  }

  const auto& pts = path.Points();
  const auto& types = path.Types();
  const bool identity = m.IsIdentity();
  auto map = [&](PointF p, double& x, double& y) {
    x = p.X;
    y = p.Y;
    if (!identity) m.Transform(x, y);
  };
  size_t segments = 0;
  double lx = 0, ly = 0;
  for (size_t i = 0; i < pts.size(); ++i) {
    const uint8_t t = types[i] & PathPointType::TypeMask;
    double x, y;
    if (t == PathPointType::Bezier && i + 2 < pts.size()) {
      double x1, y1, x2, y2;
      map(pts[i], x1, y1);
      map(pts[i + 1], x2, y2);
      map(pts[i + 2], x, y);
      i += 2;
      // A curve of zero size adds nothing after other segments.
      if (!(segments > 0 && x1 == lx && y1 == ly && x2 == lx && y2 == ly && x == lx && y == ly)) {
        cairo_curve_to(cr, x1, y1, x2, y2, x, y);
        ++segments;
      }
    } else {
      map(pts[i], x, y);
      if (t == PathPointType::Start) {
        cairo_move_to(cr, x, y);
        segments = 0;
      } else if (!(segments > 0 && x == lx && y == ly)) {
        // A zero-length line adds nothing after other segments (it would
        // only draw a stray cap); alone it still draws the dot of round or
        // square caps.
        cairo_line_to(cr, x, y);
        ++segments;
      }
    }
    lx = x;
    ly = y;
    if (types[i] & PathPointType::CloseSubpath) cairo_close_path(cr);
  }
  return true;
}

TGPStatus Graphics::Clear(uint32_t argb) {
  if (!Ready()) return TGPStatus::gsWrongState;
  SyncClip();
  cairo_set_operator(fCr, CAIRO_OPERATOR_SOURCE);
  SetSourceArgb(fCr, argb);
  cairo_paint(fCr);
  Finish();
  return TGPStatus::gsOk;
}

TGPStatus Graphics::FillPath(const Brush& brush, const Path& path) {
  if (!path.AllFinite()) return TGPStatus::gsInvalidParameter;
  if (!Ready()) return TGPStatus::gsWrongState;
  SyncClip();
  cairo_new_path(fCr);
  if (!AddPath(path, true)) {
    Finish();
    return TGPStatus::gsOk;
  }
  if (brush.GetKind() == Brush::Kind::Solid) {
    SetSourceArgb(fCr, brush.Color());
  } else {
    cairo_pattern_t* source = brush.CreateSource(Filter(), DeviceMatrix());
    if (!source) {
      Finish();
      return TGPStatus::gsInvalidParameter;
    }
    cairo_set_source(fCr, source);
    cairo_pattern_destroy(source);
  }
  cairo_set_operator(fCr, fCompositing == CompositingMode::SourceCopy ? CAIRO_OPERATOR_SOURCE : CAIRO_OPERATOR_OVER);
  cairo_set_fill_rule(fCr, path.GetFillMode() == FillMode::Winding ? CAIRO_FILL_RULE_WINDING
                                                                   : CAIRO_FILL_RULE_EVEN_ODD);
  cairo_set_antialias(fCr, Antialias());
  cairo_fill(fCr);
  Finish();
  return TGPStatus::gsOk;
}

TGPStatus Graphics::DrawPath(const Pen& pen, const Path& path) {
  if (!path.AllFinite()) return TGPStatus::gsInvalidParameter;
  if (!Ready()) return TGPStatus::gsWrongState;
  SyncClip();
  cairo_new_path(fCr);
  if (!AddPath(path, false)) {
    Finish();
    return TGPStatus::gsOk;
  }
  const Matrix device = DeviceMatrix();
  // A pen transformed unequally along its axes (a page scaled more one way
  // than the other) draws with an elliptic nib: the path is stroked in the
  // pen's own space, widths and dashes measured there.
  Matrix nib = pen.Transform();
  nib.Multiply(fWorld, MatrixOrder::Append);
  double longAxis = 0, shortAxis = 0;
  AxisScales(nib, longAxis, shortAxis);
  const bool stretched = shortAxis > 0 && std::isfinite(longAxis) && longAxis - shortAxis > 1e-3 * longAxis;
  double width = double(pen.Width());
  // A nib narrower than a pixel on its narrow side draws a one-pixel line
  // in device space: widening it to a pixel there would widen its long side
  // as many times over (a page squeezed 25:1 would draw bars for hairlines).
  const bool thin = stretched && !(width * shortAxis >= 1);
  const bool elliptic = stretched && !thin;
  double toDevice = 1;  // device length of a unit of the stroke's space, at least
  double dashUnit = 0;  // device length of a dash unit when it is not the width
  double cover = 1;     // share of the colour a thin line is drawn with
  if (thin) {
    dashUnit = width * std::sqrt(longAxis * shortAxis);
    // A nib under a pixel on its long side and next to nothing on its narrow
    // side (below what stroke adjustment widens to a pixel) covers its
    // pixels only in part: at least a quarter, as a rasterizer sampling four
    // rows and columns of a pixel shows such a hairline.
    if (width * shortAxis < kSnapWidth && width * longAxis < 1 && IsAntialiasedMode(fSmoothing))
      cover = std::max(kThinLineCover, width * longAxis);
    width = 1;
  } else if (elliptic) {
    width = std::min(width, kMaxPenWidth / longAxis);
    toDevice = shortAxis;
    cairo_save(fCr);
    const cairo_matrix_t cm{nib[0], nib[1], nib[2], nib[3], 0, 0};
    cairo_set_matrix(fCr, &cm);
  } else {
    if (!pen.Transform().IsIdentity()) width *= MatrixScale(pen.Transform());
    if (!fWorld.IsIdentity()) width *= MatrixScale(fWorld);
    if (!(width > 0)) width = 1;  // a zero-width pen draws one pixel wide
    width = std::min(width, kMaxPenWidth);
  }
  cairo_set_line_width(fCr, width);
  cairo_set_line_cap(fCr, CapOf(pen.EndCap()));
  cairo_set_line_join(fCr, JoinOf(pen.GetLineJoin()));
  cairo_set_miter_limit(fCr, pen.MiterLimit());

  const std::vector<float>& dashes = pen.DashArray();
  uint32_t color = pen.Color();
  if (cover < 1) color = (uint32_t(std::lround(ArgbA(color) * cover)) << 24) | (color & 0x00FFFFFFu);
  bool dashed = false;
  if (!dashes.empty()) {
    std::vector<double> d(dashes.size());
    double period = 0;
    const double unit = dashUnit > 0 ? dashUnit : width;
    for (size_t i = 0; i < dashes.size(); ++i) period += d[i] = double(dashes[i]) * unit;
    const double length = path.PolygonLength() * std::max(1.0, MatrixScale(device));
    if (period * toDevice >= kMinDashPeriod && std::isfinite(period) && length / (period * toDevice) <= kMaxDashCount) {
      cairo_set_dash(fCr, d.data(), int(d.size()), double(pen.DashOffset()) * unit);
      dashed = true;
    } else if (period > 0 && std::isfinite(period)) {
      // Coverage of the pattern, caps included (an odd pattern repeats with
      // dashes and gaps exchanged: half the line).
      double on = 0;
      const double cap = pen.EndCap() == LineCap::Flat ? 0 : width;
      for (size_t i = 0; i + 1 < d.size(); i += 2) on += std::min(d[i] + cap, d[i] + d[i + 1]);
      const double share = d.size() % 2 == 1 ? 0.5 : std::min(1.0, on / period);
      color = (uint32_t(std::lround(ArgbA(color) * share)) << 24) | (color & 0x00FFFFFFu);
    }
  }
  if (!dashed) cairo_set_dash(fCr, nullptr, 0, 0);
  SetSourceArgb(fCr, color);
  cairo_set_operator(fCr, fCompositing == CompositingMode::SourceCopy ? CAIRO_OPERATOR_SOURCE : CAIRO_OPERATOR_OVER);
  cairo_set_antialias(fCr, Antialias());
  cairo_stroke(fCr);
  if (elliptic) cairo_restore(fCr);
  Finish();
  return TGPStatus::gsOk;
}

TGPStatus Graphics::SetClipPath(const Path& path, CombineMode mode) {
  if (mode != CombineMode::Replace && mode != CombineMode::Intersect) return TGPStatus::gsNotImplemented;
  if (!path.AllFinite()) return TGPStatus::gsInvalidParameter;
  if (!Ready()) return TGPStatus::gsWrongState;
  cairo_new_path(fCr);
  AddPath(path, true);  // an empty path gives an empty clip
  cairo_path_t* device = cairo_copy_path(fCr);
  cairo_new_path(fCr);
  if (device->status != CAIRO_STATUS_SUCCESS) {
    cairo_path_destroy(device);
    Finish();
    return TGPStatus::gsOutOfMemory;
  }
  const cairo_antialias_t aa =
      fClipAntialias && IsAntialiasedMode(fSmoothing) ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE;
  const cairo_fill_rule_t rule =
      path.GetFillMode() == FillMode::Winding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD;
  fClip = std::make_shared<const ClipNode>(mode == CombineMode::Replace ? nullptr : fClip, device, rule, aa);
  return TGPStatus::gsOk;
}

TGPStatus Graphics::SetClipRegion(const Region& region, CombineMode mode) {
  if (mode == CombineMode::Replace) {
    fClip = region.Node();
    return TGPStatus::gsOk;
  }
  if (mode != CombineMode::Intersect) return TGPStatus::gsNotImplemented;
  if (!Ready()) return TGPStatus::gsWrongState;
  std::vector<const ClipNode*> chain;
  for (const ClipNode* n = region.Node().get(); n; n = n->parent.get()) chain.push_back(n);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    cairo_new_path(fCr);
    cairo_append_path(fCr, (*it)->path);
    cairo_path_t* copy = cairo_copy_path(fCr);
    cairo_new_path(fCr);
    if (copy->status != CAIRO_STATUS_SUCCESS) {
      cairo_path_destroy(copy);
      Finish();
      return TGPStatus::gsOutOfMemory;
    }
    fClip = std::make_shared<const ClipNode>(fClip, copy, (*it)->rule, (*it)->antialias);
  }
  return TGPStatus::gsOk;
}

RectF Graphics::VisibleClipBounds() {
  if (!Ready()) return RectF{};
  SyncClip();
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  cairo_clip_extents(fCr, &x1, &y1, &x2, &y2);
  Matrix inverse = DeviceMatrix();
  if (!inverse.Invert()) return RectF{};
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  bool first = true;
  for (double x : {x1, x2})
    for (double y : {y1, y2}) {
      double tx = x, ty = y;
      inverse.Transform(tx, ty);
      if (first) minX = maxX = tx, minY = maxY = ty, first = false;
      minX = std::min(minX, tx), maxX = std::max(maxX, tx);
      minY = std::min(minY, ty), maxY = std::max(maxY, ty);
    }
  return RectF{float(minX), float(minY), float(maxX - minX), float(maxY - minY)};
}

namespace {

// An upright image or mask thinner than a pixel one way (a line drawn as
// a 1-pixel image) is widened that way to the whole pixels it touches, as the
// reference renderers fit such images to the pixel grid; sampled at pixel
// centres it would otherwise vanish between two rows.
Matrix CoverWholePixels(const Matrix& M, double W, double H) {
  if (M[1] != 0 || M[2] != 0) return M;
  double m[6] = {M[0], M[1], M[2], M[3], M[4], M[5]};
  auto fit = [](double& scale, double& origin, double size) {
    const double a = origin, b = origin + scale * size;
    if (!(std::fabs(b - a) < 1) || !std::isfinite(a) || !std::isfinite(b)) return;
    const double lo = std::floor(std::min(a, b)), hi = std::max(lo + 1, std::ceil(std::max(a, b)));
    const bool flipped = b < a;
    scale = (hi - lo) / size * (flipped ? -1 : 1);
    origin = flipped ? hi : lo;
  };
  fit(m[0], m[4], W);
  fit(m[3], m[5], H);
  return Matrix(m[0], m[1], m[2], m[3], m[4], m[5]);
}

}  // namespace

TGPStatus Graphics::DrawImagePoints(Image& image, const PointF* points, int count, RectF src,
                                    const ImageAttributes* attributes) {
  if (!points || count != 3) return TGPStatus::gsInvalidParameter;
  for (int i = 0; i < 3; ++i)
    if (!std::isfinite(points[i].X) || !std::isfinite(points[i].Y)) return TGPStatus::gsInvalidParameter;
  if (!std::isfinite(src.X) || !std::isfinite(src.Y) || !(src.Width > 0) || !(src.Height > 0) ||
      !std::isfinite(src.Width) || !std::isfinite(src.Height))
    return TGPStatus::gsInvalidParameter;
  if (!Ready()) return TGPStatus::gsWrongState;

  // The source pixels: the image's surface, or a keyed copy of it.
  cairo_surface_t* pixels = nullptr;
  uint32_t keyLow = 0, keyHigh = 0;
  if (attributes && attributes->Key(keyLow, keyHigh)) {
    const TBitmap* bm = image.Bitmap();
    if (bm) pixels = CreateSurfaceFromBitmap(*bm, &keyLow, &keyHigh);
  } else {
    pixels = image.Surface();
    if (pixels) cairo_surface_reference(pixels);
  }
  if (!pixels) return TGPStatus::gsGenericError;

  // Only whole pixels of the source rectangle, cut to the image.
  const double sx0 = std::max(0.0, std::floor(double(src.X) + 1e-4));
  const double sy0 = std::max(0.0, std::floor(double(src.Y) + 1e-4));
  const double sx1 = std::min(double(image.Width()), std::ceil(double(src.X) + src.Width - 1e-4));
  const double sy1 = std::min(double(image.Height()), std::ceil(double(src.Y) + src.Height - 1e-4));
  if (!(sx1 > sx0) || !(sy1 > sy0)) {
    cairo_surface_destroy(pixels);
    return TGPStatus::gsOk;
  }
  if (sx0 > 0 || sy0 > 0 || sx1 < image.Width() || sy1 < image.Height()) {
    cairo_surface_t* part = cairo_image_surface_create(cairo_image_surface_get_format(pixels), int(sx1 - sx0),
                                                       int(sy1 - sy0));
    cairo_t* cr = cairo_create(part);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, pixels, -sx0, -sy0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(pixels);
    pixels = part;
    if (cairo_surface_status(pixels) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(pixels);
      return TGPStatus::gsOutOfMemory;
    }
  }

  // Image space (the source rectangle) to device space.
  const PointF ul = points[0], ur = points[1], ll = points[2];
  const double sw = src.Width, sh = src.Height;
  Matrix toDevice((double(ur.X) - ul.X) / sw, (double(ur.Y) - ul.Y) / sw, (double(ll.X) - ul.X) / sh,
                  (double(ll.Y) - ul.Y) / sh, ul.X, ul.Y);
  toDevice.Multiply(DeviceMatrix(), MatrixOrder::Append);
  const Matrix fitted = CoverWholePixels(toDevice, sw, sh);
  bool refitted = false;
  for (int i = 0; i < 6; ++i) refitted = refitted || fitted[i] != toDevice[i];
  toDevice = fitted;
  // The device corners of the source rectangle (used when refitted).
  double cx[4] = {0, sw, sw, 0}, cy[4] = {0, 0, sh, sh};
  for (int i = 0; i < 4; ++i) toDevice.Transform(cx[i], cy[i]);
  toDevice.Translate(-(double(src.X) - sx0), -(double(src.Y) - sy0), MatrixOrder::Prepend);
  Matrix inverse = toDevice;
  if (!inverse.Invert()) {  // a degenerate parallelogram shows nothing
    cairo_surface_destroy(pixels);
    return TGPStatus::gsOk;
  }

  Path area(FillMode::Winding);
  const PointF lr{ur.X + ll.X - ul.X, ur.Y + ll.Y - ul.Y};
  area.AddLine(ul, ur);
  area.AddLine(ur, lr);
  area.AddLine(lr, ll);
  area.CloseFigure();

  SyncClip();
  cairo_new_path(fCr);
  bool inside = false;
  if (refitted) {
    cairo_move_to(fCr, cx[0], cy[0]);
    for (int i = 1; i < 4; ++i) cairo_line_to(fCr, cx[i], cy[i]);
    cairo_close_path(fCr);
    inside = true;
  } else {
    inside = AddPath(area, true);
  }
  if (inside) {
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(pixels);
    const cairo_matrix_t cm = inverse.ToCairo();
    cairo_pattern_set_matrix(pattern, &cm);
    cairo_pattern_set_filter(pattern, Filter());
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_set_source(fCr, pattern);
    cairo_pattern_destroy(pattern);
    cairo_set_operator(fCr,
                       fCompositing == CompositingMode::SourceCopy ? CAIRO_OPERATOR_SOURCE : CAIRO_OPERATOR_OVER);
    cairo_set_fill_rule(fCr, CAIRO_FILL_RULE_WINDING);
    cairo_set_antialias(fCr, Antialias());
    cairo_fill(fCr);
    // Drop the source so the pixels are not kept alive by the context.
    cairo_set_source_rgb(fCr, 0, 0, 0);
  }
  cairo_surface_destroy(pixels);
  Finish();
  return TGPStatus::gsOk;
}

TGPStatus Graphics::FillImageMask(const Brush& brush, Image& mask, const PointF* points) {
  if (!points) return TGPStatus::gsInvalidParameter;
  for (int i = 0; i < 3; ++i)
    if (!std::isfinite(points[i].X) || !std::isfinite(points[i].Y)) return TGPStatus::gsInvalidParameter;
  if (mask.Width() <= 0 || mask.Height() <= 0) return TGPStatus::gsInvalidParameter;
  if (!Ready()) return TGPStatus::gsWrongState;
  cairo_surface_t* pixels = mask.Surface();
  if (!pixels) return TGPStatus::gsGenericError;

  const PointF ul = points[0], ur = points[1], ll = points[2];
  const double sw = mask.Width(), sh = mask.Height();
  Matrix toDevice((double(ur.X) - ul.X) / sw, (double(ur.Y) - ul.Y) / sw, (double(ll.X) - ul.X) / sh,
                  (double(ll.Y) - ul.Y) / sh, ul.X, ul.Y);
  toDevice.Multiply(DeviceMatrix(), MatrixOrder::Append);
  toDevice = CoverWholePixels(toDevice, sw, sh);
  Matrix inverse = toDevice;
  if (!inverse.Invert()) return TGPStatus::gsOk;  // a degenerate parallelogram shows nothing

  cairo_pattern_t* source = nullptr;
  if (brush.GetKind() != Brush::Kind::Solid) {
    source = brush.CreateSource(Filter(), DeviceMatrix());
    if (!source) return TGPStatus::gsInvalidParameter;
  }
  SyncClip();
  cairo_new_path(fCr);
  if (source) {
    cairo_set_source(fCr, source);
    cairo_pattern_destroy(source);
  } else {
    SetSourceArgb(fCr, brush.Color());
  }
  cairo_pattern_t* alpha = cairo_pattern_create_for_surface(pixels);
  const cairo_matrix_t cm = inverse.ToCairo();
  cairo_pattern_set_matrix(alpha, &cm);
  cairo_pattern_set_filter(alpha, Filter());
  cairo_pattern_set_extend(alpha, CAIRO_EXTEND_NONE);
  cairo_set_operator(fCr, fCompositing == CompositingMode::SourceCopy ? CAIRO_OPERATOR_SOURCE : CAIRO_OPERATOR_OVER);
  cairo_mask(fCr, alpha);
  cairo_pattern_destroy(alpha);
  cairo_set_source_rgb(fCr, 0, 0, 0);
  Finish();
  return TGPStatus::gsOk;
}

namespace {

// Two 8-bit channels (bits 0-7 and 16-23) times A / 255, rounded as the
// span fills of the path filler round them.
uint32_t MulTwoChannels(uint32_t v, uint32_t a) {
  const uint32_t t = (v & 0xFF00FFu) * a + 0x7F007Fu;
  return ((t + ((t >> 8) & 0xFF00FFu)) >> 8) & 0xFF00FFu;
}

// Two channel pairs added, each saturating at 255.
uint32_t AddTwoChannels(uint32_t a, uint32_t b) {
  uint32_t t = a + b;
  t |= 0x1000100u - ((t >> 8) & 0xFF00FFu);
  return t & 0xFF00FFu;
}

// The pixel Src over Dst with coverage A (0 to 255), all four channels.
uint32_t Blend(uint32_t Src, uint32_t A, uint32_t Dst) {
  const uint32_t rest = 255 - A;
  return AddTwoChannels(MulTwoChannels(Src, A), MulTwoChannels(Dst, rest)) |
         AddTwoChannels(MulTwoChannels(Src >> 8, A), MulTwoChannels(Dst >> 8, rest)) << 8;
}

struct PixelBox {
  int64_t x0, y0, x1, y1;
};

}  // namespace

int Graphics::MaskStyle() {
  if (fStatus != TGPStatus::gsOk || !fWorld.IsIdentity()) return -1;
  if (fClip && fClip != fMaskClip) {
    fMaskClip = fClip;
    fMaskClipWhole = false;
    if (Ready()) {
      SyncClip();
      cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(fCr);
      fMaskClipWhole = list->status == CAIRO_STATUS_SUCCESS;
      for (int i = 0; fMaskClipWhole && i < list->num_rectangles; ++i) {
        const cairo_rectangle_t& r = list->rectangles[i];
        fMaskClipWhole = r.x == std::floor(r.x) && r.y == std::floor(r.y) && r.width == std::floor(r.width) &&
                         r.height == std::floor(r.height);
      }
      cairo_rectangle_list_destroy(list);
    }
  }
  if (fClip && !fMaskClipWhole) return -1;
  const Matrix m = DeviceMatrix();
  return (m[4] != 0 ? 1 : 0) | (Antialias() == CAIRO_ANTIALIAS_NONE ? 2 : 0);
}

bool Graphics::RasterizeMask(const Path& path, int MaxSide, CoverageMask& out) const {
  out = CoverageMask{};
  if (!path.AllFinite() || !fWorld.IsIdentity()) return false;
  if (path.PointCount() == 0) return true;
  Matrix m = DeviceMatrix();
  const RectF b = path.Bounds();
  const double x0 = double(b.X) + m[4], y0 = double(b.Y) + m[5];
  const double x1 = x0 + double(b.Width), y1 = y0 + double(b.Height);
  if (!(std::fabs(x0) < 1e7 && std::fabs(y0) < 1e7 && std::fabs(x1) < 1e7 && std::fabs(y1) < 1e7)) return false;
  const int left = int(std::floor(x0)), top = int(std::floor(y0));
  const int width = int(std::ceil(x1)) - left, height = int(std::ceil(y1)) - top;
  if (width > MaxSide || height > MaxSide) return false;
  out.Left = left;
  out.Top = top;
  if (width <= 0 || height <= 0) return true;  // no area, no coverage
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, width);
  out.Coverage.assign(size_t(stride) * size_t(height), 0);
  // Small masks are drawn on the kept scratch surface (its corner cleared
  // first) and copied out; larger ones on a surface of their own.
  const bool scratch = width <= kMaskScratchSide && height <= kMaskScratchSide;
  if (scratch && !fMaskCr) {
    fMaskScratch = cairo_image_surface_create(CAIRO_FORMAT_A8, kMaskScratchSide, kMaskScratchSide);
    fMaskCr = cairo_create(fMaskScratch);
  }
  cairo_surface_t* surface =
      scratch ? cairo_surface_reference(fMaskScratch)
              : cairo_image_surface_create_for_data(out.Coverage.data(), CAIRO_FORMAT_A8, width, height, stride);
  cairo_t* cr = scratch ? cairo_reference(fMaskCr) : cairo_create(surface);
  const int scratchStride = scratch ? cairo_image_surface_get_stride(surface) : 0;
  bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  if (ok && scratch) {
    cairo_surface_flush(surface);
    uint8_t* rows = cairo_image_surface_get_data(surface);
    for (int y = 0; y < height; ++y) std::memset(rows + size_t(y) * size_t(scratchStride), 0, size_t(width));
    cairo_surface_mark_dirty_rectangle(surface, 0, 0, width, height);
  }
  m.Translate(-left, -top, MatrixOrder::Append);
  cairo_new_path(cr);
  if (ok && AddPathTo(cr, path, true, m)) {
    cairo_set_fill_rule(cr, path.GetFillMode() == FillMode::Winding ? CAIRO_FILL_RULE_WINDING
                                                                    : CAIRO_FILL_RULE_EVEN_ODD);
    cairo_set_antialias(cr, Antialias());
    cairo_fill(cr);
    ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  }
  cairo_new_path(cr);
  if (ok && scratch) {
    cairo_surface_flush(surface);
    const uint8_t* rows = cairo_image_surface_get_data(surface);
    for (int y = 0; y < height; ++y)
      std::memcpy(out.Coverage.data() + size_t(y) * size_t(stride), rows + size_t(y) * size_t(scratchStride),
                  size_t(width));
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  if (!ok) {
    // A context that failed is made again for the next mask.
    if (scratch && fMaskCr && cairo_status(fMaskCr) != CAIRO_STATUS_SUCCESS) {
      cairo_destroy(fMaskCr);
      fMaskCr = cairo_create(fMaskScratch);
    }
    out = CoverageMask{};
    return false;
  }
  out.Width = width;
  out.Height = height;
  out.Stride = stride;
  return true;
}

TGPStatus Graphics::FillMasks(uint32_t argb, std::span<const MaskPlacement> masks) {
  if (!Ready()) return TGPStatus::gsWrongState;
  if (masks.empty()) return TGPStatus::gsOk;
  SyncClip();
  // An opaque colour is blended into the pixels here, as the path filler
  // blends it, wherever no clip or a clip of whole pixels lets it through;
  // any other clip or colour goes through cairo.
  std::vector<PixelBox> open;
  bool direct = ArgbA(argb) == 255 && fCompositing == CompositingMode::SourceOver;
  if (direct && !fClip) {
    open.push_back(PixelBox{0, 0, fWidth, fHeight});
  } else if (direct) {
    cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(fCr);
    direct = list->status == CAIRO_STATUS_SUCCESS;
    for (int i = 0; direct && i < list->num_rectangles; ++i) {
      const cairo_rectangle_t& r = list->rectangles[i];
      direct = r.x == std::floor(r.x) && r.y == std::floor(r.y) && r.width == std::floor(r.width) &&
               r.height == std::floor(r.height);
      const PixelBox box{std::max<int64_t>(0, int64_t(r.x)), std::max<int64_t>(0, int64_t(r.y)),
                         std::min<int64_t>(fWidth, int64_t(r.x + r.width)),
                         std::min<int64_t>(fHeight, int64_t(r.y + r.height))};
      if (box.x1 > box.x0 && box.y1 > box.y0) open.push_back(box);
    }
    cairo_rectangle_list_destroy(list);
  }
  if (direct) {
    cairo_surface_flush(fSurface);
    uint8_t* data = cairo_image_surface_get_data(fSurface);
    const size_t stride = size_t(cairo_image_surface_get_stride(fSurface));
    PixelBox dirty{fWidth, fHeight, 0, 0};
    for (const MaskPlacement& p : masks) {
      if (!p.Mask || p.Mask->Empty()) continue;
      const CoverageMask& m = *p.Mask;
      const int64_t mx = int64_t(p.X) + m.Left, my = int64_t(p.Y) + m.Top;
      for (const PixelBox& r : open) {
        const int64_t x0 = std::max(mx, r.x0), x1 = std::min(mx + m.Width, r.x1);
        const int64_t y0 = std::max(my, r.y0), y1 = std::min(my + m.Height, r.y1);
        if (x0 >= x1 || y0 >= y1) continue;
        for (int64_t y = y0; y < y1; ++y) {
          const uint8_t* cover = m.Coverage.data() + size_t(y - my) * size_t(m.Stride) + size_t(x0 - mx);
          auto* pixel = reinterpret_cast<uint32_t*>(data + size_t(y) * stride) + x0;
          for (int64_t n = x1 - x0; n > 0; --n, ++cover, ++pixel) {
            if (*cover == 255)
              *pixel = argb;
            else if (*cover)
              *pixel = Blend(argb, *cover, *pixel);
          }
        }
        dirty = PixelBox{std::min(dirty.x0, x0), std::min(dirty.y0, y0), std::max(dirty.x1, x1),
                         std::max(dirty.y1, y1)};
      }
    }
    if (dirty.x1 > dirty.x0)
      cairo_surface_mark_dirty_rectangle(fSurface, int(dirty.x0), int(dirty.y0), int(dirty.x1 - dirty.x0),
                                         int(dirty.y1 - dirty.y0));
    return TGPStatus::gsOk;
  }
  cairo_new_path(fCr);
  SetSourceArgb(fCr, argb);
  cairo_set_operator(fCr, fCompositing == CompositingMode::SourceCopy ? CAIRO_OPERATOR_SOURCE : CAIRO_OPERATOR_OVER);
  for (const MaskPlacement& p : masks) {
    if (!p.Mask || p.Mask->Empty()) continue;
    const CoverageMask& m = *p.Mask;
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        const_cast<uint8_t*>(m.Coverage.data()), CAIRO_FORMAT_A8, m.Width, m.Height, m.Stride);
    cairo_mask_surface(fCr, surface, double(int64_t(p.X) + m.Left), double(int64_t(p.Y) + m.Top));
    cairo_surface_destroy(surface);
  }
  Finish();
  return TGPStatus::gsOk;
}

TGPStatus Graphics::DrawImageRect(Image& image, float x, float y, float width, float height) {
  const PointF pts[3] = {{x, y}, {x + width, y}, {x, y + height}};
  return DrawImagePoints(image, pts, 3, RectF{0, 0, float(image.Width()), float(image.Height())}, nullptr);
}

}  // namespace pdf::gfx
