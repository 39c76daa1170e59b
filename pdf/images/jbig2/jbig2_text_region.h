// The text region decoding procedure of the JBIG2 decoder: symbol instances
// placed strip by strip, arithmetic or Huffman coded, optionally refined.
// Text region segments and the aggregate symbols of symbol dictionaries use it.
#pragma once

#include <cstdint>
#include <vector>

#include "pdf/images/jbig2/jbig2_arithmetic_decoder.h"
#include "pdf/images/jbig2/jbig2_bitmap.h"
#include "pdf/images/jbig2/jbig2_huffman_decoder.h"
#include "pdf/images/jbig2/jbig2_stream_reader.h"

namespace pdf::jbig2 {

struct TTextRegionParams {
  bool Huffman = false;
  bool Refine = false;
  uint32_t NumInstances = 0;
  int LogStrips = 0;
  int DefPixel = 0;
  TCombOp CombOp = TCombOp::Or;
  bool Transposed = false;
  int RefCorner = 1;  // 0 bottom left, 1 top left, 2 bottom right, 3 top right
  int DSOffset = 0;
  const std::vector<TJBIG2Bitmap*>* Symbols = nullptr;
  int SymCodeLen = 0;
  // Huffman symbol ID codes; null: SymCodeLen plain bits.
  const THuffmanTable* SymbolCodes = nullptr;
  const THuffmanTable *FS = nullptr, *DS = nullptr, *DT = nullptr, *RDW = nullptr, *RDH = nullptr,
                      *RDX = nullptr, *RDY = nullptr, *RSize = nullptr;
  int RTemplate = 0;
  int RATX[2] = {-1, -1}, RATY[2] = {-1, -1};
};

// Decodes into Region (sized by the caller). Arithmetic fields come from
// Arith (its integer and refinement contexts prepared by the caller);
// Huffman fields from Reader, which also holds the data of Huffman-mode
// refinements.
void DecodeTextRegion(TArithmeticDecoder& Arith, TStreamReader& Reader, const TTextRegionParams& P,
                      TJBIG2Bitmap& Region, TJBIG2BitmapFactory& Factory);

}  // namespace pdf::jbig2
