// An image of the drawing layer: either an encoded file (BMP, PNG, JPEG,
// TIFF) kept as bytes and decoded only when its pixels are needed, or a
// bitmap in memory. An image that is only saved again in its own format is
// passed on byte for byte, never decoded and re-encoded.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "pdf/canvas/bitmap.h"
#include "pdf/canvas/gfx/image_codecs.h"
#include "pdf/canvas/gfx/types.h"

namespace pdf::gfx {

// The image encoders: BMP and PNG encode any image; the JPEG encoder only
// passes a JPEG image on unchanged.
std::span<const ImageCodecInfo> ImageEncoders();
extern const TGUID kBmpEncoder;
extern const TGUID kJpegEncoder;
extern const TGUID kPngEncoder;

// Images wider or higher than this are not drawn: the back-end's sources
// reach source coordinates in 16.16 fixed point, and an image near 32767
// pixels a side (with the offsets and filter taps added) draws nothing.
inline constexpr int kMaxDrawableSide = 16384;

class Image {
 public:
  Image() = default;  // an empty image; see Load and FromBitmap
  ~Image();
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  // Reads the header of the encoded image (a copy of the bytes is kept);
  // UnknownImageFormat for data that is no image of a known kind,
  // InvalidParameter for a damaged header.
  static TGPStatus Load(std::span<const uint8_t> data, std::unique_ptr<Image>& out);
  // An image holding a copy of the bitmap.
  static std::unique_ptr<Image> FromBitmap(const TBitmap& bitmap);
  // An image taking over the bitmap's pixels without copying them.
  static std::unique_ptr<Image> FromBitmap(TBitmap&& bitmap);
  // An image kept only as its drawing surface: the surface is made of the
  // bitmap at once and the bitmap let go, so a large image that is only
  // drawn (a pattern tile) holds its pixels once. The pixels of a 32-bit
  // bitmap with premultiplied or ignored alpha become the surface's without
  // a copy. Bitmap() makes a bitmap
  // of the surface again when asked (32-bit with alpha for a surface with
  // alpha, else 24-bit). nullptr when no surface can be made (see
  // CreateSurfaceFromBitmap).
  static std::unique_ptr<Image> SurfaceFromBitmap(TBitmap&& bitmap);

  ImageFormat Format() const { return fFormat; }
  int Width() const { return fWidth; }
  int Height() const { return fHeight; }
  unsigned FrameCount() const { return fFrameCount; }
  unsigned ActiveFrame() const { return fFrame; }
  TGPStatus SelectActiveFrame(unsigned index);

  float DpiX() const { return fDpiX; }
  float DpiY() const { return fDpiY; }
  void SetResolution(float x, float y) { fDpiX = x, fDpiY = y; }
  // Pixel format code of the decoded frame (decodes it); 0 when undecodable.
  int PixelFormatCode();

  // The decoded active frame; nullptr when it cannot be decoded.
  const TBitmap* Bitmap();
  // Whether the image holds a bitmap now (Bitmap() makes none).
  bool HasBitmap() const { return fBitmap.has_value(); }
  // Premultiplied surface of the active frame for drawing, cached (the image
  // keeps ownership); nullptr when undecodable or too large to draw.
  cairo_surface_t* Surface();

  // Encodes the image with the encoder; an image saved in its own, unchanged
  // format is copied as it is.
  TGPStatus Save(std::vector<uint8_t>& out, const TGUID& encoder);

  const std::string& LastError() const { return fError; }

 private:
  std::vector<uint8_t> fData;  // encoded bytes; empty for a memory image
  ImageFormat fFormat = ImageFormat::Unknown;
  unsigned fFrameCount = 1;
  unsigned fFrame = 0;
  int fWidth = 0;
  int fHeight = 0;
  float fDpiX = 96, fDpiY = 96;
  std::optional<TBitmap> fBitmap;
  bool fDecodeFailed = false;
  cairo_surface_t* fSurface = nullptr;
  std::string fError;
};

// A premultiplied cairo surface of a bitmap (RGB24 when every pixel is
// opaque, else ARGB32; a premultiplied bitmap's rows are copied as they are). With a colour key, pixels whose red, green and blue
// each lie between those of keyLow and keyHigh (0xAARRGGBB) become
// transparent. nullptr when the bitmap is empty or too large to draw.
cairo_surface_t* CreateSurfaceFromBitmap(const TBitmap& bitmap, const uint32_t* keyLow = nullptr,
                                         const uint32_t* keyHigh = nullptr);

// A bitmap of a premultiplied image surface: 32-bit with straight alpha
// (afDefined) for ARGB32, 24-bit for RGB24; empty for other formats.
TBitmap BitmapFromSurface(cairo_surface_t* surface);

// Image attributes: a colour-key range per adjustment type.
class ImageAttributes {
 public:
  TGPStatus SetColorKeys(int adjustType, bool enable, uint32_t low, uint32_t high);
  // The key for drawing a bitmap image: its own, else the default one.
  bool Key(uint32_t& low, uint32_t& high) const;

 private:
  struct KeyRange {
    bool enabled = false;
    uint32_t low = 0, high = 0;
  };
  KeyRange fDefault, fBitmap;
};

}  // namespace pdf::gfx
