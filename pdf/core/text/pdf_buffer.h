#pragma once
// A positioned reader over a block of bytes held in a byte string or in a
// stream: byte and string reads and searches for the distance to the next
// byte of a given set, all with 64-bit positions. The CMap parser reads CMap
// programs through it.
//
// Invariant: 0 <= Position() <= BufferLength(). Reads beyond the end return
// fewer bytes (possibly none) and never raise for that reason. One thread per
// buffer.

#include <cstdint>
#include <string>

#include "pdf/core/base/pdf_byte_array.h"

namespace pdf {

class TStream;

enum class TZJQBufferSource { bsAnsiString, bsPointer, bsByteArray, bsStream };

class TZJQBuffer {
 public:
  TZJQBuffer();
  ~TZJQBuffer();
  TZJQBuffer(const TZJQBuffer&) = delete;
  TZJQBuffer& operator=(const TZJQBuffer&) = delete;

  // Reads from a copy of Source, from position 0.
  void SetAnsiStringSource(std::string Source);
  // Reads from Stream (not owned; it must outlive the buffer's use of it),
  // whose size is the buffer length, from position 0.
  void SetStreamSource(TStream* Stream);

  int64_t Position() const { return FPosition; }
  // Moves the read position when 0 <= Value <= BufferLength(); any other
  // value is ignored.
  void SetPosition(int64_t Value);
  int64_t BufferLength() const { return FBufferLength; }
  TZJQBufferSource SourceType() const { return FSourceType; }

  // The next ByteCount bytes (fewer at the end; none for a count <= 0); the
  // position advances by the number returned. A stream that delivers fewer
  // bytes than asked leaves the rest of the array zero.
  TZJQByteArray ReadByteArray(int64_t ByteCount);
  // One byte, or 0 without moving when none is left.
  uint8_t ReadByte();
  // The next StringLength bytes as a byte string (a negative length counts
  // as 0; shorter when the data end first).
  std::string ReadAnsiString(int64_t StringLength);

  // Distance from the position to the first byte equal to Value (0 when the
  // byte at the position is Value), or -1 when none follows. The position is
  // unchanged afterwards. The searches read in chunks of 1024 bytes.
  int64_t DistanceToByte(uint8_t Value);
  // Distance to the first byte that equals any of Values, or -1.
  int64_t DistanceToAnyByte(const TZJQByteArray& Values);
  // Distance to the first byte that equals none of Values, or -1.
  int64_t DistanceToOtherBytes(const TZJQByteArray& Values);

 private:
  void Reset();
  // Reads Count bytes at the position into Out without moving.
  void CopyAt(int64_t Count, uint8_t* Out);
  template <class Match>
  int64_t DistanceTo(Match&& Matches);

  int64_t FPosition = 0;
  int64_t FBufferLength = 0;
  TZJQBufferSource FSourceType = TZJQBufferSource::bsByteArray;
  std::string FAnsiStringSource;
  TZJQByteArray FByteArraySource;
  TStream* FStreamSource = nullptr;
  const uint8_t* FPointerSource = nullptr;
  int64_t FPointerMax = 0;
};

}  // namespace pdf
