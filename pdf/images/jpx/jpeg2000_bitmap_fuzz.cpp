// Fuzz target of the JPEG 2000 bitmap: the input is a JP2 file or a
// codestream; the first byte's low bit asks for CMYK.
#include <cstddef>
#include <cstdint>
#include <span>

#include "pdf/images/jpx/jpeg2000_bitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  pdf::TJpeg2000Bitmap bitmap;
  bitmap.SetCMYK(data[0] & 1);
  try {
    bitmap.LoadFromBytes(std::span<const uint8_t>(data + 1, size - 1));
  } catch (const pdf::EBitmapError&) {
  }
  return 0;
}
