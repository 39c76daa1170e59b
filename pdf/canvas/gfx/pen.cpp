#include "pdf/canvas/gfx/pen.h"

#include <cmath>

namespace pdf::gfx {

Pen::Pen(uint32_t argb, float width) : fColor(argb), fWidth(std::isfinite(width) ? width : 0) {}

TGPStatus Pen::SetDashArray(std::span<const float> dashes) {
  if (dashes.empty()) return TGPStatus::gsInvalidParameter;
  double sum = 0;
  for (float d : dashes) {
    if (!std::isfinite(d) || d < 0) return TGPStatus::gsInvalidParameter;
    sum += d;
  }
  if (!(sum > 0) || !std::isfinite(sum)) return TGPStatus::gsInvalidParameter;
  fDashes.assign(dashes.begin(), dashes.end());
  return TGPStatus::gsOk;
}

TGPStatus Pen::SetDashOffset(float offset) {
  if (!std::isfinite(offset)) return TGPStatus::gsInvalidParameter;
  fDashOffset = offset;
  return TGPStatus::gsOk;
}

TGPStatus Pen::SetLineJoin(LineJoin join) {
  if (int(join) < 0 || int(join) > 3) return TGPStatus::gsInvalidParameter;
  fJoin = join;
  return TGPStatus::gsOk;
}

namespace {
bool ValidCap(LineCap cap) { return int(cap) >= 0 && int(cap) <= 3; }
}  // namespace

TGPStatus Pen::SetStartCap(LineCap cap) {
  if (!ValidCap(cap)) return TGPStatus::gsInvalidParameter;
  fStartCap = cap;
  return TGPStatus::gsOk;
}

TGPStatus Pen::SetEndCap(LineCap cap) {
  if (!ValidCap(cap)) return TGPStatus::gsInvalidParameter;
  fEndCap = cap;
  return TGPStatus::gsOk;
}

TGPStatus Pen::SetDashCap(DashCap cap) {
  if (cap != DashCap::Flat && cap != DashCap::Round && cap != DashCap::Triangle) return TGPStatus::gsInvalidParameter;
  fDashCap = cap;
  return TGPStatus::gsOk;
}

TGPStatus Pen::SetMiterLimit(float limit) {
  if (std::isnan(limit)) return TGPStatus::gsInvalidParameter;
  fMiterLimit = limit < 1 ? 1 : limit;
  return TGPStatus::gsOk;
}

TGPStatus Pen::SetTransform(const Matrix& m) {
  if (!m.IsInvertible()) return TGPStatus::gsInvalidParameter;
  fTransform = m;
  return TGPStatus::gsOk;
}

TGPStatus Pen::ScaleTransform(float sx, float sy, MatrixOrder order) {
  Matrix m = fTransform;
  m.Scale(sx, sy, order);
  return SetTransform(m);
}

}  // namespace pdf::gfx
