// Helpers shared by the text region and symbol dictionary decoding of the
// JBIG2 decoder: integer decoding that fails on malformed data, symbol code
// lengths, and the user-defined Huffman tables a segment refers to.
#pragma once

#include <cstdint>
#include <vector>

#include "pdf/images/jbig2/jbig2_arithmetic_decoder.h"
#include "pdf/images/jbig2/jbig2_bitmap.h"
#include "pdf/images/jbig2/jbig2_huffman_decoder.h"
#include "pdf/images/jbig2/jbig2_segments.h"
#include "pdf/images/jbig2/jbig2_stream_decoder.h"
#include "pdf/images/jbig2/jbig2_stream_reader.h"

namespace pdf::jbig2::coding {

// Arithmetic decoding stops trusting a count loop once the decoder has
// read this many bytes beyond its data.
constexpr uint32_t kMaxPastEnd = 1024;

// Work charged per decoded integer: a few dozen decisions or bits.
constexpr int64_t kIntegerWork = 32;

inline int32_t ArithInt(TArithmeticDecoder& A, TArithmeticDecoderStats& Stats, bool* Oob = nullptr) {
  const TDecodeIntResult r = A.decodeInt(Stats);
  if (Oob) *Oob = !r.booleanResult;
  else if (!r.booleanResult) throw EJBIG2Error("JBIG2: unexpected out-of-band value");
  return r.intResult;
}

inline int32_t HuffInt(TStreamReader& R, const THuffmanTable* Table, bool* Oob = nullptr) {
  if (!Table) throw EJBIG2Error("JBIG2: Huffman table missing");
  int32_t v = 0;
  const bool ok = Table->decode(R, v);
  if (R.overrun()) throw EJBIG2Error("JBIG2: Huffman data ends early");
  if (Oob) *Oob = !ok;
  else if (!ok) throw EJBIG2Error("JBIG2: unexpected out-of-band value");
  return v;
}

inline int CodeLength(uint64_t Count) {
  int n = 0;
  while ((uint64_t{1} << n) < Count) ++n;
  return n;
}



// The user tables a dictionary or text region refers to, handed out in order.
class TUserTables {
 public:
  TUserTables(TJBIG2StreamDecoder& Decoder, const TSegmentHeader& Header) {
    for (uint32_t n : Header.referredToSegments)
      if (auto* t = dynamic_cast<TTableSegment*>(Decoder.findSegment(n))) fTables.push_back(&t->table);
  }
  const THuffmanTable* Next() {
    if (fNext >= fTables.size()) throw EJBIG2Error("JBIG2: a user-defined Huffman table is missing");
    return fTables[fNext++];
  }

 private:
  std::vector<const THuffmanTable*> fTables;
  size_t fNext = 0;
};


}  // namespace pdf::jbig2::coding
