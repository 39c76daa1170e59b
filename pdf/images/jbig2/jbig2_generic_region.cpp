#include "pdf/images/jbig2/jbig2_generic_region.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace pdf::jbig2 {

namespace {

// The context of a template, built from three windows: pixels of rows y-2
// and y-1 ending R2Right and R1Right columns right of x, and the R0Bits
// pixels left of x on row y. Each window keeps its leftmost pixel in its
// highest bit. The adaptive pixels sit at ATBit when at their nominal place.
struct TTemplateShape {
  int R2Right, R2Bits, R2Shift;
  int R1Right, R1Bits, R1Shift;
  int R0Bits;
  int ATCount;
  int ATBit[4];
  int8_t NominalX[4], NominalY[4];
  uint32_t SLTP;  // the context of the typical-prediction bit
};

constexpr TTemplateShape kShapes[4] = {
    {2, 5, 11, 3, 7, 4, 4, 4, {4, 10, 11, 15}, {3, -3, 2, -2}, {-1, -1, -2, -2}, 0x9B25},
    {2, 4, 9, 3, 6, 3, 3, 1, {3, 0, 0, 0}, {3, 0, 0, 0}, {-1, 0, 0, 0}, 0x0795},
    {1, 3, 7, 2, 5, 2, 2, 1, {2, 0, 0, 0}, {2, 0, 0, 0}, {-1, 0, 0, 0}, 0x00E5},
    {0, 0, 0, 2, 6, 4, 4, 1, {4, 0, 0, 0}, {2, 0, 0, 0}, {-1, 0, 0, 0}, 0x0195},
};

constexpr size_t kPad = 4;

inline uint32_t Pix(const uint8_t* Line, int64_t X) { return (Line[X >> 3] >> (7 - (X & 7))) & 1u; }

// Copies row R of the bitmap (zeros outside) into a padded line buffer.
void LoadLine(const TJBIG2Bitmap& Bitmap, int64_t R, std::vector<uint8_t>& Line) {
  std::fill(Line.begin(), Line.end(), uint8_t(0));
  if (R >= 0 && R < Bitmap.getHeight() && Bitmap.Stride() > 0) std::memcpy(Line.data() + kPad, Bitmap.Row(int32_t(R)), Bitmap.Stride());
}

// Rows of a template at its nominal adaptive pixels, without skipping: the
// windows come from three bytes of each line buffer per output byte, and
// the decoded pixels of a byte are stored at once.
template <int kTemplate>
void DecodeRowsNominal(TMQRegisters& Mq, uint8_t* Cx, const TGenericRegionParams& P, TJBIG2Bitmap& B,
                       TJBIG2Budget& Budget) {
  constexpr TTemplateShape S = kShapes[kTemplate];
  const int64_t w = B.getWidth(), h = B.getHeight();
  const size_t stride = B.Stride();
  std::vector<uint8_t> line1(stride + 2 * kPad), line2(stride + 2 * kPad);
  constexpr uint32_t m2 = (1u << S.R2Bits) - 1, m1 = (1u << S.R1Bits) - 1, m0 = (1u << S.R0Bits) - 1;
  constexpr int sh2 = 15 - S.R2Right, sh1 = 15 - S.R1Right;
  int ltp = 0;
  for (int64_t y = 0; y < h; ++y) {
    Budget.Charge(w + 1);
    uint8_t* row = B.Row(int32_t(y));
    if (P.TPGDON) {
      ltp ^= Mq.Decode(Cx[S.SLTP]);
      if (ltp) {
        if (y > 0) std::memcpy(row, B.Row(int32_t(y - 1)), stride);
        continue;
      }
    }
    LoadLine(B, y - 1, line1);
    LoadLine(B, y - 2, line2);
    const uint8_t* l1 = line1.data() + kPad;
    const uint8_t* l2 = line2.data() + kPad;
    uint32_t w0 = 0;
    for (size_t bx = 0; bx < stride; ++bx) {
      const uint8_t* p1 = l1 + bx;
      const uint8_t* p2 = l2 + bx;
      const uint32_t b1 = uint32_t(p1[-1]) << 16 | uint32_t(p1[0]) << 8 | p1[1];
      const uint32_t b2 = uint32_t(p2[-1]) << 16 | uint32_t(p2[0]) << 8 | p2[1];
      uint32_t out = 0;
      auto pixel = [&](int k) {
        const uint32_t cx = ((b2 >> (sh2 - k)) & m2) << S.R2Shift | ((b1 >> (sh1 - k)) & m1) << S.R1Shift | (w0 & m0);
        const int d = Mq.Decode(Cx[cx]);
        w0 = w0 << 1 | uint32_t(d);
        out |= uint32_t(d) << (7 - k);
      };
      if (int64_t(bx) * 8 + 8 <= w) {
        pixel(0), pixel(1), pixel(2), pixel(3), pixel(4), pixel(5), pixel(6), pixel(7);
      } else {
        for (int k = 0; k < int(w - int64_t(bx) * 8); ++k) pixel(k);
      }
      row[bx] = uint8_t(out);
    }
  }
}

// Any adaptive pixels and the skip bitmap: adaptive pixels are read from the
// bitmap being decoded, so each decoded pixel is stored at once.
template <bool kSkip>
void DecodeRowsGeneral(TMQRegisters& Mq, uint8_t* Cx, const TTemplateShape& S, const TGenericRegionParams& P,
                       TJBIG2Bitmap& B, TJBIG2Budget& Budget) {
  const int64_t w = B.getWidth(), h = B.getHeight();
  std::vector<uint8_t> line1(B.Stride() + 2 * kPad), line2(B.Stride() + 2 * kPad);
  const uint32_t m2 = (1u << S.R2Bits) - 1, m1 = (1u << S.R1Bits) - 1, m0 = (1u << S.R0Bits) - 1;
  uint32_t atMask = 0;
  for (int i = 0; i < S.ATCount; ++i) atMask |= 1u << S.ATBit[i];
  int ltp = 0;
  for (int64_t y = 0; y < h; ++y) {
    Budget.Charge(w + 1);
    uint8_t* row = B.Row(int32_t(y));
    if (P.TPGDON) {
      ltp ^= Mq.Decode(Cx[S.SLTP]);
      if (ltp) {
        if (y > 0) std::memcpy(row, B.Row(int32_t(y - 1)), B.Stride());
        continue;
      }
    }
    LoadLine(B, y - 1, line1);
    LoadLine(B, y - 2, line2);
    const uint8_t* l1 = line1.data() + kPad;
    const uint8_t* l2 = line2.data() + kPad;
    // Rows of the adaptive pixels (null above the bitmap).
    const uint8_t* atRow[4] = {};
    for (int i = 0; i < S.ATCount; ++i)
      if (y + P.ATY[i] >= 0 && y + P.ATY[i] < h) atRow[i] = B.Row(int32_t(y + P.ATY[i]));
    uint32_t w2 = 0, w1 = 0, w0 = 0;
    for (int k = 0; k < S.R2Right; ++k) w2 = w2 << 1 | Pix(l2, k);
    for (int k = 0; k < S.R1Right; ++k) w1 = w1 << 1 | Pix(l1, k);
    for (int64_t x = 0; x < w; ++x) {
      w2 = w2 << 1 | Pix(l2, x + S.R2Right);
      w1 = w1 << 1 | Pix(l1, x + S.R1Right);
      if constexpr (kSkip) {
        if (P.Skip->getPixel(x, y)) {
          w0 <<= 1;
          continue;
        }
      }
      uint32_t cx = ((w2 & m2) << S.R2Shift | (w1 & m1) << S.R1Shift | (w0 & m0)) & ~atMask;
      for (int i = 0; i < S.ATCount; ++i) {
        const int64_t ax = x + P.ATX[i];
        if (atRow[i] && uint64_t(ax) < uint64_t(w)) cx |= Pix(atRow[i], ax) << S.ATBit[i];
      }
      const int d = Mq.Decode(Cx[cx]);
      w0 = w0 << 1 | uint32_t(d);
      if (d) row[x >> 3] |= uint8_t(0x80 >> (x & 7));
    }
  }
}

}  // namespace

void DecodeGenericRegion(TArithmeticDecoder& Decoder, const TGenericRegionParams& Params, TJBIG2Bitmap& Bitmap,
                         TJBIG2Budget& Budget) {
  if (Bitmap.getWidth() == 0 || Bitmap.getHeight() == 0) return;
  const TTemplateShape& shape = kShapes[Params.Template & 3];
  bool nominal = true;
  for (int i = 0; i < shape.ATCount; ++i)
    nominal = nominal && Params.ATX[i] == shape.NominalX[i] && Params.ATY[i] == shape.NominalY[i];
  TMQRegisters mq = Decoder.registers();
  uint8_t* cx = Decoder.genericRegionStats.data();
  if (Params.Skip) {
    DecodeRowsGeneral<true>(mq, cx, shape, Params, Bitmap, Budget);
  } else if (nominal) {
    switch (Params.Template & 3) {
      case 0: DecodeRowsNominal<0>(mq, cx, Params, Bitmap, Budget); break;
      case 1: DecodeRowsNominal<1>(mq, cx, Params, Bitmap, Budget); break;
      case 2: DecodeRowsNominal<2>(mq, cx, Params, Bitmap, Budget); break;
      case 3: DecodeRowsNominal<3>(mq, cx, Params, Bitmap, Budget); break;
    }
  } else {
    DecodeRowsGeneral<false>(mq, cx, shape, Params, Bitmap, Budget);
  }
  Decoder.registers() = mq;
}

void DecodeRefinementRegion(TArithmeticDecoder& Decoder, const TRefinementParams& P, TJBIG2Bitmap& B,
                            TJBIG2Budget& Budget) {
  const int64_t w = B.getWidth(), h = B.getHeight();
  if (w == 0 || h == 0) return;
  TMQRegisters mq = Decoder.registers();
  uint8_t* stats = Decoder.refinementRegionStats.data();
  const TJBIG2Bitmap& ref = *P.Reference;
  // The reference moved into the region's coordinates, with a margin of 8
  // columns and 1 row: moved(x + 8, y + 1) = reference(x - DX, y - DY).
  TJBIG2Bitmap moved(int32_t(w + 16), int32_t(h + 2));
  Budget.Charge(moved.combine(ref, P.DX + 8, P.DY + 1, TCombOp::Replace));
  std::vector<uint8_t> above(B.Stride() + 2 * kPad);
  const bool t0 = P.Template == 0;
  const bool nominal = !t0 || (P.ATX[0] == -1 && P.ATY[0] == -1 && P.ATX[1] == -1 && P.ATY[1] == -1);
  // The typical-prediction contexts: for both templates the context in
  // which only the reference pixel under x is set.
  const uint32_t sltp = t0 ? 0x0100 : 0x0080;
  int ltp = 0;
  for (int64_t y = 0; y < h; ++y) {
    Budget.Charge(w + 1);
    if (P.TPGRON) ltp ^= mq.Decode(stats[sltp]);
    LoadLine(B, y - 1, above);
    const uint8_t* c1 = above.data() + kPad;
    const uint8_t* r0 = moved.Row(int32_t(y));      // reference row above
    const uint8_t* r1 = moved.Row(int32_t(y + 1));  // reference row of y
    const uint8_t* r2 = moved.Row(int32_t(y + 2));  // reference row below
    uint8_t* row = B.Row(int32_t(y));
    uint32_t left = 0;  // the pixel decoded last on this row
    for (int64_t x = 0; x < w; ++x) {
      const int64_t m = x + 8;
      if (ltp) {
        // Typical prediction: a uniform 3 x 3 neighbourhood in the reference
        // gives the pixel without decoding.
        const uint32_t sum = Pix(r0, m - 1) + Pix(r0, m) + Pix(r0, m + 1) + Pix(r1, m - 1) + Pix(r1, m) +
                             Pix(r1, m + 1) + Pix(r2, m - 1) + Pix(r2, m) + Pix(r2, m + 1);
        if (sum == 0 || sum == 9) {
          left = sum ? 1 : 0;
          if (left) row[x >> 3] |= uint8_t(0x80 >> (x & 7));
          continue;
        }
      }
      uint32_t cx;
      if (t0) {
        cx = left | Pix(c1, x + 1) << 1 | Pix(c1, x) << 2 | Pix(r2, m + 1) << 4 | Pix(r2, m) << 5 |
             Pix(r2, m - 1) << 6 | Pix(r1, m + 1) << 7 | Pix(r1, m) << 8 | Pix(r1, m - 1) << 9 |
             Pix(r0, m + 1) << 10 | Pix(r0, m) << 11;
        if (nominal) {
          cx |= Pix(c1, x - 1) << 3 | Pix(r0, m - 1) << 12;
        } else {
          cx |= uint32_t(B.getPixel(x + P.ATX[0], y + P.ATY[0])) << 3 |
                uint32_t(ref.getPixel(x - P.DX + P.ATX[1], y - P.DY + P.ATY[1])) << 12;
        }
      } else {
        cx = left | Pix(c1, x + 1) << 1 | Pix(c1, x) << 2 | Pix(c1, x - 1) << 3 | Pix(r2, m + 1) << 4 |
             Pix(r2, m) << 5 | Pix(r1, m + 1) << 6 | Pix(r1, m) << 7 | Pix(r1, m - 1) << 8 | Pix(r0, m) << 9;
      }
      left = uint32_t(mq.Decode(stats[cx]));
      if (left) row[x >> 3] |= uint8_t(0x80 >> (x & 7));
    }
  }
  Decoder.registers() = mq;
}

}  // namespace pdf::jbig2
