#include "pdf/images/jbig2/jbig2_huffman_decoder.h"

#include <algorithm>
#include <array>

namespace pdf::jbig2 {

THuffmanTable::THuffmanTable(std::vector<THuffmanLine> Lines) : fLines(std::move(Lines)) {
  for (const THuffmanLine& l : fLines) fMaxLen = std::max(fMaxLen, std::clamp(l.PrefLen, 0, kMaxLen));
  int lenCount[kMaxLen + 1] = {};
  for (const THuffmanLine& l : fLines)
    if (l.PrefLen > 0 && l.PrefLen <= kMaxLen) ++lenCount[l.PrefLen];
  // Canonical codes: the first code of each length follows the codes of the
  // length before, shifted by one bit.
  uint32_t first = 0;
  int offset = 0;
  for (int len = 1; len <= fMaxLen; ++len) {
    first = (first + uint32_t(len > 1 ? lenCount[len - 1] : 0)) << 1;
    fFirstCode[len] = first;
    fCount[len] = lenCount[len];
    fOffset[len] = offset;
    offset += lenCount[len];
  }
  fOrder.resize(size_t(offset));
  int next[kMaxLen + 1];
  std::copy(std::begin(fOffset), std::end(fOffset), next);
  for (size_t i = 0; i < fLines.size(); ++i) {
    THuffmanLine& l = fLines[i];
    if (l.PrefLen <= 0 || l.PrefLen > kMaxLen) continue;
    const int rank = next[l.PrefLen]++;
    l.Prefix = fFirstCode[l.PrefLen] + uint32_t(rank - fOffset[l.PrefLen]);
    fOrder[size_t(rank)] = int(i);
  }
}

bool THuffmanTable::decode(TStreamReader& Reader, int32_t& Value) const {
  uint32_t code = 0;
  for (int len = 1; len <= fMaxLen; ++len) {
    code = code << 1 | uint32_t(Reader.readBit());
    if (fCount[len] && code - fFirstCode[len] < uint32_t(fCount[len])) {
      const THuffmanLine& l = fLines[size_t(fOrder[size_t(fOffset[len] + int(code - fFirstCode[len]))])];
      switch (l.Kind) {
        case THuffmanLineKind::OOB: Value = -1; return false;
        case THuffmanLineKind::Lower:
          Value = int32_t(std::max<int64_t>(int64_t(l.RangeLow) - int64_t(Reader.readBits(32)), INT32_MIN));
          return true;
        case THuffmanLineKind::Normal:
          Value = int32_t(std::min<int64_t>(int64_t(l.RangeLow) + int64_t(Reader.readBits(l.RangeLen)), INT32_MAX));
          return true;
      }
    }
  }
  // No line has this code: treated as out of band.
  Value = -1;
  return false;
}

namespace {

// The standard tables as printed: range low, prefix length, range length;
// "Low" marks the lower range line, "OOB" the out-of-band line (its range
// fields unused). The upper range line is an ordinary line of 32 extra bits.
struct TLine {
  int32_t Low;
  int8_t PrefLen;
  int8_t RangeLen;
  char Kind;  // 'N', 'L' or 'O'
};

constexpr TLine N(int32_t Low, int PrefLen, int RangeLen) { return {Low, int8_t(PrefLen), int8_t(RangeLen), 'N'}; }
constexpr TLine L(int32_t Low, int PrefLen) { return {Low, int8_t(PrefLen), 32, 'L'}; }
constexpr TLine O(int PrefLen) { return {0, int8_t(PrefLen), 0, 'O'}; }

const std::vector<TLine> kB1 = {N(0, 1, 4), N(16, 2, 8), N(272, 3, 16), N(65808, 3, 32)};
const std::vector<TLine> kB2 = {N(0, 1, 0), N(1, 2, 0), N(2, 3, 0), N(3, 4, 3), N(11, 5, 6), N(75, 6, 32), O(6)};
const std::vector<TLine> kB3 = {N(-256, 8, 8), N(0, 1, 0), N(1, 2, 0),   N(2, 3, 0), N(3, 4, 3),
                                N(11, 5, 6),   L(-257, 8), N(75, 7, 32), O(6)};
const std::vector<TLine> kB4 = {N(1, 1, 0), N(2, 2, 0), N(3, 3, 0), N(4, 4, 3), N(12, 5, 6), N(76, 5, 32)};
const std::vector<TLine> kB5 = {N(-255, 7, 8), N(1, 1, 0),  N(2, 2, 0),  N(3, 3, 0),
                                N(4, 4, 3),    N(12, 5, 6), L(-256, 7), N(76, 6, 32)};
const std::vector<TLine> kB6 = {N(-2048, 5, 10), N(-1024, 4, 9), N(-512, 4, 8), N(-256, 4, 7), N(-128, 5, 6),
                                N(-64, 5, 5),    N(-32, 4, 5),   N(0, 2, 7),    N(128, 3, 7),  N(256, 3, 8),
                                N(512, 4, 9),    N(1024, 4, 10), L(-2049, 6),   N(2048, 6, 32)};
const std::vector<TLine> kB7 = {N(-1024, 4, 9), N(-512, 3, 8), N(-256, 4, 7), N(-128, 5, 6),  N(-64, 5, 5),
                                N(-32, 4, 5),   N(0, 4, 5),    N(32, 5, 5),   N(64, 5, 6),    N(128, 4, 7),
                                N(256, 3, 8),   N(512, 3, 9),  N(1024, 3, 10), L(-1025, 5),   N(2048, 5, 32)};
const std::vector<TLine> kB8 = {N(-15, 8, 3), N(-7, 9, 1),  N(-5, 8, 1),  N(-3, 9, 0),   N(-2, 7, 0),   N(-1, 4, 0),
                                N(0, 2, 1),   N(2, 5, 0),   N(3, 6, 0),   N(4, 3, 4),    N(20, 6, 1),   N(22, 4, 4),
                                N(38, 4, 5),  N(70, 5, 6),  N(134, 5, 7), N(262, 6, 7),  N(390, 7, 8),  N(646, 6, 10),
                                L(-16, 9),    N(1670, 9, 32), O(2)};
const std::vector<TLine> kB9 = {N(-31, 8, 4),  N(-15, 9, 2),  N(-11, 8, 2),   N(-7, 9, 1),    N(-5, 7, 1),
                                N(-3, 4, 1),   N(-1, 3, 1),   N(1, 3, 1),     N(3, 5, 1),     N(5, 6, 1),
                                N(7, 3, 5),    N(39, 6, 2),   N(43, 4, 5),    N(75, 4, 6),    N(139, 5, 7),
                                N(267, 5, 8),  N(523, 6, 8),  N(779, 7, 9),   N(1291, 6, 11), L(-32, 9),
                                N(3339, 9, 32), O(2)};
const std::vector<TLine> kB10 = {N(-21, 7, 4),  N(-5, 8, 0),   N(-4, 7, 0),    N(-3, 5, 0),    N(-2, 2, 2),
                                 N(2, 5, 0),    N(3, 6, 0),    N(4, 7, 0),     N(5, 8, 0),     N(6, 2, 6),
                                 N(70, 5, 5),   N(102, 6, 5),  N(134, 6, 6),   N(198, 6, 7),   N(326, 6, 8),
                                 N(582, 6, 9),  N(1094, 6, 10), N(2118, 7, 11), L(-22, 8),     N(4166, 8, 32),
                                 O(2)};
const std::vector<TLine> kB11 = {N(1, 1, 0),  N(2, 2, 1),  N(4, 4, 0),  N(5, 4, 1),  N(7, 5, 1),   N(9, 5, 2),   N(13, 6, 2),
                                 N(17, 7, 2), N(21, 7, 3), N(29, 7, 4), N(45, 7, 5), N(77, 7, 6), N(141, 7, 32)};
const std::vector<TLine> kB12 = {N(1, 1, 0),  N(2, 2, 0),  N(3, 3, 1),  N(5, 5, 0),  N(6, 5, 1),  N(8, 6, 1),  N(10, 7, 0),
                                 N(11, 7, 1), N(13, 7, 2), N(17, 7, 3), N(25, 7, 4), N(41, 8, 5), N(73, 8, 32)};
const std::vector<TLine> kB13 = {N(1, 1, 0),  N(2, 3, 0),  N(3, 4, 0),  N(4, 5, 0),  N(5, 4, 1),  N(7, 3, 3),  N(15, 6, 1),
                                 N(17, 6, 2), N(21, 6, 3), N(29, 6, 4), N(45, 6, 5), N(77, 7, 6), N(141, 7, 32)};
const std::vector<TLine> kB14 = {N(-2, 3, 0), N(-1, 3, 0), N(0, 1, 0), N(1, 3, 0), N(2, 3, 0)};
const std::vector<TLine> kB15 = {N(-24, 7, 4), N(-8, 6, 2), N(-4, 5, 1), N(-2, 4, 0),  N(-1, 3, 0),
                                 N(0, 1, 0),   N(1, 3, 0),  N(2, 4, 0),  N(3, 5, 1),   N(5, 6, 2),
                                 N(9, 7, 4),   L(-25, 7),   N(25, 7, 32)};

THuffmanTable Make(const std::vector<TLine>& Lines) {
  std::vector<THuffmanLine> lines;
  for (const TLine& t : Lines) {
    THuffmanLine l;
    l.RangeLow = t.Low;
    l.PrefLen = t.PrefLen;
    l.RangeLen = t.RangeLen;
    l.Kind = t.Kind == 'L' ? THuffmanLineKind::Lower : t.Kind == 'O' ? THuffmanLineKind::OOB : THuffmanLineKind::Normal;
    lines.push_back(l);
  }
  return THuffmanTable(std::move(lines));
}

}  // namespace

const THuffmanTable& StandardHuffmanTable(int Number) {
  static const std::array<THuffmanTable, 15> tables = {Make(kB1),  Make(kB2),  Make(kB3),  Make(kB4),  Make(kB5),
                                                       Make(kB6),  Make(kB7),  Make(kB8),  Make(kB9),  Make(kB10),
                                                       Make(kB11), Make(kB12), Make(kB13), Make(kB14), Make(kB15)};
  return tables[size_t(std::clamp(Number, 1, 15) - 1)];
}

}  // namespace pdf::jbig2
