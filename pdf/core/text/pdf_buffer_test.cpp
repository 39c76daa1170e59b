/*
 * Tests TZJQBuffer once with a string source and once with a TMemoryStream source, chosen by the
 * bool test parameter, so the memory and stream paths of the reader must behave alike. The checks
 * cover clamped reads at the end, ignored out-of-range positions, and the distance searches: hits
 * beyond the first 1024-byte chunk, searches from a position inside the data, data filling whole
 * chunks, and an empty buffer.
 */
#include "pdf/core/text/pdf_buffer.h"

#include <gtest/gtest.h>

#include "pdf/core/base/pdf_byte_stream.h"

namespace pdf {
namespace {

// Runs each check over a string source and over a stream source.
class BufferTest : public ::testing::TestWithParam<bool> {
 protected:
  void Set(const std::string& bytes) {
    if (GetParam()) {
      // The stream lives in stream_ because the buffer does not own it and reads it later.
      stream_ = std::make_unique<TMemoryStream>(bytes);
      buffer_.SetStreamSource(stream_.get());
      // SourceType confirms the setter switched the buffer to the expected source.
      EXPECT_EQ(buffer_.SourceType(), TZJQBufferSource::bsStream);
    } else {
      buffer_.SetAnsiStringSource(bytes);
      EXPECT_EQ(buffer_.SourceType(), TZJQBufferSource::bsAnsiString);
    }
  }
  std::unique_ptr<TMemoryStream> stream_;
  TZJQBuffer buffer_;
};

TEST_P(BufferTest, ReadsStopAtTheEnd) {
  Set("ABC");
  EXPECT_EQ(buffer_.BufferLength(), 3);
  EXPECT_EQ(buffer_.ReadAnsiString(5), "ABC");
  EXPECT_EQ(buffer_.Position(), 3);
  // At the end ReadByte gives 0 and does not advance.
  EXPECT_EQ(buffer_.ReadByte(), 0);
  EXPECT_EQ(buffer_.Position(), 3);
  EXPECT_TRUE(buffer_.ReadByteArray(10).empty());

  buffer_.SetPosition(1);
  EXPECT_EQ(buffer_.ReadByte(), 'B');
  // After reading 'B' the position is 2; a negative length reads nothing and leaves it there for
  // the read of 'C'.
  EXPECT_EQ(buffer_.ReadAnsiString(-4), "");
  EXPECT_EQ(buffer_.ReadByteArray(0).size(), 0u);
  EXPECT_EQ(buffer_.ReadByteArray(1), TZJQByteArray{'C'});

  buffer_.SetPosition(3);  // the end is a valid position
  EXPECT_EQ(buffer_.Position(), 3);
  buffer_.SetPosition(4);  // beyond it is ignored
  EXPECT_EQ(buffer_.Position(), 3);
  buffer_.SetPosition(-1);
  EXPECT_EQ(buffer_.Position(), 3);
}

TEST_P(BufferTest, Searches) {
  Set("ABC");
  EXPECT_EQ(buffer_.DistanceToByte('C'), 2);
  EXPECT_EQ(buffer_.DistanceToByte('A'), 0);
  EXPECT_EQ(buffer_.DistanceToByte('Z'), -1);
  EXPECT_EQ(buffer_.Position(), 0);

  const TZJQByteArray blanks = {' ', '\t'};
  Set("   x");
  // Three blanks precede 'x', so the first byte outside the set is 3 away.
  EXPECT_EQ(buffer_.DistanceToOtherBytes(blanks), 3);
  Set("    ");
  EXPECT_EQ(buffer_.DistanceToOtherBytes(blanks), -1);

  // Across several 1024-byte chunks, and from a position inside the data.
  Set(std::string(3000, 'a') + "]" + std::string(2048, 'b'));
  EXPECT_EQ(buffer_.DistanceToAnyByte({'[', ']'}), 3000);
  buffer_.SetPosition(1000);
  // From position 1000 the ']' at index 3000 is 2000 away, met in the second chunk read.
  EXPECT_EQ(buffer_.DistanceToAnyByte({'[', ']'}), 2000);
  EXPECT_EQ(buffer_.DistanceToByte('#'), -1);  // data a multiple of the chunk size away
  EXPECT_EQ(buffer_.Position(), 1000);
  Set(std::string(2048, 'a'));
  // 2048 bytes fill exactly two chunks, so a third, empty read ends the search with -1.
  EXPECT_EQ(buffer_.DistanceToByte('b'), -1);
  Set("");
  // The first chunk of an empty buffer is already empty, so both searches give -1.
  EXPECT_EQ(buffer_.DistanceToByte('b'), -1);
  EXPECT_EQ(buffer_.DistanceToOtherBytes(blanks), -1);
}

INSTANTIATE_TEST_SUITE_P(Sources, BufferTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Stream" : "String"; });

}  // namespace
}  // namespace pdf
