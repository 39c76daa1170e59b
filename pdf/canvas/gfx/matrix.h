// Affine matrix of the drawing layer: m11 m12 m21 m22 dx dy, points as row
// vectors on the left (x' = m11*x + m21*y + dx, y' = m12*x + m22*y + dy).
#pragma once

#include <cairo.h>

#include "pdf/canvas/gfx/types.h"

namespace pdf::gfx {

class Matrix {
 public:
  Matrix() = default;
  Matrix(double m11, double m12, double m21, double m22, double dx, double dy)
      : fM{m11, m12, m21, m22, dx, dy} {}

  double operator[](int i) const { return fM[i]; }
  bool IsIdentity() const;
  bool IsFinite() const;
  // Invertible with a determinant that is finite and not vanishingly small.
  bool IsInvertible() const;
  // Replaces this by its inverse; false (and unchanged) when singular.
  bool Invert();
  // Prepend: this = other x this (other applies first); Append: this = this x other.
  void Multiply(const Matrix& other, MatrixOrder order);
  void Scale(double sx, double sy, MatrixOrder order);
  void Translate(double dx, double dy, MatrixOrder order);
  PointF Transform(PointF p) const;
  void Transform(double& x, double& y) const;
  cairo_matrix_t ToCairo() const;

 private:
  double fM[6] = {1, 0, 0, 1, 0, 0};
};

}  // namespace pdf::gfx
