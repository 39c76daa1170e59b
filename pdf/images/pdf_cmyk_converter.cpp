#include "pdf/images/pdf_cmyk_converter.h"

namespace pdf {

namespace {

inline uint8_t ClampRound(float v) {
  if (!(v > 0)) return 0;
  if (v >= 255) return 255;
  return uint8_t(v + 0.5f);
}

}  // namespace

TPDFCMYKConverter::TPDFCMYKConverter(TPDFColorManager& ColorManager) {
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
  constexpr float kScale = 1.0f / 255.0f;
  const uint8_t flip = Inverted ? 255 : 0;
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
