// A path of the drawing layer: figures of lines and cubic Bezier segments as
// a list of points with point types, plus the fill rule. Figures follow the
// usual rules of the flat interface: a line or curve continues the open
// figure (its first point is not repeated when it equals the figure's last
// point, otherwise a connecting line results); StartFigure and CloseFigure
// make the next segment begin a new figure.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "pdf/canvas/gfx/types.h"

namespace pdf::gfx {

class Path {
 public:
  explicit Path(FillMode mode = FillMode::Alternate) : fFillMode(mode) {}

  // A path from points and point types; InvalidParameter when the types do
  // not form figures (a curve needs three points, a figure starts with Start).
  static TGPStatus Create(std::span<const PointF> points, std::span<const uint8_t> types, FillMode mode,
                          Path& out);

  FillMode GetFillMode() const { return fFillMode; }
  void SetFillMode(FillMode mode) { fFillMode = mode; }

  void StartFigure() { fNewFigure = true; }
  void AddLine(PointF a, PointF b);
  void AddBezier(PointF p0, PointF c1, PointF c2, PointF p3);
  void CloseFigure();

  int PointCount() const { return int(fPoints.size()); }
  const std::vector<PointF>& Points() const { return fPoints; }
  const std::vector<uint8_t>& Types() const { return fTypes; }

  // False once any point was NaN or infinite.
  bool AllFinite() const { return fAllFinite; }
  // Largest absolute coordinate of any point.
  float MaxAbs() const { return fMaxAbs; }
  // Bounds of the points (control points included); empty rectangle when none.
  RectF Bounds() const;
  // Length of the polygon through all points: an upper bound of the drawn length.
  double PolygonLength() const;

 private:
  void Append(PointF p, uint8_t type);

  std::vector<PointF> fPoints;
  std::vector<uint8_t> fTypes;
  FillMode fFillMode;
  bool fNewFigure = true;
  bool fAllFinite = true;
  float fMaxAbs = 0;
};

}  // namespace pdf::gfx
