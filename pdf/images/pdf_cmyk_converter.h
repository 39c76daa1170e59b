// Fast conversion of 8-bit CMYK pixels to RGB through a colour manager.
//
// The manager's CMYK2RGB is sampled once per black level at the eight
// corners of the cyan-magenta-yellow cube, and each pixel is interpolated
// trilinearly in cyan, magenta and yellow from the table of its black level.
// For a conversion that is linear in each ink separately (the engine's
// CMYK polynomial and the naive complement both are) this gives the
// manager's own result; a pixel costs a few multiplications instead of a
// call with a polynomial of fifteen terms.
//
// A converter is built for one manager setting and is read-only afterwards.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "pdf/canvas/pdf_color_manager.h"

namespace pdf {

class TPDFCMYKConverter {
 public:
  explicit TPDFCMYKConverter(TPDFColorManager& ColorManager);

  // Count pixels of four bytes (cyan, magenta, yellow, black; 0 = no ink)
  // to three bytes each in blue, green, red order. With Inverted the bytes
  // are read as 255 minus the ink amount.
  void ToBGR(const uint8_t* CMYK, uint8_t* BGR, size_t Count, bool Inverted = false) const;
  // One pixel of ink amounts 0..255 as a colour value (0x00BBGGRR).
  TColor ToColor(uint8_t C, uint8_t M, uint8_t Y, uint8_t K) const;

 private:
  // Per black level and output channel (red, green, blue) the coefficients
  // of 1, c, m, y, cm, cy, my, cmy (c, m, y in 0..1), scaled to 0..255.
  struct TCoefficients {
    float V[3][8];
  };
  std::array<TCoefficients, 256> FTable;
};

}  // namespace pdf
