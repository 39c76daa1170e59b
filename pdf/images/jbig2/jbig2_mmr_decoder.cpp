#include "pdf/images/jbig2/jbig2_mmr_decoder.h"

#include <algorithm>
#include <array>
#include <vector>

#include "pdf/images/ccitt/fax_codes.h"

namespace pdf::jbig2 {

namespace {

// Lookup entries: the value (run length or mode) and the code length; a
// length of 0 marks a bit pattern that starts no code.
struct TCode {
  int16_t Value = 0;
  uint8_t Length = 0;
};

constexpr int kRunBits = 13;   // longest run code (black make-up codes)
constexpr int kModeBits = 12;  // longest mode code looked at: the end of line
constexpr int16_t kEndOfLine = -1;

struct TTables {
  std::array<TCode, 1 << kRunBits> White{}, Black{};
  std::array<TCode, 1 << kModeBits> Mode{};
};

template <size_t N>
void Add(std::array<TCode, N>& Table, int Bits, const char* Code, int Value) {
  const int length = fax::CodeLength(Code);
  const uint32_t value = fax::CodeValue(Code);
  for (uint32_t i = value << (Bits - length); i < (value + 1) << (Bits - length); ++i)
    Table[i] = TCode{int16_t(Value), uint8_t(length)};
}

TTables Build() {
  TTables t;
  for (const auto& c : fax::kWhiteTerminatingCodes) Add(t.White, kRunBits, c.Bits, c.Run);
  for (const auto& c : fax::kWhiteMakeUpCodes) Add(t.White, kRunBits, c.Bits, c.Run);
  for (const auto& c : fax::kBlackTerminatingCodes) Add(t.Black, kRunBits, c.Bits, c.Run);
  for (const auto& c : fax::kBlackMakeUpCodes) Add(t.Black, kRunBits, c.Bits, c.Run);
  for (const auto& c : fax::kExtendedMakeUpCodes) {
    Add(t.White, kRunBits, c.Bits, c.Run);
    Add(t.Black, kRunBits, c.Bits, c.Run);
  }
  for (const auto& c : fax::kModeCodes)
    if (c.Mode != fax::TFaxMode::Extension) Add(t.Mode, kModeBits, c.Bits, int(c.Mode));
  Add(t.Mode, kModeBits, fax::kEndOfLine, kEndOfLine);
  return t;
}

const TTables& Tables() {
  static const TTables tables = Build();
  return tables;
}

class TBits {
 public:
  explicit TBits(std::span<const uint8_t> Data) : fData(Data) {}
  uint32_t Peek(int N) const {
    const size_t byte = size_t(fPos >> 3);
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v = v << 8 | (byte + i < fData.size() ? fData[byte + i] : 0u);
    return (v << (fPos & 7)) >> (32 - N);
  }
  void Skip(int N) { fPos += uint64_t(N); }
  uint64_t Position() const { return fPos; }
  bool Exhausted() const { return fPos >= uint64_t(fData.size()) * 8; }

 private:
  std::span<const uint8_t> fData;
  uint64_t fPos = 0;
};

// A run: make-up codes until a terminating code; -1 on an invalid code.
int64_t ReadRun(TBits& Bits, const std::array<TCode, 1 << kRunBits>& Table) {
  int64_t run = 0;
  for (;;) {
    const TCode c = Table[Bits.Peek(kRunBits)];
    if (c.Length == 0 || Bits.Exhausted()) return -1;
    Bits.Skip(c.Length);
    run += c.Value;
    if (c.Value < 64) return run;
  }
}

void FillRun(uint8_t* Row, int64_t From, int64_t To) {
  if (From >= To) return;
  int64_t b0 = From >> 3, b1 = (To - 1) >> 3;
  const uint8_t m0 = uint8_t(0xFF >> (From & 7)), m1 = uint8_t(0xFF00 >> (((To - 1) & 7) + 1));
  if (b0 == b1) {
    Row[b0] |= uint8_t(m0 & m1);
    return;
  }
  Row[b0] |= m0;
  for (int64_t i = b0 + 1; i < b1; ++i) Row[i] = 0xFF;
  Row[b1] |= m1;
}

}  // namespace

uint64_t TMMRDecoder::Decode(std::span<const uint8_t> Data, TJBIG2Bitmap& Bitmap, TJBIG2Budget& Budget) {
  const TTables& t = Tables();
  TBits bits(Data);
  const int64_t width = Bitmap.getWidth();
  if (width == 0 || Bitmap.getHeight() == 0) return 0;
  // Changing elements of the reference and the current line, each ended by
  // copies of the width. A line has at most one change per pixel and two
  // per code word, so the data bounds their number too.
  const size_t changes = size_t(std::min<uint64_t>(uint64_t(width), uint64_t(Data.size()) * 8 * 2)) + 8;
  std::vector<int64_t> ref(changes, width), cur(changes, width);
  size_t refCount = 0;
  for (int32_t y = 0; y < Bitmap.getHeight(); ++y) {
    Budget.Charge(width / 8 + 1);
    std::fill(ref.begin() + std::ptrdiff_t(refCount), ref.begin() + std::ptrdiff_t(refCount) + 4, width);
    uint8_t* row = Bitmap.Row(y);
    size_t curCount = 0;
    int64_t a0 = -1;
    int color = 0;
    size_t bi = 0;
    int64_t codes = 0;
    bool failed = false;
    while (a0 < width) {
      if (++codes > 2 * width + 8 || bits.Exhausted()) {
        failed = true;
        break;
      }
      const TCode mode = t.Mode[bits.Peek(kModeBits)];
      if (mode.Length == 0 || mode.Value == kEndOfLine) {
        failed = true;
        break;
      }
      bits.Skip(mode.Length);
      // b1: the first changing element of the reference line right of a0 whose
      // colour is opposite to the current colour; b2 the one after it.
      while (bi > 0 && ref[bi - 1] > a0) --bi;
      while (bi < refCount && ref[bi] <= a0) ++bi;
      if ((bi & 1) != size_t(color)) ++bi;
      const int64_t b1 = ref[bi], b2 = ref[bi + 1];
      const int64_t start = a0 < 0 ? 0 : a0;
      switch (fax::TFaxMode(mode.Value)) {
        case fax::TFaxMode::Pass:
          if (color) FillRun(row, start, b2);
          a0 = b2;
          break;
        case fax::TFaxMode::Horizontal: {
          const auto& first = color ? t.Black : t.White;
          const auto& second = color ? t.White : t.Black;
          const int64_t r1 = ReadRun(bits, first);
          const int64_t r2 = r1 < 0 ? -1 : ReadRun(bits, second);
          if (r2 < 0) {
            failed = true;
            break;
          }
          const int64_t a1 = std::min(start + r1, width), a2 = std::min(a1 + r2, width);
          if (color)
            FillRun(row, start, a1);
          else
            FillRun(row, a1, a2);
          cur[curCount++] = a1;
          cur[curCount++] = a2;
          a0 = a2;
          break;
        }
        default: {
          const int64_t a1 = b1 + fax::VerticalOffset(fax::TFaxMode(mode.Value));
          if (a1 < start || a1 > width) {
            failed = true;
            break;
          }
          if (color) FillRun(row, start, a1);
          cur[curCount++] = a1;
          color ^= 1;
          a0 = a1;
          break;
        }
      }
      if (failed) break;
      if (curCount + 4 > cur.size()) {
        failed = true;
        break;
      }
    }
    if (failed) return bits.Position();
    // The changes of this line, without repeats at the end, are the next reference.
    while (curCount > 0 && cur[curCount - 1] >= width) --curCount;
    std::swap(ref, cur);
    refCount = curCount;
  }
  // An end-of-block code (two end-of-line codes) after the last row.
  if (bits.Peek(24) == 0x001001) bits.Skip(24);
  return bits.Position();
}

}  // namespace pdf::jbig2
