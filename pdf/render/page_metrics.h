#pragma once
// Pixel comparison of two renderings of one page, as the comparison harness
// and the renderer's fixture tests measure it:
//  - A: the share of channel values that differ by more than 64 from every
//    value of the same channel within one pixel around the same place in
//    the other picture (both ways; absorbs a one-pixel shift and edge
//    antialiasing);
//  - B: the mean absolute channel difference after both pictures are
//    reduced by averaging 4 x 4 blocks (absorbs differences of image
//    sampling).
// Pictures of different sizes are compared over their common area.

#include <cstdint>
#include <string>
#include <vector>

namespace pdf {

// An 8-bit RGB picture, rows top-down.
struct TRGBPicture {
  int Width = 0, Height = 0;
  std::vector<uint8_t> Pixels;  // Width x Height x 3

  // Reads a binary PPM (P6, maxval 255) file; false when it is none.
  bool LoadPPM(const std::string& FileName);
  // Reads BMP file bytes (through the engine's bitmap reader); false when invalid.
  bool LoadBMP(const std::string& Bytes);
  uint8_t At(int X, int Y, int Channel) const { return Pixels[(size_t(Y) * size_t(Width) + size_t(X)) * 3 + size_t(Channel)]; }
};

struct TPageMetrics {
  bool SameSize = false;
  double ShareOff = 0;  // metric A, 0..1
  double MeanError = 0; // metric B, 0..255
  double RawShareOff = 0;  // share of channel values differing by more than 64 in place
};

TPageMetrics ComparePictures(const TRGBPicture& A, const TRGBPicture& B);

}  // namespace pdf
