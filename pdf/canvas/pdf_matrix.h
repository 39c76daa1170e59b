// 2-D affine matrices of the PDF engine: six numbers a b c d e f applied to a
// point as the row vector [x y 1] on the left, so a product A x B maps a
// point first through A and then through B.
#pragma once

namespace pdf {

struct TPDFXForm {
  double eM11 = 0, eM12 = 0, eM21 = 0, eM22 = 0, eDx = 0, eDy = 0;
};

struct TPDFDoublePoint {
  double X = 0, Y = 0;
};

// The product A x B (first A, then B). Every element is computed in extended
// precision before any is stored, so Result may be the same record as A or B.
void MultiplyXForm(const TPDFXForm& A, const TPDFXForm& B, TPDFXForm& Result);
TPDFXForm MultiplyXForm(const TPDFXForm& A, const TPDFXForm& B);

// The point that M maps P to: X' = eM11*X + eM21*Y + eDx, Y' = eM12*X + eM22*Y + eDy.
TPDFDoublePoint TransformPoint(const TPDFXForm& M, const TPDFDoublePoint& P);

inline constexpr TPDFXForm IdentityXForm() { return TPDFXForm{1, 0, 0, 1, 0, 0}; }

}  // namespace pdf
