/*
 * Reads a JPEG's width and height by walking marker segments after the start-of-image marker until
 * a start-of-frame segment C0..C3 is met, within the next 4096 bytes. getDimensions reads that
 * much of the file and passes it to dimensionsOf; any truncation or failure gives 0 x 0.
 */
#include "ui/renderers/jpeg_properties.h"

#include <QFile>

namespace ui {
namespace {

// Bytes examined after the start-of-image marker.
constexpr int kScanLimit = 4096;

}  // namespace

TJPEGDim TJPEGProperties::dimensionsOf(std::string_view bytes) {
  TJPEGDim result;
  if (bytes.size() < 2 || uint8_t(bytes[0]) != 0xFF || uint8_t(bytes[1]) != 0xD8) return result;
  // Caps the window at kScanLimit bytes; any read that would pass its end returns 0 x 0.
  const std::string_view rest = bytes.substr(2, kScanLimit);
  const auto n = static_cast<int64_t>(rest.size());
  const auto at = [&](int64_t i) { return uint8_t(rest[std::size_t(i)]); };
  int64_t p = 0;
  uint8_t m = 0;
  while (p < n && at(p) != 0xDA) {
    while (m != 0xFF && p < n) m = at(p++);  // a marker prefix
    while (m == 0xFF && p < n) m = at(p++);  // fill bytes; m is the marker code
    if (p + 2 > n) return {};
    // Big-endian segment length that counts its own two bytes, hence the skip of length - 2 below.
    const int64_t length = int64_t(at(p)) * 256 + at(p + 1);
    p += 2;
    if (m >= 0xC0 && m <= 0xC3) {
      if (p + 5 > n) return {};
      // After the precision byte come the height and then the width, each big-endian.
      result.height = int32_t(at(p + 1)) * 256 + at(p + 2);
      result.width = int32_t(at(p + 3)) * 256 + at(p + 4);
      return result;
    }
    // A skip past the window ends the loop with the default 0 x 0.
    p += length - 2;
  }
  return result;
}

TJPEGDim TJPEGProperties::getDimensions(const QString& jpegFilename) {
  QFile file(jpegFilename);
  if (!file.open(QIODevice::ReadOnly)) return {};
  // The two marker bytes plus the scanned window.
  const QByteArray head = file.read(2 + kScanLimit);
  return dimensionsOf(std::string_view(head.constData(), std::size_t(head.size())));
}

}  // namespace ui
