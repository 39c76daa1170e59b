#pragma once
// The engine's byte streams: an abstract seekable stream of bytes, a stream
// held in memory and a stream on a file named in UTF-16. The canvas, image
// decoder, renderer and user interface share these classes (for example the
// renderer writes a page's bitmap into a TMemoryStream).
//
// Positions and sizes are 64-bit. Read and Write move at most Count bytes and
// return how many they moved; ReadBuffer and WriteBuffer insist on the full
// count and raise EReadError / EWriteError otherwise.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace pdf {

enum class TSeekOrigin { soBeginning = 0, soCurrent = 1, soEnd = 2 };

class TStream {
 public:
  virtual ~TStream() = default;
  TStream(const TStream&) = delete;
  TStream& operator=(const TStream&) = delete;

  virtual int64_t Read(void* Buffer, int64_t Count) = 0;
  virtual int64_t Write(const void* Buffer, int64_t Count) = 0;
  // Moves to Offset from the origin and returns the new position.
  virtual int64_t Seek(int64_t Offset, TSeekOrigin Origin) = 0;
  virtual void SetSize(int64_t NewSize) = 0;
  virtual int64_t GetSize();

  int64_t GetPosition() { return Seek(0, TSeekOrigin::soCurrent); }
  void SetPosition(int64_t Position) { Seek(Position, TSeekOrigin::soBeginning); }

  void ReadBuffer(void* Buffer, int64_t Count);
  void WriteBuffer(const void* Buffer, int64_t Count);
  void WriteBytes(std::string_view Bytes) { WriteBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size())); }

  // Copies Count bytes from the current position of Source (Count 0: the
  // whole of Source from its beginning); returns the number copied.
  int64_t CopyFrom(TStream& Source, int64_t Count);

 protected:
  TStream() = default;
};

// A stream held in memory. Writing past the end grows it; seeking past the
// end is allowed and a later write fills the gap with zeros.
class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::string Bytes) : FData(std::move(Bytes)) {}

  int64_t Read(void* Buffer, int64_t Count) override;
  int64_t Write(const void* Buffer, int64_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  void SetSize(int64_t NewSize) override;
  int64_t GetSize() override { return static_cast<int64_t>(FData.size()); }

  // Makes room for Capacity bytes without changing the size, so that writes
  // up to it neither move nor zero-fill the bytes.
  void Reserve(int64_t Capacity);
  // Empties the stream and moves to position 0.
  void Clear();
  // The bytes of the stream.
  const uint8_t* Memory() const { return reinterpret_cast<const uint8_t*>(FData.data()); }
  std::string_view Bytes() const { return FData; }
  // Hands the bytes over and leaves the stream empty.
  std::string TakeBytes();

 private:
  std::string FData;
  int64_t FPosition = 0;
};

// A stream on a file.
//
// Mode follows the run-time's 16-bit file-mode form. A mode with all of its
// upper 8 bits set (fmCreate) creates or truncates the file for reading and
// writing. Any other mode opens an existing file: bits 0-1 choose the access
// (0 read, 1 write, 2 read and write; 3 is invalid) and bits 4-7 the sharing
// (0 to 4; above 4 is invalid). Sharing is not enforced on this system.
// A failed open or create raises EFCreateError "Error".
class TZerpaPDFWideFileStream : public TStream {
 public:
  static constexpr uint16_t fmCreate = 0xFF00;
  static constexpr uint16_t fmOpenRead = 0x0000;
  static constexpr uint16_t fmOpenWrite = 0x0001;
  static constexpr uint16_t fmOpenReadWrite = 0x0002;
  static constexpr uint16_t fmShareExclusive = 0x0010;
  static constexpr uint16_t fmShareDenyWrite = 0x0020;
  static constexpr uint16_t fmShareDenyRead = 0x0030;
  static constexpr uint16_t fmShareDenyNone = 0x0040;
  static constexpr int kInvalidHandle = -1;

  TZerpaPDFWideFileStream(std::u16string_view FileName, uint16_t Mode);
  // The rights value is accepted and not used.
  TZerpaPDFWideFileStream(std::u16string_view FileName, uint16_t Mode, uint32_t Rights);
  ~TZerpaPDFWideFileStream() override;

  int64_t Read(void* Buffer, int64_t Count) override;
  int64_t Write(const void* Buffer, int64_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  void SetSize(int64_t NewSize) override;

  int Handle() const { return FHandle; }

 private:
  int FHandle = kInvalidHandle;
};

// A new stream on the file; raises EFCreateError when it cannot be opened.
std::unique_ptr<TZerpaPDFWideFileStream> CreateWideFileStream(std::u16string_view FileName, uint16_t Mode);

// Inserts Data at byte Position of a seekable stream, moving the bytes from
// Position to the end up by the length of Data (from the end backwards, in
// chunks of at most 65536 bytes). A stream position behind Position, or at the
// end of the stream, moves up with the bytes; a position before Position, or
// at Position inside the stream, stays.
// Position must lie within 0..size; other values raise EStreamError and
// change nothing.
void InsertIntoStream(TStream& Stream, std::string_view Data, int64_t Position);

}  // namespace pdf
