#include "pdf/images/pdf_cmyk_converter.h"

#include <cmath>

namespace pdf {

namespace {

inline uint8_t ClampRound(float v) {
  if (!(v > 0)) return 0;
  if (v >= 255) return 255;
  return uint8_t(v + 0.5f);
}

}  // namespace

namespace {

// The value of the sixteen-product sum at (c, m, y, k).
double Multilinear(const float* a, double c, double m, double y, double k) {
  const double mono[8] = {1, c, m, c * m, y, c * y, m * y, c * m * y};
  double v = 0;
  for (int i = 0; i < 8; ++i) v += a[i] * mono[i] + a[8 + i] * mono[i] * k;
  return v;
}

}  // namespace

TPDFCMYKConverter::TPDFCMYKConverter(TPDFColorManager& ColorManager) {
  // The coefficients of the ink products from the sixteen corners (subset
  // sums with alternating signs), then a check inside the cube.
  double corner[16][3];
  for (int i = 0; i < 16; ++i) {
    TPDFCMYKColor in{double(i & 1), double((i >> 1) & 1), double((i >> 2) & 1), double((i >> 3) & 1)};
    const TPDFRGBColor rgb = ColorManager.CMYK2RGB(in);
    corner[i][0] = rgb.Red * 255, corner[i][1] = rgb.Green * 255, corner[i][2] = rgb.Blue * 255;
  }
  for (int ch = 0; ch < 3; ++ch)
    for (int s = 0; s < 16; ++s) {
      double sum = 0;
      for (int t = 0; t < 16; ++t)
        if ((t & s) == t) sum += (__builtin_popcount(unsigned(s ^ t)) & 1 ? -1 : 1) * corner[t][ch];
      FProducts[ch][s] = float(sum);
    }
  FMultilinear = true;
  static constexpr double kProbes[][4] = {
      {0.5, 0.5, 0.5, 0.5}, {0.3, 0.6, 0.2, 0.7}, {0.9, 0.1, 0.4, 0.2}, {0.2, 0.8, 0.7, 0.1}, {0.05, 0.95, 0.35, 0.6}};
  for (const auto& p : kProbes) {
    TPDFCMYKColor in{p[0], p[1], p[2], p[3]};
    const TPDFRGBColor rgb = ColorManager.CMYK2RGB(in);
    const double want[3] = {rgb.Red * 255, rgb.Green * 255, rgb.Blue * 255};
    for (int ch = 0; ch < 3; ++ch)
      if (std::fabs(Multilinear(FProducts[ch], p[0], p[1], p[2], p[3]) - want[ch]) > 0.01) FMultilinear = false;
  }

  for (int k = 0; k < 256; ++k) {
    double f[8][3];  // corner (c, m, y) at index c + 2m + 4y
    for (int corner = 0; corner < 8; ++corner) {
      TPDFCMYKColor in{double(corner & 1), double((corner >> 1) & 1), double((corner >> 2) & 1), k / 255.0};
      const TPDFRGBColor rgb = ColorManager.CMYK2RGB(in);
      f[corner][0] = rgb.Red * 255;
      f[corner][1] = rgb.Green * 255;
      f[corner][2] = rgb.Blue * 255;
    }
    for (int ch = 0; ch < 3; ++ch) {
      const double f000 = f[0][ch], f100 = f[1][ch], f010 = f[2][ch], f110 = f[3][ch];
      const double f001 = f[4][ch], f101 = f[5][ch], f011 = f[6][ch], f111 = f[7][ch];
      float* a = FTable[size_t(k)].V[ch];
      a[0] = float(f000);
      a[1] = float(f100 - f000);
      a[2] = float(f010 - f000);
      a[3] = float(f001 - f000);
      a[4] = float(f110 - f100 - f010 + f000);
      a[5] = float(f101 - f100 - f001 + f000);
      a[6] = float(f011 - f010 - f001 + f000);
      a[7] = float(f111 - f110 - f101 - f011 + f100 + f010 + f001 - f000);
    }
  }
}

void TPDFCMYKConverter::ToBGR(const uint8_t* CMYK, uint8_t* BGR, size_t Count, bool Inverted) const {
  if (FMultilinear)
    ToBGRMultilinear(CMYK, BGR, Count, Inverted ? 255 : 0);
  else
    ToBGRTable(CMYK, BGR, Count, Inverted ? 255 : 0);
}

void TPDFCMYKConverter::ToBGRMultilinear(const uint8_t* CMYK, uint8_t* BGR, size_t Count, uint8_t Flip) const {
  // Blocks of planar values: the ink products once, then each channel.
  constexpr size_t kBlock = 256;
  constexpr float kScale = 1.0f / 255.0f;
  alignas(32) float c[kBlock], m[kBlock], y[kBlock], k[kBlock], cm[kBlock], cy[kBlock], my[kBlock], cmy[kBlock];
  alignas(32) uint8_t out[3][kBlock];
  while (Count > 0) {
    const size_t n = Count < kBlock ? Count : kBlock;
    for (size_t i = 0; i < n; ++i) {
      c[i] = float(CMYK[4 * i] ^ Flip) * kScale;
      m[i] = float(CMYK[4 * i + 1] ^ Flip) * kScale;
      y[i] = float(CMYK[4 * i + 2] ^ Flip) * kScale;
      k[i] = float(CMYK[4 * i + 3] ^ Flip) * kScale;
    }
    for (size_t i = 0; i < n; ++i) {
      cm[i] = c[i] * m[i];
      cy[i] = c[i] * y[i];
      my[i] = m[i] * y[i];
      cmy[i] = cm[i] * y[i];
    }
    for (int ch = 0; ch < 3; ++ch) {
      const float* a = FProducts[ch];
      const float a0 = a[0], a1 = a[1], a2 = a[2], a3 = a[3], a4 = a[4], a5 = a[5], a6 = a[6], a7 = a[7];
      const float b0 = a[8], b1 = a[9], b2 = a[10], b3 = a[11], b4 = a[12], b5 = a[13], b6 = a[14], b7 = a[15];
      uint8_t* o = out[ch];
      for (size_t i = 0; i < n; ++i) {
        const float low = a0 + a1 * c[i] + a2 * m[i] + a3 * cm[i] + a4 * y[i] + a5 * cy[i] + a6 * my[i] + a7 * cmy[i];
        const float high = b0 + b1 * c[i] + b2 * m[i] + b3 * cm[i] + b4 * y[i] + b5 * cy[i] + b6 * my[i] + b7 * cmy[i];
        float v = low + high * k[i] + 0.5f;
        v = v < 0.0f ? 0.0f : v;
        v = v > 255.0f ? 255.0f : v;
        o[i] = uint8_t(int(v));
      }
    }
    for (size_t i = 0; i < n; ++i) {
      BGR[3 * i] = out[2][i];
      BGR[3 * i + 1] = out[1][i];
      BGR[3 * i + 2] = out[0][i];
    }
    CMYK += 4 * n;
    BGR += 3 * n;
    Count -= n;
  }
}

void TPDFCMYKConverter::ToBGRTable(const uint8_t* CMYK, uint8_t* BGR, size_t Count, uint8_t Flip) const {
  constexpr float kScale = 1.0f / 255.0f;
  const uint8_t flip = Flip;
  for (size_t i = 0; i < Count; ++i, CMYK += 4, BGR += 3) {
    const float c = float(CMYK[0] ^ flip) * kScale, m = float(CMYK[1] ^ flip) * kScale,
                y = float(CMYK[2] ^ flip) * kScale;
    const TCoefficients& t = FTable[CMYK[3] ^ flip];
    const float cm = c * m, cy = c * y, my = m * y, cmy = cm * y;
    for (int ch = 0; ch < 3; ++ch) {
      const float* a = t.V[ch];
      const float v = a[0] + c * a[1] + m * a[2] + y * a[3] + cm * a[4] + cy * a[5] + my * a[6] + cmy * a[7];
      BGR[2 - ch] = ClampRound(v);
    }
  }
}

TColor TPDFCMYKConverter::ToColor(uint8_t C, uint8_t M, uint8_t Y, uint8_t K) const {
  const uint8_t in[4] = {C, M, Y, K};
  uint8_t bgr[3];
  ToBGR(in, bgr, 1);
  return TColor{bgr[2]} | (TColor{bgr[1]} << 8) | (TColor{bgr[0]} << 16);
}

}  // namespace pdf
