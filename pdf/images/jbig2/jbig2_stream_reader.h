// The bit reader of the JBIG2 decoder: big-endian bytes and bits (most
// significant first) over one block of data. Reading past the end gives 0
// bytes and bits and sets an overrun flag that is never cleared.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace pdf::jbig2 {

class TStreamReader {
 public:
  TStreamReader() = default;
  explicit TStreamReader(std::span<const uint8_t> Data) : fData(Data) {}

  // The next byte (byte reads ignore a partly read byte); 0 past the end.
  uint8_t readByte() {
    if (fPos >= fData.size()) {
      fOverrun = true;
      return 0;
    }
    return fData[fPos++];
  }
  uint32_t readUInt16() {
    const uint32_t hi = readByte();
    return hi << 8 | readByte();
  }
  uint32_t readUInt32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | readByte();
    return v;
  }
  int32_t readInt32() { return int32_t(readUInt32()); }
  int8_t readSignedByte() { return int8_t(readByte()); }

  int readBit() {
    if (fPos >= fData.size()) {
      fOverrun = true;
      return 0;
    }
    const int bit = (fData[fPos] >> fBit) & 1;
    if (fBit == 0) {
      fBit = 7;
      ++fPos;
    } else {
      --fBit;
    }
    return bit;
  }
  // Num bits (0..32), the first one most significant.
  uint32_t readBits(int Num) {
    uint32_t v = 0;
    for (int i = 0; i < Num; ++i) v = v << 1 | uint32_t(readBit());
    return v;
  }
  // Skips the rest of a partly read byte.
  void consumeRemainingBits() {
    if (fBit != 7) {
      fBit = 7;
      ++fPos;
    }
  }
  bool byteAligned() const { return fBit == 7; }

  // Moves the byte pointer (clamped to the data; a move past the end sets
  // the overrun flag).
  void movePointer(int64_t Amount) {
    const int64_t p = int64_t(fPos) + Amount;
    if (p > int64_t(fData.size())) fOverrun = true;
    fPos = size_t(p < 0 ? 0 : p > int64_t(fData.size()) ? int64_t(fData.size()) : p);
    fBit = 7;
  }
  void seek(size_t Position) {
    fPos = Position <= fData.size() ? Position : fData.size();
    fBit = 7;
  }

  bool isFinished() const { return fPos >= fData.size(); }
  bool overrun() const { return fOverrun; }
  void setOverrun() { fOverrun = true; }
  size_t position() const { return fPos; }
  size_t size() const { return fData.size(); }
  size_t remaining() const { return fPos < fData.size() ? fData.size() - fPos : 0; }
  std::span<const uint8_t> data() const { return fData; }
  // The bytes from the current position on, at most Count of them.
  std::span<const uint8_t> rest(size_t Count = SIZE_MAX) const {
    return fData.subspan(fPos < fData.size() ? fPos : fData.size()).first(Count < remaining() ? Count : remaining());
  }

 private:
  std::span<const uint8_t> fData;
  size_t fPos = 0;
  int fBit = 7;
  bool fOverrun = false;
};

}  // namespace pdf::jbig2
