#pragma once
// LZW decompression in the TIFF and PDF variant: a clear code 2^(width-1)
// (256 at the initial 9 bits), an end-of-data code one above it, code widths
// growing up to 12 bits, optionally one code early ("early change").
//
// Decompress never raises and never reads outside its input. Output is
// bounded by Cap (the first Cap bytes are returned, CapExceeded is set).
// Input that ends before the end-of-data code, or a code whose bits run past
// the end of the input, ends decoding with the bytes so far and sets
// Truncated. A code above the next free table entry is decoded like the
// next free one (the previous entry plus its own first byte).
//
// A decompressor may be used for several inputs; every call starts from a
// fresh state. The code table lives inside the object, so one decompressor
// is used by one thread at a time.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "pdf/core/filters/pdf_filters.h"

namespace pdf {

enum class TPDFLZWFillOrder {
  foBottom,  // codes are read least significant bit first
  foTop,     // most significant bit first (the order of PDF streams)
};

class TPDFLZWDecompressor {
 public:
  TPDFLZWDecompressor() = default;
  TPDFLZWDecompressor(const TPDFLZWDecompressor&) = delete;
  TPDFLZWDecompressor& operator=(const TPDFLZWDecompressor&) = delete;

  TPDFLZWFillOrder GetFillOrder() const { return FFillOrder; }
  void SetFillOrder(TPDFLZWFillOrder Value) { FFillOrder = Value; }
  bool GetEarlyChange() const { return FEarlyChange; }
  void SetEarlyChange(bool Value) { FEarlyChange = Value; }
  // Initial code width in bits; values outside 3..12 are taken as 9.
  uint32_t GetInitialCodeSize() const { return FInitialCodeSize; }
  void SetInitialCodeSize(uint32_t Value) { FInitialCodeSize = Value; }

  // The decompressed bytes, no predictor.
  std::string Decompress(std::string_view Input, TPDFFilterStatus* Status = nullptr,
                         std::size_t Cap = kDefaultFilterOutputCap);
  // The decompressed bytes with the predictor of Parms reversed
  // (ApplyPredictor: TIFF and PNG predictors alike).
  std::string Decompress(std::string_view Input, const TPDFLZWParms& Parms, TPDFFilterStatus* Status = nullptr,
                         std::size_t Cap = kDefaultFilterOutputCap);

 private:
  static constexpr int kTableSize = 4096;

  void Reset(std::string_view Input);
  // The next code, or FEOICode once the input is used up.
  uint32_t ReadCode();
  void SetWidth(uint32_t Width);
  // Appends Bytes to the output within the cap; false once the cap is hit.
  bool Emit(std::string_view Bytes);

  TPDFLZWFillOrder FFillOrder = TPDFLZWFillOrder::foTop;
  bool FEarlyChange = false;
  uint32_t FInitialCodeSize = 9;

  // State of one call.
  uint32_t FCodeSize = 9;
  std::string_view FInput;
  uint64_t FBitPos = 0;  // absolute bit position of the next code
  uint32_t FBitMask = 0;
  uint32_t FEOICode = 0;
  uint32_t FClearCode = 0;
  uint32_t FNextCode = 0;
  uint32_t FChangeCode = 0;
  bool FInputExhausted = false;
  std::string FOutput;
  std::size_t FCap = 0;
  TPDFFilterStatus* FStatus = nullptr;
  std::array<std::string, kTableSize> FDictionary;
};

}  // namespace pdf
