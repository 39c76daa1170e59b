/*
 * Turns a 24-bit catalog bitmap into an opaque Qt ARGB32 image, one pixel at a time.
 */
#include "ui/renderers/bitmap_convert.h"

namespace ui {

QImage toImage32(const catalog::sys::Bitmap24& bitmap) {
  if (bitmap.empty()) return {};
  QImage image(bitmap.width(), bitmap.height(), QImage::Format_ARGB32);
  for (int y = 0; y < bitmap.height(); ++y) {
    const uint8_t* in = bitmap.row(y);
    auto* out = reinterpret_cast<uint32_t*>(image.scanLine(y));
    // Byte 0 goes to the low byte (blue), byte 2 to red, and alpha is forced to 0xFF.
    for (int x = 0; x < bitmap.width(); ++x, in += 3)
      out[x] = 0xFF000000u | uint32_t(in[2]) << 16 | uint32_t(in[1]) << 8 | in[0];
  }
  return image;
}

}  // namespace ui
