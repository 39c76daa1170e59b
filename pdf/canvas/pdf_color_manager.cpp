#include "pdf/canvas/pdf_color_manager.h"

#include <cmath>
#include <initializer_list>

namespace pdf {

uint8_t ClampToByte(double v) {
  if (v > 1) v = 1;
  if (!(v >= 0)) v = 0;
  return static_cast<uint8_t>(std::nearbyint(v * 255));
}

TColor PackRGB(double R, double G, double B) {
  return TColor{ClampToByte(R)} | (TColor{ClampToByte(G)} << 8) | (TColor{ClampToByte(B)} << 16);
}

TPDFRGBColor TPDFSimpleColorManager::CMYK2RGB(TPDFCMYKColor& In) {
  const double C = In.Cyan, M = In.Magenta, Y = In.Yellow, K = In.Black;
  TPDFRGBColor r;
  if (!FFixedGamma) {
    r.Red = 1 - std::fmin(1, K + (1 - K) * C);
    r.Green = 1 - std::fmin(1, K + (1 - K) * M);
    r.Blue = 1 - std::fmin(1, K + (1 - K) * Y);
    return r;
  }
  const double CM = C * M, CK = C * K, KM = K * M, KY = K * Y, MY = M * Y, CY = C * Y;
  const double CKM = CK * M, CKY = CK * Y, CMY = CM * Y, KMY = KM * Y, CKMY = CKM * Y;
  r.Red = 1 - C - 0.8627 * K - 0.0745 * M + 0.2549 * CM + 0.8627 * CK + 0.0784 * KM - 0.0275 * KY + 0.0039 * MY -
          0.2588 * CKM + 0.0275 * CKY + 0.0275 * CMY + 0.0157 * KMY - 0.0471 * CKMY;
  r.Green = 1 - M - 0.8784 * K - 0.051 * Y - 0.3216 * C + 0.2588 * CK + 0.5138 * CM + 0.8784 * KM + 0.0236 * CY +
            0.0314 * KY + 0.1608 * MY - 0.451 * CKM + 0.0117 * CKY - 0.1137 * CMY - 0.1412 * KMY + 0.0784 * CKMY;
  r.Blue = 1 - Y - 0.8745 * K - 0.451 * M - 0.0627 * C + 0.0784 * CK + 0.0862 * CM + 0.3255 * KM + 0.5176 * CY +
           0.8745 * KY + 0.451 * MY - 0.0941 * CKM - 0.5333 * CKY - 0.3176 * CMY - 0.3255 * KMY + 0.3255 * CKMY;
  return r;
}

TColor TPDFSimpleColorManager::RGB2Color(TPDFRGBColor& C) {
  for (double* v : {&C.Red, &C.Green, &C.Blue}) {
    if (*v > 1) *v = 1;
    if (!(*v >= 0)) *v = 0;
  }
  return PackRGB(C.Red, C.Green, C.Blue);
}

bool TPDFSimpleColorManager::SetWhitePoint(double WX, double WY, double WZ) {
  if (WX > 0 && WY == 1 && WZ > 0 && std::isfinite(WX) && std::isfinite(WZ)) {
    FWhitePoint[0] = WX;
    FWhitePoint[1] = WY;
    FWhitePoint[2] = WZ;
    return true;
  }
  FWhitePoint[0] = kD65[0];
  FWhitePoint[1] = kD65[1];
  FWhitePoint[2] = kD65[2];
  return false;
}

void TPDFSimpleColorManager::SetLabRange(double aMin, double aMax, double bMin, double bMax) {
  FLabRange[0] = aMin;
  FLabRange[1] = aMax;
  FLabRange[2] = bMin;
  FLabRange[3] = bMax;
}

TPDFXYZColor TPDFSimpleColorManager::Lab2XYZ(TPDFLabColor& C) const {
  if (!(C.L >= 0)) C.L = 0;
  if (C.L > 100) C.L = 100;
  if (!(C.a >= FLabRange[0])) C.a = FLabRange[0];
  if (C.a > FLabRange[1]) C.a = FLabRange[1];
  if (!(C.b >= FLabRange[2])) C.b = FLabRange[2];
  if (C.b > FLabRange[3]) C.b = FLabRange[3];
  const double fy = (C.L + 16) / 116, fx = C.a / 500 + fy, fz = fy - C.b / 200;
  auto g = [](double f) { return f < 0.20689655172413793 ? (f - 0.13793103448275862) * 0.12841854934601665 : f * f * f; };
  return {g(fx) * FWhitePoint[0], g(fy) * FWhitePoint[1], g(fz) * FWhitePoint[2]};
}

TPDFRGBColor TPDFSimpleColorManager::XYZ2RGB(TPDFXYZColor& C) const {
  auto channel = [](double v) {
    v = v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
    if (!(v >= 0)) v = 0;
    if (v > 1) v = 1;
    return v;
  };
  TPDFRGBColor r;
  r.Red = channel(2.0416 * C.X - 0.565 * C.Y - 0.3447 * C.Z);
  r.Green = channel(-0.9692 * C.X + 1.876 * C.Y + 0.0416 * C.Z);
  r.Blue = channel(0.0134 * C.X - 0.1184 * C.Y + 1.0152 * C.Z);
  return r;
}

namespace {

// Bradford chromatic adaptation of xyz from the white point src to D65.
TPDFXYZColor AdaptToD65(const TPDFXYZColor& xyz, const double* src) {
  static constexpr double M[3][3] = {{0.8951, 0.2664, -0.1614}, {-0.7502, 1.7135, 0.0367}, {0.0389, -0.0685, 1.0296}};
  static constexpr double Minv[3][3] = {
      {0.9869929, -0.1470543, 0.1599627}, {0.4323053, 0.5183603, 0.0492912}, {-0.0085287, 0.0400428, 0.9684867}};
  const double* dst = TPDFSimpleColorManager::kD65;
  const double in[3] = {xyz.X, xyz.Y, xyz.Z};
  double cone[3];
  for (int i = 0; i < 3; ++i) {
    const double s = M[i][0] * src[0] + M[i][1] * src[1] + M[i][2] * src[2];
    const double d = M[i][0] * dst[0] + M[i][1] * dst[1] + M[i][2] * dst[2];
    cone[i] = (M[i][0] * in[0] + M[i][1] * in[1] + M[i][2] * in[2]) * d / s;
  }
  double out[3];
  for (int i = 0; i < 3; ++i) out[i] = Minv[i][0] * cone[0] + Minv[i][1] * cone[1] + Minv[i][2] * cone[2];
  return {out[0], out[1], out[2]};
}

}  // namespace

TPDFRGBColor TPDFSimpleColorManager::Lab2RGB(TPDFLabColor& C) {
  TPDFXYZColor xyz = Lab2XYZ(C);
  if (FWhitePoint[0] != kD65[0] || FWhitePoint[2] != kD65[2]) xyz = AdaptToD65(xyz, FWhitePoint);
  return XYZ2RGB(xyz);
}

}  // namespace pdf
