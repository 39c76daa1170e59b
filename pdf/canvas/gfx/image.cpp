#include "pdf/canvas/gfx/image.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

namespace pdf::gfx {

const TGUID kBmpEncoder{0x51A3E0B1, 0x7C2D, 0x4E10, {0x9A, 0x01, 0x42, 0x4D, 0x50, 0x00, 0x00, 0x01}};
const TGUID kJpegEncoder{0x51A3E0B1, 0x7C2D, 0x4E10, {0x9A, 0x01, 0x4A, 0x50, 0x47, 0x00, 0x00, 0x02}};
const TGUID kPngEncoder{0x51A3E0B1, 0x7C2D, 0x4E10, {0x9A, 0x01, 0x50, 0x4E, 0x47, 0x00, 0x00, 0x03}};

namespace {

const TGUID kBmpFormat{0xB96B3CAB, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
const TGUID kJpegFormat{0xB96B3CAE, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
const TGUID kPngFormat{0xB96B3CAF, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};

const std::array<ImageCodecInfo, 3> kEncoders{{
    {kBmpEncoder, kBmpFormat, u"Built-in BMP Codec", u"BMP", u"*.BMP;*.DIB;*.RLE", u"image/bmp"},
    {kJpegEncoder, kJpegFormat, u"Built-in JPEG Codec", u"JPEG", u"*.JPG;*.JPEG;*.JPE;*.JFIF", u"image/jpeg"},
    {kPngEncoder, kPngFormat, u"Built-in PNG Codec", u"PNG", u"*.PNG", u"image/png"},
}};

bool InKey(uint8_t r, uint8_t g, uint8_t b, uint32_t low, uint32_t high) {
  return r >= ArgbR(low) && r <= ArgbR(high) && g >= ArgbG(low) && g <= ArgbG(high) && b >= ArgbB(low) &&
         b <= ArgbB(high);
}

uint32_t Premultiplied(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  if (a == 255) return 0xFF000000u | (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
  if (a == 0) return 0;
  auto mul = [a](uint8_t c) { return uint32_t((c * a + 127) / 255); };
  return (uint32_t(a) << 24) | (mul(r) << 16) | (mul(g) << 8) | mul(b);
}

}  // namespace

std::span<const ImageCodecInfo> ImageEncoders() { return kEncoders; }

cairo_surface_t* CreateSurfaceFromBitmap(const TBitmap& bm, const uint32_t* keyLow, const uint32_t* keyHigh) {
  if (bm.Empty() || bm.Width() > kMaxDrawableSide || bm.Height() > kMaxDrawableSide) return nullptr;
  const bool keyed = keyLow && keyHigh;
  const TPixelFormat pf = bm.PixelFormat();
  const bool indexed = pf == TPixelFormat::pf1bit || pf == TPixelFormat::pf8bit;

  // Colours of the palette, premultiplied, keyed; indices beyond it are opaque black.
  std::array<uint32_t, 256> lut;
  lut.fill(0xFF000000u);
  const bool premultiplied = pf == TPixelFormat::pf32bit && bm.AlphaFormat() == TAlphaFormat::afPremultiplied;
  bool opaque = !keyed && !(pf == TPixelFormat::pf32bit && bm.AlphaFormat() != TAlphaFormat::afIgnored);
  if (indexed) {
    const auto& pal = bm.Palette();
    for (size_t i = 0; i < pal.size() && i < 256; ++i) {
      uint8_t a = pal[i].Alpha;
      if (keyed && InKey(pal[i].Red, pal[i].Green, pal[i].Blue, *keyLow, *keyHigh)) a = 0;
      lut[i] = Premultiplied(pal[i].Red, pal[i].Green, pal[i].Blue, a);
      if (a != 255) opaque = false;
    }
  }

  cairo_surface_t* s =
      cairo_image_surface_create(opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, bm.Width(), bm.Height());
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return nullptr;
  }
  cairo_surface_flush(s);
  uint8_t* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  const bool alphaDefined = pf == TPixelFormat::pf32bit && bm.AlphaFormat() == TAlphaFormat::afDefined;
  for (int y = 0; y < bm.Height(); ++y) {
    const uint8_t* src = bm.ScanLine(y);
    auto* dst = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride));
    const int w = bm.Width();
    switch (pf) {
      case TPixelFormat::pf1bit:
        for (int x = 0; x < w; ++x) dst[x] = lut[(src[x >> 3] >> (7 - (x & 7))) & 1];
        break;
      case TPixelFormat::pf8bit:
        for (int x = 0; x < w; ++x) dst[x] = lut[src[x]];
        break;
      case TPixelFormat::pf24bit:
        if (!keyed) {
          for (int x = 0; x < w; ++x, src += 3) dst[x] = 0xFF000000u | (uint32_t(src[2]) << 16) | (uint32_t(src[1]) << 8) | src[0];
          break;
        }
        for (int x = 0; x < w; ++x) {
          const uint8_t b = src[x * 3], g = src[x * 3 + 1], r = src[x * 3 + 2];
          dst[x] = InKey(r, g, b, *keyLow, *keyHigh) ? 0u : Premultiplied(r, g, b, 255);
        }
        break;
      case TPixelFormat::pf32bit:
        if (premultiplied && !keyed) {
          std::memcpy(dst, src, size_t(w) * 4);  // already the surface's format
          break;
        }
        for (int x = 0; x < w; ++x) {
          const uint8_t b = src[x * 4], g = src[x * 4 + 1], r = src[x * 4 + 2];
          const uint8_t a = alphaDefined || premultiplied ? src[x * 4 + 3] : 255;
          if (keyed && InKey(r, g, b, *keyLow, *keyHigh))
            dst[x] = 0;
          else
            dst[x] = premultiplied ? (uint32_t(a) << 24) | (uint32_t(r) << 16) | (uint32_t(g) << 8) | b
                                   : Premultiplied(r, g, b, a);
        }
        break;
    }
  }
  cairo_surface_mark_dirty(s);
  return s;
}

TBitmap BitmapFromSurface(cairo_surface_t* surface) {
  if (!surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) return TBitmap();
  const cairo_format_t format = cairo_image_surface_get_format(surface);
  if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) return TBitmap();
  cairo_surface_flush(surface);
  const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
  if (w <= 0 || h <= 0) return TBitmap();
  const bool alpha = format == CAIRO_FORMAT_ARGB32;
  TBitmap bm(w, h, alpha ? TPixelFormat::pf32bit : TPixelFormat::pf24bit);
  if (alpha) bm.SetAlphaFormat(TAlphaFormat::afDefined);
  const uint8_t* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < h; ++y) {
    const auto* src = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
    uint8_t* dst = bm.ScanLine(y);
    for (int x = 0; x < w; ++x) {
      const uint32_t p = src[x];
      uint8_t r = uint8_t(p >> 16), g = uint8_t(p >> 8), b = uint8_t(p);
      if (!alpha) {
        dst[x * 3] = b, dst[x * 3 + 1] = g, dst[x * 3 + 2] = r;
        continue;
      }
      const uint8_t a = uint8_t(p >> 24);
      r = Unpremultiplied(r, a), g = Unpremultiplied(g, a), b = Unpremultiplied(b, a);
      dst[x * 4] = b, dst[x * 4 + 1] = g, dst[x * 4 + 2] = r, dst[x * 4 + 3] = a;
    }
  }
  return bm;
}

Image::~Image() {
  if (fSurface) cairo_surface_destroy(fSurface);
}

TGPStatus Image::Load(std::span<const uint8_t> data, std::unique_ptr<Image>& out) {
  const ImageFormat format = SniffImageFormat(data);
  if (format == ImageFormat::Unknown) return TGPStatus::gsUnknownImageFormat;
  ImageHeader header;
  auto image = std::make_unique<Image>();
  if (!ReadImageHeader(format, data, 0, header, &image->fError)) return TGPStatus::gsInvalidParameter;
  image->fData.assign(data.begin(), data.end());
  image->fFormat = format;
  image->fWidth = header.Width;
  image->fHeight = header.Height;
  image->fFrameCount = header.FrameCount == 0 ? 1 : header.FrameCount;
  out = std::move(image);
  return TGPStatus::gsOk;
}

std::unique_ptr<Image> Image::FromBitmap(const TBitmap& bitmap) {
  auto image = std::make_unique<Image>();
  image->fBitmap = bitmap;
  image->fWidth = bitmap.Width();
  image->fHeight = bitmap.Height();
  return image;
}

std::unique_ptr<Image> Image::FromBitmap(TBitmap&& bitmap) {
  auto image = std::make_unique<Image>();
  image->fWidth = bitmap.Width();
  image->fHeight = bitmap.Height();
  image->fBitmap.emplace(std::move(bitmap));
  return image;
}

namespace {

const cairo_user_data_key_t kAdoptedPixels{};

// A surface on the pixels of a 32-bit bitmap that are in a surface format
// already (premultiplied alpha, or alpha ignored), which it takes over
// (freed with the surface); nullptr for other bitmaps, rows that do not fit
// the surface's layout, or a bitmap too large to draw.
cairo_surface_t* AdoptPixels(TBitmap& bitmap) {
  const int w = bitmap.Width(), h = bitmap.Height();
  if (bitmap.PixelFormat() != TPixelFormat::pf32bit || bitmap.AlphaFormat() == TAlphaFormat::afDefined)
    return nullptr;
  const cairo_format_t format =
      bitmap.AlphaFormat() == TAlphaFormat::afPremultiplied ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24;
  if (bitmap.Empty() || w > kMaxDrawableSide || h > kMaxDrawableSide ||
      bitmap.Stride() != size_t(cairo_format_stride_for_width(format, w)))
    return nullptr;
  auto owned = std::make_unique<TBitmap>(std::move(bitmap));
  cairo_surface_t* s = cairo_image_surface_create_for_data(owned->ScanLine(0), format, w, h, int(owned->Stride()));
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_set_user_data(s, &kAdoptedPixels, owned.get(),
                                  [](void* p) { delete static_cast<TBitmap*>(p); }) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    bitmap = std::move(*owned);
    return nullptr;
  }
  owned.release();
  return s;
}

}  // namespace

std::unique_ptr<Image> Image::SurfaceFromBitmap(TBitmap&& bitmap) {
  auto image = std::make_unique<Image>();
  const int w = bitmap.Width(), h = bitmap.Height();
  cairo_surface_t* surface = AdoptPixels(bitmap);  // no copy: the surface keeps the pixels
  if (!surface) surface = CreateSurfaceFromBitmap(bitmap);
  if (!surface) return nullptr;
  image->fWidth = w;
  image->fHeight = h;
  image->fSurface = surface;
  bitmap = TBitmap();
  return image;
}

TGPStatus Image::SelectActiveFrame(unsigned index) {
  if (index >= fFrameCount) return TGPStatus::gsInvalidParameter;
  if (index == fFrame) return TGPStatus::gsOk;
  ImageHeader header;
  if (!ReadImageHeader(fFormat, fData, index, header, &fError)) return TGPStatus::gsGenericError;
  fFrame = index;
  fWidth = header.Width;
  fHeight = header.Height;
  fBitmap.reset();
  fDecodeFailed = false;
  if (fSurface) cairo_surface_destroy(fSurface);
  fSurface = nullptr;
  return TGPStatus::gsOk;
}

const TBitmap* Image::Bitmap() {
  if (fBitmap) return &*fBitmap;
  if (fData.empty() && fSurface) {
    // An image kept as its surface only.
    TBitmap made;
    try {
      made = BitmapFromSurface(fSurface);
    } catch (const EBitmapError&) {
    } catch (const std::bad_alloc&) {
    }
    if (made.Empty()) return nullptr;
    fBitmap = std::move(made);
    return &*fBitmap;
  }
  if (fDecodeFailed || fData.empty()) return nullptr;
  TBitmap decoded;
  if (!DecodeImage(fFormat, fData, fFrame, decoded, &fError)) {
    fDecodeFailed = true;
    return nullptr;
  }
  fBitmap = std::move(decoded);
  return &*fBitmap;
}

cairo_surface_t* Image::Surface() {
  if (fSurface) return fSurface;
  const TBitmap* bm = Bitmap();
  if (!bm) return nullptr;
  fSurface = CreateSurfaceFromBitmap(*bm);
  return fSurface;
}

int Image::PixelFormatCode() {
  const TBitmap* bm = Bitmap();
  if (!bm) return 0;
  switch (bm->PixelFormat()) {
    case TPixelFormat::pf1bit: return PixelFormat::Indexed1;
    case TPixelFormat::pf8bit: return PixelFormat::Indexed8;
    case TPixelFormat::pf24bit: return PixelFormat::RGB24;
    case TPixelFormat::pf32bit:
      return bm->AlphaFormat() != TAlphaFormat::afIgnored ? PixelFormat::ARGB32 : PixelFormat::RGB32;
  }
  return 0;
}

TGPStatus Image::Save(std::vector<uint8_t>& out, const TGUID& encoder) {
  const bool original = !fData.empty() && fFrame == 0;
  if (encoder == kPngEncoder || encoder == kBmpEncoder) {
    const ImageFormat same = encoder == kPngEncoder ? ImageFormat::Png : ImageFormat::Bmp;
    if (original && fFormat == same) {
      out = fData;
      return TGPStatus::gsOk;
    }
    const TBitmap* bm = Bitmap();
    if (!bm) return TGPStatus::gsGenericError;
    if (encoder == kBmpEncoder) {
      out = bm->SaveToBytes();
      return TGPStatus::gsOk;
    }
    return EncodePng(*bm, out, &fError) ? TGPStatus::gsOk : TGPStatus::gsGenericError;
  }
  if (encoder == kJpegEncoder) {
    if (original && fFormat == ImageFormat::Jpeg) {
      out = fData;
      return TGPStatus::gsOk;
    }
    return TGPStatus::gsNotImplemented;
  }
  return TGPStatus::gsFileNotFound;
}

TGPStatus ImageAttributes::SetColorKeys(int adjustType, bool enable, uint32_t low, uint32_t high) {
  KeyRange* k = adjustType == ColorAdjustType::Default  ? &fDefault
                : adjustType == ColorAdjustType::Bitmap ? &fBitmap
                                                        : nullptr;
  if (!k) return TGPStatus::gsInvalidParameter;
  *k = KeyRange{enable, low, high};
  return TGPStatus::gsOk;
}

bool ImageAttributes::Key(uint32_t& low, uint32_t& high) const {
  const KeyRange& k = fBitmap.enabled ? fBitmap : fDefault;
  if (!k.enabled) return false;
  low = k.low;
  high = k.high;
  return true;
}

}  // namespace pdf::gfx
