#include "pdf/canvas/gfx/image_codecs.h"

#include <cstring>

namespace pdf::gfx {

namespace {

void SetError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

}  // namespace

ImageFormat SniffImageFormat(std::span<const uint8_t> d) {
  static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (d.size() >= 8 && std::memcmp(d.data(), kPng, 8) == 0) return ImageFormat::Png;
  if (d.size() >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF) return ImageFormat::Jpeg;
  if (d.size() >= 4 && ((d[0] == 'I' && d[1] == 'I' && d[2] == 42 && d[3] == 0) ||
                        (d[0] == 'M' && d[1] == 'M' && d[2] == 0 && d[3] == 42)))
    return ImageFormat::Tiff;
  if (TBitmap::IsBMP(d)) return ImageFormat::Bmp;
  return ImageFormat::Unknown;
}

bool ReadImageHeader(ImageFormat format, std::span<const uint8_t> data, unsigned frame, ImageHeader& header,
                     std::string* error) {
  if (format != ImageFormat::Tiff && frame != 0) {
    SetError(error, "Bild hat nur eine Seite");
    return false;
  }
  switch (format) {
    case ImageFormat::Bmp: {
      // The BMP reader is cheap enough to run whole; it validates everything.
      TBitmap bm;
      try {
        bm.LoadFromBytes(data);
      } catch (const EBitmapError& e) {
        SetError(error, e.what());
        return false;
      }
      header = ImageHeader{bm.Width(), bm.Height(), 1};
      return true;
    }
    case ImageFormat::Png: return ReadPngHeader(data, header, error);
    case ImageFormat::Jpeg: return ReadJpegHeader(data, header, error);
    case ImageFormat::Tiff: return ReadTiffHeader(data, frame, header, error);
    case ImageFormat::Unknown: break;
  }
  SetError(error, "unbekanntes Bildformat");
  return false;
}

bool DecodeImage(ImageFormat format, std::span<const uint8_t> data, unsigned frame, TBitmap& out,
                 std::string* error) {
  if (format != ImageFormat::Tiff && frame != 0) {
    SetError(error, "Bild hat nur eine Seite");
    return false;
  }
  switch (format) {
    case ImageFormat::Bmp:
      try {
        out.LoadFromBytes(data);
        return true;
      } catch (const EBitmapError& e) {
        SetError(error, e.what());
        return false;
      }
    case ImageFormat::Png: return DecodePng(data, out, error);
    case ImageFormat::Jpeg: return DecodeJpeg(data, out, error);
    case ImageFormat::Tiff: return DecodeTiff(data, frame, out, error);
    case ImageFormat::Unknown: break;
  }
  SetError(error, "unbekanntes Bildformat");
  return false;
}

}  // namespace pdf::gfx
