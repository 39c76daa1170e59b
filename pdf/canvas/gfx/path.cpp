#include "pdf/canvas/gfx/path.h"

#include <algorithm>
#include <cmath>

namespace pdf::gfx {

void Path::Append(PointF p, uint8_t type) {
  // Room for a rectangle or a few lines at once: most paths of a page are
  // no longer, and growing from one point allocates four times for them.
  if (fPoints.capacity() == 0) {
    fPoints.reserve(8);
    fTypes.reserve(8);
  }
  if (!std::isfinite(p.X) || !std::isfinite(p.Y)) {
    fAllFinite = false;
  } else {
    fMaxAbs = std::max({fMaxAbs, std::fabs(p.X), std::fabs(p.Y)});
  }
  fPoints.push_back(p);
  fTypes.push_back(type);
}

void Path::AddLine(PointF a, PointF b) {
  if (fNewFigure) {
    Append(a, PathPointType::Start);
    fNewFigure = false;
  } else if (!(fPoints.back() == a)) {
    Append(a, PathPointType::Line);
  }
  Append(b, PathPointType::Line);
}

void Path::AddBezier(PointF p0, PointF c1, PointF c2, PointF p3) {
  if (fNewFigure) {
    Append(p0, PathPointType::Start);
    fNewFigure = false;
  } else if (!(fPoints.back() == p0)) {
    Append(p0, PathPointType::Line);
  }
  Append(c1, PathPointType::Bezier);
  Append(c2, PathPointType::Bezier);
  Append(p3, PathPointType::Bezier);
}

void Path::CloseFigure() {
  if (!fPoints.empty() && !fNewFigure) fTypes.back() |= PathPointType::CloseSubpath;
  fNewFigure = true;
}

TGPStatus Path::Create(std::span<const PointF> points, std::span<const uint8_t> types, FillMode mode,
                       Path& out) {
  if (points.size() != types.size()) return TGPStatus::gsInvalidParameter;
  Path p(mode);
  size_t i = 0;
  while (i < points.size()) {
    if ((types[i] & PathPointType::TypeMask) != PathPointType::Start) return TGPStatus::gsInvalidParameter;
    p.Append(points[i], PathPointType::Start);
    bool closed = types[i] & PathPointType::CloseSubpath;
    ++i;
    while (!closed && i < points.size() && (types[i] & PathPointType::TypeMask) != PathPointType::Start) {
      const uint8_t t = types[i] & PathPointType::TypeMask;
      if (t == PathPointType::Line) {
        p.Append(points[i], PathPointType::Line);
        closed = types[i] & PathPointType::CloseSubpath;
        ++i;
      } else if (t == PathPointType::Bezier && i + 2 < points.size() &&
                 (types[i + 1] & PathPointType::TypeMask) == PathPointType::Bezier &&
                 (types[i + 2] & PathPointType::TypeMask) == PathPointType::Bezier) {
        for (int k = 0; k < 3; ++k) p.Append(points[i + k], PathPointType::Bezier);
        closed = types[i + 2] & PathPointType::CloseSubpath;
        i += 3;
      } else {
        return TGPStatus::gsInvalidParameter;
      }
    }
    if (closed) p.fTypes.back() |= PathPointType::CloseSubpath;
  }
  p.fNewFigure = true;
  out = std::move(p);
  return TGPStatus::gsOk;
}

RectF Path::Bounds() const {
  if (fPoints.empty()) return RectF{};
  float x0 = fPoints[0].X, y0 = fPoints[0].Y, x1 = x0, y1 = y0;
  for (const PointF& p : fPoints) {
    x0 = std::min(x0, p.X);
    y0 = std::min(y0, p.Y);
    x1 = std::max(x1, p.X);
    y1 = std::max(y1, p.Y);
  }
  return RectF{x0, y0, x1 - x0, y1 - y0};
}

double Path::PolygonLength() const {
  double len = 0;
  for (size_t i = 1; i < fPoints.size(); ++i) {
    if ((fTypes[i] & PathPointType::TypeMask) == PathPointType::Start) continue;
    len += std::hypot(double(fPoints[i].X) - fPoints[i - 1].X, double(fPoints[i].Y) - fPoints[i - 1].Y);
  }
  return len;
}

}  // namespace pdf::gfx
