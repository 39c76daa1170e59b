/*
 * Tests the Flate pair: FlateEncode output must carry a zlib header and decode back exactly, and
 * FlateDecode reports through TPDFFilterStatus whether the input ran out or broke (Truncated) or
 * the output reached a byte cap (CapExceeded). Each test builds input from Pattern or from zeros
 * and encodes it. Some tests then cut or damage the packed bytes. Each test checks the decoded
 * prefix and the two flags. The cap cases show that output exactly equal to the cap is no
 * overflow, while a cap one byte smaller returns exactly the capped prefix and sets CapExceeded.
 */
#include "pdf/core/pdf_filters.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace pdf {
namespace {

// Pseudo-random letters: compressible, but without long repeats, so that
// the compressed bytes map evenly onto the plain bytes.
std::string Pattern(std::size_t Size) {
  // The string is sized up front and filled in place; a Size of 0 gives an empty string without
  // entering the loop.
  std::string s(Size, '\0');
  uint32_t state = 12345;
  for (std::size_t i = 0; i < Size; ++i) {
    // Each step multiplies and adds on the 32-bit state, wrapping modulo 2^32; the seed is fixed,
    // so equal sizes always give equal bytes and a fresh Pattern can be compared with decoded
    // output.
    state = state * 1103515245u + 12345u;
    // Bits 16 and up of the state pick one of 16 letters, 'a' through 'p'.
    s[i] = static_cast<char>('a' + (state >> 16) % 16);
  }
  return s;
}

TEST(FlateTest, RoundTripsAndReportsACleanEnd) {
  // Sizes run from a single byte to 3 MiB (3 << 20 = 3,145,728 bytes).
  for (std::size_t size : {std::size_t{1}, std::size_t{100}, std::size_t{70000}, std::size_t{3} << 20}) {
    const std::string plain = Pattern(size);
    const std::string packed = FlateEncode(plain);
    ASSERT_FALSE(packed.empty());
    // The low four bits of a zlib header's first byte are the compression method, and 8 means
    // deflate.
    EXPECT_EQ(static_cast<unsigned char>(packed[0]) & 0x0F, 8) << "zlib header";
    TPDFFilterStatus status;
    // Comparing with == inside EXPECT_TRUE means a failure prints only the size, not the
    // multi-megabyte strings.
    EXPECT_TRUE(FlateDecode(packed, &status) == plain) << size;
    EXPECT_FALSE(status.Truncated);
    EXPECT_FALSE(status.CapExceeded);
  }
}

TEST(FlateTest, EmptyInputGivesEmptyOutputBothWays) {
  EXPECT_EQ(FlateEncode(""), "");
  TPDFFilterStatus status;
  EXPECT_EQ(FlateDecode("", &status), "");
  EXPECT_FALSE(status.Truncated);
}

TEST(FlateTest, TruncatedStreamGivesItsDecodableBeginning) {
  const std::string plain = Pattern(200000);
  const std::string packed = FlateEncode(plain);
  TPDFFilterStatus status;
  // Only the first half of the packed bytes is given, so the decoder must return what it could
  // inflate and flag Truncated but not CapExceeded.
  const std::string partial = FlateDecode(std::string_view(packed).substr(0, packed.size() / 2), &status);
  EXPECT_TRUE(status.Truncated);
  EXPECT_FALSE(status.CapExceeded);
  ASSERT_FALSE(partial.empty());
  EXPECT_LT(partial.size(), plain.size());
  // The partial output must be a strict prefix of the plain text, with nothing appended.
  EXPECT_TRUE(partial == plain.substr(0, partial.size()));
}

TEST(FlateTest, CorruptTailKeepsTheBeginning) {
  const std::string plain = Pattern(200000);
  std::string packed = FlateEncode(plain);
  // Every byte from the middle of the packed stream on becomes 0xFF.
  for (std::size_t i = packed.size() / 2; i < packed.size(); ++i) packed[i] = static_cast<char>(0xFF);
  TPDFFilterStatus status;
  const std::string partial = FlateDecode(packed, &status);
  EXPECT_TRUE(status.Truncated);
  // The garbage may still decode to a few bytes before zlib notices; what
  // came before it is intact.
  const std::size_t intact = plain.size() / 4;
  ASSERT_GE(partial.size(), intact);
  EXPECT_TRUE(partial.compare(0, intact, plain, 0, intact) == 0);
}

TEST(FlateTest, BytesThatAreNoZlibStreamGiveNothing) {
  TPDFFilterStatus status;
  // Text without a valid zlib stream yields no output and sets Truncated.
  EXPECT_EQ(FlateDecode("this is not deflated", &status), "");
  EXPECT_TRUE(status.Truncated);
}

TEST(FlateTest, BombStopsAtTheCap) {
  // 64 MiB of zeros deflate to about 64 KiB.
  const std::string packed = FlateEncode(std::string(std::size_t{64} << 20, '\0'));
  ASSERT_LT(packed.size(), std::size_t{128} << 10);
  TPDFFilterStatus status;
  // The third argument caps output at 1 MiB (1 << 20 = 1,048,576 bytes); decoding stops there with
  // exactly that many bytes and flags CapExceeded without Truncated, though the stream is not
  // finished.
  const std::string out = FlateDecode(packed, &status, 1 << 20);
  EXPECT_EQ(out.size(), std::size_t{1} << 20);
  EXPECT_TRUE(status.CapExceeded);
  EXPECT_FALSE(status.Truncated);
}

TEST(FlateTest, OutputExactlyAtTheCapIsNoOverflow) {
  const std::string plain = Pattern(50000);
  TPDFFilterStatus status;
  EXPECT_EQ(FlateDecode(FlateEncode(plain), &status, plain.size()), plain);
  EXPECT_FALSE(status.CapExceeded);
  EXPECT_FALSE(status.Truncated);
  TPDFFilterStatus over;
  // With a cap of 49,999 for 50,000 plain bytes the result is the first 49,999 bytes and
  // CapExceeded is set.
  EXPECT_EQ(FlateDecode(FlateEncode(plain), &over, plain.size() - 1), plain.substr(0, plain.size() - 1));
  EXPECT_TRUE(over.CapExceeded);
}

}  // namespace
}  // namespace pdf
