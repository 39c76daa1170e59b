// Helpers of the image decoder: rows of any bitmap format as blue,
// green, red bytes, the alpha a mask bitmap gives, and nearest-neighbour
// scaling to an exact size, and the numbers of a Decode text.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "pdf/canvas/bitmap.h"

namespace pdf {

// Row Y of the bitmap as Width x 3 bytes (blue, green, red); indexed
// formats through their palette (indices beyond it black).
void ExpandRowBGR(const TBitmap& Bitmap, int Y, uint8_t* BGR);
// Row Y of a mask as one byte per pixel: its first (blue) byte.
void MaskRowBlue(const TBitmap& Mask, int Y, uint8_t* Out);
// The bitmap scaled to exactly Width x Height by nearest neighbour
// (source pixel floor((x + 0.5) * sourceWidth / Width)), in the same format
// with the same palette. Raises EBitmapError beyond the bitmap limits.
TBitmap ScaleBitmapNearest(const TBitmap& Source, int Width, int Height);

// Whole factors by which an image of Side pixels drawn across Drawn device
// pixels can be reduced and still cover them: floor(Side / Drawn), at least
// 1; 1 when Drawn is not positive (the size drawn is unknown).
int WholeReduction(int Side, double Drawn);

// Reduces an image by whole factors while its rows arrive: each block of
// FX x FY source pixels (fewer at the right and bottom edges) becomes the
// average of its values. Rows are given as Channels bytes a pixel (1: grey
// or alpha, 3: blue, green, red; 4: the same with alpha). The result is an
// 8-bit bitmap with a grey palette (1 channel), 24-bit (3) or 32-bit with
// defined alpha (4). Only the reduced rows are held.
class TBoxReducer {
 public:
  // Raises EBitmapError when the reduced bitmap is beyond the limits.
  TBoxReducer(int SourceWidth, int SourceHeight, int FX, int FY, int Channels);
  void AddRow(const uint8_t* Values);
  // The reduced bitmap (rows never added read as 0).
  TBitmap Result();
  int Width() const { return fOut.Width(); }
  int Height() const { return fOut.Height(); }

 private:
  void Flush();

  int fSourceWidth, fSourceHeight, fFX, fFY, fChannels;
  int fRow = 0, fRowsInBlock = 0;
  std::vector<uint32_t> fSums;
  TBitmap fOut;
};

// The bitmap reduced by whole factors through a TBoxReducer: grey indexed
// bitmaps (every palette entry grey) and one-channel data become 8-bit grey,
// indexed bitmaps with transparent entries and 32-bit bitmaps with defined
// alpha 32-bit with alpha, other bitmaps 24-bit.
TBitmap ReduceBitmapBox(const TBitmap& Source, int FX, int FY);

// The Decode ranges of Components components as byte tables (sample byte
// to decoded byte, both 0..255); empty when the array is missing, too short
// or maps every component onto itself.
std::vector<std::array<uint8_t, 256>> DecodeByteTables(const std::string& Decode, int Components);

// The leading numbers of an array text ("[ 1 0 ]" gives 1, 0); reading
// stops at the first item that is no number, and after 64 numbers.
std::vector<double> NumbersOfArrayText(const std::string& Text);

}  // namespace pdf
