// Fuzz target for the stream filter decoders. One target serves all of them:
// the first input byte chooses the decoder (its value modulo 8), the bytes
// after it are the stream data; the predictor and LZW variants take their
// parameters from the next four bytes first.
//
//   0 FlateDecode          4 ASCII85Decode
//   1 FlateDecodeWithPredictor   5 ASCIIHexDecode
//   2 ApplyPredictor       6 RunLengthDecode
//   3 LZW (with predictor) 7 FlateEncode, then FlateDecode (must give the input back)
//
// Every decoder runs under a small output cap, which it must respect.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "pdf/core/filters/pdf_filters.h"
#include "pdf/core/filters/pdf_lzw.h"

namespace {

constexpr std::size_t kCap = std::size_t{1} << 20;

// Decode parameters from four bytes, covering the predictors, odd and zero
// sizes and row lengths far beyond the cap.
pdf::TPDFFlateParms ParmsFrom(std::string_view& Data) {
  pdf::TPDFFlateParms parms;
  if (Data.size() < 4) return parms;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(Data[i]); };
  static constexpr int kPredictors[] = {1, 2, 10, 11, 12, 13, 14, 15, 3};
  static constexpr int kBits[] = {8, 1, 2, 4, 16, 3, 0, 32};
  parms.Predictor = kPredictors[byte(0) % 9];
  parms.Colors = byte(1) == 255 ? INT_MAX : byte(1) % 40;
  parms.BitsPerComponent = kBits[byte(2) % 8];
  parms.Columns = byte(3) == 255 ? INT_MAX : (byte(3) & 0x80 ? (byte(3) & 0x7F) * 1000 : byte(3));
  Data.remove_prefix(4);
  return parms;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const unsigned selector = data[0] % 8;
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  pdf::TPDFFilterStatus status;
  std::string out;
  switch (selector) {
    case 0:
      out = pdf::FlateDecode(rest, &status, kCap);
      break;
    case 1: {
      const pdf::TPDFFlateParms parms = ParmsFrom(rest);
      out = pdf::FlateDecodeWithPredictor(rest, parms, &status, kCap);
      break;
    }
    case 2: {
      const pdf::TPDFFlateParms parms = ParmsFrom(rest);
      out = pdf::ApplyPredictor(rest, parms, &status, kCap);
      break;
    }
    case 3: {
      const unsigned flags = rest.empty() ? 0 : static_cast<unsigned char>(rest[0]);
      if (!rest.empty()) rest.remove_prefix(1);
      const pdf::TPDFLZWParms parms = ParmsFrom(rest);
      pdf::TPDFLZWDecompressor lzw;
      lzw.SetFillOrder(flags & 1 ? pdf::TPDFLZWFillOrder::foBottom : pdf::TPDFLZWFillOrder::foTop);
      lzw.SetEarlyChange((flags & 2) == 0);
      if (flags & 4) lzw.SetInitialCodeSize(3 + (flags >> 4) % 10);
      out = lzw.Decompress(rest, parms, &status, kCap);
      // A second call on the same object starts afresh.
      if (lzw.Decompress(rest, parms, nullptr, kCap) != out) std::abort();
      break;
    }
    case 4:
      out = pdf::ASCII85Decode(rest, &status, kCap);
      break;
    case 5:
      out = pdf::ASCIIHexDecode(rest, &status, kCap);
      break;
    case 6:
      out = pdf::RunLengthDecode(rest, &status, kCap);
      break;
    case 7: {
      const std::string packed = pdf::FlateEncode(rest);
      out = pdf::FlateDecode(packed, &status, kCap);
      if (rest.size() <= kCap && (out != rest || status.Truncated || status.CapExceeded)) std::abort();
      break;
    }
  }
  if (out.size() > kCap) std::abort();
  return 0;
}
