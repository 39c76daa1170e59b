// Huffman decoding of the JBIG2 decoder: tables of lines (a range of values
// with its prefix length and the number of extra bits), the canonical code
// assignment, and the fifteen standard tables of the JBIG2 standard.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pdf/images/jbig2/jbig2_arithmetic_decoder.h"
#include "pdf/images/jbig2/jbig2_stream_reader.h"

namespace pdf::jbig2 {

enum class THuffmanLineKind : uint8_t {
  Normal,  // RangeLow plus RangeLen bits
  Lower,   // RangeLow minus 32 bits (the range below the table)
  OOB,     // out of band
};

struct THuffmanLine {
  int32_t RangeLow = 0;
  int PrefLen = 0;   // 0: the line has no code
  int RangeLen = 0;  // extra bits after the prefix (at most 32)
  THuffmanLineKind Kind = THuffmanLineKind::Normal;
  uint32_t Prefix = 0;  // the assigned code, right-aligned
};

class THuffmanTable {
 public:
  THuffmanTable() = default;
  // Assigns canonical codes to the lines (buildTable): lines are ranked by
  // prefix length, and by their order among equal lengths.
  explicit THuffmanTable(std::vector<THuffmanLine> Lines);

  const std::vector<THuffmanLine>& Lines() const { return fLines; }
  bool empty() const { return fLines.empty(); }

  // One value; false for out of band (and for a code the table lacks).
  bool decode(TStreamReader& Reader, int32_t& Value) const;

 private:
  static constexpr int kMaxLen = 32;
  std::vector<THuffmanLine> fLines;
  std::vector<int> fOrder;  // line indices ranked by code
  uint32_t fFirstCode[kMaxLen + 1] = {};
  int fCount[kMaxLen + 1] = {};
  int fOffset[kMaxLen + 1] = {};
  int fMaxLen = 0;
};

// The standard tables B.1 to B.15 by number (1..15).
const THuffmanTable& StandardHuffmanTable(int Number);

class THuffmanDecoder {
 public:
  explicit THuffmanDecoder(TStreamReader& Reader) : fReader(Reader) {}
  TDecodeIntResult decodeInt(const THuffmanTable& Table) {
    TDecodeIntResult r;
    r.booleanResult = Table.decode(fReader, r.intResult);
    return r;
  }
  int readBit() { return fReader.readBit(); }
  uint32_t readBits(int Num) { return fReader.readBits(Num); }
  void consumeRemainingBits() { fReader.consumeRemainingBits(); }

 private:
  TStreamReader& fReader;
};

}  // namespace pdf::jbig2
