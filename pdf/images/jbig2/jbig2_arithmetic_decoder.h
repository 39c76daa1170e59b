// The arithmetic (MQ) decoder of the JBIG2 decoder with its context sets, and
// the integer and symbol-identifier decoding procedures built on it.
//
// A context holds its probability-state index and its more probable symbol
// in one byte: index << 1 | MPS. End of data reads as 0xFF bytes followed by
// a marker, so the decoder then feeds 1 bits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "pdf/images/jbig2/jbig2_stream_reader.h"

namespace pdf::jbig2 {

class TArithmeticDecoderStats {
 public:
  explicit TArithmeticDecoderStats(size_t ContextSize = 0) : fTable(ContextSize, 0) {}
  size_t getContextSize() const { return fTable.size(); }
  void reset() { std::fill(fTable.begin(), fTable.end(), uint8_t(0)); }
  void resize(size_t ContextSize) { fTable.assign(ContextSize, 0); }
  // Copies the entries of Other, as many as the smaller size holds.
  void overwrite(const TArithmeticDecoderStats& Other);
  uint8_t* data() { return fTable.data(); }
  uint8_t& operator[](size_t Index) { return fTable[Index]; }
  int getContextCodingTableValue(size_t Index) const { return fTable[Index]; }
  void setContextCodingTableValue(size_t Index, int Value) { fTable[Index] = uint8_t(Value); }

 private:
  std::vector<uint8_t> fTable;
};

// Registers of the MQ decoder. Hot loops copy them into a local object so
// that the compiler keeps them in registers, and store them back after.
struct TMQRegisters {
  const uint8_t* Next = nullptr;  // the byte after the current one
  const uint8_t* End = nullptr;
  uint32_t Current = 0;  // the byte at the decoder's byte pointer
  uint32_t C = 0;
  uint32_t A = 0;
  int CT = 0;
  uint32_t PastEnd = 0;  // marker reads caused by the end of the data

  struct TState {
    uint16_t Qe;
    uint8_t Mps;  // next context byte after an MPS renormalisation
    uint8_t Lps;  // next context byte after an LPS (MPS switched when due)
  };
  static const TState kStates[94];

  void ByteIn() {
    if (Current == 0xFF) {
      if (Next >= End) {
        C += 0xFF00;
        CT = 8;
        ++PastEnd;
        return;
      }
      const uint32_t b1 = *Next;
      if (b1 > 0x8F) {
        C += 0xFF00;
        CT = 8;
      } else {
        Current = b1;
        ++Next;
        C += b1 << 9;
        CT = 7;
      }
    } else {
      Current = Next < End ? uint32_t(*Next++) : 0xFFu;
      C += Current << 8;
      CT = 8;
    }
  }

  void Start(std::span<const uint8_t> Data) {
    Next = Data.data();
    End = Data.data() + Data.size();
    PastEnd = 0;
    Current = Next < End ? uint32_t(*Next++) : 0xFFu;
    C = Current << 16;
    ByteIn();
    C <<= 7;
    CT -= 7;
    A = 0x8000;
  }

  int Decode(uint8_t& Cx) {
    const TState& s = kStates[Cx];
    const uint32_t qe = s.Qe;
    A -= qe;
    int d;
    if ((C >> 16) < qe) {
      if (A < qe) {
        d = Cx & 1;
        Cx = s.Mps;
      } else {
        d = (Cx & 1) ^ 1;
        Cx = s.Lps;
      }
      A = qe;
    } else {
      C -= qe << 16;
      if (A & 0x8000) return Cx & 1;
      if (A < qe) {
        d = (Cx & 1) ^ 1;
        Cx = s.Lps;
      } else {
        d = Cx & 1;
        Cx = s.Mps;
      }
    }
    do {
      if (CT == 0) ByteIn();
      A <<= 1;
      C <<= 1;
      --CT;
    } while ((A & 0x8000) == 0);
    return d;
  }
};

struct TDecodeIntResult {
  int32_t intResult = 0;
  bool booleanResult = false;  // false: out of band (OOB)
};

class TArithmeticDecoder {
 public:
  TArithmeticDecoder();

  // Starts decoding (INITDEC) at the first byte of Data, which must stay
  // alive while the decoder is used.
  void start(std::span<const uint8_t> Data) { fRegs.Start(Data); }
  // Starts at the reader's current byte, over the rest of its data.
  void start(const TStreamReader& Reader) { start(Reader.rest()); }

  int decodeBit(size_t Context, TArithmeticDecoderStats& Stats) { return fRegs.Decode(Stats[Context]); }
  // One integer (T.88 A.2) in the given set of 512 contexts.
  TDecodeIntResult decodeInt(TArithmeticDecoderStats& Stats);
  // One symbol identifier of CodeLen bits (T.88 A.3).
  int64_t decodeIAID(int CodeLen, TArithmeticDecoderStats& Stats);

  // Generic contexts for the template (2^16, 2^13, 2^10, 2^10), taken from
  // Previous when given with that size, else cleared.
  void resetGenericStats(int Template, const TArithmeticDecoderStats* Previous);
  // Refinement contexts for the template (2^13, 2^10), the same way.
  void resetRefinementStats(int Template, const TArithmeticDecoderStats* Previous);
  // Clears the integer sets; the IAID set gets 2^(SymbolCodeLength + 1).
  void resetIntStats(int SymbolCodeLength);

  TMQRegisters& registers() { return fRegs; }
  // Bytes the decoder asked for beyond the end of its data.
  uint32_t pastEnd() const { return fRegs.PastEnd; }

  TArithmeticDecoderStats genericRegionStats, refinementRegionStats;
  TArithmeticDecoderStats iadhStats, iadwStats, iaexStats, iaaiStats, iadtStats, iaitStats, iafsStats, iadsStats,
      iardxStats, iardyStats, iardwStats, iardhStats, iariStats, iaidStats;

 private:
  TMQRegisters fRegs;
};

}  // namespace pdf::jbig2
