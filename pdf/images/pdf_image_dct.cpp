// DCTDecode images: JPEG data decoded through the DCT wrapper into the
// decoder's bitmap, then the colour post-conversions.
#include <algorithm>
#include <array>
#include <cmath>

#include "pdf/images/pdf_image_decoder.h"
#include "pdf/images/pdf_image_pixels.h"
#include "pdf/images/pdf_jpeg_image.h"

namespace pdf {

namespace {

bool DecodeIs(const std::string& Decode, std::initializer_list<double> Values) {
  return NumbersOfArrayText(Decode) == std::vector<double>(Values);
}

// Applies the tables to decoded JPEG pixels: one component through the
// palette of an 8-bit bitmap, three to the blue, green, red bytes.
void ApplyDecodeTables(const std::vector<std::array<uint8_t, 256>>& Tables, TBitmap& Bitmap) {
  if (Tables.size() == 1 && Bitmap.PixelFormat() == TPixelFormat::pf8bit) {
    std::vector<TPaletteEntry> palette = Bitmap.Palette();
    for (TPaletteEntry& e : palette) e.Red = e.Green = e.Blue = Tables[0][e.Blue];
    Bitmap.SetPalette(std::move(palette));
    return;
  }
  if (Tables.size() != 3 || Bitmap.PixelFormat() != TPixelFormat::pf24bit) return;
  for (int y = 0; y < Bitmap.Height(); ++y) {
    uint8_t* p = Bitmap.ScanLine(y);
    for (int x = 0; x < Bitmap.Width(); ++x, p += 3)
      p[0] = Tables[2][p[0]], p[1] = Tables[1][p[1]], p[2] = Tables[0][p[2]];
  }
}

}  // namespace

void TPDFImageDecoder::DecodeDCTImage() {
  FValidImage = true;
  if (FImageData.size() >= 3 && uint8_t(FImageData[0]) == 0x0A && uint8_t(FImageData[1]) == 0xFF &&
      uint8_t(FImageData[2]) == 0xD8)
    FImageData.erase(0, 1);

  // Plain CMYK data (and a Separation over CMYK with an inverting Decode)
  // holds ink amounts; other CMYK data is read as Adobe-inverted bytes.
  const bool cmykRoute =
      (FColorSpace == "DeviceCMYK" && (FDecode.empty() || DecodeIs(FDecode, {0, 1, 0, 1, 0, 1, 0, 1}))) ||
      (FColorSpace == "Separation" && FSeparationColorSpace && FSeparationColorSpace->Alternate() == "DeviceCMYK" &&
       DecodeIs(FDecode, {1, 0}));

  TJPEGDecodeOptions options;
  options.ColorManager = FColorManager;
  options.InvertedCMYK = cmykRoute;
  options.InvertedGreyPalette = cmykRoute;
  // The wrapper quantises one-component output to 236 grey levels.
  auto bitmap = std::make_unique<TBitmap>();
  try {
    const std::span<const uint8_t> data(reinterpret_cast<const uint8_t*>(FImageData.data()), FImageData.size());
    if (cmykRoute) options.Quantize = ReadJPEGHeader(FImageData).Components == 1;
    // Drawn smaller, the image is decoded at the fewest eighths of its size
    // (the codec's DCT scaling) that still cover the size drawn; any
    // further reduction is made by averaging afterwards.
    int eighths = 8;
    if (ReductionX(FWidth) > 1 || ReductionY(FHeight) > 1) {
      auto needed = [](int side, double drawn) {
        return drawn > 0 ? int(std::ceil(8 * std::max(1.0, drawn) / side - 1e-9)) : 8;
      };
      eighths = std::clamp(std::max(needed(FWidth, FDrawnWidth), needed(FHeight, FDrawnHeight)), 1, 8);
    }
    options.Eighths = eighths;
    if (eighths < 8) FReduced = true;
    // RGB pixels with nothing to convert afterwards are decoded in the
    // drawing surface's format, which the drawing image adopts as it is.
    options.SurfacePixels = FColorSpace == "DeviceRGB" && FICCProfile.empty() && FMaskType == TPDFMaskType::mtNone &&
                            DecodeByteTables(FDecode, 3).empty();
    DecodeJPEG(data, options, *bitmap);
    const int width = int((int64_t(FWidth) * eighths + 7) / 8), height = int((int64_t(FHeight) * eighths + 7) / 8);
    if (bitmap->Width() != width || bitmap->Height() != height) *bitmap = ScaleBitmapNearest(*bitmap, width, height);
  } catch (const std::exception&) {
    // A damaged JPEG drops the image; the page goes on.
    FLoadException = true;
    FValidImage = false;
    DropImageData();
    return;
  }
  DropImageData();
  FBitmap = std::move(bitmap);

  // A Decode array maps the samples before their colour space sees them.
  // CMYK data takes its ranges in the conversion above (inverted or not);
  // Lab ranges are the space's own.
  if (!cmykRoute && FColorSpace != "DeviceCMYK" && FColorSpace != "Lab") {
    const int components = FBitmap->PixelFormat() == TPixelFormat::pf8bit ? 1 : 3;
    ApplyDecodeTables(DecodeByteTables(FDecode, components), *FBitmap);
  }

  if (FColorSpace == "Lab") ConvertLabBitmap(*FBitmap);
  if (FColorSpace == "Separation") ConvertSeparationBitmap(*FBitmap);
  if (FColorSpace == "DeviceN") ConvertDeviceNBitmap(*FBitmap);
  if (!FICCProfile.empty()) ApplyICCProfile(*FBitmap);
}

}  // namespace pdf
