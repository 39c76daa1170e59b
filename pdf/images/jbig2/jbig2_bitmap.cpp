/*
 * Keeps JBIG2 bitmaps as packed rows and bounds what they cost. The budget vets a size before
 * allocation and records it afterwards. The factory creates and owns each bitmap through the
 * budget, and the bitmap merges, slices, grows and cuts its rows. Every write masks its edges, so
 * the padding bits past the width stay 0. Slicing is a Replace combine into a cleared bitmap, so
 * all clipping is done in combine.
 */
#include "pdf/images/jbig2/jbig2_bitmap.h"

#include <algorithm>
#include <cstring>

namespace pdf::jbig2 {

// Both sides are capped at INT32_MAX first, so Width * Height fits in int64. A 16384 x 16384
// bitmap is exactly kMaxBitmapPixels and passes; one more row fails.
void TJBIG2Budget::CheckBitmap(int64_t Width, int64_t Height) {
  if (Width < 0 || Height < 0 || Width > INT32_MAX || Height > INT32_MAX)
    throw EJBIG2Error("JBIG2: bitmap size out of range");
  if (Width * Height > kMaxBitmapPixels) throw EJBIG2Error("JBIG2: bitmap exceeds the area budget");
  if (fTotalPixels + Width * Height > kMaxTotalPixels || fBitmaps + 1 > kMaxBitmaps)
    throw EJBIG2Error("JBIG2: bitmaps exceed the memory budget");
}

void TJBIG2Budget::Allocated(int64_t Width, int64_t Height) {
  fTotalPixels += Width * Height;
  fBitmaps += 1;
}

TJBIG2Bitmap::TJBIG2Bitmap(int32_t Width, int32_t Height)
    : fWidth(std::max(Width, 0)),
      fHeight(std::max(Height, 0)),
      fStride((size_t(fWidth) + 7) / 8),
      fData(fStride * size_t(fHeight), 0) {}

void TJBIG2Bitmap::clear(int DefPixel) {
  if (!DefPixel) {
    std::fill(fData.begin(), fData.end(), uint8_t(0));
    return;
  }
  std::fill(fData.begin(), fData.end(), uint8_t(0xFF));
  if (fWidth & 7) {
    // For width 20, 20 & 7 = 4 and 0xFF00 >> 4 leaves 0xF0 in the byte, which sets pixels 16-19
    // and keeps the four padding bits 0.
    const uint8_t tail = uint8_t(0xFF00 >> (fWidth & 7));
    for (int32_t r = 0; r < fHeight; ++r) Row(r)[fStride - 1] = tail;
  }
}

int64_t TJBIG2Bitmap::combine(const TJBIG2Bitmap& Source, int64_t X, int64_t Y, TCombOp Op) {
  // These bounds mark the part of Source that lands inside this bitmap. A 9-wide source at X = -5
  // on a 20-wide page keeps source columns 5-8, which become page columns 0-3.
  const int64_t sx0 = std::max<int64_t>(0, -X), sx1 = std::min<int64_t>(Source.fWidth, int64_t(fWidth) - X);
  const int64_t sy0 = std::max<int64_t>(0, -Y), sy1 = std::min<int64_t>(Source.fHeight, int64_t(fHeight) - Y);
  if (sx0 >= sx1 || sy0 >= sy1) return 0;
  const int64_t dx0 = X + sx0, dx1 = X + sx1;  // destination columns [dx0, dx1)
  const int64_t b0 = dx0 >> 3, b1 = (dx1 - 1) >> 3;
  const uint8_t firstMask = uint8_t(0xFF >> (dx0 & 7));
  // In that example the last column is 3, so 0xFF00 >> 4 leaves 0xF0. Because dx1 never exceeds
  // the width, padding bits are never written.
  const uint8_t lastMask = uint8_t(0xFF00 >> (((dx1 - 1) & 7) + 1));
  const int64_t srcBytes = int64_t(Source.fStride);
  for (int64_t sy = sy0; sy < sy1; ++sy) {
    const uint8_t* src = Source.Row(int32_t(sy));
    uint8_t* dst = Row(int32_t(Y + sy));
    // Bytes beside the source row read as 0. The shifting loop needs this when its two-byte window
    // starts at k = -1 or reaches one past the row.
    auto srcByte = [&](int64_t k) -> unsigned { return k >= 0 && k < srcBytes ? src[k] : 0u; };
    // This path takes a byte-aligned X with at least one whole byte between the two edge bytes.
    // Interior bytes are copied directly and the two edges get masks. And, Xor and Xnor always
    // take the shifting loop below.
    if ((X & 7) == 0 && b1 - b0 >= 2 && (Op == TCombOp::Or || Op == TCombOp::Replace)) {
      // Whole bytes in the middle line up with the source's.
      const int64_t shift = X >> 3;
      for (int64_t i = b0 + 1; i < b1; ++i) {
        if (Op == TCombOp::Or)
          dst[i] |= src[i - shift];
        else
          dst[i] = src[i - shift];
      }
      for (int64_t i : {b0, b1}) {
        const uint8_t v = uint8_t(srcByte(i - shift));
        const uint8_t m = uint8_t((i == b0 ? firstMask : 0xFF) & (i == b1 ? lastMask : 0xFF));
        dst[i] = Op == TCombOp::Or ? uint8_t(dst[i] | (v & m)) : uint8_t((dst[i] & ~m) | (v & m));
      }
      continue;
    }
    for (int64_t i = b0; i <= b1; ++i) {
      // With X = 3, byte 0 has s = -3, k = -1 and sh = 5, so v = src[0] >> 3. firstMask 0x1F then
      // puts source column 0 at column 3.
      const int64_t s = 8 * i - X;  // source bit under the first bit of this byte
      const int64_t k = s >> 3;
      const int sh = int(s & 7);
      const uint8_t v = uint8_t(((srcByte(k) << 8 | srcByte(k + 1)) << sh) >> 8);
      uint8_t m = 0xFF;
      if (i == b0) m &= firstMask;
      if (i == b1) m &= lastMask;
      uint8_t& d = dst[i];
      switch (Op) {
        case TCombOp::Or: d = uint8_t(d | (v & m)); break;
        case TCombOp::And: d = uint8_t((d & ~m) | (d & v & m)); break;
        case TCombOp::Xor: d = uint8_t(d ^ (v & m)); break;
        case TCombOp::Xnor: d = uint8_t((d & ~m) | (~(d ^ v) & m)); break;
        case TCombOp::Replace: d = uint8_t((d & ~m) | (v & m)); break;
      }
    }
  }
  // A 5-column piece spanning bytes 1 and 2 over 2 rows counts 4.
  return (sy1 - sy0) * (b1 - b0 + 1);
}

// Source column X lands at Out column 0. Out pixels that have no source pixel keep the 0 from the
// clear.
void TJBIG2Bitmap::copySlice(int64_t X, int64_t Y, TJBIG2Bitmap& Out) const {
  Out.clear(0);
  // The source seen from the slice: this bitmap placed at (-X, -Y).
  Out.combine(*this, -X, -Y, TCombOp::Replace);
}

// The stride does not change, so resize appends whole rows and leaves the old ones intact. New
// rows are 0 unless DefaultPixel refills them, with the tail byte masked as in clear.
void TJBIG2Bitmap::expand(int32_t NewHeight, int DefaultPixel) {
  if (NewHeight <= fHeight) return;
  const int32_t old = fHeight;
  fData.resize(fStride * size_t(NewHeight), 0);
  fHeight = NewHeight;
  if (DefaultPixel) {
    for (int32_t r = old; r < fHeight; ++r) {
      std::memset(Row(r), 0xFF, fStride);
      if (fWidth & 7) Row(r)[fStride - 1] = uint8_t(0xFF00 >> (fWidth & 7));
    }
  }
}

void TJBIG2Bitmap::truncate(int32_t NewHeight) {
  if (NewHeight < 0 || NewHeight >= fHeight) return;
  fHeight = NewHeight;
  fData.resize(fStride * size_t(fHeight));
}

std::vector<uint8_t> TJBIG2Bitmap::getRow(int32_t R) const {
  std::vector<uint8_t> out(size_t(fWidth), 0);
  if (R < 0 || R >= fHeight) return out;
  const uint8_t* row = Row(R);
  for (int32_t x = 0; x < fWidth; ++x) out[size_t(x)] = (row[x >> 3] >> (7 - (x & 7))) & 1;
  return out;
}

TJBIG2Bitmap* TJBIG2BitmapFactory::CreateBitmap(int64_t Width, int64_t Height) {
  // The size check and the work charge may throw before anything is allocated, and the area is
  // recorded only once the bitmap exists. A 20 x 10 bitmap costs 200 / 8 + 1 = 26 units.
  fBudget.CheckBitmap(Width, Height);
  fBudget.Charge(Width * Height / 8 + 1);  // clearing the memory is work too
  fBitmaps.push_back(std::make_unique<TJBIG2Bitmap>(int32_t(Width), int32_t(Height)));
  fBudget.Allocated(Width, Height);
  return fBitmaps.back().get();
}

TJBIG2Bitmap* TJBIG2BitmapFactory::getSlice(const TJBIG2Bitmap& Source, int64_t X, int64_t Y, int64_t Width,
                                             int64_t Height) {
  TJBIG2Bitmap* out = CreateBitmap(Width, Height);
  fBudget.Charge(Height * ((Width + 7) / 8));
  Source.copySlice(X, Y, *out);
  return out;
}

void TJBIG2BitmapFactory::expand(TJBIG2Bitmap& Bitmap, int64_t NewHeight, int DefaultPixel) {
  if (NewHeight <= Bitmap.getHeight()) return;
  // The full new size is held to the per-bitmap limit, but only the added rows count toward the
  // total. Growing 32 x 16 to 30 rows adds 32 x 14 pixels.
  fBudget.CheckBitmap(Bitmap.getWidth(), NewHeight);
  fBudget.Allocated(Bitmap.getWidth(), NewHeight - Bitmap.getHeight());
  Bitmap.expand(int32_t(NewHeight), DefaultPixel);
}

}  // namespace pdf::jbig2
