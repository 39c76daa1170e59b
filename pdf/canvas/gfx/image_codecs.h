// Decoding and encoding of image files for the drawing layer: BMP (own
// reader), PNG (libpng), JPEG (libjpeg-turbo) and multi-page TIFF (libtiff),
// and PNG encoding. Every decoder reads from memory with bounded reads,
// checks sizes against the bitmap limits before allocating pixels, and
// reports malformed data as failure; none writes to the console.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "pdf/canvas/bitmap.h"

namespace pdf::gfx {

enum class ImageFormat { Unknown, Bmp, Png, Jpeg, Tiff };

ImageFormat SniffImageFormat(std::span<const uint8_t> data);

struct ImageHeader {
  int Width = 0;
  int Height = 0;
  unsigned FrameCount = 1;
};

// Size of one frame and the number of frames, without decoding pixels.
bool ReadImageHeader(ImageFormat format, std::span<const uint8_t> data, unsigned frame, ImageHeader& header,
                     std::string* error);

// Decodes one frame into a bitmap in its natural format: palette images keep
// their palette (1-bit images stay 1-bit, transparency goes into the palette
// entries' alpha), grey images become 8-bit with a grey palette, colour images
// 24-bit, images with an alpha channel 32-bit with defined alpha.
bool DecodeImage(ImageFormat format, std::span<const uint8_t> data, unsigned frame, TBitmap& out,
                 std::string* error);

// PNG of a bitmap: 1-bit and 8-bit bitmaps as palette images with exactly
// their palette entries (a tRNS chunk only when an entry is not opaque),
// 24-bit as RGB, 32-bit as RGBA when its alpha is defined, else RGB.
bool EncodePng(const TBitmap& bitmap, std::vector<uint8_t>& out, std::string* error);

// The codecs one by one (used by the functions above).
bool ReadPngHeader(std::span<const uint8_t> data, ImageHeader& header, std::string* error);
bool DecodePng(std::span<const uint8_t> data, TBitmap& out, std::string* error);
bool ReadJpegHeader(std::span<const uint8_t> data, ImageHeader& header, std::string* error);
bool DecodeJpeg(std::span<const uint8_t> data, TBitmap& out, std::string* error);
bool ReadTiffHeader(std::span<const uint8_t> data, unsigned frame, ImageHeader& header, std::string* error);
bool DecodeTiff(std::span<const uint8_t> data, unsigned frame, TBitmap& out, std::string* error);

}  // namespace pdf::gfx
