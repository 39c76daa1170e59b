// JBIG2Decode images: the JBIG2 decoder's page (1 = black) becomes a 1-bit
// bitmap whose two palette entries give the colours of the samples: a black
// pixel is sample 0 of the image's colour space, a white one sample 1, both
// after the Decode array. Stencils get the layout the drawing step expects:
// index 1 marks the pixels to paint.
#include <cstring>

#include "pdf/images/jbig2/jbig2_decoder.h"
#include "pdf/images/pdf_image_decoder.h"

namespace pdf {

namespace {

TPaletteEntry Grey(uint8_t g) { return TPaletteEntry{g, g, g, 255}; }

std::span<const uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

}  // namespace

void TPDFImageDecoder::DecodeJBIG2Image(TPDFIndRef* Globals) {
  FValidImage = false;
  std::string globals;
  if (Globals) {
    if (auto* stream = PDFObjAs<TPDFStream>(FindObject(Globals))) {
      if (OnDecrypt) OnDecrypt(stream, Globals);
      globals = stream->GetDecodedStreamWithLookup(OnFindObject);
      if (OnEncrypt) OnEncrypt(stream, Globals);
    }
  }
  TZJQJBIG2Decoder decoder;
  const bool decoded = decoder.LoadFromByteArray(Bytes(FImageData), Bytes(globals));
  DropImageData();
  if (!decoded) return;

  const bool stencil = FMaskType == TPDFMaskType::mtStencil;
  const bool inverted = DecodeInverted(FDecode);
  // The palette entry of each JBIG2 pixel value: entry 1 is black pixels.
  TPaletteEntry white = Grey(255), black = Grey(0);
  std::vector<TPaletteEntry> palette;
  if (stencil) {
    // Black pixels (sample 0) paint unless Decode inverts the samples.
    palette = inverted ? std::vector{white, black} : std::vector{black, white};
  } else {
    if (FColorSpace.empty()) {
      palette = {black, white};
    } else if (FColorSpace == "Indexed" && FIndexedHival >= 1) {
      // Sample 0 (a black pixel) is index 0 of the lookup table.
      const auto& t = FIndexedData;
      auto entry = [&](int i) {
        auto byte = [&](size_t k) { return k < t.size() ? uint8_t(t[k]) : uint8_t(0); };
        if (FIndexedBaseColorSpace == "DeviceRGB") {
          const size_t k = size_t(3 * i);
          return TPaletteEntry{byte(k + 2), byte(k + 1), byte(k), 255};
        }
        if (FIndexedBaseColorSpace == "DeviceCMYK") {
          const size_t k = size_t(4 * i);
          TPDFCMYKColor c{byte(k) / 255.0, byte(k + 1) / 255.0, byte(k + 2) / 255.0, byte(k + 3) / 255.0};
          TPDFRGBColor converted = FColorManager->CMYK2RGB(c);
          const TColor rgb = FColorManager->RGB2Color(converted);
          return TPaletteEntry{uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), 255};
        }
        return Grey(byte(size_t(i)));
      };
      palette = {entry(1), entry(0)};
    } else {
      palette = {white, black};
    }
    if (inverted) std::swap(palette[0], palette[1]);
  }

  FBitmap = MakeBitmap(decoder.Width(), decoder.Height(), TPixelFormat::pf1bit);
  if (!FBitmap) return;
  FBitmap->SetPalette(palette);
  for (int y = 0; y < decoder.Height(); ++y)
    std::memcpy(FBitmap->ScanLine(y), decoder.PackedScanline(y), decoder.PackedRowBytes());
  FDecode = "[ 0 1 ]";
  FValidImage = true;
}

}  // namespace pdf
