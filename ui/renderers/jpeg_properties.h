// The pixel size of a JPEG file read from its frame header, without
// decoding the picture.
#pragma once

#include <cstdint>
#include <string_view>

#include <QString>

namespace ui {

struct TJPEGDim {
  int32_t width = 0;
  int32_t height = 0;
  bool operator==(const TJPEGDim&) const = default;
};

class TJPEGProperties {
 public:
  // Width and height from the first start-of-frame segment (baseline,
  // extended, progressive or lossless) within the 4096 bytes after the
  // start-of-image marker; 0 x 0 for a missing file, a file that does not
  // begin with that marker, or a frame header that is not found there.
  static TJPEGDim getDimensions(const QString& jpegFilename);
  // The same on the bytes of a file.
  static TJPEGDim dimensionsOf(std::string_view bytes);
};

}  // namespace ui
