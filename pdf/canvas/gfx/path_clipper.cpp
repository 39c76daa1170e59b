#include "pdf/canvas/gfx/path_clipper.h"

#include <algorithm>
#include <cmath>

namespace pdf::gfx {

namespace {

DevicePoint Map(const Matrix& m, PointF p) {
  double x = p.X, y = p.Y;
  m.Transform(x, y);
  return DevicePoint{x, y};
}

void AddCubic(std::vector<DevicePoint>& out, DevicePoint p0, DevicePoint p1, DevicePoint p2, DevicePoint p3,
              double tolerance) {
  // The distance between a cubic and its n-segment polygon is at most
  // 0.75 * M / n^2, M the largest second difference of the control points.
  const double ax = p0.x - 2 * p1.x + p2.x, ay = p0.y - 2 * p1.y + p2.y;
  const double bx = p1.x - 2 * p2.x + p3.x, by = p1.y - 2 * p2.y + p3.y;
  const double m = std::max(std::hypot(ax, ay), std::hypot(bx, by));
  double n = std::ceil(std::sqrt(0.75 * m / tolerance));
  if (!(n >= 1)) n = 1;
  const int steps = int(std::min(n, 4096.0));
  for (int i = 1; i <= steps; ++i) {
    const double t = double(i) / steps, u = 1 - t;
    const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    out.push_back(DevicePoint{a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y});
  }
}

// One Sutherland-Hodgman pass against the half plane side(p) >= 0.
template <typename Side, typename Cross>
std::vector<DevicePoint> ClipPass(const std::vector<DevicePoint>& in, Side side, Cross cross) {
  std::vector<DevicePoint> out;
  if (in.empty()) return out;
  DevicePoint prev = in.back();
  bool prevIn = side(prev) >= 0;
  for (const DevicePoint& cur : in) {
    const bool curIn = side(cur) >= 0;
    if (curIn != prevIn) out.push_back(cross(prev, cur));
    if (curIn) out.push_back(cur);
    prev = cur;
    prevIn = curIn;
  }
  return out;
}

DevicePoint Lerp(DevicePoint a, DevicePoint b, double t) { return DevicePoint{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

}  // namespace

std::vector<Polyline> FlattenPath(const Path& path, const Matrix& toDevice, double tolerance) {
  std::vector<Polyline> figures;
  const auto& pts = path.Points();
  const auto& types = path.Types();
  for (size_t i = 0; i < pts.size();) {
    const uint8_t t = types[i] & PathPointType::TypeMask;
    if (t == PathPointType::Start || figures.empty()) {
      figures.push_back(Polyline{});
      figures.back().points.push_back(Map(toDevice, pts[i]));
    } else if (t == PathPointType::Line) {
      figures.back().points.push_back(Map(toDevice, pts[i]));
    } else if (t == PathPointType::Bezier && i + 2 < pts.size()) {
      AddCubic(figures.back().points, figures.back().points.back(), Map(toDevice, pts[i]),
               Map(toDevice, pts[i + 1]), Map(toDevice, pts[i + 2]), tolerance);
      i += 2;
    }
    if (types[i] & PathPointType::CloseSubpath) figures.back().closed = true;
    ++i;
  }
  return figures;
}

std::vector<Polyline> ClipPolygons(const std::vector<Polyline>& figures, double half) {
  std::vector<Polyline> out;
  for (const Polyline& f : figures) {
    std::vector<DevicePoint> poly = f.points;
    poly = ClipPass(poly, [&](DevicePoint p) { return p.x + half; },
                    [&](DevicePoint a, DevicePoint b) {
                      DevicePoint r = Lerp(a, b, (-half - a.x) / (b.x - a.x));
                      r.x = -half;
                      return r;
                    });
    poly = ClipPass(poly, [&](DevicePoint p) { return half - p.x; },
                    [&](DevicePoint a, DevicePoint b) {
                      DevicePoint r = Lerp(a, b, (half - a.x) / (b.x - a.x));
                      r.x = half;
                      return r;
                    });
    poly = ClipPass(poly, [&](DevicePoint p) { return p.y + half; },
                    [&](DevicePoint a, DevicePoint b) {
                      DevicePoint r = Lerp(a, b, (-half - a.y) / (b.y - a.y));
                      r.y = -half;
                      return r;
                    });
    poly = ClipPass(poly, [&](DevicePoint p) { return half - p.y; },
                    [&](DevicePoint a, DevicePoint b) {
                      DevicePoint r = Lerp(a, b, (half - a.y) / (b.y - a.y));
                      r.y = half;
                      return r;
                    });
    if (poly.size() >= 3) out.push_back(Polyline{std::move(poly), true});
  }
  return out;
}

std::vector<Polyline> ClipPolylines(const std::vector<Polyline>& figures, double half) {
  std::vector<Polyline> out;
  for (const Polyline& f : figures) {
    std::vector<DevicePoint> pts = f.points;
    if (f.closed && pts.size() > 1) pts.push_back(pts.front());
    bool inside = true;
    for (const DevicePoint& p : pts)
      if (std::fabs(p.x) > half || std::fabs(p.y) > half) inside = false;
    if (inside) {
      if (f.closed && pts.size() > 1) pts.pop_back();
      out.push_back(Polyline{std::move(pts), f.closed});
      continue;
    }
    Polyline current;
    for (size_t i = 1; i < pts.size(); ++i) {
      // Liang-Barsky clipping of one segment.
      const DevicePoint a = pts[i - 1], b = pts[i];
      const double dx = b.x - a.x, dy = b.y - a.y;
      double t0 = 0, t1 = 1;
      bool visible = true;
      const double p[4] = {-dx, dx, -dy, dy};
      const double q[4] = {a.x + half, half - a.x, a.y + half, half - a.y};
      for (int k = 0; k < 4 && visible; ++k) {
        if (p[k] == 0) {
          if (q[k] < 0) visible = false;
        } else {
          const double r = q[k] / p[k];
          if (p[k] < 0)
            t0 = std::max(t0, r);
          else
            t1 = std::min(t1, r);
          if (t0 > t1) visible = false;
        }
      }
      if (!visible) {
        if (current.points.size() > 1) out.push_back(std::move(current));
        current = Polyline{};
        continue;
      }
      const DevicePoint s = Lerp(a, b, t0), e = Lerp(a, b, t1);
      if (current.points.empty() || t0 > 0) {
        if (current.points.size() > 1) out.push_back(std::move(current));
        current = Polyline{};
        current.points.push_back(s);
      }
      current.points.push_back(e);
      if (t1 < 1) {
        out.push_back(std::move(current));
        current = Polyline{};
      }
    }
    if (current.points.size() > 1) out.push_back(std::move(current));
  }
  return out;
}

}  // namespace pdf::gfx
