// Fast conversion of 8-bit CMYK pixels to RGB through a colour manager.
//
// A conversion that is linear in each ink separately (the engine's CMYK
// polynomial and the naive complement both are) is a sum of sixteen products
// of inks; their coefficients are found from the manager's results at the
// sixteen corners of the CMYK cube, checked at points inside it, and pixels
// are then converted in blocks the compiler vectorises. Any other manager is
// sampled once per black level at the eight corners of the cyan-magenta-
// yellow cube, and each pixel is interpolated trilinearly in cyan, magenta
// and yellow from the table of its black level. Either way a pixel costs a
// few multiplications instead of a call with a polynomial of fifteen terms.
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
  void ToBGRMultilinear(const uint8_t* CMYK, uint8_t* BGR, size_t Count, uint8_t Flip) const;
  void ToBGRTable(const uint8_t* CMYK, uint8_t* BGR, size_t Count, uint8_t Flip) const;

  // The conversion is linear in each ink: per output channel (red, green,
  // blue) the coefficients of the sixteen ink products, scaled to 0..255,
  // in the order 1, c, m, cm, y, cy, my, cmy, then the same times k.
  bool FMultilinear = false;
  float FProducts[3][16];
  // Per black level and output channel (red, green, blue) the coefficients
  // of 1, c, m, y, cm, cy, my, cmy (c, m, y in 0..1), scaled to 0..255.
  struct TCoefficients {
    float V[3][8];
  };
  std::array<TCoefficients, 256> FTable;
};

}  // namespace pdf
