#include "pdf/canvas/bitmap.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>

#include "pdf/core/base/pdf_huge_pages.h"

namespace pdf {

namespace {

uint32_t ColorOf(const TPaletteEntry& e) {
  return uint32_t(e.Red) | (uint32_t(e.Green) << 8) | (uint32_t(e.Blue) << 16);
}

uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// Expands a channel given by a bit mask to 0..255.
uint8_t MaskedChannel(uint32_t pixel, uint32_t mask) {
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1u) == 0) ++shift;
  uint32_t m = mask >> shift;
  int bits = 0;
  while (bits < 32 && ((m >> bits) & 1u)) ++bits;
  const uint32_t max = bits >= 32 ? 0xFFFFFFFFu : ((1u << bits) - 1);
  const uint64_t v = (pixel >> shift) & max;
  return uint8_t((v * 255 + max / 2) / max);
}

}  // namespace

TBitmap::TBitmap(int Width, int Height, TPixelFormat Format) : TBitmap(Width, Height, Format, 0) {}

TBitmap::TBitmap(int Width, int Height, TPixelFormat Format, uint8_t FillByte) {
  CheckSize(Width, Height, Format);
  fWidth = Width;
  fHeight = Height;
  fFormat = Format;
  fStride = StrideFor(Width, Format);
  // Zeros come with the memory; other fill bytes are written in one pass.
  const size_t size = fStride * size_t(Height);
  if (FillByte == 0) {
    fBits = TPixelBytes(size);
  } else {
    // A filled bitmap is written whole at once (a white page): huge pages
    // make that one fault per 2 MB.
    fBits = TPixelBytes(size);
    AdviseHugePages(fBits.data(), size);
    std::fill(fBits.begin(), fBits.end(), FillByte);
  }
  fPalette = DefaultPalette(Format);
}

TBitmap::TBitmap(const TBitmap& Other)
    : fWidth(Other.fWidth),
      fHeight(Other.fHeight),
      fFormat(Other.fFormat),
      fAlphaFormat(Other.fAlphaFormat),
      fStride(Other.fStride),
      fBits(Other.fBits.size()),
      fPalette(Other.fPalette) {
  if (!fBits.empty()) std::memcpy(fBits.data(), Other.fBits.data(), fBits.size());
}

TBitmap& TBitmap::operator=(const TBitmap& Other) {
  if (this != &Other) *this = TBitmap(Other);
  return *this;
}

int TBitmap::BitsPerPixel() const {
  switch (fFormat) {
    case TPixelFormat::pf1bit: return 1;
    case TPixelFormat::pf8bit: return 8;
    case TPixelFormat::pf24bit: return 24;
    case TPixelFormat::pf32bit: return 32;
  }
  return 24;
}

size_t TBitmap::StrideFor(int Width, TPixelFormat Format) {
  size_t bpp = Format == TPixelFormat::pf1bit   ? 1
               : Format == TPixelFormat::pf8bit ? 8
               : Format == TPixelFormat::pf24bit ? 24
                                                 : 32;
  return ((size_t(Width) * bpp + 31) / 32) * 4;
}

void TBitmap::CheckSize(int Width, int Height, TPixelFormat Format) {
  if (Width < 0 || Height < 0)
    throw EBitmapError("Ungültige Bitmap-Größe " + std::to_string(Width) + " x " +
                       std::to_string(Height));
  if (Width > kMaxSide || Height > kMaxSide ||
      uint64_t(StrideFor(Width, Format)) * uint64_t(Height) > kMaxBytes)
    throw EBitmapError("Bitmap zu groß: " + std::to_string(Width) + " x " +
                       std::to_string(Height));
}

std::vector<TPaletteEntry> TBitmap::DefaultPalette(TPixelFormat Format) {
  std::vector<TPaletteEntry> pal;
  if (Format == TPixelFormat::pf1bit) {
    pal = {TPaletteEntry{0, 0, 0, 255}, TPaletteEntry{255, 255, 255, 255}};
  } else if (Format == TPixelFormat::pf8bit) {
    pal.resize(256);
    for (int i = 0; i < 256; ++i) pal[i] = TPaletteEntry{uint8_t(i), uint8_t(i), uint8_t(i), 255};
  }
  return pal;
}

uint8_t* TBitmap::ScanLine(int Row) {
  if (Row < 0 || Row >= fHeight) throw EBitmapError("Zeile außerhalb der Bitmap");
  return fBits.data() + size_t(Row) * fStride;
}

const uint8_t* TBitmap::ScanLine(int Row) const {
  if (Row < 0 || Row >= fHeight) throw EBitmapError("Zeile außerhalb der Bitmap");
  return fBits.data() + size_t(Row) * fStride;
}

void TBitmap::SetPalette(std::vector<TPaletteEntry> Palette) {
  size_t max = fFormat == TPixelFormat::pf1bit ? 2 : 256;
  if (Palette.size() > max) Palette.resize(max);
  fPalette = std::move(Palette);
}

void TBitmap::SetSize(int Width, int Height) {
  if (Width == fWidth && Height == fHeight) return;
  CheckSize(Width, Height, fFormat);
  const size_t stride = StrideFor(Width, fFormat);
  TPixelBytes bits(stride * size_t(Height));
  const int rows = std::min(Height, fHeight);
  const int cols = std::min(Width, fWidth);
  if (fFormat == TPixelFormat::pf1bit) {
    for (int y = 0; y < rows; ++y) {
      const uint8_t* src = fBits.data() + size_t(y) * fStride;
      uint8_t* dst = bits.data() + size_t(y) * stride;
      std::memcpy(dst, src, size_t(cols / 8));
      for (int x = cols / 8 * 8; x < cols; ++x)
        if (src[x >> 3] & (0x80 >> (x & 7))) dst[x >> 3] |= uint8_t(0x80 >> (x & 7));
    }
  } else {
    const size_t bytes = size_t(cols) * size_t(BitsPerPixel() / 8);
    for (int y = 0; y < rows; ++y)
      std::memcpy(bits.data() + size_t(y) * stride, fBits.data() + size_t(y) * fStride, bytes);
  }
  fWidth = Width;
  fHeight = Height;
  fStride = stride;
  fBits = std::move(bits);
  if (fPalette.empty()) fPalette = DefaultPalette(fFormat);
}

uint8_t TBitmap::IndexAt(int X, int Y) const {
  const uint8_t* row = fBits.data() + size_t(Y) * fStride;
  if (fFormat == TPixelFormat::pf1bit) return (row[X >> 3] >> (7 - (X & 7))) & 1;
  return row[X];
}

void TBitmap::SetIndexAt(int X, int Y, uint8_t Index) {
  uint8_t* row = fBits.data() + size_t(Y) * fStride;
  if (fFormat == TPixelFormat::pf1bit) {
    const uint8_t bit = uint8_t(0x80 >> (X & 7));
    if (Index & 1)
      row[X >> 3] |= bit;
    else
      row[X >> 3] &= uint8_t(~bit);
  } else {
    row[X] = Index;
  }
}

int TBitmap::NearestPaletteIndex(uint32_t Color) const {
  const int r = int(Color & 0xFF), g = int((Color >> 8) & 0xFF), b = int((Color >> 16) & 0xFF);
  int best = 0;
  long bestDist = std::numeric_limits<long>::max();
  for (size_t i = 0; i < fPalette.size(); ++i) {
    const long dr = fPalette[i].Red - r, dg = fPalette[i].Green - g, db = fPalette[i].Blue - b;
    const long d = dr * dr + dg * dg + db * db;
    if (d < bestDist) {
      bestDist = d;
      best = int(i);
      if (d == 0) break;
    }
  }
  return best;
}

uint32_t TBitmap::GetPixel(int X, int Y) const {
  if (X < 0 || Y < 0 || X >= fWidth || Y >= fHeight) return 0xFFFFFFFFu;
  switch (fFormat) {
    case TPixelFormat::pf1bit:
    case TPixelFormat::pf8bit: {
      const uint8_t i = IndexAt(X, Y);
      return i < fPalette.size() ? ColorOf(fPalette[i]) : 0;
    }
    case TPixelFormat::pf24bit: {
      const uint8_t* p = fBits.data() + size_t(Y) * fStride + size_t(X) * 3;
      return uint32_t(p[2]) | (uint32_t(p[1]) << 8) | (uint32_t(p[0]) << 16);
    }
    case TPixelFormat::pf32bit: {
      const uint8_t* p = fBits.data() + size_t(Y) * fStride + size_t(X) * 4;
      return uint32_t(p[2]) | (uint32_t(p[1]) << 8) | (uint32_t(p[0]) << 16);
    }
  }
  return 0;
}

void TBitmap::SetPixel(int X, int Y, uint32_t Color) {
  if (X < 0 || Y < 0 || X >= fWidth || Y >= fHeight) return;
  switch (fFormat) {
    case TPixelFormat::pf1bit:
    case TPixelFormat::pf8bit:
      SetIndexAt(X, Y, uint8_t(NearestPaletteIndex(Color)));
      break;
    case TPixelFormat::pf24bit: {
      uint8_t* p = fBits.data() + size_t(Y) * fStride + size_t(X) * 3;
      p[0] = uint8_t(Color >> 16);
      p[1] = uint8_t(Color >> 8);
      p[2] = uint8_t(Color);
      break;
    }
    case TPixelFormat::pf32bit: {
      uint8_t* p = fBits.data() + size_t(Y) * fStride + size_t(X) * 4;
      p[0] = uint8_t(Color >> 16);
      p[1] = uint8_t(Color >> 8);
      p[2] = uint8_t(Color);
      p[3] = 255;
      break;
    }
  }
}

void TBitmap::Fill(uint32_t Color) {
  if (Empty()) return;
  if (fFormat == TPixelFormat::pf1bit || fFormat == TPixelFormat::pf8bit) {
    const uint8_t index = uint8_t(NearestPaletteIndex(Color));
    const uint8_t byte = fFormat == TPixelFormat::pf8bit ? index : (index ? 0xFF : 0x00);
    std::fill(fBits.begin(), fBits.end(), byte);
    return;
  }
  for (int x = 0; x < fWidth; ++x) SetPixel(x, 0, Color);
  for (int y = 1; y < fHeight; ++y) std::memcpy(ScanLine(y), ScanLine(0), fStride);
}

void TBitmap::SetPixelFormat(TPixelFormat Format) {
  if (Format == fFormat) return;
  CheckSize(fWidth, fHeight, Format);
  TBitmap out;
  out.fWidth = fWidth;
  out.fHeight = fHeight;
  out.fFormat = Format;
  out.fStride = StrideFor(fWidth, Format);
  out.fBits = TPixelBytes(out.fStride * size_t(fHeight));
  const bool fromIndexed = fFormat == TPixelFormat::pf1bit || fFormat == TPixelFormat::pf8bit;
  const bool toIndexed = Format == TPixelFormat::pf1bit || Format == TPixelFormat::pf8bit;

  if (fromIndexed && toIndexed) {
    out.fPalette = fPalette;
    if (Format == TPixelFormat::pf1bit) {
      if (out.fPalette.size() > 2) out.fPalette.resize(2);
      if (out.fPalette.empty()) out.fPalette = DefaultPalette(TPixelFormat::pf1bit);
    }
    for (int y = 0; y < fHeight; ++y)
      for (int x = 0; x < fWidth; ++x) {
        uint8_t i = IndexAt(x, y);
        if (Format == TPixelFormat::pf1bit && i > 1) {
          const uint32_t c = i < fPalette.size() ? ColorOf(fPalette[i]) : 0;
          i = uint8_t(out.NearestPaletteIndex(c));
        }
        out.SetIndexAt(x, y, i);
      }
  } else if (toIndexed) {
    out.fPalette = fPalette;
    if (Format == TPixelFormat::pf1bit && out.fPalette.size() != 2)
      out.fPalette = DefaultPalette(TPixelFormat::pf1bit);
    if (Format == TPixelFormat::pf8bit && out.fPalette.empty())
      out.fPalette = DefaultPalette(TPixelFormat::pf8bit);
    for (int y = 0; y < fHeight; ++y)
      for (int x = 0; x < fWidth; ++x)
        out.SetIndexAt(x, y, uint8_t(out.NearestPaletteIndex(GetPixel(x, y))));
  } else {
    // To 24 or 32 bit: expand through the palette or copy the channels.
    for (int y = 0; y < fHeight; ++y) {
      const uint8_t* src = fBits.data() + size_t(y) * fStride;
      uint8_t* dst = out.fBits.data() + size_t(y) * out.fStride;
      const int dstBpp = Format == TPixelFormat::pf24bit ? 3 : 4;
      for (int x = 0; x < fWidth; ++x) {
        uint8_t b, g, r, a = 255;
        if (fromIndexed) {
          const uint8_t i = IndexAt(x, y);
          TPaletteEntry e = i < fPalette.size() ? fPalette[i] : TPaletteEntry{};
          b = e.Blue, g = e.Green, r = e.Red;
        } else {
          const int srcBpp = fFormat == TPixelFormat::pf24bit ? 3 : 4;
          const uint8_t* p = src + size_t(x) * srcBpp;
          b = p[0], g = p[1], r = p[2];
          if (srcBpp == 4 && fAlphaFormat == TAlphaFormat::afDefined) a = p[3];
        }
        uint8_t* q = dst + size_t(x) * dstBpp;
        q[0] = b, q[1] = g, q[2] = r;
        if (dstBpp == 4) q[3] = a;
      }
    }
    if (Format == TPixelFormat::pf32bit && fFormat == TPixelFormat::pf32bit) out.fAlphaFormat = fAlphaFormat;
  }
  if (Format != TPixelFormat::pf32bit) out.fAlphaFormat = TAlphaFormat::afIgnored;
  else if (fFormat != TPixelFormat::pf32bit) out.fAlphaFormat = TAlphaFormat::afIgnored;
  *this = std::move(out);
}

// ---------------------------------------------------------------------------
// BMP writing

std::vector<uint8_t> TBitmap::SaveToBytes() const {
  const uint32_t paletteBytes =
      (fFormat == TPixelFormat::pf1bit || fFormat == TPixelFormat::pf8bit) ? uint32_t(fPalette.size()) * 4 : 0;
  const uint32_t offset = 14 + 40 + paletteBytes;
  const uint64_t imageBytes = uint64_t(fStride) * uint64_t(fHeight);
  std::vector<uint8_t> out;
  out.reserve(size_t(offset + imageBytes));
  out.push_back('B');
  out.push_back('M');
  Put32(out, uint32_t(offset + imageBytes));
  Put32(out, 0);
  Put32(out, offset);
  Put32(out, 40);
  Put32(out, uint32_t(fWidth));
  Put32(out, uint32_t(fHeight));
  Put16(out, 1);
  Put16(out, uint16_t(BitsPerPixel()));
  Put32(out, 0);  // BI_RGB
  Put32(out, uint32_t(imageBytes));
  Put32(out, 3780);  // 96 DPI
  Put32(out, 3780);
  Put32(out, paletteBytes / 4);
  Put32(out, 0);
  if (paletteBytes)
    for (const TPaletteEntry& e : fPalette) {
      out.push_back(e.Blue);
      out.push_back(e.Green);
      out.push_back(e.Red);
      out.push_back(0);
    }
  for (int y = fHeight - 1; y >= 0; --y) {
    const uint8_t* row = fBits.data() + size_t(y) * fStride;
    out.insert(out.end(), row, row + fStride);
  }
  return out;
}

void TBitmap::SaveToStream(TStream& Stream) const {
  const std::vector<uint8_t> bytes = SaveToBytes();
  Stream.WriteBuffer(bytes.data(), int64_t(bytes.size()));
}

void TBitmap::SaveToFile(const std::string& FileName) const {
  const std::vector<uint8_t> bytes = SaveToBytes();
  std::ofstream f(FileName, std::ios::binary | std::ios::trunc);
  if (!f) throw EBitmapError("Datei kann nicht geschrieben werden: " + FileName);
  f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!f) throw EBitmapError("Datei kann nicht geschrieben werden: " + FileName);
}

// ---------------------------------------------------------------------------
// BMP reading

bool TBitmap::IsBMP(std::span<const uint8_t> Data) {
  return Data.size() >= 26 && Data[0] == 'B' && Data[1] == 'M';
}

namespace {

struct BmpInfo {
  int width = 0, height = 0;
  bool topDown = false;
  int bitCount = 0;
  uint32_t compression = 0;
  uint32_t colorsUsed = 0;
  uint32_t masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha
  size_t paletteOffset = 0;
  size_t paletteEntrySize = 4;
};

[[noreturn]] void Bad(const char* what) { throw EBitmapError(std::string("Ungültige BMP-Datei: ") + what); }

// Decodes RLE8 or RLE4 data into one index byte per pixel (rows bottom-up in
// the file; written to the matching top-down rows of out).
void DecodeRle(std::span<const uint8_t> d, bool rle4, int w, int h, TBitmap& out) {
  size_t p = 0;
  int x = 0, row = 0;  // row counted from the bottom
  auto put = [&](uint8_t index) {
    if (x < w && row < h) out.ScanLine(h - 1 - row)[x] = index;
    ++x;
  };
  while (p + 1 < d.size() && row < h) {
    const uint8_t n = d[p], v = d[p + 1];
    p += 2;
    if (n > 0) {
      for (int i = 0; i < n && x < w; ++i) put(rle4 ? uint8_t((i & 1) ? (v & 0x0F) : (v >> 4)) : v);
      continue;
    }
    if (v == 0) {  // end of line
      x = 0;
      ++row;
    } else if (v == 1) {  // end of bitmap
      break;
    } else if (v == 2) {  // delta
      if (p + 1 >= d.size()) break;
      x += d[p];
      row += d[p + 1];
      p += 2;
    } else {  // absolute run of v pixels, padded to a 16-bit boundary
      const size_t bytes = rle4 ? (size_t(v) + 1) / 2 : size_t(v);
      if (p + bytes > d.size()) break;
      for (int i = 0; i < v; ++i) {
        const uint8_t b = d[p + (rle4 ? size_t(i) / 2 : size_t(i))];
        put(rle4 ? uint8_t((i & 1) ? (b & 0x0F) : (b >> 4)) : b);
      }
      p += (bytes + 1) & ~size_t(1);
    }
  }
}

}  // namespace

void TBitmap::LoadFromBytes(std::span<const uint8_t> Data) {
  if (!IsBMP(Data)) Bad("keine BMP-Signatur");
  const uint8_t* d = Data.data();
  const size_t size = Data.size();
  const uint32_t offBits = Le32(d + 10);
  const uint32_t headerSize = Le32(d + 14);
  BmpInfo info;
  if (headerSize == 12) {
    if (size < 14 + 12) Bad("Kopf zu kurz");
    info.width = Le16(d + 18);
    info.height = int16_t(Le16(d + 20));
    info.bitCount = Le16(d + 24);
    info.paletteEntrySize = 3;
  } else if (headerSize >= 40 && headerSize <= 1024) {
    if (size < 14 + size_t(headerSize)) Bad("Kopf zu kurz");
    const int32_t w = int32_t(Le32(d + 18));
    const int32_t h = int32_t(Le32(d + 22));
    if (h == std::numeric_limits<int32_t>::min()) Bad("Höhe");
    info.width = w;
    info.height = h < 0 ? -h : h;
    info.topDown = h < 0;
    info.bitCount = Le16(d + 28);
    info.compression = Le32(d + 30);
    info.colorsUsed = Le32(d + 46);
    if (info.compression == 3 || info.compression == 6) {
      size_t maskAt = 14 + 40;
      const int maskCount = info.compression == 6 || headerSize >= 56 ? 4 : 3;
      if (headerSize == 40 && size < maskAt + size_t(maskCount) * 4) Bad("Farbmasken fehlen");
      if (headerSize > 40 && headerSize < 52) Bad("Kopf");
      for (int i = 0; i < maskCount; ++i) info.masks[i] = Le32(d + maskAt + size_t(i) * 4);
      if (headerSize == 40) info.paletteOffset = maskAt + size_t(maskCount) * 4;
    } else if (headerSize >= 56) {
      info.masks[3] = Le32(d + 14 + 52);  // alpha mask of V3+ headers
    }
  } else {
    Bad("unbekannte Kopfgröße");
  }
  if (info.paletteOffset == 0) info.paletteOffset = 14 + size_t(headerSize);
  if (info.width <= 0 || info.height <= 0) Bad("Größe");
  if (info.width > kMaxSide || info.height > kMaxSide) throw EBitmapError("BMP-Bild zu groß");

  const int bc = info.bitCount;
  const uint32_t comp = info.compression;
  const bool okFormat = (comp == 0 && (bc == 1 || bc == 4 || bc == 8 || bc == 16 || bc == 24 || bc == 32)) ||
                        (comp == 1 && bc == 8) || (comp == 2 && bc == 4) ||
                        ((comp == 3 || comp == 6) && (bc == 16 || bc == 32));
  if (!okFormat) Bad("nicht unterstütztes Format");
  if ((comp == 1 || comp == 2) && info.topDown) Bad("RLE von oben nach unten");

  TPixelFormat format = bc == 1 ? TPixelFormat::pf1bit
                        : bc <= 8 ? TPixelFormat::pf8bit
                        : bc == 32 ? TPixelFormat::pf32bit
                                   : TPixelFormat::pf24bit;
  CheckSize(info.width, info.height, format);

  std::vector<TPaletteEntry> palette;
  if (bc <= 8) {
    const uint32_t maxColors = 1u << bc;
    uint32_t count = info.colorsUsed == 0 ? maxColors : std::min(info.colorsUsed, maxColors);
    const size_t bytes = size_t(count) * info.paletteEntrySize;
    if (info.paletteOffset > size || size - info.paletteOffset < bytes) Bad("Palette fehlt");
    palette.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
      const uint8_t* e = d + info.paletteOffset + size_t(i) * info.paletteEntrySize;
      palette[i] = TPaletteEntry{e[0], e[1], e[2], 255};
    }
  }
  const size_t paletteEnd = info.paletteOffset + palette.size() * info.paletteEntrySize;
  size_t pixelsAt = offBits;
  if (pixelsAt < paletteEnd || pixelsAt >= size) pixelsAt = paletteEnd;
  if (pixelsAt > size) Bad("Bilddaten fehlen");
  const std::span<const uint8_t> pixels = Data.subspan(pixelsAt);

  TBitmap out(info.width, info.height, format);
  if (bc <= 8) out.fPalette = palette;
  const int w = info.width, h = info.height;

  if (comp == 1 || comp == 2) {
    DecodeRle(pixels, comp == 2, w, h, out);
  } else {
    const size_t srcStride = ((size_t(w) * size_t(bc) + 31) / 32) * 4;
    if (pixels.size() / srcStride < size_t(h)) Bad("Bilddaten zu kurz");
    uint32_t masks[4] = {info.masks[0], info.masks[1], info.masks[2], info.masks[3]};
    if (comp == 0 && bc == 16) masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F, masks[3] = 0;
    if (comp == 0 && bc == 32) masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF, masks[3] = 0;
    for (int fileRow = 0; fileRow < h; ++fileRow) {
      const uint8_t* src = pixels.data() + size_t(fileRow) * srcStride;
      uint8_t* dst = out.ScanLine(info.topDown ? fileRow : h - 1 - fileRow);
      switch (bc) {
        case 1:
        case 8:
        case 24:  // same row layout as the bitmap's own
          std::memcpy(dst, src, out.fStride);
          break;
        case 4:
          for (int x = 0; x < w; ++x) dst[x] = (x & 1) ? (src[x / 2] & 0x0F) : (src[x / 2] >> 4);
          break;
        case 16:
          for (int x = 0; x < w; ++x) {
            const uint32_t px = Le16(src + size_t(x) * 2);
            dst[x * 3 + 0] = MaskedChannel(px, masks[2]);
            dst[x * 3 + 1] = MaskedChannel(px, masks[1]);
            dst[x * 3 + 2] = MaskedChannel(px, masks[0]);
          }
          break;
        case 32:
          if (comp == 0) {
            std::memcpy(dst, src, size_t(w) * 4);
            break;
          }
          for (int x = 0; x < w; ++x) {
            const uint32_t px = Le32(src + size_t(x) * 4);
            dst[x * 4 + 0] = MaskedChannel(px, masks[2]);
            dst[x * 4 + 1] = MaskedChannel(px, masks[1]);
            dst[x * 4 + 2] = MaskedChannel(px, masks[0]);
            dst[x * 4 + 3] = masks[3] ? MaskedChannel(px, masks[3]) : 255;
          }
          break;
      }
    }
    if (bc == 32 && masks[3] != 0) out.fAlphaFormat = TAlphaFormat::afDefined;
  }
  *this = std::move(out);
}

void TBitmap::LoadFromStream(TStream& Stream) {
  const int64_t position = Stream.GetPosition();
  const int64_t size = Stream.GetSize();
  if (position < 0 || size < position) throw EBitmapError("Ungültige Stream-Position");
  if (uint64_t(size - position) > kMaxBytes + (uint64_t{1} << 20)) throw EBitmapError("BMP-Datei zu groß");
  if (auto* memory = dynamic_cast<TMemoryStream*>(&Stream)) {
    LoadFromBytes(std::span<const uint8_t>(memory->Memory() + position, size_t(size - position)));
  } else {
    std::vector<uint8_t> bytes(size_t(size - position));
    bytes.resize(size_t(Stream.Read(bytes.data(), int64_t(bytes.size()))));
    LoadFromBytes(bytes);
  }
  Stream.SetPosition(size);
}

void TBitmap::LoadFromFile(const std::string& FileName) {
  std::ifstream f(FileName, std::ios::binary);
  if (!f) throw EBitmapError("Datei kann nicht gelesen werden: " + FileName);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  LoadFromBytes(bytes);
}

}  // namespace pdf
