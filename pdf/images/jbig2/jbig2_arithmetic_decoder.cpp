/*
 * Decodes JBIG2 arithmetic-coded data. A constexpr step expands the 47-row probability table into
 * 94 MQ states, and TMQRegisters::Decode updates one context byte per bit in a caller-owned set.
 * decodeInt and decodeIAID walk a context index through their set as bits arrive. The reset
 * functions size or clear sets before use, optionally carrying contexts over from an earlier set.
 */
#include "pdf/images/jbig2/jbig2_arithmetic_decoder.h"

#include <algorithm>
#include <array>

namespace pdf::jbig2 {

namespace {

// The probability estimation table of the MQ coder: Qe, next index after an
// MPS, next index after an LPS, and whether an LPS switches the MPS.
struct TQeLine {
  uint16_t Qe;
  uint8_t Nmps, Nlps, Switch;
};

// Rows keep exactly this order, because the Nmps and Nlps columns name row numbers.
constexpr TQeLine kQeTable[47] = {
    {0x5601, 1, 1, 1},   {0x3401, 2, 6, 0},   {0x1801, 3, 9, 0},   {0x0AC1, 4, 12, 0},  {0x0521, 5, 29, 0},
    {0x0221, 38, 33, 0}, {0x5601, 7, 6, 1},   {0x5401, 8, 14, 0},  {0x4801, 9, 14, 0},  {0x3801, 10, 14, 0},
    {0x3001, 11, 17, 0}, {0x2401, 12, 18, 0}, {0x1C01, 13, 20, 0}, {0x1601, 29, 21, 0}, {0x5601, 15, 14, 1},
    {0x5401, 16, 14, 0}, {0x5101, 17, 15, 0}, {0x4801, 18, 16, 0}, {0x3801, 19, 17, 0}, {0x3401, 20, 18, 0},
    {0x3001, 21, 19, 0}, {0x2801, 22, 19, 0}, {0x2401, 23, 20, 0}, {0x2201, 24, 21, 0}, {0x1C01, 25, 22, 0},
    {0x1801, 26, 23, 0}, {0x1601, 27, 24, 0}, {0x1401, 28, 25, 0}, {0x1201, 29, 26, 0}, {0x1101, 30, 27, 0},
    {0x0AC1, 31, 28, 0}, {0x09C1, 32, 29, 0}, {0x08A1, 33, 30, 0}, {0x0521, 34, 31, 0}, {0x0441, 35, 32, 0},
    {0x02A1, 36, 33, 0}, {0x0221, 37, 34, 0}, {0x0141, 38, 35, 0}, {0x0111, 39, 36, 0}, {0x0085, 40, 37, 0},
    {0x0049, 41, 38, 0}, {0x0025, 42, 39, 0}, {0x0015, 43, 40, 0}, {0x0009, 44, 41, 0}, {0x0005, 45, 42, 0},
    {0x0001, 45, 43, 0}, {0x5601, 46, 46, 0},
};

constexpr std::array<TMQRegisters::TState, 94> BuildStates() {
  std::array<TMQRegisters::TState, 94> s{};
  // State 2i + mps is the context byte of row i with that MPS. After an MPS it moves to row Nmps
  // with the same MPS; after an LPS it moves to row Nlps, with the MPS flipped when Switch is set.
  // Row 5 with MPS 1 is entry 11.
  for (int i = 0; i < 47; ++i)
    for (int mps = 0; mps < 2; ++mps) {
      const TQeLine& q = kQeTable[i];
      const int lpsMps = q.Switch ? 1 - mps : mps;
      s[size_t(i * 2 + mps)] = {q.Qe, uint8_t(q.Nmps << 1 | mps), uint8_t(q.Nlps << 1 | lpsMps)};
    }
  return s;
}

constexpr std::array<TMQRegisters::TState, 94> kStateArray = BuildStates();

// Leaves Stats with exactly Size entries: a copy of Previous when its size matches, else all zero.
// A Previous of another size is ignored.
void ResetSet(TArithmeticDecoderStats& Stats, size_t Size, const TArithmeticDecoderStats* Previous) {
  if (Previous && Previous->getContextSize() == Size) {
    if (Stats.getContextSize() != Size) Stats.resize(Size);
    Stats.overwrite(*Previous);
  } else if (Stats.getContextSize() == Size) {
    Stats.reset();
  } else {
    Stats.resize(Size);
  }
}

}  // namespace

// Each entry copies kStateArray at the same index, so the 94 here must stay equal to 47 rows times
// two MPS values.
const TMQRegisters::TState TMQRegisters::kStates[94] = {
#define S(i) kStateArray[i]
    S(0),  S(1),  S(2),  S(3),  S(4),  S(5),  S(6),  S(7),  S(8),  S(9),  S(10), S(11), S(12), S(13), S(14), S(15),
    S(16), S(17), S(18), S(19), S(20), S(21), S(22), S(23), S(24), S(25), S(26), S(27), S(28), S(29), S(30), S(31),
    S(32), S(33), S(34), S(35), S(36), S(37), S(38), S(39), S(40), S(41), S(42), S(43), S(44), S(45), S(46), S(47),
    S(48), S(49), S(50), S(51), S(52), S(53), S(54), S(55), S(56), S(57), S(58), S(59), S(60), S(61), S(62), S(63),
    S(64), S(65), S(66), S(67), S(68), S(69), S(70), S(71), S(72), S(73), S(74), S(75), S(76), S(77), S(78), S(79),
    S(80), S(81), S(82), S(83), S(84), S(85), S(86), S(87), S(88), S(89), S(90), S(91), S(92), S(93),
#undef S
};

void TArithmeticDecoderStats::overwrite(const TArithmeticDecoderStats& Other) {
  // Entries past the shorter table keep their own values.
  const size_t n = std::min(fTable.size(), Other.fTable.size());
  std::copy_n(Other.fTable.begin(), n, fTable.begin());
}

// The integer sets hold the 512 contexts decodeInt's index stays within. The generic and
// refinement sets get a usable size only from resetGenericStats and resetRefinementStats.
TArithmeticDecoder::TArithmeticDecoder()
    : genericRegionStats(2),
      refinementRegionStats(2),
      iadhStats(512),
      iadwStats(512),
      iaexStats(512),
      iaaiStats(512),
      iadtStats(512),
      iaitStats(512),
      iafsStats(512),
      iadsStats(512),
      iardxStats(512),
      iardyStats(512),
      iardwStats(512),
      iardhStats(512),
      iariStats(512),
      iaidStats(2) {}

TDecodeIntResult TArithmeticDecoder::decodeInt(TArithmeticDecoderStats& Stats) {
  uint8_t* cx = Stats.data();
  uint32_t prev = 1;
  auto bit = [&]() {
    const int d = fRegs.Decode(cx[prev]);
    // Bits are shifted in while the index is below 256; after that it keeps its low 8 bits with
    // bit 8 set, staying within 256..511. Starting at 1, bits 1 then 0 give 3, then 6.
    prev = prev < 256 ? (prev << 1 | uint32_t(d)) : (((prev << 1 | uint32_t(d)) & 511) | 256);
    return d;
  };
  auto bits = [&](int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = v << 1 | uint32_t(bit());
    return v;
  };
  // The sign bit comes first, then the prefix picks the range: 0 for 0..3, 10 for 4..19, 110 for
  // 20..83, 1110 for 84..339, 11110 for 340..4435, 11111 for 4436 and up. For example, sign 0,
  // prefix 10 and bits 0101 give 9.
  const int s = bit();
  int64_t v;
  if (!bit()) {
    v = bits(2);
  } else if (!bit()) {
    v = int64_t(bits(4)) + 4;
  } else if (!bit()) {
    v = int64_t(bits(6)) + 20;
  } else if (!bit()) {
    v = int64_t(bits(8)) + 84;
  } else if (!bit()) {
    v = int64_t(bits(12)) + 340;
  } else {
    v = int64_t(bits(32)) + 4436;
  }
  TDecodeIntResult r;
  // A negative zero is the out-of-band value, returned as the default result with booleanResult
  // false.
  if (s && v == 0) return r;
  // Values beyond 32 bits cannot come from a valid stream; they are clamped.
  v = std::min<int64_t>(v, INT32_MAX);
  r.intResult = int32_t(s ? -v : v);
  r.booleanResult = true;
  return r;
}

int64_t TArithmeticDecoder::decodeIAID(int CodeLen, TArithmeticDecoderStats& Stats) {
  uint8_t* cx = Stats.data();
  uint64_t prev = 1;
  // The leading 1 gives each prefix its own context. With CodeLen 3 and bits 1, 0, 1 the index
  // goes 1, 3, 6, 13, and the result is 13 - 8 = 5.
  for (int i = 0; i < CodeLen; ++i) prev = prev << 1 | uint64_t(fRegs.Decode(cx[prev]));
  return int64_t(prev - (uint64_t{1} << CodeLen));
}

void TArithmeticDecoder::resetGenericStats(int Template, const TArithmeticDecoderStats* Previous) {
  static constexpr size_t kSizes[4] = {1u << 16, 1u << 13, 1u << 10, 1u << 10};
  ResetSet(genericRegionStats, kSizes[Template & 3], Previous);
}

void TArithmeticDecoder::resetRefinementStats(int Template, const TArithmeticDecoderStats* Previous) {
  // Template 0 gets 2^13 contexts, and any other value gets 2^10.
  ResetSet(refinementRegionStats, Template ? 1u << 10 : 1u << 13, Previous);
}

void TArithmeticDecoder::resetIntStats(int SymbolCodeLength) {
  for (TArithmeticDecoderStats* s : {&iadhStats, &iadwStats, &iaexStats, &iaaiStats, &iadtStats, &iaitStats,
                                     &iafsStats, &iadsStats, &iardxStats, &iardyStats, &iardwStats, &iardhStats,
                                     &iariStats})
    s->reset();
  // decodeIAID indices stay below 2^CodeLen, so this covers CodeLen up to SymbolCodeLength + 1;
  // SymbolCodeLength 3 gives 16 entries.
  const size_t size = size_t{1} << (SymbolCodeLength + 1);
  if (iaidStats.getContextSize() == size)
    iaidStats.reset();
  else
    iaidStats.resize(size);
}

}  // namespace pdf::jbig2
