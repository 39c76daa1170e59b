// The engine's device-independent bitmap: 1, 8, 24 or 32 bits per pixel,
// rows addressed by index, a palette for the indexed formats, and BMP
// reading and writing. The canvas draws on it, the image codecs decode into
// it and the page renderer hands it out.
//
// Memory layout: rows are stored top-down, each padded to a multiple of four
// bytes. 24-bit pixels are blue, green, red; 32-bit pixels blue, green, red,
// alpha (the alpha byte counts only when AlphaFormat is afDefined, and is then
// not premultiplied, or afPremultiplied: the canvas's own drawing format,
// which it draws on in place; the other bitmap functions treat such pixels as
// they are, alpha ignored). 1-bit rows hold the leftmost pixel in the most
// significant bit. Colours in the interface are 0x00BBGGRR (red in the low
// byte), like the engine's colour values.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "pdf/core/base/pdf_byte_stream.h"

namespace pdf {

enum class TPixelFormat { pf1bit, pf8bit, pf24bit, pf32bit };

enum class TAlphaFormat { afIgnored, afDefined, afPremultiplied };

// One colour channel of a premultiplied pixel with its alpha taken out,
// rounded; alpha 0 and 255 leave the channel as it is.
inline uint8_t Unpremultiplied(unsigned Channel, unsigned Alpha) {
  if (Alpha == 0 || Alpha == 255) return uint8_t(Channel);
  return uint8_t(std::min(255u, (Channel * 255u + Alpha / 2) / Alpha));
}

struct TPaletteEntry {
  uint8_t Blue = 0, Green = 0, Red = 0;
  uint8_t Alpha = 255;  // opacity of the entry when the bitmap is drawn
  friend bool operator==(const TPaletteEntry&, const TPaletteEntry&) = default;
};

class EBitmapError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Allocates pixel memory zeroed by the system (calloc): memory not yet
// written costs nothing, so a large bitmap that is drawn on only in part (a
// pattern tile) takes just the pages drawn on. Elements made without a
// value are left as the zeros they are, so a vector of this allocator is
// only ever made at its size, never grown within its capacity.
template <class T>
struct TZeroedAllocator {
  using value_type = T;
  TZeroedAllocator() = default;
  template <class U>
  TZeroedAllocator(const TZeroedAllocator<U>&) noexcept {}
  T* allocate(std::size_t Count) {
    void* p = std::calloc(Count, sizeof(T));
    if (!p) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* P, std::size_t) noexcept { std::free(P); }
  template <class U>
  void construct(U*) noexcept {}  // already zero
  template <class U, class... A>
  void construct(U* P, A&&... Args) {
    ::new (static_cast<void*>(P)) U(std::forward<A>(Args)...);
  }
  friend bool operator==(const TZeroedAllocator&, const TZeroedAllocator&) { return true; }
};

class TBitmap {
 public:
  // Limits checked before any pixel memory is allocated.
  static constexpr int kMaxSide = 65535;
  static constexpr uint64_t kMaxBytes = uint64_t{1} << 30;

  TBitmap() = default;
  // A bitmap of the size and format, every byte 0; the indexed formats get
  // the default palette (1-bit: black, white; 8-bit: 256 greys).
  TBitmap(int Width, int Height, TPixelFormat Format);
  // The same with every byte (row padding included) set to FillByte, in one
  // pass: 0xFF gives a white page without clearing it first.
  TBitmap(int Width, int Height, TPixelFormat Format, uint8_t FillByte);
  // Copies copy the pixel bytes in one block.
  TBitmap(const TBitmap& Other);
  TBitmap& operator=(const TBitmap& Other);
  TBitmap(TBitmap&&) noexcept = default;
  TBitmap& operator=(TBitmap&&) noexcept = default;

  int Width() const { return fWidth; }
  int Height() const { return fHeight; }
  bool Empty() const { return fWidth == 0 || fHeight == 0; }
  TPixelFormat PixelFormat() const { return fFormat; }
  int BitsPerPixel() const;
  size_t Stride() const { return fStride; }

  TAlphaFormat AlphaFormat() const { return fAlphaFormat; }
  void SetAlphaFormat(TAlphaFormat Format) { fAlphaFormat = Format; }

  // Changes the size and keeps the overlapping content; new pixels are 0.
  // Throws EBitmapError for negative sizes or sizes beyond the limits.
  void SetSize(int Width, int Height);

  // Converts the pixels: indexed to 24/32 bit expands through the palette;
  // 1 to 8 bit and 8 to 1 bit keep the index values (and the palette; 8 to 1
  // maps indices above 1 to the nearer of entries 0 and 1); 24/32 to an
  // indexed format picks the nearest palette entry (a 1-bit bitmap without a
  // two-entry palette gets black, white; an 8-bit one without a palette 256
  // greys); 24 and 32 bit convert into each other (alpha 255).
  void SetPixelFormat(TPixelFormat Format);

  uint8_t* ScanLine(int Row);
  const uint8_t* ScanLine(int Row) const;

  const std::vector<TPaletteEntry>& Palette() const { return fPalette; }
  // At most 2 entries for 1-bit and 256 for 8-bit bitmaps; more are cut off.
  void SetPalette(std::vector<TPaletteEntry> Palette);

  // Colour of a pixel as 0x00BBGGRR; indices beyond the palette give black.
  // 0xFFFFFFFF outside the bitmap.
  uint32_t GetPixel(int X, int Y) const;
  // Sets a pixel; indexed formats take the nearest palette entry. Ignored
  // outside the bitmap.
  void SetPixel(int X, int Y, uint32_t Color);
  void Fill(uint32_t Color);

  // Index of the palette entry nearest to the colour (0x00BBGGRR).
  int NearestPaletteIndex(uint32_t Color) const;

  // The bitmap as a BMP file (BITMAPINFOHEADER, bottom-up, uncompressed).
  std::vector<uint8_t> SaveToBytes() const;
  // Writes the BMP file at the stream's position.
  void SaveToStream(TStream& Stream) const;
  void SaveToFile(const std::string& FileName) const;

  // Reads a BMP file: 1, 4, 8, 16, 24 and 32 bits per pixel, uncompressed,
  // bit fields, RLE4 and RLE8, bottom-up and top-down, core and extended
  // headers. 4-bit images become 8-bit, 16-bit images 24-bit. Sizes are
  // checked before allocation; anything malformed throws EBitmapError and
  // leaves this bitmap unchanged.
  void LoadFromBytes(std::span<const uint8_t> Data);
  // Reads a BMP file from the stream's position to its end.
  void LoadFromStream(TStream& Stream);
  void LoadFromFile(const std::string& FileName);

  static bool IsBMP(std::span<const uint8_t> Data);

 private:
  static size_t StrideFor(int Width, TPixelFormat Format);
  static void CheckSize(int Width, int Height, TPixelFormat Format);
  static std::vector<TPaletteEntry> DefaultPalette(TPixelFormat Format);
  uint8_t IndexAt(int X, int Y) const;
  void SetIndexAt(int X, int Y, uint8_t Index);

  int fWidth = 0;
  int fHeight = 0;
  TPixelFormat fFormat = TPixelFormat::pf24bit;
  TAlphaFormat fAlphaFormat = TAlphaFormat::afIgnored;
  size_t fStride = 0;
  using TPixelBytes = std::vector<uint8_t, TZeroedAllocator<uint8_t>>;
  TPixelBytes fBits;
  std::vector<TPaletteEntry> fPalette;
};

}  // namespace pdf
