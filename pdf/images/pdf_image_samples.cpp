// Uncompressed samples to pixels: unpacking of 1, 2, 4, 8 and 16 bits per
// component, the colour spaces to RGB, Indexed palettes and colour keys,
// stencils, and the colour post-conversions shared with the codecs.
//
// Bitmaps made here: bilevel grey images and stencils are 1-bit (palette
// black, white), other grey, Separation and Indexed images 8-bit with a
// palette of 256 entries (so a post-conversion that maps a pixel by one
// byte rewrites only the palette), 8-bit device RGB without a mask or
// profile 32-bit (alpha ignored), the others 24-bit.
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "pdf/canvas/pdf_icc_profile.h"
#include "pdf/core/filters/pdf_filters.h"
#include "pdf/images/pdf_cmyk_converter.h"
#include "pdf/images/pdf_image_decoder.h"
#include "pdf/images/pdf_image_pixels.h"

namespace pdf {

namespace {

// Row bytes of n x W samples of BPC bits (W bytes for an unsupported depth).
int64_t RowBytes(int64_t n, int64_t w, int bpc) {
  switch (bpc) {
    case 1: return (n * w + 7) / 8;
    case 2: return (n * w + 3) / 4;
    case 4: return (n * w + 1) / 2;
    case 8: return n * w;
    case 16: return 2 * n * w;
    default: return w;
  }
}

// The first Count samples of a row, one byte each (16-bit: the high byte).
void UnpackRow(const uint8_t* row, int bpc, size_t count, uint8_t* out) {
  switch (bpc) {
    case 1:
      for (size_t k = 0; k < count; ++k) out[k] = (row[k >> 3] >> (7 - (k & 7))) & 1;
      break;
    case 2:
      for (size_t k = 0; k < count; ++k) out[k] = (row[k >> 2] >> (6 - 2 * (k & 3))) & 3;
      break;
    case 4:
      for (size_t k = 0; k < count; ++k) out[k] = (k & 1) ? (row[k >> 1] & 15) : (row[k >> 1] >> 4);
      break;
    case 8: std::memcpy(out, row, count); break;
    case 16:
      for (size_t k = 0; k < count; ++k) out[k] = row[2 * k];
      break;
    default: std::memset(out, 0, count); break;
  }
}

// Sample values to 0..255.
std::array<uint8_t, 256> ScaleTable(int bpc) {
  std::array<uint8_t, 256> t{};
  for (int v = 0; v < 256; ++v) {
    switch (bpc) {
      case 1: t[size_t(v)] = v ? 255 : 0; break;
      case 2: t[size_t(v)] = uint8_t((v & 3) * 85); break;
      case 4: t[size_t(v)] = uint8_t((v & 15) * 17); break;
      default: t[size_t(v)] = uint8_t(v); break;
    }
  }
  return t;
}

TPaletteEntry EntryOf(TColor c) {
  return TPaletteEntry{uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), 255};
}

// Reads rows of a sample buffer with zeros past its end.
class TRowReader {
 public:
  TRowReader(const std::string& data, int64_t rowBytes) : fData(data), fRowBytes(size_t(rowBytes)), fRow(fRowBytes) {}
  const uint8_t* Row(int r) {
    const size_t start = size_t(r) * fRowBytes;
    if (start + fRowBytes <= fData.size()) return reinterpret_cast<const uint8_t*>(fData.data()) + start;
    std::fill(fRow.begin(), fRow.end(), 0);
    if (start < fData.size()) std::memcpy(fRow.data(), fData.data() + start, fData.size() - start);
    return fRow.data();
  }

 private:
  const std::string& fData;
  size_t fRowBytes;
  std::vector<uint8_t> fRow;
};

// Inflates deflated sample rows one at a time; rows past the end of the
// data (or past damaged data) read as zeros.
class TRowInflater {
 public:
  TRowInflater(const std::string& data, size_t rowBytes) : fRow(rowBytes) {
    fOk = inflateInit(&fZ) == Z_OK;
    fInput = reinterpret_cast<const Bytef*>(data.data());
    fInputLeft = data.size();
  }
  ~TRowInflater() {
    if (fOk) inflateEnd(&fZ);
  }
  TRowInflater(const TRowInflater&) = delete;
  TRowInflater& operator=(const TRowInflater&) = delete;

  const uint8_t* Next() {
    size_t got = 0;
    while (fOk && !fEnded && got < fRow.size()) {
      if (fZ.avail_in == 0 && fInputLeft > 0) {
        fZ.next_in = const_cast<Bytef*>(fInput);
        fZ.avail_in = uInt(std::min<size_t>(fInputLeft, 1u << 30));
        fInput += fZ.avail_in;
        fInputLeft -= fZ.avail_in;
      }
      fZ.next_out = fRow.data() + got;
      fZ.avail_out = uInt(fRow.size() - got);
      const int r = inflate(&fZ, Z_NO_FLUSH);
      got = fRow.size() - fZ.avail_out;
      if (r == Z_OK) continue;
      if (r == Z_BUF_ERROR && fZ.avail_in == 0 && fInputLeft > 0) continue;
      fEnded = true;  // the end of the stream, of the data, or damage
    }
    std::fill(fRow.begin() + long(got), fRow.end(), 0);
    return fRow.data();
  }

 private:
  z_stream fZ{};
  bool fOk = false, fEnded = false;
  const Bytef* fInput = nullptr;
  size_t fInputLeft = 0;
  std::vector<uint8_t> fRow;
};

}  // namespace

bool TPDFImageDecoder::SamplesInSurfaceFormat() const {
  return FBitsPerComponent == 8 && FColorSpace == "DeviceRGB" && FICCProfile.empty() &&
         FMaskType == TPDFMaskType::mtNone && DecodeByteTables(FDecode, 3).empty();
}

void TPDFImageDecoder::InflateToSurfacePixels() {
  FValidImage = true;
  const int w = FWidth, h = FHeight;
  FBitmap = MakeBitmap(w, h, TPixelFormat::pf32bit);
  if (!FBitmap) return;
  if (FBitmap->Stride() != size_t(w) * 4) {  // rows with padding: through a buffer
    FImageData = FlateDecode(FImageData, nullptr, FFilterCap, size_t(3) * size_t(w) * size_t(h));
    ConvertRawSamples();
    return;
  }
  // The rows are contiguous (4 bytes a pixel need no padding). The samples
  // go into the last three quarters; spreading them to four bytes a pixel
  // from the front then never overwrites samples still to be read (pixel i
  // ends at 4i + 4, its successor's samples begin at n + 3i + 3). Missing
  // samples stay zeros, as ConvertRawSamples reads them.
  const size_t n = size_t(w) * size_t(h);
  uint8_t* base = FBitmap->ScanLine(0);
  FlateDecodeInto(FImageData, base + n, 3 * n);
  DropImageData();
  const uint8_t* src = base + n;
  for (size_t i = 0; i < n; ++i, src += 3) {
    const uint8_t r = src[0], g = src[1], b = src[2];
    uint8_t* dst = base + 4 * i;
    dst[0] = b, dst[1] = g, dst[2] = r, dst[3] = 255;
  }
  FDecode = "[ 0 1 0 1 0 1 ]";
}

bool TPDFImageDecoder::ConvertRawSamplesReduced(bool Deflated) {
  const bool stencil = FMaskType == TPDFMaskType::mtStencil;
  const bool Inverted = DecodeInverted(FDecode) != stencil;
  const int bpc = FBitsPerComponent;
  const int w = FWidth, h = FHeight;
  const int fx = ReductionX(w), fy = ReductionY(h);
  if ((fx == 1 && fy == 1) || FMaskType == TPDFMaskType::mtColorKey) return false;
  const bool grey = FColorSpace == "DeviceGray" || FColorSpace == "Separation" || stencil;
  if (!grey || !(bpc == 1 || bpc == 2 || bpc == 4 || bpc == 8 || bpc == 16)) return false;

  // One byte a pixel (grey, or 255 where a stencil paints) into the reducer,
  // row by row: the full-size pixels are never held.
  std::unique_ptr<TBoxReducer> reducer;
  try {
    reducer = std::make_unique<TBoxReducer>(w, h, fx, fy, 1);
  } catch (const std::exception&) {
    FLoadException = true;
    DropImageData();
    return true;
  }
  std::array<uint8_t, 256> map;
  const std::array<uint8_t, 256> scale = ScaleTable(bpc);
  for (int v = 0; v < 256; ++v) {
    uint8_t g = Inverted ? uint8_t(255 - scale[size_t(v)]) : scale[size_t(v)];
    if (stencil) g = g >= 128 ? 255 : 0;
    map[size_t(v)] = g;
  }
  // Eight one-bit samples of a byte at a time.
  std::vector<std::array<uint8_t, 8>> bits(bpc == 1 ? 256 : 0);
  for (size_t b = 0; b < bits.size(); ++b)
    for (int k = 0; k < 8; ++k) bits[b][size_t(k)] = map[(b >> (7 - k)) & 1];
  TRowReader rows(FImageData, RowBytes(1, w, bpc));
  std::unique_ptr<TRowInflater> inflater =
      Deflated ? std::make_unique<TRowInflater>(FImageData, size_t(RowBytes(1, w, bpc))) : nullptr;
  std::vector<uint8_t> values(size_t(w) + 8);
  for (int r = 0; r < h; ++r) {
    const uint8_t* src = inflater ? inflater->Next() : rows.Row(r);
    if (bpc == 1) {
      for (int i = 0; i < (w + 7) / 8; ++i) std::memcpy(&values[size_t(i) * 8], bits[src[i]].data(), 8);
    } else {
      UnpackRow(src, bpc, size_t(w), values.data());
      for (int x = 0; x < w; ++x) values[size_t(x)] = map[values[size_t(x)]];
    }
    reducer->AddRow(values.data());
  }
  DropImageData();
  FBitmap = std::make_unique<TBitmap>(reducer->Result());
  FDecode = "[ 0 1 ]";
  FReduced = true;
  FValidImage = true;
  if (FColorSpace == "Separation") ConvertSeparationBitmap(*FBitmap);
  return true;
}

void TPDFImageDecoder::ConvertRawSamples() {
  FValidImage = true;
  const bool stencil = FMaskType == TPDFMaskType::mtStencil;
  bool inverted = DecodeInverted(FDecode);
  if (stencil) inverted = !inverted;
  const int bpc = FBitsPerComponent;
  const int w = FWidth, h = FHeight;

  if (ConvertRawSamplesReduced(false)) return;

  // Bilevel grey: the sample bits are the pixels (bit 1 white).
  if (FColorSpace == "DeviceGray" && bpc == 1 && !stencil) {
    FBitmap = MakeBitmap(w, h, TPixelFormat::pf1bit);
    if (!FBitmap) return;
    const size_t rowBytes = size_t(w + 7) / 8;
    TRowReader rows(FImageData, int64_t(rowBytes));
    for (int r = 0; r < h; ++r) {
      const uint8_t* src = rows.Row(r);
      uint8_t* dst = FBitmap->ScanLine(r);
      for (size_t i = 0; i < rowBytes; ++i) dst[i] = inverted ? uint8_t(~src[i]) : src[i];
    }
    FDecode = "[ 0 1 ]";
    DropImageData();
    return;
  }

  const bool grey = (FColorSpace == "DeviceGray" && bpc != 1) || FColorSpace == "Separation" || stencil;
  const bool three = FColorSpace == "DeviceRGB" || FColorSpace == "Lab" || FColorSpace == "ICCBased";
  const bool cmyk = FColorSpace == "DeviceCMYK";
  // A DeviceN space has at most 32 colorants.
  const bool deviceN = FColorSpace == "DeviceN" && FDeviceNColorSpace && FDeviceNColorSpace->ComponentCount() >= 1 &&
                       FDeviceNColorSpace->ComponentCount() <= 32;
  const bool indexed = FColorSpace == "Indexed";
  const bool supportedDepth = bpc == 1 || bpc == 2 || bpc == 4 || bpc == 8 || bpc == 16;
  const int n = stencil ? 1 : ComponentCount();
  const int64_t rowBytes = RowBytes(n, w, bpc);

  if (!supportedDepth || !(grey || three || cmyk || deviceN || indexed)) {
    // No path draws these samples: an unpainted (white) image of its size.
    FBitmap = MakeBitmap(w, h, TPixelFormat::pf1bit);
    if (FBitmap) FBitmap->SetPalette({TPaletteEntry{255, 255, 255, 255}, TPaletteEntry{255, 255, 255, 255}});
    DropImageData();
    return;
  }

  const std::array<uint8_t, 256> scale = ScaleTable(bpc);
  TRowReader rows(FImageData, rowBytes);
  std::vector<uint8_t> samples(size_t(n) * size_t(w));

  if (grey && stencil) {
    // Painted area white (index 1), as the samples select it.
    FBitmap = MakeBitmap(w, h, TPixelFormat::pf1bit);
    if (!FBitmap) return;
    for (int r = 0; r < h; ++r) {
      const uint8_t* src = rows.Row(r);
      uint8_t* dst = FBitmap->ScanLine(r);
      if (bpc == 1) {
        for (size_t i = 0; i < size_t(w + 7) / 8; ++i) dst[i] = inverted ? uint8_t(~src[i]) : src[i];
        continue;
      }
      UnpackRow(src, bpc, size_t(w), samples.data());
      std::memset(dst, 0, size_t(w + 7) / 8);
      for (int x = 0; x < w; ++x) {
        uint8_t g = scale[samples[size_t(x)]];
        if (inverted) g = 255 - g;
        if (g >= 128) dst[x >> 3] |= uint8_t(0x80 >> (x & 7));
      }
    }
    FDecode = "[ 0 1 ]";
  } else if (grey) {
    FBitmap = MakeBitmap(w, h, TPixelFormat::pf8bit);
    if (!FBitmap) return;
    std::array<uint8_t, 256> map;
    for (int v = 0; v < 256; ++v) map[size_t(v)] = inverted ? uint8_t(255 - scale[size_t(v)]) : scale[size_t(v)];
    for (int r = 0; r < h; ++r) {
      uint8_t* dst = FBitmap->ScanLine(r);
      UnpackRow(rows.Row(r), bpc, size_t(w), dst);
      for (int x = 0; x < w; ++x) dst[x] = map[dst[x]];
    }
    FDecode = "[ 0 1 ]";
  } else if (three) {
    // 8-bit device RGB with nothing to convert afterwards becomes 32-bit
    // pixels (alpha ignored): the canvas's surface format, which the drawing
    // image takes over as it is instead of converting a copy.
    const bool surfaceFormat = SamplesInSurfaceFormat();
    // Lab ranges are the space's own; other Decode arrays map the samples.
    const auto decode = FColorSpace == "Lab" ? std::vector<std::array<uint8_t, 256>>() : DecodeByteTables(FDecode, 3);
    FBitmap = MakeBitmap(w, h, surfaceFormat ? TPixelFormat::pf32bit : TPixelFormat::pf24bit);
    if (!FBitmap) return;
    for (int r = 0; r < h; ++r) {
      const uint8_t* src = rows.Row(r);
      uint8_t* dst = FBitmap->ScanLine(r);
      if (surfaceFormat) {
        for (int x = 0; x < w; ++x, src += 3, dst += 4) dst[0] = src[2], dst[1] = src[1], dst[2] = src[0], dst[3] = 255;
        continue;
      }
      if (!decode.empty()) {
        UnpackRow(src, bpc, size_t(3) * size_t(w), samples.data());
        const uint8_t* s = samples.data();
        for (int x = 0; x < w; ++x, s += 3, dst += 3)
          dst[0] = decode[2][scale[s[2]]], dst[1] = decode[1][scale[s[1]]], dst[2] = decode[0][scale[s[0]]];
        continue;
      }
      if (bpc == 8) {
        for (int x = 0; x < w; ++x, src += 3, dst += 3) dst[0] = src[2], dst[1] = src[1], dst[2] = src[0];
        continue;
      }
      UnpackRow(src, bpc, size_t(3) * size_t(w), samples.data());
      const uint8_t* s = samples.data();
      for (int x = 0; x < w; ++x, s += 3, dst += 3)
        dst[0] = scale[s[2]], dst[1] = scale[s[1]], dst[2] = scale[s[0]];
    }
    FDecode = "[ 0 1 0 1 0 1 ]";
  } else if (cmyk) {
    FBitmap = MakeBitmap(w, h, TPixelFormat::pf24bit);
    if (!FBitmap) return;
    const TPDFCMYKConverter converter(*FColorManager);
    const auto decode = DecodeByteTables(FDecode, 4);
    for (int r = 0; r < h; ++r) {
      const uint8_t* src = rows.Row(r);
      if (bpc != 8 || !decode.empty()) {
        UnpackRow(src, bpc, size_t(4) * size_t(w), samples.data());
        for (uint8_t& s : samples) s = scale[s];
        if (!decode.empty())
          for (size_t k = 0; k < samples.size(); ++k) samples[k] = decode[k & 3][samples[k]];
        src = samples.data();
      }
      converter.ToBGR(src, FBitmap->ScanLine(r), size_t(w));
    }
  } else if (deviceN) {
    FBitmap = MakeBitmap(w, h, TPixelFormat::pf24bit);
    if (!FBitmap) return;
    // Pixels repeat: a direct-mapped cache of the tint transform's results.
    constexpr size_t kCacheSize = 4096;
    std::vector<uint8_t> keys(kCacheSize * size_t(n));
    std::vector<TColor> colors(kCacheSize);
    std::vector<bool> used(kCacheSize);
    TPDFDeviceNColor list(static_cast<size_t>(n));
    for (int r = 0; r < h; ++r) {
      UnpackRow(rows.Row(r), bpc, size_t(n) * size_t(w), samples.data());
      uint8_t* dst = FBitmap->ScanLine(r);
      for (int x = 0; x < w; ++x, dst += 3) {
        uint8_t* s = &samples[size_t(x) * size_t(n)];
        uint32_t hash = 2166136261u;
        for (int i = 0; i < n; ++i) {
          s[i] = scale[s[i]];
          hash = (hash ^ s[i]) * 16777619u;
        }
        const size_t slot = (hash ^ (hash >> 15)) & (kCacheSize - 1);
        uint8_t* key = &keys[slot * size_t(n)];
        if (!used[slot] || std::memcmp(key, s, size_t(n)) != 0) {
          for (int i = 0; i < n; ++i) list[size_t(i)] = s[i] / 255.0;
          FDeviceNColorSpace->GetColor(list, true);
          colors[slot] = FDeviceNColorSpace->ResultColor();
          std::memcpy(key, s, size_t(n));
          used[slot] = true;
        }
        const TColor c = colors[slot];
        dst[0] = uint8_t(c >> 16), dst[1] = uint8_t(c >> 8), dst[2] = uint8_t(c);
      }
    }
  } else {  // indexed
    FBitmap = MakeBitmap(w, h, TPixelFormat::pf8bit);
    if (!FBitmap) return;
    const std::string& base = FIndexedBaseColorSpace;
    const auto* table = reinterpret_cast<const uint8_t*>(FIndexedData.data());
    const size_t tableSize = FIndexedData.size();
    std::vector<TPaletteEntry> palette(256, TPaletteEntry{0, 0, 0, 255});
    bool painted = true;
    std::unique_ptr<TPDFCMYKConverter> cmykConverter;
    for (int i = 0; i < 256; ++i) {
      const int64_t e = std::min<int64_t>(i, FIndexedHival);
      if (e < 0) continue;
      auto has = [&](int64_t bytes) { return (e + 1) * bytes <= int64_t(tableSize); };
      TPaletteEntry& p = palette[size_t(i)];
      if (base == "DeviceRGB" || base == "CalRGB" || base == "ICCBased" || base == "Lab" || base.empty()) {
        if (has(3)) p = TPaletteEntry{table[3 * e + 2], table[3 * e + 1], table[3 * e], 255};
      } else if (base == "DeviceGray" || base == "CalGray") {
        if (has(1)) p = TPaletteEntry{table[e], table[e], table[e], 255};
      } else if (base == "DeviceCMYK") {
        if (!cmykConverter) cmykConverter = std::make_unique<TPDFCMYKConverter>(*FColorManager);
        if (has(4)) p = EntryOf(cmykConverter->ToColor(table[4 * e], table[4 * e + 1], table[4 * e + 2], table[4 * e + 3]));
      } else if (base == "DeviceN" && FDeviceNColorSpace) {
        const int64_t nc = std::max(1, FDeviceNColorSpace->ComponentCount());
        if (nc <= 32 && has(nc)) {
          TPDFDeviceNColor list(static_cast<size_t>(nc));
          for (int64_t c = 0; c < nc; ++c) list[size_t(c)] = table[e * nc + c] / 255.0;
          FDeviceNColorSpace->GetColor(list, true);
          p = EntryOf(FDeviceNColorSpace->ResultColor());
        }
      } else if (base == "Separation" && FSeparationColorSpace) {
        if (has(1)) {
          FSeparationColorSpace->GetColor(table[e] / 255.0, true);
          p = EntryOf(FSeparationColorSpace->ResultColor());
        }
      } else {
        painted = false;
        break;
      }
    }
    if (!painted) {
      FBitmap->SetPalette(std::vector<TPaletteEntry>(256, TPaletteEntry{255, 255, 255, 255}));
    } else {
      // A Decode array maps each sample to the index it selects (the
      // pixels keep the samples, the palette is reordered).
      const std::vector<double> decode = NumbersOfArrayText(FDecode);
      if (decode.size() >= 2 && bpc <= 8) {
        const int maxSample = (1 << bpc) - 1;
        const std::vector<TPaletteEntry> byIndex = palette;
        for (int s = 0; s <= maxSample; ++s) {
          const double index = decode[0] + s * (decode[1] - decode[0]) / maxSample;
          palette[size_t(s)] = byIndex[size_t(std::clamp<long>(std::lround(index), 0, 255))];
        }
      }
      FBitmap->SetPalette(palette);
      const bool keyed = FMaskType == TPDFMaskType::mtColorKey && FMaskColor.size() >= 2;
      if (keyed) {
        FMaskBitmap = MakeBitmap(w, h, TPixelFormat::pf8bit);
        if (!FMaskBitmap) return;
      }
      for (int r = 0; r < h; ++r) {
        uint8_t* dst = FBitmap->ScanLine(r);
        UnpackRow(rows.Row(r), bpc, size_t(w), dst);
        if (keyed) {
          uint8_t* m = FMaskBitmap->ScanLine(r);
          for (int x = 0; x < w; ++x) m[x] = FMaskColor[0] <= dst[x] && dst[x] <= FMaskColor[1] ? 0 : 255;
        }
      }
      if (keyed) FMaskType = TPDFMaskType::mtExplicit;
    }
  }
  DropImageData();
  if (!FBitmap) return;

  if (!FICCProfile.empty()) ApplyICCProfile(*FBitmap);
  if (FColorSpace == "Lab" || (FColorSpace == "Indexed" && FIndexedBaseColorSpace == "Lab"))
    ConvertLabBitmap(*FBitmap);
  if (FColorSpace == "Separation") ConvertSeparationBitmap(*FBitmap);
}

// ---------------------------------------------------------------------------
// Post-conversions. Each works on an 8-bit bitmap through its palette.

void TPDFImageDecoder::ApplyICCProfile(TBitmap& Bitmap) {
  if (IgnoreICCProfiles || FICCProfile.empty()) return;
  const std::string profileData = std::move(FICCProfile);
  FICCProfile.clear();
  // Only an RGB profile on RGB pixels is applied; grey and CMYK profiles
  // leave the pixels in their device colours.
  // Made once per colour manager: the images of a page or file share it.
  const std::shared_ptr<const TPDFICCProfile> profile = FColorManager->ICCProfile(profileData, 3);
  if (!profile) return;
  if (Bitmap.PixelFormat() == TPixelFormat::pf8bit) {
    if (FColorSpace != "Indexed") return;  // grey pixels
    std::vector<TPaletteEntry> palette = Bitmap.Palette();
    std::vector<uint8_t> rgb(palette.size() * 3), out(palette.size() * 3);
    for (size_t i = 0; i < palette.size(); ++i)
      rgb[3 * i] = palette[i].Red, rgb[3 * i + 1] = palette[i].Green, rgb[3 * i + 2] = palette[i].Blue;
    profile->Transform8(rgb.data(), out.data(), palette.size());
    for (size_t i = 0; i < palette.size(); ++i)
      palette[i] = TPaletteEntry{out[3 * i + 2], out[3 * i + 1], out[3 * i], palette[i].Alpha};
    Bitmap.SetPalette(std::move(palette));
    return;
  }
  if (Bitmap.PixelFormat() != TPixelFormat::pf24bit) return;
  const size_t w = size_t(Bitmap.Width());
  std::vector<uint8_t> rgb(w * 3), out(w * 3);
  for (int r = 0; r < Bitmap.Height(); ++r) {
    uint8_t* row = Bitmap.ScanLine(r);
    for (size_t x = 0; x < w; ++x) rgb[3 * x] = row[3 * x + 2], rgb[3 * x + 1] = row[3 * x + 1], rgb[3 * x + 2] = row[3 * x];
    profile->Transform8(rgb.data(), out.data(), w);
    for (size_t x = 0; x < w; ++x) row[3 * x] = out[3 * x + 2], row[3 * x + 1] = out[3 * x + 1], row[3 * x + 2] = out[3 * x];
  }
}

void TPDFImageDecoder::ConvertLabBitmap(TBitmap& Bitmap) {
  if (!FLabColorSpace) return;
  std::array<double, 256> L, A, B;
  for (int v = 0; v < 256; ++v) {
    L[size_t(v)] = v * 100.0 / 255.0;
    A[size_t(v)] = FLabColorSpace->ScaleA(v, 255);
    B[size_t(v)] = FLabColorSpace->ScaleB(v, 255);
  }
  FLabColorSpace->GetColor(TPDFLabColor{0, 0, 0}, *FColorManager);
  auto convert = [&](uint8_t r, uint8_t g, uint8_t b) {
    TPDFLabColor lab{L[r], A[g], B[b]};
    const TPDFRGBColor rgb = FColorManager->Lab2RGB(lab);
    return PackRGB(rgb.Red, rgb.Green, rgb.Blue);
  };
  if (Bitmap.PixelFormat() == TPixelFormat::pf8bit || Bitmap.PixelFormat() == TPixelFormat::pf1bit) {
    std::vector<TPaletteEntry> palette = Bitmap.Palette();
    for (TPaletteEntry& p : palette) p = EntryOf(convert(p.Red, p.Green, p.Blue));
    Bitmap.SetPalette(std::move(palette));
    return;
  }
  if (Bitmap.PixelFormat() != TPixelFormat::pf24bit) {
    try {
      Bitmap.SetPixelFormat(TPixelFormat::pf24bit);
    } catch (const std::exception&) {
      FLoadException = true;
      return;
    }
  }
  constexpr size_t kCacheSize = 4096;
  std::vector<uint32_t> keys(kCacheSize, 0xFFFFFFFFu);
  std::vector<TColor> colors(kCacheSize);
  for (int r = 0; r < Bitmap.Height(); ++r) {
    uint8_t* p = Bitmap.ScanLine(r);
    for (int x = 0; x < Bitmap.Width(); ++x, p += 3) {
      const uint32_t key = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
      const size_t slot = ((key * 2654435761u) >> 20) & (kCacheSize - 1);
      if (keys[slot] != key) {
        keys[slot] = key;
        colors[slot] = convert(p[2], p[1], p[0]);
      }
      const TColor c = colors[slot];
      p[0] = uint8_t(c >> 16), p[1] = uint8_t(c >> 8), p[2] = uint8_t(c);
    }
  }
}

namespace {

// Replaces every pixel by the table colour its first (blue) byte selects.
bool MapByBlueByte(TBitmap& Bitmap, const std::array<TColor, 256>& table) {
  if (Bitmap.PixelFormat() == TPixelFormat::pf8bit || Bitmap.PixelFormat() == TPixelFormat::pf1bit) {
    std::vector<TPaletteEntry> palette = Bitmap.Palette();
    for (TPaletteEntry& p : palette) p = EntryOf(table[p.Blue]);
    Bitmap.SetPalette(std::move(palette));
    return true;
  }
  try {
    if (Bitmap.PixelFormat() != TPixelFormat::pf24bit) Bitmap.SetPixelFormat(TPixelFormat::pf24bit);
  } catch (const std::exception&) {
    return false;
  }
  for (int r = 0; r < Bitmap.Height(); ++r) {
    uint8_t* p = Bitmap.ScanLine(r);
    for (int x = 0; x < Bitmap.Width(); ++x, p += 3) {
      const TColor c = table[p[0]];
      p[0] = uint8_t(c >> 16), p[1] = uint8_t(c >> 8), p[2] = uint8_t(c);
    }
  }
  return true;
}

}  // namespace

void TPDFImageDecoder::ConvertSeparationBitmap(TBitmap& Bitmap) {
  if (!FSeparationColorSpace) return;
  std::array<TColor, 256> table;
  for (int v = 0; v < 256; ++v) {
    FSeparationColorSpace->GetColor(v / 255.0, true);
    table[size_t(v)] = FSeparationColorSpace->ResultColor();
  }
  if (!MapByBlueByte(Bitmap, table)) FLoadException = true;
}

void TPDFImageDecoder::ConvertDeviceNBitmap(TBitmap& Bitmap) {
  if (!FDeviceNColorSpace) return;
  std::array<TColor, 256> table;
  TPDFDeviceNColor list(size_t(std::max(1, FDeviceNColorSpace->ComponentCount())), 0.0);
  for (int v = 0; v < 256; ++v) {
    list[0] = v / 255.0;
    FDeviceNColorSpace->GetColor(list, true);
    table[size_t(v)] = FDeviceNColorSpace->ResultColor();
  }
  if (!MapByBlueByte(Bitmap, table)) FLoadException = true;
}

}  // namespace pdf
