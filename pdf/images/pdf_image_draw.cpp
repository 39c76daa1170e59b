// Masks and drawing: the loaded bitmap and its mask become one drawing image
// of the canvas (mask as alpha, colour key made transparent, stencil in the
// fill colour), made once and painted through the current transformation.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "pdf/canvas/gfx/image.h"
#include "pdf/canvas/picasso.h"
#include "pdf/images/pdf_image_decoder.h"
#include "pdf/images/pdf_image_pixels.h"

namespace pdf {

namespace {

uint8_t KeyByte(double Value, int Bpc) {
  if (!(Value > 0)) return 0;
  if (Bpc == 16) return uint8_t(std::min(65535.0, Value) / 256);  // the high byte, as the samples are read
  const double max = (Bpc >= 1 && Bpc < 8) ? double((1 << Bpc) - 1) : 255.0;
  return uint8_t(std::lround(std::min(max, Value) * 255.0 / max));
}

int64_t PackKey(uint8_t R, uint8_t G, uint8_t B) { return (int64_t(R) << 16) | (int64_t(G) << 8) | B; }

// Every pixel of the bitmap is drawn opaque.
bool Opaque(const TBitmap& B) {
  switch (B.PixelFormat()) {
    case TPixelFormat::pf24bit: return true;
    case TPixelFormat::pf32bit: return B.AlphaFormat() == TAlphaFormat::afIgnored;
    default:
      return std::all_of(B.Palette().begin(), B.Palette().end(), [](const TPaletteEntry& e) { return e.Alpha == 255; });
  }
}

}  // namespace

// Colour keys as 0x00RRGGBB (red in bits 16-23), -1 when none. Key values
// are scaled from the image's sample depth, and each channel's range is put
// in order.
void TPDFImageDecoder::ColorKeys(int64_t& Low, int64_t& High) {
  Low = High = -1;
  if (FMaskType != TPDFMaskType::mtColorKey) return;
  const std::vector<double>& k = FMaskColor;
  const int bpc = FBitsPerComponent;
  uint8_t lo[3], hi[3];
  if (FColorSpace == "DeviceCMYK" && k.size() == 8) {
    const bool inverted = DecodeInverted(FDecode);
    auto convert = [&](int first, uint8_t* out) {
      double v[4];
      for (int i = 0; i < 4; ++i) {
        v[i] = KeyByte(k[size_t(first + 2 * i)], bpc) / 255.0;
        if (inverted) v[i] = 1 - v[i];
      }
      TPDFCMYKColor c{v[0], v[1], v[2], v[3]};
      const TPDFRGBColor rgb = FColorManager->CMYK2RGB(c);
      out[0] = ClampToByte(rgb.Red), out[1] = ClampToByte(rgb.Green), out[2] = ClampToByte(rgb.Blue);
    };
    convert(0, lo);
    convert(1, hi);
  } else if (FColorSpace == "DeviceRGB" && k.size() == 6) {
    for (int i = 0; i < 3; ++i) lo[i] = KeyByte(k[size_t(2 * i)], bpc), hi[i] = KeyByte(k[size_t(2 * i + 1)], bpc);
  } else if (k.size() == 2) {
    lo[0] = lo[1] = lo[2] = KeyByte(k[0], bpc);
    hi[0] = hi[1] = hi[2] = KeyByte(k[1], bpc);
  } else {
    return;
  }
  for (int i = 0; i < 3; ++i)
    if (lo[i] > hi[i]) std::swap(lo[i], hi[i]);
  Low = PackKey(lo[0], lo[1], lo[2]);
  High = PackKey(hi[0], hi[1], hi[2]);
}

bool TPDFImageDecoder::ComposeDrawnBitmap(TColor FillColor, TBitmap& Out) {
  if (!FBitmap || FBitmap->Empty()) return false;
  const TBitmap& image = *FBitmap;

  if (FMaskType == TPDFMaskType::mtStencil && image.PixelFormat() == TPixelFormat::pf8bit) {
    // A stencil reduced for its size: each entry's grey is the share of
    // the block it paints.
    std::vector<TPaletteEntry> palette = image.Palette();
    for (TPaletteEntry& e : palette)
      e = TPaletteEntry{uint8_t(FillColor >> 16), uint8_t(FillColor >> 8), uint8_t(FillColor), e.Blue};
    Out = image;
    Out.SetPalette(std::move(palette));
    return true;
  }

  if (FMaskType == TPDFMaskType::mtStencil) {
    // The entry that is not black paints; the other one is transparent.
    std::vector<TPaletteEntry> palette = image.Palette();
    palette.resize(2, TPaletteEntry{0, 0, 0, 255});
    const TPaletteEntry fill{uint8_t(FillColor >> 16), uint8_t(FillColor >> 8), uint8_t(FillColor), 255};
    const bool firstPaints = !(palette[0].Red == 0 && palette[0].Green == 0 && palette[0].Blue == 0);
    palette[firstPaints ? 0 : 1] = fill;
    palette[firstPaints ? 1 : 0].Alpha = 0;
    Out = image;
    if (Out.PixelFormat() != TPixelFormat::pf1bit) Out.SetPixelFormat(TPixelFormat::pf1bit);
    Out.SetPalette(std::move(palette));
    return true;
  }

  if (FMaskBitmap && !FMaskBitmap->Empty() &&
      (FMaskType == TPDFMaskType::mtSoft || FMaskType == TPDFMaskType::mtExplicit)) {
    const TBitmap& mask = *FMaskBitmap;
    const int w = std::max(image.Width(), mask.Width()), h = std::max(image.Height(), mask.Height());
    const bool reverse = DecodeInverted(FMaskDecode);
    TBitmap out(w, h, TPixelFormat::pf32bit);
    out.SetAlphaFormat(TAlphaFormat::afDefined);
    std::vector<uint8_t> colour(size_t(image.Width()) * 3), alpha(size_t(mask.Width()));
    std::vector<int> imageColumns(static_cast<size_t>(w)), maskColumns(static_cast<size_t>(w));
    for (int x = 0; x < w; ++x) {
      imageColumns[size_t(x)] = int((int64_t(2 * x + 1) * image.Width()) / (int64_t(2) * w));
      maskColumns[size_t(x)] = int((int64_t(2 * x + 1) * mask.Width()) / (int64_t(2) * w));
    }
    int lastImageRow = -1, lastMaskRow = -1;
    for (int y = 0; y < h; ++y) {
      const int iy = int((int64_t(2 * y + 1) * image.Height()) / (int64_t(2) * h));
      const int my = int((int64_t(2 * y + 1) * mask.Height()) / (int64_t(2) * h));
      if (iy != lastImageRow) ExpandRowBGR(image, iy, colour.data()), lastImageRow = iy;
      if (my != lastMaskRow) MaskRowBlue(mask, my, alpha.data()), lastMaskRow = my;
      uint8_t* dst = out.ScanLine(y);
      for (int x = 0; x < w; ++x, dst += 4) {
        std::memcpy(dst, &colour[size_t(imageColumns[size_t(x)]) * 3], 3);
        const uint8_t a = alpha[size_t(maskColumns[size_t(x)])];
        dst[3] = reverse ? uint8_t(255 - a) : a;
      }
    }
    Out = std::move(out);
    return true;
  }

  int64_t low, high;
  ColorKeys(low, high);
  if (FMaskType == TPDFMaskType::mtColorKey && low >= 0 && high >= 0) {
    const uint8_t lo[3] = {uint8_t(low), uint8_t(low >> 8), uint8_t(low >> 16)};    // blue, green, red
    const uint8_t hi[3] = {uint8_t(high), uint8_t(high >> 8), uint8_t(high >> 16)};
    TBitmap out(image.Width(), image.Height(), TPixelFormat::pf32bit);
    out.SetAlphaFormat(TAlphaFormat::afDefined);
    std::vector<uint8_t> colour(size_t(image.Width()) * 3);
    for (int y = 0; y < image.Height(); ++y) {
      ExpandRowBGR(image, y, colour.data());
      uint8_t* dst = out.ScanLine(y);
      const uint8_t* c = colour.data();
      for (int x = 0; x < image.Width(); ++x, dst += 4, c += 3) {
        std::memcpy(dst, c, 3);
        const bool keyed = c[0] >= lo[0] && c[0] <= hi[0] && c[1] >= lo[1] && c[1] <= hi[1] && c[2] >= lo[2] &&
                           c[2] <= hi[2];
        dst[3] = keyed ? 0 : 255;
      }
    }
    Out = std::move(out);
    return true;
  }

  Out = image;
  return true;
}

bool TPDFImageDecoder::PrepareDrawImage(TColor FillColor) {
  const bool stencil = FMaskType == TPDFMaskType::mtStencil;
  if (FDrawImage && (!stencil || FDrawImageFill == FillColor)) return true;
  if (FDrawException || !FBitmap) return false;
  try {
    const bool plain = !stencil && FMaskType != TPDFMaskType::mtColorKey &&
                       !(FMaskBitmap && (FMaskType == TPDFMaskType::mtSoft || FMaskType == TPDFMaskType::mtExplicit));
    // The canvas draws images of at most kMaxDrawableSide pixels a side:
    // larger ones (whatever the resolution) are drawn from a copy reduced
    // by whole factors, each block of pixels averaged.
    auto drawable = [](const TBitmap& b) {
      return b.Width() <= gfx::kMaxDrawableSide && b.Height() <= gfx::kMaxDrawableSide;
    };
    auto fitted = [](const TBitmap& b) {
      const int fx = (b.Width() + gfx::kMaxDrawableSide - 1) / gfx::kMaxDrawableSide;
      const int fy = (b.Height() + gfx::kMaxDrawableSide - 1) / gfx::kMaxDrawableSide;
      return ReduceBitmapBox(b, fx, fy);
    };
    if (plain && drawable(*FBitmap) && Opaque(*FBitmap)) {
      // Kept as the canvas's surface alone: the pixels are converted once
      // and held once (a bitmap of them is made again only when asked for,
      // exactly, as every pixel is opaque).
      FDrawImage = gfx::Image::SurfaceFromBitmap(std::move(*FBitmap));
      if (!FDrawImage) return false;  // the bitmap stays as it is
    } else if (plain && drawable(*FBitmap)) {
      // The drawing image takes the pixels over (the bitmap is let go below).
      FDrawImage = gfx::Image::FromBitmap(std::move(*FBitmap));
    } else if (plain) {
      FDrawImage = gfx::Image::FromBitmap(fitted(*FBitmap));
    } else if (TBitmap composed; ComposeDrawnBitmap(FillColor, composed)) {
      FDrawImage = drawable(composed) ? gfx::Image::FromBitmap(std::move(composed))
                                      : gfx::Image::FromBitmap(fitted(composed));
    } else {
      return false;
    }
  } catch (const std::exception&) {
    FDrawException = true;
    FDrawImage.reset();
    return false;
  }
  FDrawImageFill = FillColor;
  // The 32-bit surface the canvas draws from, and the bitmap when one is kept.
  FDrawImageBytes = size_t(FDrawImage->Width()) * size_t(FDrawImage->Height()) * 4;
  if (FDrawImage->HasBitmap()) {
    const TBitmap* b = FDrawImage->Bitmap();
    FDrawImageBytes += b->Stride() * size_t(b->Height());
  }
  if (!stencil) {
    // The drawing image holds the pixels from now on.
    FBitmap.reset();
    FMaskBitmap.reset();
  }
  return true;
}

void TPDFImageDecoder::Draw(TPDFPicasso& Picasso, const TPDFXForm& Mat, TColor FillColor) {
  if (!FValidImage) return;
  TVZJQGDIPlus* binding = Picasso.GDIPlus();
  if (Picasso.Model() != TPDFPicassoModel::pmGDIPlus || !binding || !binding->GdipDrawImagePoints ||
      !Picasso.Graphics())
    return;
  auto transform = [&](double x, double y) {
    return gfx::PointF{float(Mat.eM11 * x + Mat.eM21 * y + Mat.eDx), float(Mat.eM12 * x + Mat.eM22 * y + Mat.eDy)};
  };
  const gfx::PointF points[3] = {transform(0, 1), transform(1, 1), transform(0, 0)};
  if (!PrepareDrawImage(FillColor)) return;
  // A stencil under a pattern fill shows the pattern through its painted
  // area; in a plain colour it is drawn as a coloured image.
  if (FMaskType == TPDFMaskType::mtStencil && Picasso.FillPattern() &&
      Picasso.FillMaskWithPattern(*FDrawImage, points))
    return;
  Picasso.SetGDIPlusImageMode();
  binding->GdipDrawImagePoints(Picasso.Graphics(), FDrawImage.get(), points, 3);
  Picasso.SetGDIPlusTextMode();
}

bool TPDFImageDecoder::GetDrawnBitmap(TColor FillColor, TBitmap& Out) {
  if (!FValidImage) return false;
  TBitmap result;
  try {
    if (FBitmap && FMaskType == TPDFMaskType::mtNone && FBitmap->PixelFormat() == TPixelFormat::pf32bit &&
        FBitmap->AlphaFormat() == TAlphaFormat::afIgnored) {
      // 32-bit pixels without alpha straight to 24-bit, without a copy first.
      TBitmap rgb(FBitmap->Width(), FBitmap->Height(), TPixelFormat::pf24bit);
      for (int y = 0; y < rgb.Height(); ++y) ExpandRowBGR(*FBitmap, y, rgb.ScanLine(y));
      Out = std::move(rgb);
      return true;
    }
    if (FBitmap) {
      if (!ComposeDrawnBitmap(FillColor, result)) return false;
    } else if (FDrawImage && FDrawImage->Bitmap()) {
      result = *FDrawImage->Bitmap();
    } else {
      return false;
    }
    const bool alpha = FMaskType == TPDFMaskType::mtStencil || result.AlphaFormat() == TAlphaFormat::afDefined;
    if (alpha) {
      if (result.PixelFormat() != TPixelFormat::pf32bit) {
        // Indexed images with transparent palette entries: alpha from the palette.
        TBitmap rgba(result.Width(), result.Height(), TPixelFormat::pf32bit);
        rgba.SetAlphaFormat(TAlphaFormat::afDefined);
        const auto& palette = result.Palette();
        for (int y = 0; y < result.Height(); ++y) {
          const uint8_t* src = result.ScanLine(y);
          uint8_t* dst = rgba.ScanLine(y);
          for (int x = 0; x < result.Width(); ++x, dst += 4) {
            const size_t i = result.PixelFormat() == TPixelFormat::pf1bit ? (src[x >> 3] >> (7 - (x & 7))) & 1 : src[x];
            const TPaletteEntry p = i < palette.size() ? palette[i] : TPaletteEntry{0, 0, 0, 255};
            dst[0] = p.Blue, dst[1] = p.Green, dst[2] = p.Red, dst[3] = p.Alpha;
          }
        }
        result = std::move(rgba);
      }
    } else if (result.PixelFormat() != TPixelFormat::pf24bit) {
      result.SetPixelFormat(TPixelFormat::pf24bit);
    }
  } catch (const std::exception&) {
    return false;
  }
  Out = std::move(result);
  return true;
}

}  // namespace pdf
