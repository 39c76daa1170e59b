// JPXDecode images: the JPEG 2000 bitmap decodes the data (CMYK bytes when
// the colour space is CMYK or has a CMYK alternate), the bitmap is brought
// to the image size, CMYK pixels go through the colour manager, and the
// colour-space post-conversions follow.
#include <algorithm>
#include <vector>

#include "pdf/canvas/pdf_object_reading.h"
#include "pdf/images/jpx/jpeg2000_bitmap.h"
#include "pdf/images/pdf_cmyk_converter.h"
#include "pdf/images/pdf_image_decoder.h"
#include "pdf/images/pdf_image_pixels.h"

namespace pdf {

void TPDFImageDecoder::DecodeJPXImage() {
  const bool cmyk =
      FColorSpace == "DeviceCMYK" || (FColorSpace == "Indexed" && FIndexedBaseColorSpace == "DeviceCMYK") ||
      (FColorSpace == "DeviceN" && FDeviceNColorSpace && FDeviceNColorSpace->Alternate() == "DeviceCMYK") ||
      (FColorSpace == "Separation" && FSeparationColorSpace && FSeparationColorSpace->Alternate() == "DeviceCMYK");

  TJpeg2000Bitmap jpx;
  jpx.SetCMYK(cmyk);
  // The codestream's own opacity becomes the soft mask unless the
  // dictionary gives a mask; with /SMaskInData a component beyond the
  // colour components is that opacity.
  const bool ownMask = FMaskType == TPDFMaskType::mtNone && !FChildMask;
  jpx.SetSeparateAlpha(ownMask);
  jpx.SetAlphaLast(ownMask && FSource && ReadInteger(FSource->Dictionary(), "SMaskInData", 0, OnFindObject) != 0);
  // Indexed samples are palette indices, whatever their precision.
  jpx.SetRawSamples(FColorSpace == "Indexed");
  // Drawn smaller, whole resolution levels are left undecoded.
  int levels = 0;
  for (int f = std::min(ReductionX(FWidth), ReductionY(FHeight)); f >= 2 && levels < 5; f /= 2) ++levels;
  jpx.SetReduction(levels);
  try {
    jpx.LoadFromBytes({reinterpret_cast<const uint8_t*>(FImageData.data()), FImageData.size()});
  } catch (const std::exception&) {
    // Not JPEG 2000, or beyond the size limits: the image draws nothing.
    FValidImage = false;
    DropImageData();
    return;
  }
  DropImageData();
  if (jpx.LastDecodeFailed()) {
    // Data OpenJPEG cannot decode: nothing to draw (rather than the one
    // black pixel the bitmap stands in with).
    FValidImage = false;
    return;
  }

  try {
    TBitmap bitmap = std::move(static_cast<TBitmap&>(jpx));
    if (bitmap.PixelFormat() == TPixelFormat::pf32bit && cmyk) {
      // Bytes K, Y, M, C to blue, green, red through the colour manager.
      TBitmap rgb(bitmap.Width(), bitmap.Height(), TPixelFormat::pf24bit);
      const TPDFCMYKConverter converter(*FColorManager);
      std::vector<uint8_t> row(size_t(bitmap.Width()) * 4);
      for (int y = 0; y < bitmap.Height(); ++y) {
        const uint8_t* src = bitmap.ScanLine(y);
        for (size_t x = 0; x < size_t(bitmap.Width()); ++x) {
          row[4 * x] = src[4 * x + 3];
          row[4 * x + 1] = src[4 * x + 2];
          row[4 * x + 2] = src[4 * x + 1];
          row[4 * x + 3] = src[4 * x];
        }
        converter.ToBGR(row.data(), rgb.ScanLine(y), size_t(bitmap.Width()));
      }
      bitmap = std::move(rgb);
    }
    const int applied = jpx.ReductionApplied();
    if (applied > 0) FReduced = true;
    const int width = int((int64_t(FWidth) + (int64_t{1} << applied) - 1) >> applied);
    const int height = int((int64_t(FHeight) + (int64_t{1} << applied) - 1) >> applied);
    if (bitmap.Width() != width || bitmap.Height() != height) bitmap = ScaleBitmapNearest(bitmap, width, height);
    FBitmap = std::make_unique<TBitmap>(std::move(bitmap));
    if (!jpx.AlphaChannel().Empty()) {
      const TBitmap& alpha = jpx.AlphaChannel();
      FMaskBitmap = std::make_unique<TBitmap>(alpha.Width() == width && alpha.Height() == height
                                                  ? alpha
                                                  : ScaleBitmapNearest(alpha, width, height));
      FMaskDecode.clear();
      FMaskType = TPDFMaskType::mtSoft;
    }
  } catch (const std::exception&) {
    FLoadException = true;
    FValidImage = false;
    FBitmap.reset();
    return;
  }
  FValidImage = true;

  if (FColorSpace == "DeviceN") ConvertDeviceNBitmap(*FBitmap);
  if (FColorSpace == "Indexed") MapIndexedJPXImage();
  if (FColorSpace == "Separation") ConvertSeparationBitmap(*FBitmap);
}

// A JPEG 2000 image under an Indexed colour space holds indices (its
// samples as they are, of any precision):
// each becomes its table colour (indices beyond hival take hival; entries
// beyond the table, black).
void TPDFImageDecoder::MapIndexedJPXImage() {
  if (!FBitmap || FBitmap->PixelFormat() != TPixelFormat::pf8bit || FColorSpace != "Indexed") return;
  const std::string& base = FIndexedBaseColorSpace;
  if (base != "DeviceGray" && base != "DeviceRGB" && base != "DeviceCMYK") return;
  auto out = MakeBitmap(FBitmap->Width(), FBitmap->Height(), TPixelFormat::pf24bit);
  if (!out) return;
  const auto* table = reinterpret_cast<const uint8_t*>(FIndexedData.data());
  const int64_t tableSize = int64_t(FIndexedData.size());
  // The colour of every index, blue, green, red.
  std::vector<uint8_t> colours(256 * 3, 0);
  std::unique_ptr<TPDFCMYKConverter> converter;
  for (int i = 0; i < 256; ++i) {
    const int64_t e = std::min<int64_t>(i, FIndexedHival);
    if (e < 0) continue;
    uint8_t* c = &colours[size_t(i) * 3];
    if (base == "DeviceGray" && e < tableSize) {
      c[0] = c[1] = c[2] = table[e];
    } else if (base == "DeviceRGB" && 3 * e + 2 < tableSize) {
      c[0] = table[3 * e + 2], c[1] = table[3 * e + 1], c[2] = table[3 * e];
    } else if (base == "DeviceCMYK" && 4 * e + 3 < tableSize) {
      if (!converter) converter = std::make_unique<TPDFCMYKConverter>(*FColorManager);
      const TColor rgb = converter->ToColor(table[4 * e], table[4 * e + 1], table[4 * e + 2], table[4 * e + 3]);
      c[0] = uint8_t(rgb >> 16), c[1] = uint8_t(rgb >> 8), c[2] = uint8_t(rgb);
    }
  }
  for (int y = 0; y < out->Height(); ++y) {
    const uint8_t* src = FBitmap->ScanLine(y);
    uint8_t* dst = out->ScanLine(y);
    for (int x = 0; x < out->Width(); ++x, dst += 3) std::copy_n(&colours[size_t(src[x]) * 3], 3, dst);
  }
  FBitmap = std::move(out);
}

}  // namespace pdf
