// MMR decoding of the JBIG2 decoder: two-dimensional fax coding (ITU-T T.6)
// of whole bitmaps, with the code words of the fax decoder's tables. Unlike
// the fax decoder it reports how much data a bitmap took, which halftone
// regions and symbol dictionaries need to find the data that follows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "pdf/images/jbig2/jbig2_bitmap.h"

namespace pdf::jbig2 {

class TMMRDecoder {
 public:
  // Decodes the rows of Bitmap (all 0 beforehand; black runs set pixels)
  // from Data. Decoding ends early at an end-of-block code, at a code that
  // is not valid, or when the data runs out; rows not reached stay 0.
  // Returns the bits consumed, an end-of-block code after the last row
  // included.
  static uint64_t Decode(std::span<const uint8_t> Data, TJBIG2Bitmap& Bitmap, TJBIG2Budget& Budget);
};

}  // namespace pdf::jbig2
