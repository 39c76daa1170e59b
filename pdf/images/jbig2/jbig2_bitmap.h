// Bi-level bitmaps of the JBIG2 decoder (regions, symbols, patterns and the
// page), the factory that owns them, and the decoding budget that bounds what
// one image may cost.
//
// Storage: rows of ceil(width / 8) bytes, top row first, the leftmost pixel
// in the most significant bit, 1 = black. Bits beyond the width in the last
// byte of a row are always 0. Pixels outside the bitmap read as 0; writes
// there are ignored.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

namespace pdf::jbig2 {

// A stream the decoder gives up on: malformed data, an unsupported feature or
// a budget that ran out. The stream decoder stops reading segments on it and
// keeps what reached the page so far.
class EJBIG2Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Combination operators of regions, symbols and patterns.
enum class TCombOp : uint8_t { Or = 0, And = 1, Xor = 2, Xnor = 3, Replace = 4 };

// What one decoding may spend. Every bitmap is checked against the area
// limits before it is allocated; work (decoded pixels, combined bytes,
// symbols, instances) is charged as it happens. Exceeding a limit raises
// EJBIG2Error.
class TJBIG2Budget {
 public:
  // Pixels of one bitmap (the page included) and of all bitmaps alive at once.
  static constexpr int64_t kMaxBitmapPixels = int64_t{1} << 28;
  static constexpr int64_t kMaxTotalPixels = int64_t{1} << 30;
  static constexpr int64_t kMaxBitmaps = int64_t{1} << 20;
  // Units of work (one per decoded pixel, combined byte, symbol or instance):
  // a base amount plus a few times the area of the pages, at most kMaxWork.
  // Fuzzing builds (instrumented, slow) cap the work lower, so that every
  // input finishes well within a fuzzer's time-out.
#ifdef QUENDRAL_FUZZING_BUILD
  static constexpr int64_t kBaseWork = int64_t{1} << 22;
  static constexpr int64_t kWorkPerPagePixel = 2;
  static constexpr int64_t kMaxWork = int64_t{1} << 24;
#else
  static constexpr int64_t kBaseWork = int64_t{1} << 25;
  static constexpr int64_t kWorkPerPagePixel = 2;
  static constexpr int64_t kMaxWork = int64_t{1} << 27;
#endif

  void CheckBitmap(int64_t Width, int64_t Height);
  void Allocated(int64_t Width, int64_t Height);
  void Charge(int64_t Units) {
    fWork += Units;
    if (fWork > fWorkLimit) throw EJBIG2Error("JBIG2: decoding work exceeds the budget");
  }
  // A page of the given area raises the work limit.
  void AddPage(int64_t Pixels) {
    fWorkLimit = std::min(kMaxWork, fWorkLimit + kWorkPerPagePixel * Pixels);
  }

 private:
  int64_t fTotalPixels = 0;
  int64_t fBitmaps = 0;
  int64_t fWork = 0;
  int64_t fWorkLimit = kBaseWork;
};

class TJBIG2Bitmap {
 public:
  TJBIG2Bitmap(int32_t Width, int32_t Height);

  int32_t getWidth() const { return fWidth; }
  int32_t getHeight() const { return fHeight; }
  size_t Stride() const { return fStride; }
  int32_t getBitmapNumber() const { return fBitmapNumber; }
  void setBitmapNumber(int32_t SegmentNumber) { fBitmapNumber = SegmentNumber; }

  int getPixel(int64_t Col, int64_t Row) const {
    if (Col < 0 || Row < 0 || Col >= fWidth || Row >= fHeight) return 0;
    return (fData[size_t(Row) * fStride + size_t(Col >> 3)] >> (7 - (Col & 7))) & 1;
  }
  void setPixel(int64_t Col, int64_t Row, int Value) {
    if (Col < 0 || Row < 0 || Col >= fWidth || Row >= fHeight) return;
    uint8_t& b = fData[size_t(Row) * fStride + size_t(Col >> 3)];
    const uint8_t bit = uint8_t(0x80 >> (Col & 7));
    b = Value ? uint8_t(b | bit) : uint8_t(b & ~bit);
  }

  uint8_t* Row(int32_t R) { return fData.data() + size_t(R) * fStride; }
  const uint8_t* Row(int32_t R) const { return fData.data() + size_t(R) * fStride; }

  // Every pixel becomes DefPixel.
  void clear(int DefPixel);
  // Merges Source into this bitmap with its top-left corner at (X, Y): parts
  // outside this bitmap are cut off. Returns the bytes touched (for budgets).
  int64_t combine(const TJBIG2Bitmap& Source, int64_t X, int64_t Y, TCombOp Op);
  // The rectangle at (X, Y) of the given size; pixels outside read as 0.
  void copySlice(int64_t X, int64_t Y, TJBIG2Bitmap& Out) const;
  // Grows to NewHeight rows filled with DefaultPixel (never shrinks).
  void expand(int32_t NewHeight, int DefaultPixel);
  // Keeps the first NewHeight rows.
  void truncate(int32_t NewHeight);
  // One byte per pixel (1 = black); Width zero bytes for a row outside.
  std::vector<uint8_t> getRow(int32_t R) const;

  bool operator==(const TJBIG2Bitmap& Other) const {
    return fWidth == Other.fWidth && fHeight == Other.fHeight && fData == Other.fData;
  }

 private:
  int32_t fWidth;
  int32_t fHeight;
  size_t fStride;
  int32_t fBitmapNumber = 0;
  std::vector<uint8_t> fData;
};

// Owns every bitmap of one decoding and checks each against the budget.
class TJBIG2BitmapFactory {
 public:
  explicit TJBIG2BitmapFactory(TJBIG2Budget& Budget) : fBudget(Budget) {}

  // A new bitmap of the size, all pixels 0 (sizes of 0 are allowed).
  TJBIG2Bitmap* CreateBitmap(int64_t Width, int64_t Height);
  // A new bitmap holding the rectangle of Source at (X, Y).
  TJBIG2Bitmap* getSlice(const TJBIG2Bitmap& Source, int64_t X, int64_t Y, int64_t Width, int64_t Height);
  // Grows Bitmap (made by this factory) to NewHeight rows, within the budget.
  void expand(TJBIG2Bitmap& Bitmap, int64_t NewHeight, int DefaultPixel);

  TJBIG2Budget& Budget() { return fBudget; }

 private:
  TJBIG2Budget& fBudget;
  std::vector<std::unique_ptr<TJBIG2Bitmap>> fBitmaps;
};

}  // namespace pdf::jbig2
