// CCITTFaxDecode images: the fax decoder fills rows of /Columns pixels, the
// bitmap is cut to /Width and gets the two colours of the image's colour
// space. Data the decoder rejects goes through the TIFF wrapper to libtiff's
// fax decoders.
#include <algorithm>
#include <cstring>

#include "pdf/core/base/pdf_number_text.h"
#include "pdf/core/base/pdf_text_helpers.h"
#include "pdf/images/ccitt/ccitt_decoder.h"
#include "pdf/images/ccitt/fax_tiff_reader.h"
#include "pdf/images/ccitt/tiff_maker.h"
#include "pdf/images/pdf_image_decoder.h"

namespace pdf {

namespace {

struct TFaxParms {
  int K = 0;
  int Columns = 1728;
  bool EncodedByteAlign = false;
  bool BlackIs1 = false;
};

TFaxParms ReadFaxParms(const TZerpaPDFStringList& Parms) {
  TFaxParms p;
  auto value = [&](std::string_view name) { return TrimA(Parms.GetValue(name)); };
  p.K = StrToIntDefA(value("K"), 0);
  const std::string columns = value("Columns");
  if (!columns.empty()) p.Columns = StrToIntDefA(columns, 0);
  p.EncodedByteAlign = value("EncodedByteAlign") == "true";
  p.BlackIs1 = value("BlackIs1") == "true";
  return p;
}

TPaletteEntry Grey(uint8_t v) { return TPaletteEntry{v, v, v, 255}; }

}  // namespace

void TPDFImageDecoder::DecodeCCITTImage(const TZerpaPDFStringList& Parms) {
  FValidImage = true;
  const TFaxParms parms = ReadFaxParms(Parms);
  const bool stencil = FMaskType == TPDFMaskType::mtStencil;
  const int w = FWidth, h = FHeight;
  const std::span<const uint8_t> data(reinterpret_cast<const uint8_t*>(FImageData.data()), FImageData.size());

  // The rows are decoded Columns wide (a sound width, within the sample
  // byte budget) and cut to the image width below.
  const int columns = parms.Columns;
  if (columns < 1 || columns > TBitmap::kMaxSide || (int64_t(columns) + 7) / 8 * h > kMaxSampleBytes) {
    if (columns >= 1) FLoadException = true;
    FValidImage = false;
    DropImageData();
    return;
  }
  const size_t rowBytes = (size_t(columns) + 7) / 8;

  // Decoder output: 1 = black. BitsPerComponent does not change the coding.
  TZJQCCITTDecoder decoder(columns, h, 1, parms.EncodedByteAlign, false, FBitsPerComponent);
  std::vector<uint8_t> rows(rowBytes * size_t(h), 0);
  bool decoded;
  if (parms.K < 0) {
    decoded = decoder.DecodeT6(rows, data);
  } else if (parms.K == 0) {
    decoded = decoder.DecodeT41D(rows, data);
  } else {
    try {
      decoder.DecodeT42D(rows, data);
      decoded = true;
    } catch (const ECCITTError&) {
      decoded = false;
    }
  }

  if (!decoded) {
    // Rejected data: libtiff decodes it from a one-strip TIFF (byte-aligned
    // Group 4 rows cannot be told to it). The decoder's own rows stay when
    // libtiff gets fewer of them.
    int tiffRows = 0;
    std::vector<uint8_t> fromTiff;
    if (!(parms.K < 0 && parms.EncodedByteAlign)) {
      TPDFTIFFMaker maker;
      maker.Compression = parms.K < 0    ? TTIFFCompression::ttCCITT4
                          : parms.K == 0 ? TTIFFCompression::ttCCITT31d
                                         : TTIFFCompression::ttCCITT32d;
      maker.EncodedByteAlign = parms.EncodedByteAlign;
      maker.Width = columns;
      maker.Height = h;
      maker.HorizontalDPI = maker.VerticalDPI = 0;
      maker.Source = FImageData;
      TMemoryStream tiff;
      maker.WriteTIFFToStream(tiff);
      tiffRows = DecodeFaxTiff(tiff.Bytes(), columns, h, fromTiff);
    }
    if (tiffRows > 0 && tiffRows >= decoder.RowsDecoded()) {
      rows = std::move(fromTiff);
    } else if (decoder.RowsDecoded() == 0) {
      FValidImage = false;
      DropImageData();
      return;
    }
  }
  DropImageData();

  // The colours of decoder output 0 and 1 by colour space.
  TPaletteEntry e0{255, 255, 255, 255}, e1{0, 0, 0, 255};
  const auto* table = reinterpret_cast<const uint8_t*>(FIndexedData.data());
  auto lookup = [&](size_t i) { return i < FIndexedData.size() ? table[i] : uint8_t(0); };
  if (FColorSpace == "DeviceGray" || stencil) {
    // white, black
  } else if (FColorSpace == "Indexed" && FIndexedHival >= 1 && FIndexedBaseColorSpace == "DeviceGray") {
    e0 = Grey(lookup(1)), e1 = Grey(lookup(0));
  } else if (FColorSpace == "Indexed" && FIndexedHival >= 1 && FIndexedBaseColorSpace == "DeviceRGB") {
    e0 = TPaletteEntry{lookup(5), lookup(4), lookup(3), 255};
    e1 = TPaletteEntry{lookup(2), lookup(1), lookup(0), 255};
  } else if (FColorSpace == "Indexed" && FIndexedHival >= 1 && FIndexedBaseColorSpace == "DeviceCMYK") {
    auto cmyk = [&](size_t at) {
      TPDFCMYKColor c{lookup(at) / 255.0, lookup(at + 1) / 255.0, lookup(at + 2) / 255.0, lookup(at + 3) / 255.0};
      const TPDFRGBColor rgb = FColorManager->CMYK2RGB(c);
      return TPaletteEntry{ClampToByte(rgb.Blue), ClampToByte(rgb.Green), ClampToByte(rgb.Red), 255};
    };
    e0 = cmyk(4), e1 = cmyk(0);
  } else if (FColorSpace == "Indexed" && FIndexedHival >= 1 && FIndexedBaseColorSpace == "DeviceN") {
    e0 = Grey(lookup(0)), e1 = Grey(lookup(size_t(std::max(0, FIndexedBaseComponents))));
  } else {
    e0 = TPaletteEntry{0, 0, 0, 255}, e1 = TPaletteEntry{255, 255, 255, 255};
  }
  // BlackIs1 and an inverting Decode exchange the two colours. A stencil
  // paints its coded black pixels (white ones when exchanged), kept as
  // index 1 of the palette black, white.
  const bool exchange = parms.BlackIs1 != DecodeInverted(FDecode);
  const bool invertBits = stencil && exchange;
  if (stencil)
    e0 = TPaletteEntry{0, 0, 0, 255}, e1 = TPaletteEntry{255, 255, 255, 255};
  else if (exchange)
    std::swap(e0, e1);

  FBitmap = MakeBitmap(w, h, TPixelFormat::pf1bit);
  if (!FBitmap) {
    FValidImage = false;
    return;
  }
  const size_t outBytes = (size_t(w) + 7) / 8;
  const size_t copy = std::min(outBytes, rowBytes);
  const uint8_t lastMask = w % 8 ? uint8_t(0xFF << (8 - w % 8)) : uint8_t(0xFF);
  for (int r = 0; r < h; ++r) {
    uint8_t* dst = FBitmap->ScanLine(r);
    std::memcpy(dst, rows.data() + size_t(r) * rowBytes, copy);
    if (invertBits)
      for (size_t i = 0; i < outBytes; ++i) dst[i] = uint8_t(~dst[i]);
    dst[outBytes - 1] &= lastMask;
  }
  FBitmap->SetPalette({e0, e1});
  FDecode = "[ 0 1 ]";
}

}  // namespace pdf
