#include "pdf/core/base/pdf_byte_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "pdf/core/base/pdf_errors.h"
#include "pdf/core/base/pdf_file_helpers.h"
#include "pdf/core/base/pdf_huge_pages.h"

namespace pdf {

// ---- TStream ----

int64_t TStream::GetSize() {
  const int64_t position = Seek(0, TSeekOrigin::soCurrent);
  const int64_t size = Seek(0, TSeekOrigin::soEnd);
  Seek(position, TSeekOrigin::soBeginning);
  return size;
}

void TStream::ReadBuffer(void* Buffer, int64_t Count) {
  if (Count != 0 && Read(Buffer, Count) != Count) throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* Buffer, int64_t Count) {
  if (Count != 0 && Write(Buffer, Count) != Count) throw EWriteError("Stream write error");
}

int64_t TStream::CopyFrom(TStream& Source, int64_t Count) {
  if (Count == 0) {
    Source.SetPosition(0);
    Count = Source.GetSize();
  }
  constexpr int64_t kChunk = 65536;
  std::vector<uint8_t> buffer(static_cast<size_t>(std::min(Count, kChunk)));
  int64_t copied = 0;
  while (copied < Count) {
    const int64_t chunk = std::min(kChunk, Count - copied);
    Source.ReadBuffer(buffer.data(), chunk);
    WriteBuffer(buffer.data(), chunk);
    copied += chunk;
  }
  return copied;
}

// ---- TMemoryStream ----

int64_t TMemoryStream::Read(void* Buffer, int64_t Count) {
  const auto size = static_cast<int64_t>(FData.size());
  if (Count <= 0 || FPosition >= size) return 0;
  const int64_t n = std::min(Count, size - FPosition);
  std::memcpy(Buffer, FData.data() + FPosition, static_cast<size_t>(n));
  FPosition += n;
  return n;
}

int64_t TMemoryStream::Write(const void* Buffer, int64_t Count) {
  if (Count <= 0) return 0;
  const int64_t end = FPosition + Count;
  const auto size = static_cast<int64_t>(FData.size());
  const char* bytes = static_cast<const char*>(Buffer);
  if (FPosition > size) FData.resize(static_cast<size_t>(FPosition));  // the gap reads as zeros
  // Overwrite what exists and append the rest: appending copies the bytes
  // once instead of zero-filling the new room before copying.
  const int64_t overlap = std::min(end, static_cast<int64_t>(FData.size())) - FPosition;
  if (overlap > 0) std::memcpy(FData.data() + FPosition, bytes, static_cast<size_t>(overlap));
  if (overlap < Count) FData.append(bytes + overlap, static_cast<size_t>(Count - overlap));
  FPosition = end;
  return Count;
}

int64_t TMemoryStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  int64_t base = 0;
  if (Origin == TSeekOrigin::soCurrent) base = FPosition;
  if (Origin == TSeekOrigin::soEnd) base = static_cast<int64_t>(FData.size());
  FPosition = std::max<int64_t>(0, base + Offset);
  return FPosition;
}

void TMemoryStream::SetSize(int64_t NewSize) {
  FData.resize(static_cast<size_t>(std::max<int64_t>(0, NewSize)));
  FPosition = std::min(FPosition, static_cast<int64_t>(FData.size()));
}

void TMemoryStream::Reserve(int64_t Capacity) {
  if (Capacity <= static_cast<int64_t>(FData.capacity())) return;
  FData.reserve(static_cast<size_t>(Capacity));
  // A page file's worth of room is written once, page by page.
  AdviseHugePages(FData.data(), FData.capacity());
}

void TMemoryStream::Clear() {
  FData.clear();
  FData.shrink_to_fit();
  FPosition = 0;
}

std::string TMemoryStream::TakeBytes() {
  std::string bytes = std::move(FData);
  FData.clear();
  FPosition = 0;
  return bytes;
}

// ---- TZerpaPDFWideFileStream ----

TZerpaPDFWideFileStream::TZerpaPDFWideFileStream(std::u16string_view FileName, uint16_t Mode) {
  int flags = O_CLOEXEC;
  if ((Mode & fmCreate) == fmCreate) {
    flags |= O_RDWR | O_CREAT | O_TRUNC;
  } else {
    const unsigned access = Mode & 3u;
    const unsigned share = (Mode >> 4) & 15u;
    if (access == 3 || share > 4) throw EFCreateError("Error");
    flags |= access == 0 ? O_RDONLY : access == 1 ? O_WRONLY : O_RDWR;
  }
  const std::string name = NativeFileName(FileName);
  int fd = -1;
  do {
    fd = ::open(name.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) throw EFCreateError("Error");
  struct stat info {};
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    ::close(fd);
    throw EFCreateError("Error");
  }
  FHandle = fd;
}

TZerpaPDFWideFileStream::TZerpaPDFWideFileStream(std::u16string_view FileName, uint16_t Mode, uint32_t /*Rights*/)
    : TZerpaPDFWideFileStream(FileName, Mode) {}

TZerpaPDFWideFileStream::~TZerpaPDFWideFileStream() {
  if (FHandle != kInvalidHandle) ::close(FHandle);
}

int64_t TZerpaPDFWideFileStream::Read(void* Buffer, int64_t Count) {
  if (Count <= 0) return 0;
  ssize_t n = 0;
  do {
    n = ::read(FHandle, Buffer, static_cast<size_t>(Count));
  } while (n < 0 && errno == EINTR);
  return n < 0 ? 0 : n;
}

int64_t TZerpaPDFWideFileStream::Write(const void* Buffer, int64_t Count) {
  if (Count <= 0) return 0;
  ssize_t n = 0;
  do {
    n = ::write(FHandle, Buffer, static_cast<size_t>(Count));
  } while (n < 0 && errno == EINTR);
  return n < 0 ? 0 : n;
}

int64_t TZerpaPDFWideFileStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  const int whence = Origin == TSeekOrigin::soBeginning ? SEEK_SET
                     : Origin == TSeekOrigin::soCurrent ? SEEK_CUR
                                                        : SEEK_END;
  return ::lseek(FHandle, Offset, whence);
}

void TZerpaPDFWideFileStream::SetSize(int64_t NewSize) {
  if (::ftruncate(FHandle, NewSize) != 0) throw EWriteError("Stream write error");
}

std::unique_ptr<TZerpaPDFWideFileStream> CreateWideFileStream(std::u16string_view FileName, uint16_t Mode) {
  return std::make_unique<TZerpaPDFWideFileStream>(FileName, Mode);
}

// ---- InsertIntoStream ----

void InsertIntoStream(TStream& Stream, std::string_view Data, int64_t Position) {
  if (Data.empty()) return;
  const int64_t oldPosition = Stream.GetPosition();
  const int64_t oldSize = Stream.GetSize();
  if (Position < 0 || Position > oldSize) throw EStreamError("Insert position outside the stream");
  const auto n = static_cast<int64_t>(Data.size());
  Stream.Seek(0, TSeekOrigin::soEnd);
  Stream.WriteBytes(Data);

  constexpr int64_t kChunk = 65536;
  std::vector<uint8_t> buffer(static_cast<size_t>(std::min(kChunk, std::max<int64_t>(oldSize - Position, 0))));
  int64_t end = oldSize;
  while (end > Position) {
    const int64_t chunk = std::min(kChunk, end - Position);
    const int64_t start = end - chunk;
    Stream.SetPosition(start);
    Stream.ReadBuffer(buffer.data(), chunk);
    Stream.SetPosition(start + n);
    Stream.WriteBuffer(buffer.data(), chunk);
    end = start;
  }
  Stream.SetPosition(Position);
  Stream.WriteBytes(Data);
  // A position behind the insertion point, or at the end of the stream, moves
  // with the bytes; one before it, or at it inside the stream, stays.
  const bool moves = oldPosition > Position || oldPosition == oldSize;
  Stream.SetPosition(moves ? oldPosition + n : oldPosition);
}

}  // namespace pdf
