// Fuzz target of the fax decoder. The first four bytes choose the
// parameters: K (<0, 0, >0), EncodedByteAlign, fill mode, fill order, and a
// width (1..2048) and height (1..512); the rest is the coded data.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "pdf/images/ccitt/ccitt_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const uint8_t flags = data[0];
  const int width = 1 + ((data[1] | (data[2] & 0x07) << 8));
  const int height = 1 + (data[3] | (data[2] & 0x08) << 5);
  const int k = (flags & 3) == 0 ? -1 : (flags & 3) == 1 ? 0 : 1;
  const bool align = flags & 4, fill = flags & 8;
  const int fillOrder = flags & 16 ? 2 : 1;
  const std::span<const uint8_t> coded(data + 4, size - 4);
  pdf::TZJQCCITTDecoder decoder(width, height, fillOrder, align, fill, 1);
  std::vector<uint8_t> buffer;
  if (k < 0) {
    decoder.DecodeT6(buffer, coded);
  } else if (k == 0) {
    decoder.DecodeT41D(buffer, coded);
  } else {
    try {
      decoder.DecodeT42D(buffer, coded);
    } catch (const pdf::ECCITTError&) {
    }
  }
  return 0;
}
