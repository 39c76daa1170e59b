// JPEG files to 24-bit bitmaps and back, through libjpeg-turbo.
//
// The decoder can scale in the DCT domain (by n/8, n = 1..8): asked for a
// minimum size, it decodes only as much detail as that size needs, which is
// several times faster than a full decode for thumbnails.
//
// Contracts:
//  - Never crashes or aborts on hostile data: a corrupt or truncated file
//    gives nullopt and a reason. A file that ends early counts as truncated
//    even though the library would fill the rest with grey.
//  - The header size is checked before any pixel memory is allocated; the
//    library's own working memory is capped as well, and a progressive file
//    with an absurd number of scans is refused.
//  - Grey, RGB/YCbCr, CMYK and YCCK files are accepted. CMYK data written
//    with an Adobe marker is stored inverted (as Photoshop writes it); both
//    forms are converted to RGB with the simple formula R = (1 - C)(1 - K).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "catalog/sys/bitmap24.h"

namespace catalog::sys {

struct JpegHeader {
  int width = 0;
  int height = 0;
  int components = 0;  // 1 grey, 3 colour, 4 CMYK or YCCK
  bool adobeMarker = false;
};

struct JpegDecodeOptions {
  // The smallest size wanted; 0 puts no demand on that direction, and 0 in
  // both gives the full size. The result is at least this large (unless the
  // image itself is smaller) and at most the full size.
  int minWidth = 0;
  int minHeight = 0;
  // Images whose header size has more pixels are refused.
  int64_t maxPixels = Bitmap24::kMaxPixels;
};

// Reads the header only.
std::optional<JpegHeader> readJpegHeader(std::string_view data, std::string* error = nullptr);

// Decodes data. *header (when given) receives the header of the file, also
// when decoding fails after the header was read.
std::optional<Bitmap24> decodeJpeg(std::string_view data, const JpegDecodeOptions& options = {},
                                   JpegHeader* header = nullptr, std::string* error = nullptr);

// The DCT scale numerator n (the scale is n/8) that decodeJpeg chooses for
// an image of the given size: the smallest whose output covers the wanted
// size in both directions.
int jpegScaleNumerator(int width, int height, int minWidth, int minHeight);

struct JpegEncodeOptions {
  int quality = 85;
  bool progressive = false;
  bool grayscale = false;
  // Write four CMYK components converted naively from RGB; with adobeMarker
  // inverted as Photoshop does and marked so.
  bool cmyk = false;
  bool adobeMarker = true;
};

// Encodes a bitmap as a JPEG file; empty for an empty bitmap.
std::string encodeJpeg(const Bitmap24& bitmap, const JpegEncodeOptions& options = {});

}  // namespace catalog::sys
