// DCTDecode images: JPEG data decoded through the DCT wrapper into the
// decoder's bitmap, then the colour post-conversions.
#include "pdf/images/pdf_image_decoder.h"
#include "pdf/images/pdf_image_pixels.h"
#include "pdf/images/pdf_jpeg_image.h"

namespace pdf {

namespace {

bool DecodeIs(const std::string& Decode, std::initializer_list<double> Values) {
  return NumbersOfArrayText(Decode) == std::vector<double>(Values);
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
    DecodeJPEG(data, options, *bitmap);
    if (bitmap->Width() != FWidth || bitmap->Height() != FHeight)
      *bitmap = ScaleBitmapNearest(*bitmap, FWidth, FHeight);
  } catch (const std::exception&) {
    // A damaged JPEG drops the image; the page goes on.
    FLoadException = true;
    FValidImage = false;
    DropImageData();
    return;
  }
  DropImageData();
  FBitmap = std::move(bitmap);

  if (FColorSpace == "Lab") ConvertLabBitmap(*FBitmap);
  if (FColorSpace == "Separation") ConvertSeparationBitmap(*FBitmap);
  if (FColorSpace == "DeviceN") ConvertDeviceNBitmap(*FBitmap);
  if (!FICCProfile.empty()) ApplyICCProfile(*FBitmap);
}

}  // namespace pdf
