#include "pdf/canvas/bitmap.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

namespace pdf {
namespace {

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}
void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}

// A bitmap whose pixels differ, in any format.
TBitmap Pattern(int w, int h, TPixelFormat pf) {
  TBitmap bm(w, h, pf);
  if (pf == TPixelFormat::pf8bit) {
    std::vector<TPaletteEntry> pal;
    for (int i = 0; i < 256; ++i) pal.push_back(TPaletteEntry{uint8_t(i), uint8_t(255 - i), uint8_t(i * 7), 255});
    bm.SetPalette(pal);
  }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (pf == TPixelFormat::pf1bit || pf == TPixelFormat::pf8bit) {
        uint8_t* row = bm.ScanLine(y);
        if (pf == TPixelFormat::pf8bit)
          row[x] = uint8_t(x * 31 + y * 17);
        else if ((x * 3 + y) % 5 < 2)
          row[x / 8] |= uint8_t(0x80 >> (x % 8));
      } else {
        bm.SetPixel(x, y, uint32_t(x * 40 + y) | (uint32_t(y * 9) << 8) | (uint32_t(x ^ y) << 16));
      }
    }
  return bm;
}

void ExpectSamePixels(const TBitmap& a, const TBitmap& b) {
  ASSERT_EQ(a.Width(), b.Width());
  ASSERT_EQ(a.Height(), b.Height());
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) ASSERT_EQ(a.GetPixel(x, y), b.GetPixel(x, y)) << x << "," << y;
}

TEST(Bitmap, FillByteConstructorSetsEveryByteIncludingPadding) {
  const TBitmap white(5, 3, TPixelFormat::pf24bit, 0xFF);
  ASSERT_EQ(white.Stride(), 16u);
  for (int y = 0; y < 3; ++y)
    for (size_t i = 0; i < white.Stride(); ++i) EXPECT_EQ(white.ScanLine(y)[i], 0xFF) << y << " " << i;
  EXPECT_EQ(white.GetPixel(4, 2), 0xFFFFFFu);
  const TBitmap grey(3, 2, TPixelFormat::pf8bit, 7);
  EXPECT_EQ(grey.Palette().size(), 256u);  // the default palette as with the plain constructor
  EXPECT_EQ(grey.GetPixel(2, 1), 0x070707u);
}

TEST(Bitmap, PageSizedBitmapsFilledCopiedAndMoved) {
  // Large enough for the pixel memory to be mapped on its own.
  TBitmap white(1300, 1700, TPixelFormat::pf32bit, 0xFF);
  TBitmap zero(1300, 1700, TPixelFormat::pf32bit);
  for (const int y : {0, 850, 1699}) {
    EXPECT_EQ(white.ScanLine(y)[0], 0xFF);
    EXPECT_EQ(white.ScanLine(y)[white.Stride() - 1], 0xFF);
    EXPECT_EQ(zero.ScanLine(y)[zero.Stride() - 1], 0);
  }
  white.SetPixel(1299, 1699, 0x123456);
  TBitmap copy(white);
  TBitmap moved(std::move(white));
  EXPECT_EQ(copy.GetPixel(1299, 1699), 0x123456u);
  EXPECT_EQ(moved.GetPixel(1299, 1699), 0x123456u);
  zero = copy;
  EXPECT_EQ(zero.GetPixel(0, 0), 0xFFFFFFu);
}

TEST(Bitmap, BmpRoundTripKeepsFormatPaletteAndPixels) {
  for (TPixelFormat pf : {TPixelFormat::pf1bit, TPixelFormat::pf8bit, TPixelFormat::pf24bit, TPixelFormat::pf32bit}) {
    for (int w : {1, 13, 32}) {
      const TBitmap original = Pattern(w, 7, pf);
      TBitmap loaded;
      loaded.LoadFromBytes(original.SaveToBytes());
      EXPECT_EQ(loaded.PixelFormat(), pf);
      EXPECT_EQ(loaded.Palette(), original.Palette());
      ExpectSamePixels(loaded, original);
    }
  }
}

TEST(Bitmap, StreamsReadFromAndWriteAtTheirPosition) {
  const TBitmap original = Pattern(6, 3, TPixelFormat::pf8bit);
  TMemoryStream stream;
  stream.WriteBytes("prefix");
  original.SaveToStream(stream);
  stream.SetPosition(6);
  TBitmap loaded;
  loaded.LoadFromStream(stream);
  ExpectSamePixels(loaded, original);
  EXPECT_EQ(stream.GetPosition(), stream.GetSize());
  stream.SetPosition(0);
  EXPECT_THROW(loaded.LoadFromStream(stream), EBitmapError);
}

TEST(Bitmap, ReadsTopDownRowsAndBitFields) {
  const TBitmap original = Pattern(5, 4, TPixelFormat::pf24bit);
  std::vector<uint8_t> bmp = original.SaveToBytes();
  // Turn the bottom-up file into a top-down one: negative height, rows reversed.
  const size_t stride = 16, offset = 54;
  std::vector<uint8_t> flipped(bmp);
  for (int r = 0; r < 4; ++r)
    std::memcpy(&flipped[offset + size_t(r) * stride], &bmp[offset + size_t(3 - r) * stride], stride);
  Put32(flipped, 22, uint32_t(-4));
  TBitmap topDown;
  topDown.LoadFromBytes(flipped);
  ExpectSamePixels(topDown, original);

  // A 16-bit 5-6-5 image with bit-field masks: one white and one pure green pixel.
  std::vector<uint8_t> b(14 + 40 + 12 + 4, 0);
  b[0] = 'B', b[1] = 'M';
  Put32(b, 10, 14 + 40 + 12);
  Put32(b, 14, 40);
  Put32(b, 18, 2);
  Put32(b, 22, 1);
  Put16(b, 26, 1);
  Put16(b, 28, 16);
  Put32(b, 30, 3);
  Put32(b, 54, 0xF800);
  Put32(b, 58, 0x07E0);
  Put32(b, 62, 0x001F);
  Put16(b, 66, 0xFFFF);
  Put16(b, 68, 0x07E0);
  TBitmap bf;
  bf.LoadFromBytes(b);
  EXPECT_EQ(bf.PixelFormat(), TPixelFormat::pf24bit);
  EXPECT_EQ(bf.GetPixel(0, 0), 0xFFFFFFu);
  EXPECT_EQ(bf.GetPixel(1, 0), 0x00FF00u);
}

TEST(Bitmap, DecodesRle8WithinItsBounds) {
  // 4 x 2 image: a run, an absolute run, end of line, a delta that leaves the
  // image and a run that would overflow the row; all must stay inside.
  const uint8_t rle[] = {2, 1, 0, 3, 2, 3, 1, 0,  // row 0 (bottom): 1 1 2 3 1
                         0, 0,                     // end of line
                         0, 2, 200, 200,           // delta far outside
                         9, 1,                     // run past the end
                         0, 1};
  std::vector<uint8_t> b(14 + 40 + 4 * 4, 0);
  b[0] = 'B', b[1] = 'M';
  Put32(b, 10, uint32_t(b.size()));
  Put32(b, 14, 40);
  Put32(b, 18, 4);
  Put32(b, 22, 2);
  Put16(b, 26, 1);
  Put16(b, 28, 8);
  Put32(b, 30, 1);
  Put32(b, 46, 4);
  for (int i = 0; i < 4; ++i) b[54 + size_t(i) * 4 + 2] = uint8_t(i * 80);  // red ramp
  b.insert(b.end(), std::begin(rle), std::end(rle));
  TBitmap bm;
  bm.LoadFromBytes(b);
  const uint8_t* bottom = bm.ScanLine(1);
  EXPECT_EQ(std::vector<uint8_t>(bottom, bottom + 4), (std::vector<uint8_t>{1, 1, 2, 3}));
  const uint8_t* top = bm.ScanLine(0);
  EXPECT_EQ(std::vector<uint8_t>(top, top + 4), (std::vector<uint8_t>{0, 0, 0, 0}));
}

TEST(Bitmap, MalformedFilesAreRefusedBeforeAllocation) {
  const std::vector<uint8_t> good = Pattern(4, 4, TPixelFormat::pf8bit).SaveToBytes();
  struct Case {
    const char* what;
    size_t at;
    uint32_t value;
    int bytes;
  };
  const Case cases[] = {
      {"zero width", 18, 0, 4},
      {"negative width", 18, uint32_t(-4), 4},
      {"zero height", 22, 0, 4},
      {"height INT_MIN", 22, uint32_t(INT_MIN), 4},
      {"side beyond limit", 18, 70000, 4},
      {"area beyond memory cap", 18, 60000, 4},  // 60000 x 4 is fine, see the height case below
      {"unsupported bit count", 28, 7, 2},
      {"unsupported compression", 30, 4, 4},
      {"absurd header size", 14, 1000000, 4},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> b = good;
    if (c.bytes == 4)
      Put32(b, c.at, c.value);
    else
      Put16(b, c.at, uint16_t(c.value));
    if (std::string(c.what) == "area beyond memory cap") Put32(b, 22, 60000);
    TBitmap bm(1, 1, TPixelFormat::pf24bit);
    EXPECT_THROW(bm.LoadFromBytes(b), EBitmapError) << c.what;
    EXPECT_EQ(bm.Width(), 1) << c.what << ": the bitmap must stay unchanged";
  }
  std::vector<uint8_t> truncated(good.begin(), good.end() - 3);
  TBitmap bm;
  EXPECT_THROW(bm.LoadFromBytes(truncated), EBitmapError);
  const std::vector<uint8_t> cutInPalette(good.begin(), good.begin() + 54 + 100);
  EXPECT_THROW(bm.LoadFromBytes(cutInPalette), EBitmapError);
  EXPECT_THROW(bm.LoadFromBytes(std::vector<uint8_t>(good.begin(), good.begin() + 20)), EBitmapError);
  EXPECT_THROW(bm.LoadFromBytes({}), EBitmapError);
}

TEST(Bitmap, SizesBeyondTheLimitsAreRefused) {
  EXPECT_THROW(TBitmap(-1, 5, TPixelFormat::pf24bit), EBitmapError);
  EXPECT_THROW(TBitmap(70000, 1, TPixelFormat::pf1bit), EBitmapError);
  EXPECT_THROW(TBitmap(40000, 40000, TPixelFormat::pf24bit), EBitmapError);
  TBitmap bm(2, 2, TPixelFormat::pf24bit);
  EXPECT_THROW(bm.SetSize(65535, 65535), EBitmapError);
  EXPECT_EQ(bm.Width(), 2);
  EXPECT_NO_THROW(TBitmap(0, 0, TPixelFormat::pf24bit));
}

TEST(Bitmap, PixelFormatConversions) {
  // 8 -> 1 keeps index values 0 and 1 and the first two palette entries.
  TBitmap eight(3, 1, TPixelFormat::pf8bit);
  // Indices above 1 go to the nearer of the two (here: a dark red to red).
  eight.SetPalette({{0, 0, 255, 255}, {255, 0, 0, 255}, {10, 10, 200, 255}});
  eight.ScanLine(0)[0] = 1;
  eight.ScanLine(0)[1] = 0;
  eight.ScanLine(0)[2] = 2;
  eight.SetPixelFormat(TPixelFormat::pf1bit);
  ASSERT_EQ(eight.Palette().size(), 2u);
  EXPECT_EQ(eight.GetPixel(0, 0), 0xFF0000u);  // entry 1: blue
  EXPECT_EQ(eight.GetPixel(1, 0), 0x0000FFu);  // entry 0: red
  EXPECT_EQ(eight.GetPixel(2, 0), 0x0000FFu);

  // 1 -> 24 expands through the palette; 24 -> 1 maps to black and white.
  TBitmap one(2, 1, TPixelFormat::pf1bit);
  one.SetPalette({{10, 20, 30, 255}, {200, 210, 220, 255}});
  one.ScanLine(0)[0] = 0x40;  // pixel 1 set
  one.SetPixelFormat(TPixelFormat::pf24bit);
  EXPECT_EQ(one.GetPixel(0, 0), 0x0A141Eu);
  EXPECT_EQ(one.GetPixel(1, 0), 0xC8D2DCu);

  TBitmap rgb(3, 1, TPixelFormat::pf24bit);
  rgb.SetPixel(0, 0, 0x101010);
  rgb.SetPixel(1, 0, 0xF0F0F0);
  rgb.SetPixel(2, 0, 0x0000FF);
  rgb.SetPixelFormat(TPixelFormat::pf1bit);
  EXPECT_EQ(rgb.Palette(), (std::vector<TPaletteEntry>{{0, 0, 0, 255}, {255, 255, 255, 255}}));
  EXPECT_EQ(rgb.GetPixel(0, 0), 0u);
  EXPECT_EQ(rgb.GetPixel(1, 0), 0xFFFFFFu);

  // 24 <-> 32 keeps the colours.
  TBitmap p = Pattern(5, 3, TPixelFormat::pf24bit);
  TBitmap q = p;
  q.SetPixelFormat(TPixelFormat::pf32bit);
  ExpectSamePixels(p, q);
  q.SetPixelFormat(TPixelFormat::pf24bit);
  ExpectSamePixels(p, q);
}

TEST(Bitmap, SetSizeKeepsTheOverlap) {
  for (TPixelFormat pf : {TPixelFormat::pf1bit, TPixelFormat::pf8bit, TPixelFormat::pf24bit, TPixelFormat::pf32bit}) {
    const TBitmap original = Pattern(11, 6, pf);
    TBitmap bm = original;
    bm.SetSize(7, 9);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 7; ++x) ASSERT_EQ(bm.GetPixel(x, y), original.GetPixel(x, y));
    const bool indexed = pf == TPixelFormat::pf1bit || pf == TPixelFormat::pf8bit;
    const TPaletteEntry e0 = indexed ? original.Palette()[0] : TPaletteEntry{0, 0, 0, 255};
    EXPECT_EQ(bm.GetPixel(6, 8), uint32_t(e0.Red) | (uint32_t(e0.Green) << 8) | (uint32_t(e0.Blue) << 16));
  }
}

}  // namespace
}  // namespace pdf
