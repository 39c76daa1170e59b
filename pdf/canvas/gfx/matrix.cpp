#include "pdf/canvas/gfx/matrix.h"

#include <cmath>

namespace pdf::gfx {

namespace {

Matrix Product(const Matrix& a, const Matrix& b) {
  return Matrix(a[0] * b[0] + a[1] * b[2], a[0] * b[1] + a[1] * b[3], a[2] * b[0] + a[3] * b[2],
                a[2] * b[1] + a[3] * b[3], a[4] * b[0] + a[5] * b[2] + b[4],
                a[4] * b[1] + a[5] * b[3] + b[5]);
}

}  // namespace

bool Matrix::IsIdentity() const {
  return fM[0] == 1 && fM[1] == 0 && fM[2] == 0 && fM[3] == 1 && fM[4] == 0 && fM[5] == 0;
}

bool Matrix::IsFinite() const {
  for (double v : fM)
    if (!std::isfinite(v)) return false;
  return true;
}

bool Matrix::IsInvertible() const {
  if (!IsFinite()) return false;
  const double det = fM[0] * fM[3] - fM[1] * fM[2];
  if (!std::isfinite(det) || det == 0) return false;
  // Relative test: a determinant tiny against the entries is singular in
  // practice and would give an inverse of absurd size.
  const double scale = std::fabs(fM[0]) + std::fabs(fM[1]) + std::fabs(fM[2]) + std::fabs(fM[3]);
  if (std::fabs(det) < 1e-12 * scale * scale) return false;
  const double inv = 1.0 / det;
  return std::isfinite(inv);
}

bool Matrix::Invert() {
  if (!IsInvertible()) return false;
  const double det = fM[0] * fM[3] - fM[1] * fM[2];
  const double m11 = fM[3] / det, m12 = -fM[1] / det, m21 = -fM[2] / det, m22 = fM[0] / det;
  const double dx = -(fM[4] * m11 + fM[5] * m21);
  const double dy = -(fM[4] * m12 + fM[5] * m22);
  const Matrix r(m11, m12, m21, m22, dx, dy);
  if (!r.IsFinite()) return false;
  *this = r;
  return true;
}

void Matrix::Multiply(const Matrix& other, MatrixOrder order) {
  *this = order == MatrixOrder::Prepend ? Product(other, *this) : Product(*this, other);
}

void Matrix::Scale(double sx, double sy, MatrixOrder order) { Multiply(Matrix(sx, 0, 0, sy, 0, 0), order); }

void Matrix::Translate(double dx, double dy, MatrixOrder order) { Multiply(Matrix(1, 0, 0, 1, dx, dy), order); }

PointF Matrix::Transform(PointF p) const {
  double x = p.X, y = p.Y;
  Transform(x, y);
  return PointF{float(x), float(y)};
}

void Matrix::Transform(double& x, double& y) const {
  const double nx = fM[0] * x + fM[2] * y + fM[4];
  const double ny = fM[1] * x + fM[3] * y + fM[5];
  x = nx;
  y = ny;
}

cairo_matrix_t Matrix::ToCairo() const {
  cairo_matrix_t m;
  cairo_matrix_init(&m, fM[0], fM[1], fM[2], fM[3], fM[4], fM[5]);
  return m;
}

}  // namespace pdf::gfx
