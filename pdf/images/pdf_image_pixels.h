// Helpers of the image decoder: rows of any bitmap format as blue,
// green, red bytes, the alpha a mask bitmap gives, and nearest-neighbour
// scaling to an exact size, and the numbers of a Decode text.
#pragma once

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

// The leading numbers of an array text ("[ 1 0 ]" gives 1, 0); reading
// stops at the first item that is no number, and after 64 numbers.
std::vector<double> NumbersOfArrayText(const std::string& Text);

}  // namespace pdf
