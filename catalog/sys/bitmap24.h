// A 24-bit bitmap laid out like a top-down DIB: rows of blue, green, red
// bytes, each row padded to a multiple of 4 bytes. Colours are given as
// 0x00BBGGRR values (red in the low byte).
//
// The BMP reader is defensive: every size in the header is checked against
// the data before anything is allocated, and width x height is capped.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace catalog::sys {

// An allocator that leaves new elements of trivial types uninitialised, so
// that a buffer about to be overwritten is not cleared first.
template <class T>
struct DefaultInitAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = DefaultInitAllocator<U>;
  };
  using std::allocator<T>::allocator;
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

class Bitmap24 {
 public:
  // Bitmaps larger than this many pixels are refused (about 200 MB).
  static constexpr int64_t kMaxPixels = int64_t{1} << 26;

  Bitmap24() = default;
  // A bitmap of the given size filled with black; an empty one when a side is
  // not positive or the size is above kMaxPixels.
  Bitmap24(int width, int height);
  // The same, but the pixels are left undefined (the row padding is zero):
  // for readers that write every pixel at once.
  static Bitmap24 withUndefinedPixels(int width, int height);

  int width() const { return fWidth; }
  int height() const { return fHeight; }
  int stride() const { return fStride; }
  bool empty() const { return fWidth == 0 || fHeight == 0; }

  uint8_t* row(int y) { return fPixels.data() + static_cast<std::size_t>(y) * fStride; }
  const uint8_t* row(int y) const { return fPixels.data() + static_cast<std::size_t>(y) * fStride; }
  using PixelBuffer = std::vector<uint8_t, DefaultInitAllocator<uint8_t>>;
  const PixelBuffer& bytes() const { return fPixels; }

  // 0x00BBGGRR of a pixel; 0 outside the bitmap.
  uint32_t pixel(int x, int y) const;
  // Ignored outside the bitmap.
  void setPixel(int x, int y, uint32_t color);

  // Fills the rectangle [left, right) x [top, bottom), clipped to the bitmap.
  void fillRect(int left, int top, int right, int bottom, uint32_t color);
  void fill(uint32_t color) { fillRect(0, 0, fWidth, fHeight, color); }

  // A 1-pixel line from (x0, y0) to (x1, y1) as a graphics device draws it:
  // the end point itself is not drawn.
  void line(int x0, int y0, int x1, int y1, uint32_t color);

  // This bitmap resampled to the given size, each target pixel the mean of
  // the source area it covers. Empty when a side is not positive.
  Bitmap24 stretched(int width, int height) const;

 private:
  int fWidth = 0;
  int fHeight = 0;
  int fStride = 0;
  PixelBuffer fPixels;
};

// Reads a BMP file held in memory: 1, 4, 8, 24 and 32 bits per pixel
// (uncompressed, or bit fields for 32), top-down or bottom-up rows, the old
// 12-byte and the newer info headers. On failure returns nullopt and says why
// in *error.
std::optional<Bitmap24> readBmp(std::string_view data, std::string* error = nullptr,
                                int64_t maxPixels = Bitmap24::kMaxPixels);

// The bitmap as a 24-bit bottom-up BMP file.
std::string writeBmp(const Bitmap24& bitmap);

}  // namespace catalog::sys
