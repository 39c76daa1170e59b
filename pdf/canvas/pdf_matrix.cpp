#include "pdf/canvas/pdf_matrix.h"

namespace pdf {

void MultiplyXForm(const TPDFXForm& A, const TPDFXForm& B, TPDFXForm& Result) {
  using L = long double;
  const L m11 = L(A.eM11) * B.eM11 + L(A.eM12) * B.eM21;
  const L m12 = L(A.eM11) * B.eM12 + L(A.eM12) * B.eM22;
  const L m21 = L(A.eM21) * B.eM11 + L(A.eM22) * B.eM21;
  const L m22 = L(A.eM21) * B.eM12 + L(A.eM22) * B.eM22;
  const L dx = L(A.eDx) * B.eM11 + L(A.eDy) * B.eM21 + B.eDx;
  const L dy = L(A.eDx) * B.eM12 + L(A.eDy) * B.eM22 + B.eDy;
  Result = TPDFXForm{double(m11), double(m12), double(m21), double(m22), double(dx), double(dy)};
}

TPDFXForm MultiplyXForm(const TPDFXForm& A, const TPDFXForm& B) {
  TPDFXForm r;
  MultiplyXForm(A, B, r);
  return r;
}

TPDFDoublePoint TransformPoint(const TPDFXForm& M, const TPDFDoublePoint& P) {
  using L = long double;
  return TPDFDoublePoint{double(L(M.eM11) * P.X + L(M.eM21) * P.Y + M.eDx),
                         double(L(M.eM12) * P.X + L(M.eM22) * P.Y + M.eDy)};
}

}  // namespace pdf
