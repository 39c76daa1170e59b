#include "pdf/core/filters/pdf_filters.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace pdf {
namespace {

void MarkTruncated(TPDFFilterStatus* Status) {
  if (Status) Status->Truncated = true;
}

void MarkCapExceeded(TPDFFilterStatus* Status) {
  if (Status) Status->CapExceeded = true;
}

// zlib counts in 32-bit units; larger inputs and buffers are fed in pieces.
constexpr std::size_t kZlibChunk = std::size_t{1} << 30;

uInt ZlibCount(std::size_t Count) { return static_cast<uInt>(std::min(Count, kZlibChunk)); }

// Appends Bytes to Out within Cap; returns false (and marks the status) when
// the cap cut it short.
bool AppendCapped(std::string& Out, std::string_view Bytes, std::size_t Cap, TPDFFilterStatus* Status) {
  const std::size_t room = Cap > Out.size() ? Cap - Out.size() : 0;
  if (Bytes.size() <= room) {
    Out.append(Bytes);
    return true;
  }
  Out.append(Bytes.substr(0, room));
  MarkCapExceeded(Status);
  return false;
}

bool AppendRepeatCapped(std::string& Out, std::size_t Count, char Byte, std::size_t Cap,
                        TPDFFilterStatus* Status) {
  const std::size_t room = Cap > Out.size() ? Cap - Out.size() : 0;
  if (Count <= room) {
    Out.append(Count, Byte);
    return true;
  }
  Out.append(room, Byte);
  MarkCapExceeded(Status);
  return false;
}

// PDF white space: NUL, TAB, LF, FF, CR, space.
bool IsWhiteSpace(unsigned char C) {
  return C == 0 || C == '\t' || C == '\n' || C == '\f' || C == '\r' || C == ' ';
}

int HexValue(unsigned char C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  return -1;
}

// ---------------------------------------------------------------- inflate --

class TInflater {
 public:
  TInflater() = default;
  TInflater(const TInflater&) = delete;
  TInflater& operator=(const TInflater&) = delete;
  ~TInflater() {
    if (FReady) inflateEnd(&FStream);
  }
  bool Init() {
    FReady = inflateInit(&FStream) == Z_OK;
    return FReady;
  }
  z_stream& Stream() { return FStream; }

 private:
  z_stream FStream{};
  bool FReady = false;
};

// First output buffer: the caller's hint when there is one, else a guess
// from the input size (deflated data usually expands a few times), at least
// 8 KiB. Never above the cap nor above what the input can inflate to. One
// byte more than the hint lets a stream of exactly that size end without the
// buffer filling up (a full buffer is grown before zlib may report the end).
std::size_t InitialInflateSize(std::size_t InputSize, std::size_t Cap, std::size_t SizeHint) {
  constexpr std::size_t kMax = std::numeric_limits<std::size_t>::max();
  const std::size_t most = InputSize <= kMax / kMaxInflateRatio ? InputSize * kMaxInflateRatio + 64 : kMax;
  std::size_t guess = InputSize <= (kMax >> 3) ? InputSize * 4 : InputSize;
  if (SizeHint > 0) guess = std::min(SizeHint, most - 1) + 1;
  guess = std::max<std::size_t>(guess, 8192);
  return std::min(guess, Cap);
}

// The next buffer size when Size bytes are full (Size below Cap), after
// Used of the InputSize input bytes: twice Size, or, when that is more,
// what the whole input inflates to at the rate so far and half as much
// again (the rate changes along a stream: an object stream's index packs
// worse than its objects). So a stream that outgrows the first guess is
// copied about once instead of once per doubling; reserve it leaves unused
// is never touched. Never above Cap.
std::size_t GrownInflateSize(std::size_t Size, std::size_t Cap, std::size_t InputSize, std::size_t Used) {
  double grown = 2.0 * static_cast<double>(Size);
  if (Used > 0 && Used < InputSize)
    grown = std::max(grown, static_cast<double>(Size) / static_cast<double>(Used) * static_cast<double>(InputSize) * 1.5);
  if (!(grown < static_cast<double>(Cap))) return Cap;
  return static_cast<std::size_t>(grown);
}

}  // namespace

std::string FlateDecode(std::string_view Data, TPDFFilterStatus* Status, std::size_t Cap, std::size_t SizeHint) {
  if (Data.empty()) return {};
  TInflater inflater;
  if (!inflater.Init()) {
    MarkTruncated(Status);
    return {};
  }
  z_stream& zs = inflater.Stream();
  const auto* input = reinterpret_cast<const Bytef*>(Data.data());
  std::size_t inputLeft = Data.size();
  zs.next_in = const_cast<Bytef*>(input);
  zs.avail_in = 0;

  // The buffer (limit bytes) is reserved, and made part of the string (so
  // zero-filled) only a step ahead of inflate: memory of a guess too large
  // is never touched, and for large streams that is most of the cost.
  constexpr std::size_t kStep = std::size_t{256} << 10;
  std::string out;
  std::size_t limit = InitialInflateSize(Data.size(), Cap, SizeHint);
  out.reserve(limit);
  std::size_t produced = 0;
  bool finished = false;
  bool capHit = false;

  for (;;) {
    // Feed the next piece of input when zlib has used up the current one.
    if (zs.avail_in == 0 && inputLeft > 0) {
      zs.avail_in = ZlibCount(inputLeft);
      inputLeft -= zs.avail_in;
    }
    if (produced == limit) {
      if (limit >= Cap) break;  // full at the cap: probed below
      limit = GrownInflateSize(limit, Cap, Data.size(), Data.size() - inputLeft - zs.avail_in);
      out.reserve(limit);
    }
    if (produced == out.size()) out.resize(std::min(limit, produced + kStep));
    zs.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
    const uInt room = ZlibCount(out.size() - produced);
    zs.avail_out = room;
    const int rc = inflate(&zs, Z_NO_FLUSH);
    produced += room - zs.avail_out;
    if (rc == Z_STREAM_END) {
      finished = true;
      break;
    }
    if (rc == Z_OK) continue;
    if (rc == Z_BUF_ERROR) {
      // No progress: either the output is full (grow and go on) or the input
      // ran out before the end of the stream.
      if (zs.avail_out == 0) continue;
      if (zs.avail_in == 0 && inputLeft > 0) continue;
      break;
    }
    if (rc == Z_DATA_ERROR || rc == Z_NEED_DICT) break;
    // Stream, memory or version error: nothing trustworthy was produced.
    MarkTruncated(Status);
    return {};
  }

  if (!finished && produced == limit && limit >= Cap) {
    // The buffer is full at the cap: one more byte tells a stream that ends
    // exactly here from one that goes on.
    Bytef probe = 0;
    zs.next_out = &probe;
    zs.avail_out = 1;
    int rc = Z_OK;
    do {
      if (zs.avail_in == 0 && inputLeft > 0) {
        zs.avail_in = ZlibCount(inputLeft);
        inputLeft -= zs.avail_in;
      }
      rc = inflate(&zs, Z_NO_FLUSH);
    } while (rc == Z_OK && zs.avail_out == 1 && (zs.avail_in > 0 || inputLeft > 0));
    if (zs.avail_out == 0) {
      capHit = true;
      MarkCapExceeded(Status);
    } else if (rc == Z_STREAM_END) {
      finished = true;
    }
  }
  if (!finished && !capHit) MarkTruncated(Status);
  if (!finished && produced == 0) return {};

  out.resize(produced);
  if (out.capacity() > 2 * produced + 65536) out.shrink_to_fit();
  return out;
}

std::size_t FlateDecodeInto(std::string_view Data, unsigned char* Out, std::size_t Size, TPDFFilterStatus* Status) {
  if (Data.empty()) return 0;
  TInflater inflater;
  if (!inflater.Init()) {
    MarkTruncated(Status);
    return 0;
  }
  z_stream& zs = inflater.Stream();
  std::size_t inputLeft = Data.size();
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Data.data()));
  zs.avail_in = 0;
  std::size_t produced = 0;
  int rc = Z_OK;
  auto feed = [&] {
    if (zs.avail_in == 0 && inputLeft > 0) {
      zs.avail_in = ZlibCount(inputLeft);
      inputLeft -= zs.avail_in;
    }
  };
  while (produced < Size) {
    feed();
    zs.next_out = Out + produced;
    const uInt room = ZlibCount(Size - produced);
    zs.avail_out = room;
    rc = inflate(&zs, Z_NO_FLUSH);
    produced += room - zs.avail_out;
    if (rc == Z_STREAM_END || rc == Z_DATA_ERROR || rc == Z_NEED_DICT) break;
    if (rc == Z_BUF_ERROR && zs.avail_out != 0 && !(zs.avail_in == 0 && inputLeft > 0)) break;  // input ran out
    if (rc != Z_OK && rc != Z_BUF_ERROR) {
      MarkTruncated(Status);
      return produced;
    }
  }
  if (rc == Z_STREAM_END) return produced;
  if (produced == Size) {
    // Full: one more byte tells a stream that ends exactly here from one that goes on.
    Bytef probe = 0;
    zs.next_out = &probe;
    zs.avail_out = 1;
    do {
      feed();
      rc = inflate(&zs, Z_NO_FLUSH);
    } while (rc == Z_OK && zs.avail_out == 1 && (zs.avail_in > 0 || inputLeft > 0));
    if (zs.avail_out == 0) {
      MarkCapExceeded(Status);
      return produced;
    }
    if (rc == Z_STREAM_END) return produced;
  }
  MarkTruncated(Status);
  return produced;
}

std::string FlateEncode(std::string_view Data) {
  if (Data.empty()) return {};
  z_stream zs{};
  if (deflateInit(&zs, Z_DEFAULT_COMPRESSION) != Z_OK) return {};
  std::string out;
  out.resize(deflateBound(&zs, static_cast<uLong>(std::min<std::size_t>(Data.size(), ULONG_MAX))));
  std::size_t produced = 0;
  std::size_t inputLeft = Data.size();
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Data.data()));
  int rc = Z_OK;
  for (;;) {
    if (zs.avail_in == 0 && inputLeft > 0) {
      zs.avail_in = ZlibCount(inputLeft);
      inputLeft -= zs.avail_in;
    }
    if (produced == out.size()) out.resize(out.size() + std::max<std::size_t>(out.size() / 2, 256));
    zs.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
    const uInt room = ZlibCount(out.size() - produced);
    zs.avail_out = room;
    rc = deflate(&zs, inputLeft > 0 ? Z_NO_FLUSH : Z_FINISH);
    produced += room - zs.avail_out;
    if (rc == Z_STREAM_END) break;
    if (rc != Z_OK && rc != Z_BUF_ERROR) {
      deflateEnd(&zs);
      return {};
    }
  }
  deflateEnd(&zs);
  out.resize(produced);
  return out;
}

// -------------------------------------------------------------- predictors --

namespace {

// Row geometry of a predictor, in 64-bit arithmetic. A row length that does
// not fit is saturated: such rows exceed any cap anyway.
struct TRowLayout {
  uint64_t RowBytes = 0;
  uint64_t BitsPerPixel = 0;
  uint64_t SamplesPerRow = 0;
};

constexpr uint64_t kHuge = uint64_t{1} << 62;

uint64_t SaturatingMul(uint64_t A, uint64_t B) {
  if (A != 0 && B > kHuge / A) return kHuge;
  return std::min(A * B, kHuge);
}

// Most colour components a predicted row may have per pixel.
constexpr int kMaxPredictorColors = 32;

bool ValidBitsPerComponent(int Bpc) { return Bpc == 1 || Bpc == 2 || Bpc == 4 || Bpc == 8 || Bpc == 16; }

TRowLayout RowLayout(const TPDFFlateParms& Parms) {
  TRowLayout l;
  if (Parms.Colors <= 0 || Parms.Colors > kMaxPredictorColors || !ValidBitsPerComponent(Parms.BitsPerComponent) ||
      Parms.Columns <= 0)
    return l;
  const auto colors = static_cast<uint64_t>(Parms.Colors);
  l.BitsPerPixel = colors * static_cast<uint64_t>(Parms.BitsPerComponent);
  const uint64_t rowBits = SaturatingMul(l.BitsPerPixel, static_cast<uint64_t>(Parms.Columns));
  l.RowBytes = rowBits >= kHuge ? kHuge : (rowBits + 7) / 8;
  l.SamplesPerRow = SaturatingMul(colors, static_cast<uint64_t>(Parms.Columns));
  return l;
}

uint8_t Paeth(int Left, int Above, int UpperLeft) {
  const int p = Left + Above - UpperLeft;
  const int pa = std::abs(p - Left);
  const int pb = std::abs(p - Above);
  const int pc = std::abs(p - UpperLeft);
  if (pa <= pb && pa <= pc) return static_cast<uint8_t>(Left);
  if (pb <= pc) return static_cast<uint8_t>(Above);
  return static_cast<uint8_t>(UpperLeft);
}

// Reverses one PNG-filtered row in place over its first N bytes. Prev is the
// reconstructed row above, or null for the first row (zeros).
void UnfilterPngRow(uint8_t Type, uint8_t* Cur, const uint8_t* Prev, uint64_t N, uint64_t Bpp) {
  switch (Type) {
    case 1:  // Sub
      for (uint64_t i = Bpp; i < N; ++i) Cur[i] = static_cast<uint8_t>(Cur[i] + Cur[i - Bpp]);
      break;
    case 2:  // Up
      if (Prev)
        for (uint64_t i = 0; i < N; ++i) Cur[i] = static_cast<uint8_t>(Cur[i] + Prev[i]);
      break;
    case 3:  // Average
      for (uint64_t i = 0; i < N; ++i) {
        const unsigned left = i >= Bpp ? Cur[i - Bpp] : 0;
        const unsigned above = Prev ? Prev[i] : 0;
        Cur[i] = static_cast<uint8_t>(Cur[i] + ((left + above) >> 1));
      }
      break;
    case 4:  // Paeth
      for (uint64_t i = 0; i < N; ++i) {
        const int left = i >= Bpp ? Cur[i - Bpp] : 0;
        const int above = Prev ? Prev[i] : 0;
        const int upperLeft = (Prev && i >= Bpp) ? Prev[i - Bpp] : 0;
        Cur[i] = static_cast<uint8_t>(Cur[i] + Paeth(left, above, upperLeft));
      }
      break;
    default:  // None, and unknown types: the row stays as it is
      break;
  }
}

uint32_t ReadBits(const uint8_t* Row, uint64_t BitPos, unsigned Width) {
  uint32_t v = 0;
  for (unsigned k = 0; k < Width; ++k, ++BitPos)
    v = (v << 1) | ((Row[BitPos >> 3] >> (7 - (BitPos & 7))) & 1u);
  return v;
}

void WriteBits(uint8_t* Row, uint64_t BitPos, unsigned Width, uint32_t Value) {
  for (unsigned k = 0; k < Width; ++k, ++BitPos) {
    const unsigned bit = (Value >> (Width - 1 - k)) & 1u;
    const auto mask = static_cast<uint8_t>(0x80u >> (BitPos & 7));
    uint8_t& b = Row[BitPos >> 3];
    b = static_cast<uint8_t>(bit ? (b | mask) : (b & ~mask));
  }
}

// Reverses TIFF horizontal differencing in place over the first N bytes of a
// row: each sample from the second pixel on gets the sample Colors positions
// before it (the same component of the previous pixel) added.
void UndoTiffRow(uint8_t* Cur, uint64_t N, uint64_t Colors, unsigned Bpc, uint64_t SamplesPerRow) {
  if (Bpc == 8) {
    const uint64_t end = std::min(N, SamplesPerRow);
    for (uint64_t i = Colors; i < end; ++i) Cur[i] = static_cast<uint8_t>(Cur[i] + Cur[i - Colors]);
  } else if (Bpc == 16) {
    const uint64_t end = std::min(N / 2, SamplesPerRow);
    for (uint64_t s = Colors; s < end; ++s) {
      const uint64_t a = 2 * s;
      const uint64_t b = 2 * (s - Colors);
      const unsigned v = ((Cur[a] << 8) | Cur[a + 1]) + ((Cur[b] << 8) | Cur[b + 1]);
      Cur[a] = static_cast<uint8_t>(v >> 8);
      Cur[a + 1] = static_cast<uint8_t>(v);
    }
  } else if (Bpc < 16) {
    const uint64_t end = std::min((N * 8) / Bpc, SamplesPerRow);
    const uint32_t mask = (1u << Bpc) - 1;
    for (uint64_t s = Colors; s < end; ++s) {
      const uint32_t v = ReadBits(Cur, s * Bpc, Bpc) + ReadBits(Cur, (s - Colors) * Bpc, Bpc);
      WriteBits(Cur, s * Bpc, Bpc, v & mask);
    }
  }
  // Wider samples: the row is kept as it is.
}

}  // namespace

std::string ApplyPredictor(std::string_view Data, const TPDFFlateParms& Parms, TPDFFilterStatus* Status,
                           std::size_t Cap) {
  if (Parms.Predictor < 2) {
    std::string out;
    AppendCapped(out, Data, Cap, Status);
    return out;
  }
  const TRowLayout layout = RowLayout(Parms);
  if (layout.RowBytes == 0) {
    if (!Data.empty()) MarkTruncated(Status);
    return {};
  }
  if (Data.empty()) return {};
  const bool png = Parms.Predictor >= 10;
  const uint64_t rowLen = layout.RowBytes;
  const uint64_t stride = png ? rowLen + 1 : rowLen;
  const uint64_t n = Data.size();
  const uint64_t rows = n / stride + (n % stride != 0 ? 1 : 0);
  // Every output byte comes from an input byte: a last row cut short gives
  // only the bytes it has, so the output never outgrows the input.
  const uint64_t tail = n % stride > (png ? 1u : 0u) ? n % stride - (png ? 1u : 0u) : 0;
  const uint64_t total = SaturatingMul(n / stride, rowLen) + tail;
  uint64_t outLen = total;
  if (total > Cap) {
    outLen = Cap;
    MarkCapExceeded(Status);
  }
  if (n % stride != 0) MarkTruncated(Status);  // the last row is cut short

  std::string out(static_cast<std::size_t>(outLen), '\0');
  auto* base = reinterpret_cast<uint8_t*>(out.data());
  const auto* src = reinterpret_cast<const uint8_t*>(Data.data());
  const uint64_t bpp = std::max<uint64_t>(1, (layout.BitsPerPixel + 7) / 8);
  const auto colors = static_cast<uint64_t>(Parms.Colors);
  const auto bpc = static_cast<unsigned>(std::min(Parms.BitsPerComponent, 64));

  for (uint64_t r = 0; r < rows; ++r) {
    const uint64_t outPos = r * rowLen;
    if (outPos >= outLen) break;
    const uint64_t rowN = std::min(rowLen, outLen - outPos);  // bytes of this row that fit the cap
    uint8_t* cur = base + outPos;
    const uint64_t inPos = r * stride + (png ? 1 : 0);
    if (inPos < n) std::memcpy(cur, src + inPos, static_cast<std::size_t>(std::min(rowN, n - inPos)));
    if (png) {
      const uint8_t type = src[r * stride];
      UnfilterPngRow(type, cur, r > 0 ? cur - rowLen : nullptr, rowN, bpp);
    } else if (Parms.Predictor == 2) {
      UndoTiffRow(cur, rowN, colors, bpc, layout.SamplesPerRow);
    }
  }
  return out;
}

std::string FlateDecodeWithPredictor(std::string_view Data, const TPDFFlateParms& Parms, TPDFFilterStatus* Status,
                                     std::size_t Cap, std::size_t SizeHint) {
  std::size_t hint = SizeHint;
  if (hint > 0 && Parms.Predictor >= 10) {
    // PNG rows carry a filter-type byte each.
    const uint64_t rowBytes = RowLayout(Parms).RowBytes;
    const std::size_t tags = rowBytes > 0 ? static_cast<std::size_t>(hint / rowBytes + 1) : 0;
    hint = tags > std::numeric_limits<std::size_t>::max() - hint ? std::numeric_limits<std::size_t>::max() : hint + tags;
  }
  std::string inflated = FlateDecode(Data, Status, Cap, hint);
  if (Parms.Predictor < 2) return inflated;
  return ApplyPredictor(inflated, Parms, Status, Cap);
}

// ------------------------------------------------------------------ ASCII --

std::string ASCII85Decode(std::string_view Data, TPDFFilterStatus* Status, std::size_t Cap) {
  std::string out;
  if (Data.empty()) return out;
  std::size_t i = 0;
  while (i < Data.size() && IsWhiteSpace(static_cast<unsigned char>(Data[i]))) ++i;
  if (Data.substr(i, 2) == "<~") i += 2;

  uint64_t group = 0;
  int digits = 0;
  bool ended = false;
  auto emitGroup = [&](int Bytes) {
    const auto v = static_cast<uint32_t>(group);
    if (group > 0xFFFFFFFFu) MarkTruncated(Status);  // not a valid group: kept modulo 2^32
    const char bytes[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                           static_cast<char>(v)};
    return AppendCapped(out, std::string_view(bytes, static_cast<std::size_t>(Bytes)), Cap, Status);
  };

  for (; i < Data.size(); ++i) {
    const auto c = static_cast<unsigned char>(Data[i]);
    if (IsWhiteSpace(c)) continue;
    if (c >= '!' && c <= 'u') {
      group = group * 85 + (c - '!');
      if (++digits == 5) {
        if (!emitGroup(4)) return out;
        group = 0;
        digits = 0;
      }
    } else if (c == 'z') {
      if (digits != 0) MarkTruncated(Status);  // a group in progress is dropped
      group = 0;
      digits = 0;
      if (!AppendRepeatCapped(out, 4, '\0', Cap, Status)) return out;
    } else {
      ended = c == '~';
      if (!ended) MarkTruncated(Status);
      break;
    }
  }
  if (!ended) MarkTruncated(Status);
  if (digits == 1) {
    MarkTruncated(Status);
  } else if (digits > 1) {
    const int bytes = digits - 1;
    for (; digits < 5; ++digits) group = group * 85 + 84;
    emitGroup(bytes);
  }
  return out;
}

std::string ASCIIHexDecode(std::string_view Data, TPDFFilterStatus* Status, std::size_t Cap) {
  std::string out;
  if (Data.empty()) return out;
  out.reserve(std::min(Data.size() / 2 + 1, Cap));
  int high = -1;
  bool ended = false;
  for (const char ch : Data) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '>') {
      ended = true;
      break;
    }
    const int v = HexValue(c);
    if (v < 0) {
      if (!IsWhiteSpace(c)) MarkTruncated(Status);  // a stray byte is skipped
      continue;
    }
    if (high < 0) {
      high = v;
      continue;
    }
    if (out.size() >= Cap) {
      MarkCapExceeded(Status);
      return out;
    }
    out.push_back(static_cast<char>((high << 4) | v));
    high = -1;
  }
  if (!ended) MarkTruncated(Status);
  if (high >= 0) {
    if (out.size() >= Cap) {
      MarkCapExceeded(Status);
      return out;
    }
    out.push_back(static_cast<char>(high << 4));
  }
  return out;
}

std::string RunLengthDecode(std::string_view Data, TPDFFilterStatus* Status, std::size_t Cap) {
  std::string out;
  std::size_t i = 0;
  const std::size_t n = Data.size();
  if (n == 0) return out;
  for (;;) {
    if (i >= n) {
      MarkTruncated(Status);  // no end-of-data byte
      break;
    }
    const auto length = static_cast<unsigned char>(Data[i++]);
    if (length == 128) break;
    if (length < 128) {
      const std::size_t want = std::size_t{length} + 1;
      const std::size_t have = std::min(want, n - i);
      if (!AppendCapped(out, Data.substr(i, have), Cap, Status)) break;
      i += have;
      if (have < want) {
        MarkTruncated(Status);
        break;
      }
    } else {
      if (i >= n) {
        MarkTruncated(Status);
        break;
      }
      if (!AppendRepeatCapped(out, 257u - length, Data[i++], Cap, Status)) break;
    }
  }
  return out;
}

}  // namespace pdf
