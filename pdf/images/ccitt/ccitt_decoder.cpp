#include "pdf/images/ccitt/ccitt_decoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <utility>

#include "pdf/images/ccitt/fax_codes.h"

namespace pdf {

namespace {

// ---------------------------------------------------------------------------
// Lookup tables, built once from the code lists of fax_codes.h.

enum TKind : uint8_t { kInvalid = 0, kTerminating, kMakeUp, kEndOfLine, kLonger };

struct TEntry {
  int16_t Value = 0;  // run length, or the TFaxMode of a mode code
  uint8_t Length = 0;
  uint8_t Kind = kInvalid;
};

// Run codes are looked up with a short first-level table; codes longer than
// its index width send the lookup on to a table indexed by the longest code
// length. White codes are at most 12 bits long, black codes 13.
constexpr int kWhiteBits1 = 9, kWhiteBits2 = 12;
constexpr int kBlackBits1 = 7, kBlackBits2 = 13;
constexpr int kModeBits = 7;

struct TTables {
  std::array<TEntry, 1 << kWhiteBits1> White1;
  std::array<TEntry, 1 << kWhiteBits2> White2;
  std::array<TEntry, 1 << kBlackBits1> Black1;
  std::array<TEntry, 1 << kBlackBits2> Black2;
  std::array<TEntry, 1 << kModeBits> Mode;
};

template <size_t N1, size_t N2>
void AddCode(std::array<TEntry, N1>& First, int Bits1, std::array<TEntry, N2>& Second, int Bits2,
             const char* Code, int Value, TKind Kind) {
  const int length = fax::CodeLength(Code);
  const uint32_t value = fax::CodeValue(Code);
  const TEntry entry{int16_t(Value), uint8_t(length), uint8_t(Kind)};
  for (uint32_t i = value << (Bits2 - length); i < (value + 1) << (Bits2 - length); ++i) Second[i] = entry;
  if (length <= Bits1) {
    for (uint32_t i = value << (Bits1 - length); i < (value + 1) << (Bits1 - length); ++i) First[i] = entry;
  } else {
    First[value >> (length - Bits1)] = TEntry{0, 0, kLonger};
  }
}

TTables BuildTables() {
  TTables t{};
  auto white = [&](const char* code, int value, TKind kind) {
    AddCode(t.White1, kWhiteBits1, t.White2, kWhiteBits2, code, value, kind);
  };
  auto black = [&](const char* code, int value, TKind kind) {
    AddCode(t.Black1, kBlackBits1, t.Black2, kBlackBits2, code, value, kind);
  };
  for (const auto& c : fax::kWhiteTerminatingCodes) white(c.Bits, c.Run, kTerminating);
  for (const auto& c : fax::kWhiteMakeUpCodes) white(c.Bits, c.Run, kMakeUp);
  for (const auto& c : fax::kBlackTerminatingCodes) black(c.Bits, c.Run, kTerminating);
  for (const auto& c : fax::kBlackMakeUpCodes) black(c.Bits, c.Run, kMakeUp);
  for (const auto& c : fax::kExtendedMakeUpCodes) {
    white(c.Bits, c.Run, kMakeUp);
    black(c.Bits, c.Run, kMakeUp);
  }
  white(fax::kEndOfLine, 0, kEndOfLine);
  black(fax::kEndOfLine, 0, kEndOfLine);
  for (const auto& c : fax::kModeCodes) {
    const int length = fax::CodeLength(c.Bits);
    const uint32_t value = fax::CodeValue(c.Bits);
    for (uint32_t i = value << (kModeBits - length); i < (value + 1) << (kModeBits - length); ++i)
      t.Mode[i] = TEntry{int16_t(c.Mode), uint8_t(length), kTerminating};
  }
  return t;
}

const TTables& Tables() {
  static const TTables tables = BuildTables();
  return tables;
}

// ---------------------------------------------------------------------------
// Bit reader: most significant bit first; past the end of the data it
// supplies 0 bits and counts them.

class TBitReader {
 public:
  explicit TBitReader(std::span<const uint8_t> Data)
      : fStart(Data.data()), fNext(Data.data()), fEnd(Data.data() + Data.size()), fTotalBits(Data.size() * 8) {}

  // The next N bits (N <= 32) without consuming them.
  uint32_t Peek(int N) {
    if (fCount < N) Refill();
    return N == 0 ? 0 : uint32_t(fBuffer >> (64 - N));
  }
  void Skip(int N) {
    if (fCount < N) Refill();
    fBuffer = N == 64 ? 0 : fBuffer << N;
    fCount -= N;
  }
  uint32_t Read(int N) {
    const uint32_t v = Peek(N);
    Skip(N);
    return v;
  }

  uint64_t Position() const { return (uint64_t(fNext - fStart) + fPastEnd) * 8 - uint64_t(fCount); }
  uint64_t TotalBits() const { return fTotalBits; }
  bool Exhausted() const { return Position() >= fTotalBits; }
  void AlignToByte() {
    const int rest = int(Position() & 7);
    if (rest != 0) Skip(8 - rest);
  }

  // Consumes 0 bits up to and including the next 1 bit and returns how many
  // 0 bits there were (at most Limit are counted); -1 when the data ends first.
  int64_t SkipZerosAndOne(int64_t Limit) {
    int64_t zeros = 0;
    for (;;) {
      if (Exhausted()) return -1;
      const uint32_t v = Peek(32);
      if (v == 0) {
        Skip(32);
        zeros = std::min(zeros + 32, Limit);
        continue;
      }
      const int lz = std::countl_zero(v);
      Skip(lz + 1);
      if (Position() > fTotalBits) return -1;
      return std::min(zeros + lz, Limit);
    }
  }

 private:
  void Refill() {
    if (fEnd - fNext >= 8) {
      // Whole bytes from one big-endian 64-bit load.
      uint64_t v;
      std::memcpy(&v, fNext, 8);
      if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
      const int bytes = (64 - fCount) >> 3;
      if (bytes < 8) v &= ~uint64_t{0} << (64 - 8 * bytes);
      fBuffer |= v >> fCount;
      fCount += 8 * bytes;
      fNext += bytes;
      return;
    }
    while (fCount <= 56) {
      uint64_t b = 0;
      if (fNext < fEnd) {
        b = *fNext++;
      } else {
        ++fPastEnd;
      }
      fBuffer |= b << (56 - fCount);
      fCount += 8;
    }
  }

  const uint8_t* fStart;
  const uint8_t* fNext;
  const uint8_t* fEnd;
  uint64_t fTotalBits;
  uint64_t fBuffer = 0;  // unread bits, left-aligned
  int fCount = 0;        // number of unread bits in fBuffer
  uint64_t fPastEnd = 0;  // 0 bytes supplied after the end
};

// Sets the bits of columns [From, To) of a row.
inline void PaintRun(uint8_t* Row, int From, int To) {
  if (From >= To) return;
  const int first = From >> 3, last = (To - 1) >> 3;
  const uint8_t head = uint8_t(0xFF >> (From & 7));
  const uint8_t tail = uint8_t(0xFF << (7 - ((To - 1) & 7)));
  if (first == last) {
    Row[first] |= head & tail;
    return;
  }
  Row[first] |= head;
  if (last - first > 1) std::memset(Row + first + 1, 0xFF, size_t(last - first - 1));
  Row[last] |= tail;
}

// Results of reading one run.
constexpr int kRunEndOfLine = -1;
constexpr int kRunInvalid = -2;
constexpr int kRunCap = 1 << 24;  // longer runs are cut anyway

// How a row ended.
enum class TRowEnd {
  Complete,        // the row reached its width
  EndOfLineWhite,  // an EOL where a white run was expected (not consumed)
  EndOfLineBlack,  // an EOL where a black run was expected (not consumed)
  Stop,            // a code that ends the decoding (Group 4), or a full change list
};

// The state of one decoding call: the reader, the output and the changing
// elements of the current and the reference row.
class TFaxState {
 public:
  TFaxState(std::span<const uint8_t> Data, int Width)
      : In(Data), fWidth(Width), fCur(size_t(Width) + 4), fRef(size_t(Width) + 4) {
    // The row above the first (the reference once BeginRow has swapped the
    // two): all white.
    fCur[0] = fCur[1] = fCur[2] = Width;
  }

  TBitReader In;

  void BeginRow(uint8_t* Row) {
    std::swap(fCur, fRef);
    fCurCount = 0;
    fRow = Row;
  }
  void EndRow() { fCur[fCurCount] = fCur[fCurCount + 1] = fCur[fCurCount + 2] = fWidth; }

  // A run of one colour: make-up codes and a terminating code. The sum is
  // capped; kRunEndOfLine leaves the EOL unread.
  int ReadRun(bool Black) {
    const TTables& t = Tables();
    int total = 0;
    for (;;) {
      TEntry e;
      if (Black) {
        e = t.Black1[In.Peek(kBlackBits1)];
        if (e.Kind == kLonger) e = t.Black2[In.Peek(kBlackBits2)];
      } else {
        e = t.White1[In.Peek(kWhiteBits1)];
        if (e.Kind == kLonger) e = t.White2[In.Peek(kWhiteBits2)];
      }
      switch (e.Kind) {
        case kTerminating:
          In.Skip(e.Length);
          return std::min(total + e.Value, kRunCap);
        case kMakeUp:
          In.Skip(e.Length);
          total = std::min(total + e.Value, kRunCap);
          break;
        case kEndOfLine:
          return kRunEndOfLine;
        default:
          return kRunInvalid;
      }
    }
  }

  // One row of runs alternating white and black from column 0.
  TRowEnd DecodeRow1D() {
    int col = 0;
    bool black = false;
    while (col < fWidth) {
      const int run = ReadRun(black);
      if (run == kRunEndOfLine) return black ? TRowEnd::EndOfLineBlack : TRowEnd::EndOfLineWhite;
      if (run == kRunInvalid) throw ECCITTError("Invalid code encountered.");
      const int end = int(std::min<int64_t>(int64_t(col) + run, fWidth));
      if (black) PaintRun(fRow, col, end);
      if (end < fWidth && !AddChange(end)) return TRowEnd::Stop;
      col = end;
      black = !black;
    }
    return TRowEnd::Complete;
  }

  // One row coded against the reference row (Group 4, or a two-dimensional
  // Group 3 row).
  TRowEnd DecodeRow2D(bool Group4) {
    const TTables& t = Tables();
    int a0 = -1;  // before column 0; painting starts at column 0
    int colour = 0;  // 0 white, 1 black
    int k = 0;  // index of b1 in the reference row
    while (a0 < fWidth) {
      const TEntry e = t.Mode[In.Peek(kModeBits)];
      if (e.Kind != kTerminating) {
        if (!Group4) throw ECCITTError("Invalid code encountered while decoding 2D group 3 compressed data.");
        return TRowEnd::Stop;
      }
      const auto mode = fax::TFaxMode(e.Value);
      In.Skip(e.Length);
      k = FindB1(k, a0, colour);
      const int b1 = fRef[size_t(k)], b2 = fRef[size_t(k) + 1];
      const int start = std::max(a0, 0);
      switch (mode) {
        case fax::TFaxMode::Pass:
          if (colour) PaintRun(fRow, start, b2);
          a0 = b2;
          break;
        case fax::TFaxMode::Horizontal: {
          const int run1 = ReadHorizontalRun(colour != 0);
          const int a1 = int(std::min<int64_t>(int64_t(start) + run1, fWidth));
          const int run2 = ReadHorizontalRun(colour == 0);
          const int a2 = int(std::min<int64_t>(int64_t(a1) + run2, fWidth));
          if (colour)
            PaintRun(fRow, start, a1);
          else
            PaintRun(fRow, a1, a2);
          if (a1 < fWidth && !AddChange(a1)) return TRowEnd::Stop;
          if (a2 < fWidth && !AddChange(a2)) return TRowEnd::Stop;
          a0 = a2;
          break;
        }
        case fax::TFaxMode::Extension: {
          if (!Group4) throw ECCITTError("Invalid code encountered while decoding 2D group 3 compressed data.");
          if (In.Read(3) != 7) throw ECCITTError("Invalid code encountered while decoding 2D group 4 compressed data.");
          if (!Uncompressed(start, colour)) return TRowEnd::Stop;
          a0 = fUncompressedEnd;
          break;
        }
        default: {
          // Vertical modes: a1 lies near b1; a changing element left of a0
          // would make the row run backwards, so it ends the decoding.
          const int a1 = std::min(b1 + fax::VerticalOffset(mode), fWidth);
          if (a1 < start) return TRowEnd::Stop;
          if (colour) PaintRun(fRow, start, a1);
          if (a1 < fWidth && !AddChange(a1)) return TRowEnd::Stop;
          colour ^= 1;
          a0 = a1;
          break;
        }
      }
    }
    return TRowEnd::Complete;
  }

 private:
  // Records a changing element; false when the row already holds Width.
  bool AddChange(int Column) {
    if (fCurCount >= fWidth) return false;
    fCur[size_t(fCurCount++)] = Column;
    return true;
  }

  // b1: the first changing element of the reference row right of a0 whose
  // colour change is to the opposite of a0's colour (even indices change to
  // black). a0 never moves left, so the search resumes one element before the
  // previous b1; the sentinels (Width) end it.
  int FindB1(int K, int A0, int Colour) const {
    if (K > 0) --K;
    if ((K & 1) != Colour) ++K;
    while (fRef[size_t(K)] <= A0) K += 2;
    return K;
  }

  int ReadHorizontalRun(bool Black) {
    const int run = ReadRun(Black);
    if (run == kRunEndOfLine)
      throw ECCITTError(Black ? "EOL code word encountered in Black run." : "EOL code word encountered in White run.");
    if (run == kRunInvalid) throw ECCITTError("Invalid code encountered.");
    return run;
  }

  // Uncompressed mode from column Start with the colour of a0; on return
  // fUncompressedEnd holds the new a0 and Colour the colour of the next run.
  // False when the data end inside the mode or the change list is full.
  bool Uncompressed(int Start, int& Colour) {
    int pos = Start;
    auto emit = [&](int colour, int64_t count) {
      for (; count > 0 && pos < fWidth; --count, ++pos) {
        if (colour != Colour) {
          if (!AddChange(pos)) return false;
          Colour = colour;
        }
        if (colour) fRow[pos >> 3] |= uint8_t(0x80 >> (pos & 7));
      }
      return true;
    };
    for (;;) {
      const int64_t zeros = In.SkipZerosAndOne(int64_t(fWidth) + 16);
      if (zeros < 0) return false;
      if (zeros < 5) {
        if (!emit(0, zeros) || !emit(1, 1)) return false;
      } else if (zeros == 5) {
        if (!emit(0, 5)) return false;
      } else {
        if (!emit(0, zeros - 6)) return false;
        const int next = int(In.Read(1));
        if (In.Position() > In.TotalBits()) return false;
        if (next != Colour && pos < fWidth && !AddChange(pos)) return false;
        Colour = next;
        fUncompressedEnd = pos;
        return true;
      }
    }
  }

  int fWidth;
  std::vector<int32_t> fCur, fRef;
  int fCurCount = 0;
  uint8_t* fRow = nullptr;
  int fUncompressedEnd = 0;
};

// Consumes an EOL at the read position, allowing any number of 0 fill bits
// before it (a run code never begins with more than seven 0 bits). True when
// one was consumed.
bool SkipEndOfLine(TBitReader& In) {
  if (In.Peek(11) != 0) return false;
  return In.SkipZerosAndOne(1 << 20) >= 11;
}

}  // namespace

TZJQCCITTDecoder::TZJQCCITTDecoder(int AWidth, int AHeight, int AFillOrder, bool AAlign, bool AFillBits,
                                   int BitsPerComponent)
    : FWidth(AWidth),
      FHeight(AHeight),
      FFillOrder(AFillOrder),
      FEncodedByteAlign(AAlign),
      FFillBits(AFillBits),
      FBitsPerComponent(BitsPerComponent) {}

std::span<const uint8_t> TZJQCCITTDecoder::Prepare(std::vector<uint8_t>& Buffer, std::span<const uint8_t> CompData,
                                                   std::vector<uint8_t>& Reversed) {
  FRowsDecoded = 0;
  FLastError.clear();
  if (FFillOrder != 1 && FFillOrder != 2) throw ECCITTError("tag must be either 1 or 2.");
  if (FWidth < 1 || FWidth > kMaxWidth || FHeight < 0 || uint64_t(RowBytes()) * uint64_t(FHeight) > kMaxBufferBytes)
    throw ECCITTError("Image size out of range.");
  const size_t needed = RowBytes() * size_t(FHeight);
  if (Buffer.size() < needed) Buffer.resize(needed, 0);
  if (FFillOrder == 1) return CompData;
  static const std::array<uint8_t, 256> kReverse = [] {
    std::array<uint8_t, 256> r{};
    for (int i = 0; i < 256; ++i) {
      int v = 0;
      for (int b = 0; b < 8; ++b)
        if (i & (1 << b)) v |= 0x80 >> b;
      r[size_t(i)] = uint8_t(v);
    }
    return r;
  }();
  Reversed.resize(CompData.size());
  for (size_t i = 0; i < CompData.size(); ++i) Reversed[i] = kReverse[CompData[i]];
  return Reversed;
}

bool TZJQCCITTDecoder::DecodeT41D(std::vector<uint8_t>& Buffer, std::span<const uint8_t> CompData) {
  try {
    std::vector<uint8_t> reversed;
    const std::span<const uint8_t> data = Prepare(Buffer, CompData, reversed);
    TFaxState state(data, FWidth);
    // Data that begin with an EOL have one before each row, with any fill
    // before it; the row data follow the EOL directly. Byte alignment then
    // lies in the fill bits, and moving to a byte boundary after a row could
    // cut into the next EOL. Data without EOLs move to the boundary after
    // each row.
    const bool eolRows = state.In.Peek(11) == 0;
    const size_t rowBytes = RowBytes();
    for (int r = 0; r < FHeight; ++r) {
      SkipEndOfLine(state.In);
      state.BeginRow(Buffer.data() + size_t(r) * rowBytes);
      const TRowEnd end = state.DecodeRow1D();
      if (end == TRowEnd::EndOfLineWhite || end == TRowEnd::Stop) return false;
      state.EndRow();
      if (FEncodedByteAlign && !eolRows) state.In.AlignToByte();
      FRowsDecoded = r + 1;
    }
    return true;
  } catch (const ECCITTError& e) {
    FLastError = e.what();
    return false;
  }
}

void TZJQCCITTDecoder::DecodeT42D(std::vector<uint8_t>& Buffer, std::span<const uint8_t> CompData) {
  std::vector<uint8_t> reversed;
  const std::span<const uint8_t> data = Prepare(Buffer, CompData, reversed);
  if (FHeight == 0) return;
  TFaxState state(data, FWidth);
  TBitReader& in = state.In;
  bool fillMode = FFillBits;

  // Reads the next EOL and the tag bit after it (1: one-dimensional row).
  auto readEOL = [&](bool first) -> int {
    if (fillMode) {
      // The EOL ends on a byte boundary: the bits up to it are 0.
      const int left = int((8 - (in.Position() & 7)) & 7);
      if (left > 0 && in.Read(left) != 0) throw ECCITTError("All fill bits preceding EOL code must be 0.");
      if (left < 4 && in.Read(8) != 0) throw ECCITTError("All fill bits preceding EOL code must be 0.");
      for (;;) {
        if (in.Exhausted()) throw ECCITTError("EOL not found");
        const uint32_t b = in.Peek(8);
        if (b == 0x01) {
          in.Skip(8);
          break;
        }
        if (first && (b >> 4) == 0x1) {
          // An EOL that does not end on a byte boundary: no fill mode.
          fillMode = false;
          in.Skip(4);
          break;
        }
        if (b != 0) throw ECCITTError("0 bits expected before EOL");
        in.Skip(8);
      }
    } else {
      // Search for eleven 0 bits and a 1; the tag bit must follow inside the data.
      for (;;) {
        const int64_t zeros = in.SkipZerosAndOne(64);
        if (zeros < 0) throw ECCITTError("EOL not found");
        if (zeros >= 11) break;
      }
      if (in.Position() + 1 > in.TotalBits()) throw ECCITTError("EOL not found");
    }
    return int(in.Read(1));
  };

  const size_t rowBytes = RowBytes();
  if (readEOL(true) != 1) throw ECCITTError("First scanline must be 1D encoded.");
  for (int r = 0; r < FHeight; ++r) {
    if (r > 0 && readEOL(false) == 0) {
      state.BeginRow(Buffer.data() + size_t(r) * rowBytes);
      if (state.DecodeRow2D(false) == TRowEnd::Stop) return;
    } else {
      state.BeginRow(Buffer.data() + size_t(r) * rowBytes);
      if (state.DecodeRow1D() == TRowEnd::Stop) return;
    }
    state.EndRow();
    FRowsDecoded = r + 1;
  }
}

bool TZJQCCITTDecoder::DecodeT6(std::vector<uint8_t>& Buffer, std::span<const uint8_t> CompData) {
  std::vector<uint8_t> reversed;
  std::span<const uint8_t> data;
  try {
    data = Prepare(Buffer, CompData, reversed);
  } catch (const ECCITTError& e) {
    FLastError = e.what();
    return false;
  }
  TFaxState state(data, FWidth);
  try {
    const size_t rowBytes = RowBytes();
    for (int r = 0; r < FHeight; ++r) {
      state.BeginRow(Buffer.data() + size_t(r) * rowBytes);
      if (state.DecodeRow2D(true) == TRowEnd::Stop) return false;
      state.EndRow();
      if (FEncodedByteAlign) state.In.AlignToByte();
      FRowsDecoded = r + 1;
    }
    return true;
  } catch (const ECCITTError& e) {
    FLastError = e.what();
    // Data that end inside a row (the failed code runs into the 0 bits after
    // the end) end the decoding like a code that is no mode code; bad data
    // inside the data clear the image.
    if (state.In.Position() + 16 <= state.In.TotalBits()) {
      FRowsDecoded = 0;
      std::fill(Buffer.begin(), Buffer.end(), uint8_t(0));
    }
    return false;
  }
}

}  // namespace pdf
