/*
 * Implements TZJQBuffer, a positioned reader whose bytes come from the source chosen by
 * FSourceType. Each source setter first resets every source field and the position, then records
 * the source and its length. All reads are clamped to that length and go through CopyAt, which
 * copies from memory or seeks and reads the stream. The DistanceTo searches walk forward through
 * ReadByteArray in 1024-byte chunks and restore the position before returning, so a search never
 * moves the reader.
 */
#include "pdf/core/text/pdf_buffer.h"

#include <algorithm>
#include <cstring>

#include "pdf/core/base/pdf_byte_stream.h"

namespace pdf {

namespace {
// A chunk shorter than this tells the searches that the data has ended.
constexpr int64_t kSearchChunk = 1024;
}

TZJQBuffer::TZJQBuffer() { Reset(); }

TZJQBuffer::~TZJQBuffer() { Reset(); }

// Returns to an empty byte-array source at position 0; the stream pointer is only dropped, never
// deleted, since the buffer does not own it.
void TZJQBuffer::Reset() {
  FSourceType = TZJQBufferSource::bsByteArray;
  FByteArraySource.clear();
  FBufferLength = 0;
  FPosition = 0;
  FAnsiStringSource.clear();
  FStreamSource = nullptr;
  FPointerSource = nullptr;
  FPointerMax = 0;
}

void TZJQBuffer::SetAnsiStringSource(std::string Source) {
  Reset();
  FSourceType = TZJQBufferSource::bsAnsiString;
  FAnsiStringSource = std::move(Source);
  FBufferLength = int64_t(FAnsiStringSource.size());
}

void TZJQBuffer::SetStreamSource(TStream* Stream) {
  Reset();
  FSourceType = TZJQBufferSource::bsStream;
  FStreamSource = Stream;
  // A null stream or a negative size gives length 0, so every read returns nothing.
  FBufferLength = Stream ? std::max<int64_t>(Stream->GetSize(), 0) : 0;
}

void TZJQBuffer::SetPosition(int64_t Value) {
  // Out-of-range values leave the position unchanged rather than clamping it; the end itself
  // (Value == FBufferLength) is accepted.
  if (Value >= 0 && Value <= FBufferLength) FPosition = Value;
}

// Both callers pass a Count no larger than the bytes left, so the memory cases copy without
// further checks.
void TZJQBuffer::CopyAt(int64_t Count, uint8_t* Out) {
  switch (FSourceType) {
    case TZJQBufferSource::bsAnsiString:
      std::memcpy(Out, FAnsiStringSource.data() + FPosition, size_t(Count));
      break;
    case TZJQBufferSource::bsByteArray:
      std::memcpy(Out, FByteArraySource.data() + FPosition, size_t(Count));
      break;
    case TZJQBufferSource::bsPointer:
      std::memcpy(Out, FPointerSource + FPosition, size_t(Count));
      break;
    case TZJQBufferSource::bsStream: {
      // The stream's own position is not relied on; it is set to FPosition before each copy.
      FStreamSource->Seek(FPosition, TSeekOrigin::soBeginning);
      int64_t done = 0;
      // Read may deliver fewer bytes than asked, so the loop keeps asking until Count bytes arrive
      // or Read returns 0 or less.
      while (done < Count) {
        const int64_t got = FStreamSource->Read(Out + done, Count - done);
        if (got <= 0) break;
        done += got;
      }
      break;  // bytes the stream did not deliver stay zero
    }
  }
}

TZJQByteArray TZJQBuffer::ReadByteArray(int64_t ByteCount) {
  // Clamps to the bytes left: at position 3 of a 3-byte buffer count is 0 and an empty array comes
  // back, as it does for a negative ByteCount.
  const int64_t count = std::min(ByteCount, FBufferLength - FPosition);
  if (count <= 0) return {};
  TZJQByteArray out(size_t(count), 0);
  CopyAt(count, out.data());
  FPosition += count;
  return out;
}

uint8_t TZJQBuffer::ReadByte() {
  // At the end 0 is returned and the position stays; only Position tells this apart from a real
  // zero byte.
  if (FPosition >= FBufferLength) return 0;
  uint8_t b = 0;
  CopyAt(1, &b);
  ++FPosition;
  return b;
}

std::string TZJQBuffer::ReadAnsiString(int64_t StringLength) {
  // Negative lengths become 0, which ReadByteArray turns into an empty array.
  const TZJQByteArray bytes = ReadByteArray(std::max<int64_t>(StringLength, 0));
  return std::string(bytes.begin(), bytes.end());
}

template <class Match>
int64_t TZJQBuffer::DistanceTo(Match&& Matches) {
  // Saved because every ReadByteArray below advances the position.
  const int64_t start = FPosition;
  int64_t result = -1;
  int64_t distance = 0;
  for (;;) {
    const TZJQByteArray chunk = ReadByteArray(kSearchChunk);
    const auto hit = std::find_if(chunk.begin(), chunk.end(), Matches);
    if (hit != chunk.end()) {
      // The offset is the bytes of earlier chunks plus the index in this one; index 10 of the
      // third chunk gives 2048 + 10 = 2058.
      result = distance + (hit - chunk.begin());
      break;
    }
    // A short chunk means the data ended; when the data end exactly on a chunk boundary, one more
    // read returns an empty chunk and stops here.
    if (int64_t(chunk.size()) < kSearchChunk) break;
    distance += int64_t(chunk.size());
  }
  // Restored on both the found and the not-found path.
  FPosition = start;
  return result;
}

int64_t TZJQBuffer::DistanceToByte(uint8_t Value) {
  return DistanceTo([Value](uint8_t b) { return b == Value; });
}

int64_t TZJQBuffer::DistanceToAnyByte(const TZJQByteArray& Values) {
  // A 256-entry table makes each byte test one lookup however many values are given; duplicates in
  // Values change nothing.
  bool set[256] = {};
  for (uint8_t v : Values) set[v] = true;
  return DistanceTo([&set](uint8_t b) { return set[b]; });
}

int64_t TZJQBuffer::DistanceToOtherBytes(const TZJQByteArray& Values) {
  bool set[256] = {};
  for (uint8_t v : Values) set[v] = true;
  // Inverted test, so an empty Values matches the very first byte and gives 0.
  return DistanceTo([&set](uint8_t b) { return !set[b]; });
}

}  // namespace pdf
