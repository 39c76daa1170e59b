// The bitmap decoding procedures of the JBIG2 decoder: generic regions
// (arithmetic templates 0-3 with adaptive pixels and typical prediction, or
// MMR) and generic refinement regions (templates 0 and 1 with typical
// prediction).
#pragma once

#include <cstdint>

#include "pdf/images/jbig2/jbig2_arithmetic_decoder.h"
#include "pdf/images/jbig2/jbig2_bitmap.h"

namespace pdf::jbig2 {

struct TGenericRegionParams {
  int Template = 0;
  bool TPGDON = false;
  // Grid cells not to decode (pixels stay 0); null for none.
  const TJBIG2Bitmap* Skip = nullptr;
  // Adaptive template pixels A1..A4 (template 0) or A1 (templates 1-3).
  int ATX[4] = {3, -3, 2, -2};
  int ATY[4] = {-1, -1, -2, -2};
};

// Arithmetic generic region decoding into Bitmap, which must be all 0.
void DecodeGenericRegion(TArithmeticDecoder& Decoder, const TGenericRegionParams& Params, TJBIG2Bitmap& Bitmap,
                         TJBIG2Budget& Budget);

struct TRefinementParams {
  int Template = 0;
  bool TPGRON = false;
  const TJBIG2Bitmap* Reference = nullptr;
  int64_t DX = 0, DY = 0;
  // Adaptive pixels of template 0: RA1 on the bitmap being decoded, RA2 on
  // the reference.
  int ATX[2] = {-1, -1};
  int ATY[2] = {-1, -1};
};

// Generic refinement region decoding into Bitmap, which must be all 0.
void DecodeRefinementRegion(TArithmeticDecoder& Decoder, const TRefinementParams& Params, TJBIG2Bitmap& Bitmap,
                            TJBIG2Budget& Budget);

}  // namespace pdf::jbig2
