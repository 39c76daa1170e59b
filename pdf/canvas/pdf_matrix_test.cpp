#include "pdf/canvas/pdf_matrix.h"

#include <gtest/gtest.h>

namespace pdf {
namespace {

void ExpectXForm(const TPDFXForm& m, const TPDFXForm& want) {
  EXPECT_DOUBLE_EQ(m.eM11, want.eM11);
  EXPECT_DOUBLE_EQ(m.eM12, want.eM12);
  EXPECT_DOUBLE_EQ(m.eM21, want.eM21);
  EXPECT_DOUBLE_EQ(m.eM22, want.eM22);
  EXPECT_DOUBLE_EQ(m.eDx, want.eDx);
  EXPECT_DOUBLE_EQ(m.eDy, want.eDy);
}

TEST(Matrix, ProductAppliesTheLeftOperandFirst) {
  const TPDFXForm translate{1, 0, 0, 1, 10, 0};
  const TPDFXForm scale{2, 0, 0, 2, 0, 0};
  ExpectXForm(MultiplyXForm(translate, scale), {2, 0, 0, 2, 20, 0});
  ExpectXForm(MultiplyXForm(scale, translate), {2, 0, 0, 2, 10, 0});
  const TPDFDoublePoint p = TransformPoint(MultiplyXForm(translate, scale), {0, 0});
  EXPECT_DOUBLE_EQ(p.X, 20);
  EXPECT_DOUBLE_EQ(p.Y, 0);
}

TEST(Matrix, IdentityIsNeutralOnBothSides) {
  const TPDFXForm m{1.5, -2, 0.25, 3, 7, -9};
  ExpectXForm(MultiplyXForm(IdentityXForm(), m), m);
  ExpectXForm(MultiplyXForm(m, IdentityXForm()), m);
}

TEST(Matrix, TransformPointUsesRowVectorConvention) {
  const TPDFDoublePoint p = TransformPoint({1, 2, 3, 4, 5, 6}, {1, 2});
  EXPECT_DOUBLE_EQ(p.X, 12);
  EXPECT_DOUBLE_EQ(p.Y, 16);
}

TEST(Matrix, ResultMayAliasEitherOperand) {
  const TPDFXForm a{1, 2, 3, 4, 5, 6};
  const TPDFXForm b{-1, 0.5, 2, 1, 3, -4};
  const TPDFXForm fresh = MultiplyXForm(a, b);
  TPDFXForm left = a;
  MultiplyXForm(left, b, left);
  ExpectXForm(left, fresh);
  TPDFXForm right = b;
  MultiplyXForm(a, right, right);
  ExpectXForm(right, fresh);
}

}  // namespace
}  // namespace pdf
