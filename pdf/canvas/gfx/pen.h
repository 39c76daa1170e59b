// A pen of the drawing layer: colour (0xAARRGGBB), width in device pixels,
// dash pattern in pen widths, caps, join and miter limit. Invalid values are
// refused by the setters (the pen keeps its previous state), so a pen is
// always drawable.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "pdf/canvas/gfx/matrix.h"
#include "pdf/canvas/gfx/types.h"

namespace pdf::gfx {

class Pen {
 public:
  // A width that is not finite counts as 0, which draws one pixel wide.
  Pen(uint32_t argb, float width);

  uint32_t Color() const { return fColor; }
  float Width() const { return fWidth; }

  // InvalidParameter (the pen stays as it was) for an empty array, a negative
  // or non-finite entry, or entries that are all zero.
  TGPStatus SetDashArray(std::span<const float> dashes);
  const std::vector<float>& DashArray() const { return fDashes; }
  TGPStatus SetDashOffset(float offset);
  float DashOffset() const { return fDashOffset; }

  TGPStatus SetLineJoin(LineJoin join);
  LineJoin GetLineJoin() const { return fJoin; }
  TGPStatus SetStartCap(LineCap cap);
  TGPStatus SetEndCap(LineCap cap);
  TGPStatus SetDashCap(DashCap cap);
  LineCap StartCap() const { return fStartCap; }
  LineCap EndCap() const { return fEndCap; }
  DashCap GetDashCap() const { return fDashCap; }
  // Values below 1 count as 1; non-finite values are refused.
  TGPStatus SetMiterLimit(float limit);
  float MiterLimit() const { return fMiterLimit; }

  // Transform of the pen's shape; must be invertible.
  TGPStatus SetTransform(const Matrix& m);
  const Matrix& Transform() const { return fTransform; }
  void ResetTransform() { fTransform = Matrix(); }
  TGPStatus ScaleTransform(float sx, float sy, MatrixOrder order);

 private:
  uint32_t fColor;
  float fWidth;
  std::vector<float> fDashes;
  float fDashOffset = 0;
  LineJoin fJoin = LineJoin::Miter;
  LineCap fStartCap = LineCap::Flat;
  LineCap fEndCap = LineCap::Flat;
  DashCap fDashCap = DashCap::Flat;
  float fMiterLimit = 10;
  Matrix fTransform;
};

}  // namespace pdf::gfx
