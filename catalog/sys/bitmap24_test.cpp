/*
 * Tests the BMP reader and writer and the drawing and resampling of Bitmap24. makeBmp builds files
 * in memory: a 54-byte header with little-endian fields, then masks, palette and rows, with the
 * file size patched in last. The reader tests pass these strings to readBmp and check either four
 * known pixels or that a failure leaves a non-empty error text. The drawing tests compare single
 * pixels with values worked out by hand for clipping, end-point exclusion and area averaging.
 */
#include "catalog/sys/bitmap24.h"

#include <gtest/gtest.h>

#include <cstring>

namespace catalog::sys {
namespace {

// Writes the low 16 bits of v, low byte first; s must already reach at + 2, because operator[]
// does not grow the string.
void put16(std::string& s, std::size_t at, uint32_t v) {
  s[at] = static_cast<char>(v);
  s[at + 1] = static_cast<char>(v >> 8);
}
// The low half goes first, so all four bytes come out little-endian, as BMP fields are stored.
void put32(std::string& s, std::size_t at, uint32_t v) {
  put16(s, at, v & 0xFFFF);
  put16(s, at + 2, v >> 16);
}

// A BMP with a 40-byte header, the given palette (BGRX entries) and rows as given.
std::string makeBmp(int width, int height, int bits, const std::string& palette, const std::string& rows,
                    uint32_t compression = 0, const std::string& masks = {}) {
  // The 14-byte file header and the 40-byte info header, all zero until set, so fields such as the
  // image size and the resolution stay 0.
  std::string s(54, '\0');
  s[0] = 'B';
  s[1] = 'M';
  // Pixel data starts right after the headers, masks and palette: for an 8-bit file with a 16-byte
  // palette, 54 + 16 = 70.
  put32(s, 10, static_cast<uint32_t>(54 + masks.size() + palette.size()));
  put32(s, 14, 40);
  put32(s, 18, static_cast<uint32_t>(width));
  put32(s, 22, static_cast<uint32_t>(height));
  put16(s, 26, 1);
  put16(s, 28, static_cast<uint32_t>(bits));
  put32(s, 30, compression);
  s += masks + palette + rows;
  // The total size is written only after everything is appended, so it counts it all: 54 + 16 = 70
  // for the 2x2 24-bit case.
  put32(s, 2, static_cast<uint32_t>(s.size()));
  return s;
}

// A positive height means bottom-up rows and a negative one top-down. A 2-pixel 24-bit row is 6
// bytes padded to 8, a 32-bit row is 8 bytes with no padding, and 8-bit and 4-bit rows are padded
// to 4 bytes.
TEST(BmpTest, ReadsEveryDepthInBothRowOrders) {
  // Expected 2x2 image (top row first): red, green / blue, white.
  const uint32_t red = 0x0000FF, green = 0x00FF00, blue = 0xFF0000, white = 0xFFFFFF;
  const std::string pal = std::string("\0\0\xFF\0" "\0\xFF\0\0" "\xFF\0\0\0" "\xFF\xFF\xFF\0", 16);
  struct Case {
    const char* what;
    std::string file;
  } cases[] = {
      // Bottom-up: the last row in the file is the top row.
      {"24 bit", makeBmp(2, 2, 24, "", std::string("\xFF\0\0\xFF\xFF\xFF\0\0" "\0\0\xFF\0\xFF\0\0\0", 16))},
      {"24 bit top-down", makeBmp(2, -2, 24, "", std::string("\0\0\xFF\0\xFF\0\0\0" "\xFF\0\0\xFF\xFF\xFF\0\0", 16))},
      {"32 bit", makeBmp(2, 2, 32, "", std::string("\xFF\0\0\0\xFF\xFF\xFF\0" "\0\0\xFF\0\0\xFF\0\0", 16))},
      {"32 bit fields", makeBmp(2, 2, 32, "", std::string("\0\xFF\0\0\0\xFF\xFF\xFF" "\0\0\0\xFF\0\0\xFF\0", 16), 3,
                                std::string("\0\0\0\xFF" "\0\0\xFF\0" "\0\xFF\0\0", 12))},
      {"8 bit", makeBmp(2, 2, 8, pal, std::string("\x02\x03\0\0" "\x00\x01\0\0", 8))},
      {"4 bit", makeBmp(2, 2, 4, pal, std::string("\x23\0\0\0" "\x01\0\0\0", 8))},
  };
  // Each case must decode to the same four colours, so a wrong depth, row order or palette lookup
  // shows as a mismatch tagged with c.what.
  for (const auto& c : cases) {
    std::string error;
    const auto bmp = readBmp(c.file, &error);
    ASSERT_TRUE(bmp) << c.what << ": " << error;
    EXPECT_EQ(bmp->pixel(0, 0), red) << c.what;
    EXPECT_EQ(bmp->pixel(1, 0), green) << c.what;
    EXPECT_EQ(bmp->pixel(0, 1), blue) << c.what;
    EXPECT_EQ(bmp->pixel(1, 1), white) << c.what;
  }
  // 1 bit: two colours, index beyond a short palette reads as black.
  const auto mono = readBmp(makeBmp(3, 1, 1, std::string("\0\0\0\0\xFF\xFF\xFF\0", 8), std::string("\xA0\0\0\0", 4)));
  // Three 1-bit pixels fit in one byte, and the row is padded to 4 bytes.
  ASSERT_TRUE(mono);
  EXPECT_EQ(mono->pixel(0, 0), white);
  EXPECT_EQ(mono->pixel(1, 0), 0u);
  EXPECT_EQ(mono->pixel(2, 0), white);
}

// Every case must fail and also fill in the error. "huge size, tiny file" asks for 10^10 pixels,
// far above kMaxPixels (2^26 = 67,108,864), with no pixel data at all.
TEST(BmpTest, RejectsHostileHeadersBeforeAllocating) {
  const std::string good = makeBmp(2, 2, 24, "", std::string(16, '\0'));
  struct Case {
    const char* what;
    std::string file;
  } cases[] = {
      {"empty", ""},
      {"not bmp", "PK" + good.substr(2)},
      {"truncated pixels", good.substr(0, good.size() - 1)},
      {"huge size, tiny file", makeBmp(100000, 100000, 24, "", "")},
      {"negative width", makeBmp(-2, 2, 24, "", std::string(16, '\0'))},
      {"zero height", makeBmp(2, 0, 24, "", "")},
      {"16 bit", makeBmp(2, 2, 16, "", std::string(8, '\0'))},
      {"rle", makeBmp(2, 2, 8, std::string(1024, '\0'), std::string(8, '\0'), 1)},
      {"truncated palette", makeBmp(2, 2, 8, std::string(10, '\0'), "")},
      {"header size too big", [&] { std::string s = good; put32(s, 14, 0xFFFFFFF0); return s; }()},
      {"offset beyond end", [&] { std::string s = good; put32(s, 10, 0xFFFFFFF0); return s; }()},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(readBmp(c.file, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
  // The 30000 bytes are exactly 100 rows of 300 bytes, so the file is complete; it fails only
  // because 10000 pixels exceed the caller's limit of 2500. The null error pointer shows the
  // reader also works without an error string.
  EXPECT_FALSE(readBmp(makeBmp(100, 100, 24, "", std::string(30000, '\0')), nullptr, 50 * 50));
}

// A stride of 15 bytes padded to 16, times 3 rows, plus the 54-byte header gives the expected
// size. Comparing bytes() also compares the row padding, so it must be zero in both bitmaps.
TEST(BmpTest, WriteReadRoundTrip) {
  Bitmap24 bmp(5, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) bmp.setPixel(x, y, static_cast<uint32_t>(x * 40 | (y * 80) << 8 | (x + y) << 16));
  const std::string file = writeBmp(bmp);
  EXPECT_EQ(file.size(), 54u + 16 * 3);
  const auto back = readBmp(file);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->bytes(), bmp.bytes());
}

TEST(BitmapTest, FillAndGdiLinesExcludeTheEndPoint) {
  Bitmap24 bmp(6, 6);
  // 6 pixels x 3 bytes = 18, rounded up to a multiple of 4 gives 20.
  EXPECT_EQ(bmp.stride(), 20);
  bmp.fill(0xFFFFFF);
  // After clipping this covers only [0, 2) x [0, 2): (1, 1) is red and (2, 2) stays white.
  bmp.fillRect(-3, -3, 2, 2, 0x0000FF);
  EXPECT_EQ(bmp.pixel(1, 1), 0x0000FFu);
  EXPECT_EQ(bmp.pixel(2, 2), 0xFFFFFFu);
  Bitmap24 lines(6, 6);
  lines.line(0, 5, 5, 5, 1);    // horizontal: x 0..4
  lines.line(5, 0, 5, 5, 2);    // vertical: y 0..4
  lines.line(0, 0, 4, 4, 3);    // diagonal: 0..3
  lines.line(3, 3, 3, 3, 4);    // zero length: nothing
  EXPECT_EQ(lines.pixel(4, 5), 1u);
  EXPECT_EQ(lines.pixel(5, 5), 0u);
  EXPECT_EQ(lines.pixel(5, 4), 2u);
  EXPECT_EQ(lines.pixel(3, 3), 3u);
  EXPECT_EQ(lines.pixel(4, 4), 0u);
  // End points far outside draw only the visible part and finish at once.
  Bitmap24 far(4, 4);
  // Each line spans about 4,000,000,000 units, more than an int holds.
  far.line(-2000000000, 1, 2000000000, 1, 5);
  far.line(2, 2000000000, 2, -2000000000, 6);
  EXPECT_EQ(far.pixel(0, 1), 5u);
  EXPECT_EQ(far.pixel(3, 1), 5u);
  EXPECT_EQ(far.pixel(2, 0), 6u);
  EXPECT_TRUE(Bitmap24(0, 5).empty());
  // 2^40 pixels is above kMaxPixels, so the constructor gives an empty bitmap.
  EXPECT_TRUE(Bitmap24(1 << 20, 1 << 20).empty());
}

// The left half is black and the right half white, 4 pixels of each.
TEST(BitmapTest, AreaStretchAveragesCoveredPixels) {
  Bitmap24 src(4, 2);
  src.fillRect(0, 0, 2, 2, 0x000000);
  src.fillRect(2, 0, 4, 2, 0xFFFFFF);
  const Bitmap24 half = src.stretched(2, 1);
  EXPECT_EQ(half.pixel(0, 0), 0x000000u);
  EXPECT_EQ(half.pixel(1, 0), 0xFFFFFFu);
  const Bitmap24 one = src.stretched(1, 1);
  // The mean of 4 black and 4 white pixels is 127.5, which comes out as 0x80 = 128.
  EXPECT_EQ(one.pixel(0, 0), 0x808080u);
  const Bitmap24 three = src.stretched(3, 1);  // middle pixel covers half of each side
  // The middle pixel covers source x from 4/3 to 8/3: 2/3 of a pixel black and 2/3 white, again
  // 127.5, which gives 0x80.
  EXPECT_EQ(three.pixel(1, 0), 0x808080u);
  const Bitmap24 up = src.stretched(8, 4);
  EXPECT_EQ(up.pixel(0, 0), 0u);
  // At double size each target pixel lies inside a single source pixel, so the corners keep their
  // pure colours.
  EXPECT_EQ(up.pixel(7, 3), 0xFFFFFFu);
  EXPECT_TRUE(src.stretched(0, 3).empty());
}

}  // namespace
}  // namespace catalog::sys
