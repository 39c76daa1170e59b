// Fuzz target of the JBIG2 decoder. The first byte splits the input: with
// its top bit set, the next two bytes give the length of a globals block
// that follows them; the rest is the image data.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <span>
#include <vector>

#include "pdf/images/jbig2/jbig2_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  std::span<const uint8_t> input(data + 1, size - 1), globals;
  if ((data[0] & 0x80) && input.size() >= 2) {
    const size_t n = std::min<size_t>(size_t(input[0]) << 8 | input[1], input.size() - 2);
    globals = input.subspan(2, n);
    input = input.subspan(2 + n);
  }
  pdf::TZJQJBIG2Decoder decoder;
  if (decoder.LoadFromByteArray(input, globals)) {
    std::vector<uint8_t> row;
    decoder.GetScanline(decoder.Height() - 1, row);
  }
  return 0;
}
