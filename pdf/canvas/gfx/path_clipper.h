// Geometry for paths whose coordinates lie too far out for the rasterizer's
// fixed-point numbers: the path is flattened in device space and cut to a
// square around the origin that holds every drawable surface with room to
// spare, so what is visible stays exactly where it was.
#pragma once

#include <vector>

#include "pdf/canvas/gfx/matrix.h"
#include "pdf/canvas/gfx/path.h"

namespace pdf::gfx {

struct DevicePoint {
  double x = 0, y = 0;
};

struct Polyline {
  std::vector<DevicePoint> points;
  bool closed = false;
};

// The figures of the path mapped through toDevice, curves replaced by lines
// within tolerance (at most 4096 lines per curve).
std::vector<Polyline> FlattenPath(const Path& path, const Matrix& toDevice, double tolerance);

// Each figure as a closed polygon cut to [-half, half]^2 (for filling: the
// winding of every point inside the square is kept).
std::vector<Polyline> ClipPolygons(const std::vector<Polyline>& figures, double half);

// Each figure as open or closed lines cut to [-half, half]^2 (for
// stroking: pieces outside the square are dropped).
std::vector<Polyline> ClipPolylines(const std::vector<Polyline>& figures, double half);

}  // namespace pdf::gfx
