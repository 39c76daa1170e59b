#include "pdf/core/base/pdf_byte_stream.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "pdf/core/base/pdf_errors.h"

namespace pdf {
namespace {

// A memory stream that counts the reads, to see how InsertIntoStream moves.
class CountingStream : public TMemoryStream {
 public:
  using TMemoryStream::TMemoryStream;
  int64_t Read(void* Buffer, int64_t Count) override {
    ++reads;
    return TMemoryStream::Read(Buffer, Count);
  }
  int reads = 0;
};

std::string Pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 7 + i / 251);
  return s;
}

TEST(ByteStreamTest, MemoryStreamReadWriteSeek) {
  TMemoryStream s;
  s.WriteBytes("hello");
  EXPECT_EQ(s.GetSize(), 5);
  EXPECT_EQ(s.Seek(8, TSeekOrigin::soBeginning), 8);
  s.WriteBytes("!");
  EXPECT_EQ(s.Bytes(), std::string("hello\0\0\0!", 9));  // the gap is zero-filled
  EXPECT_EQ(s.Seek(-4, TSeekOrigin::soEnd), 5);
  char buffer[16] = {};
  EXPECT_EQ(s.Read(buffer, 8), 4);
  EXPECT_EQ(s.Read(buffer, 8), 0);
  s.SetPosition(0);
  EXPECT_THROW(s.ReadBuffer(buffer, 10), EReadError);
  s.SetSize(2);
  EXPECT_EQ(s.Bytes(), "he");
  EXPECT_EQ(s.GetPosition(), 2);
}

TEST(ByteStreamTest, MemoryStreamWriteAcrossTheEndAndReserve) {
  TMemoryStream s;
  s.Reserve(64);
  EXPECT_EQ(s.GetSize(), 0);  // reserving changes neither size nor position
  EXPECT_EQ(s.GetPosition(), 0);
  s.WriteBytes("abcdef");
  s.SetPosition(4);
  s.WriteBytes("XYZ");  // overwrites two bytes, appends one
  EXPECT_EQ(s.Bytes(), "abcdXYZ");
  s.SetPosition(1);
  s.WriteBytes("12");  // wholly inside
  EXPECT_EQ(s.Bytes(), "a12dXYZ");
  EXPECT_EQ(s.GetPosition(), 3);
  s.Reserve(2);  // below the size: no effect
  EXPECT_EQ(s.Bytes(), "a12dXYZ");
}

TEST(ByteStreamTest, InsertIntoStreamMovesTheTail) {
  struct Case {
    size_t size;
    int64_t position;   // where the bytes go
    int64_t before;     // stream position before the call
    int64_t after;      // expected position after it
    int reads;          // chunks moved
  } cases[] = {
      {200000, 0, 0, 0, 4},              // four chunks of at most 65536 bytes
      {200000, 200000, 200000, 200003, 0},  // at the end: nothing moves
      {200000, 100000, 150000, 150003, 2},
      {10, 5, 2, 2, 1},
      {0, 0, 0, 3, 0},
  };
  for (const auto& c : cases) {
    const std::string original = Pattern(c.size);
    CountingStream s(original);
    s.SetPosition(c.before);
    InsertIntoStream(s, "XYZ", c.position);
    std::string expected = original;
    expected.insert(static_cast<size_t>(c.position), "XYZ");
    EXPECT_EQ(s.Bytes(), expected) << c.size << " " << c.position;
    EXPECT_EQ(s.GetPosition(), c.after);
    EXPECT_EQ(s.reads, c.reads);
  }
  TMemoryStream s(std::string("abc"));
  InsertIntoStream(s, "", 1);
  EXPECT_EQ(s.Bytes(), "abc");
  EXPECT_THROW(InsertIntoStream(s, "x", 4), EStreamError);
  EXPECT_EQ(s.Bytes(), "abc");
}

class FileStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("quendral_file_stream_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::u16string Name(const char* file) const { return (dir_ / file).u16string(); }
  std::filesystem::path dir_;
};

TEST_F(FileStreamTest, CreateWriteReopenRead) {
  {
    auto s = CreateWideFileStream(Name("out.bin"), TZerpaPDFWideFileStream::fmCreate | 16);
    EXPECT_NE(s->Handle(), TZerpaPDFWideFileStream::kInvalidHandle);
    s->WriteBytes("0123456789");
    EXPECT_EQ(s->Seek(-3, TSeekOrigin::soEnd), 7);
    InsertIntoStream(*s, "ab", 2);
  }
  auto s = CreateWideFileStream(Name("out.bin"), 32);
  EXPECT_EQ(s->GetSize(), 12);
  std::string text(12, '\0');
  s->ReadBuffer(text.data(), 12);
  EXPECT_EQ(text, "01ab23456789");
  EXPECT_EQ(s->Write("x", 1), 0);  // opened for reading only
}

TEST_F(FileStreamTest, FailuresRaiseEFCreateError) {
  std::ofstream(dir_ / "exists.bin") << "x";
  const uint16_t badModes[] = {3, 0x50, 0xF0};
  for (const uint16_t mode : badModes) {
    try {
      TZerpaPDFWideFileStream s(Name("exists.bin"), mode);
      ADD_FAILURE() << "mode " << mode << " was accepted";
    } catch (const EFCreateError& e) {
      EXPECT_STREQ(e.what(), "Error");
    }
  }
  EXPECT_THROW(CreateWideFileStream(Name("missing.bin"), 32), EFCreateError);
  EXPECT_THROW(CreateWideFileStream(dir_.u16string(), 32), EFCreateError);
  EXPECT_THROW(CreateWideFileStream(Name("no/such/folder.bin"), TZerpaPDFWideFileStream::fmCreate),
               EFCreateError);
}

}  // namespace
}  // namespace pdf
