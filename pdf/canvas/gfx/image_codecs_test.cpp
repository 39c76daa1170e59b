#include "pdf/canvas/gfx/image_codecs.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "pdf/canvas/gfx/codec_test_util.h"

namespace pdf::gfx {
namespace {

using testing::FindPngChunk;
using testing::InsertPngChunk;
using testing::MakeG4Tiff;
using testing::MakeJpeg;
using testing::MakePng;
using testing::MakeRgbTiff;

TBitmap Sample(TPixelFormat pf, int w = 9, int h = 5) {
  TBitmap bm(w, h, pf);
  if (pf == TPixelFormat::pf1bit) bm.SetPalette({{10, 20, 30, 255}, {200, 100, 50, 255}});
  if (pf == TPixelFormat::pf8bit) {
    std::vector<TPaletteEntry> pal;
    for (int i = 0; i < 40; ++i) pal.push_back({uint8_t(i * 6), uint8_t(255 - i * 6), uint8_t(i * 3), 255});
    bm.SetPalette(pal);
  }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* row = bm.ScanLine(y);
      switch (pf) {
        case TPixelFormat::pf1bit:
          if ((x + 2 * y) % 3 == 0) row[x / 8] |= uint8_t(0x80 >> (x % 8));
          break;
        case TPixelFormat::pf8bit: row[x] = uint8_t((x * 7 + y) % 40); break;
        case TPixelFormat::pf24bit: bm.SetPixel(x, y, uint32_t(x * 25) | (uint32_t(y * 50) << 8) | 0x400000u); break;
        case TPixelFormat::pf32bit:
          bm.SetPixel(x, y, uint32_t(x * 25) | (uint32_t(y * 50) << 8));
          row[x * 4 + 3] = uint8_t(x * 30);
          break;
      }
    }
  if (pf == TPixelFormat::pf32bit) bm.SetAlphaFormat(TAlphaFormat::afDefined);
  return bm;
}

TEST(PngCodec, RoundTripKeepsFormatPaletteAlphaAndPixels) {
  for (TPixelFormat pf : {TPixelFormat::pf1bit, TPixelFormat::pf8bit, TPixelFormat::pf24bit, TPixelFormat::pf32bit}) {
    const TBitmap original = Sample(pf);
    const std::vector<uint8_t> png = MakePng(original);
    ASSERT_EQ(SniffImageFormat(png), ImageFormat::Png);
    ImageHeader header;
    ASSERT_TRUE(ReadImageHeader(ImageFormat::Png, png, 0, header, nullptr));
    EXPECT_EQ(header.Width, 9);
    EXPECT_EQ(header.Height, 5);
    TBitmap decoded;
    std::string error;
    ASSERT_TRUE(DecodePng(png, decoded, &error)) << error;
    EXPECT_EQ(decoded.PixelFormat(), pf);
    EXPECT_EQ(decoded.Palette(), original.Palette());
    EXPECT_EQ(decoded.AlphaFormat(), original.AlphaFormat());
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 9; ++x) ASSERT_EQ(decoded.GetPixel(x, y), original.GetPixel(x, y));
      if (pf == TPixelFormat::pf32bit) {
        EXPECT_EQ(std::vector<uint8_t>(decoded.ScanLine(y), decoded.ScanLine(y) + 36),
                  std::vector<uint8_t>(original.ScanLine(y), original.ScanLine(y) + 36));
      }
    }
  }
}

TEST(PngCodec, OneBitBitmapBecomesTwoEntryPaletteWithoutTransparency) {
  TBitmap stencil(10, 3, TPixelFormat::pf1bit);  // default palette: black, white
  const std::vector<uint8_t> png = MakePng(stencil);
  uint32_t length = 0;
  const size_t plte = FindPngChunk(png, "PLTE", &length);
  ASSERT_NE(plte, 0u);
  EXPECT_EQ(length, 6u);
  EXPECT_EQ(std::vector<uint8_t>(png.begin() + long(plte), png.begin() + long(plte) + 6),
            (std::vector<uint8_t>{0, 0, 0, 255, 255, 255}));
  EXPECT_EQ(FindPngChunk(png, "tRNS"), 0u);
  EXPECT_EQ(png[8 + 8 + 8], 1);  // bit depth
  EXPECT_EQ(png[8 + 8 + 9], 3);  // colour type: palette
}

TEST(PngCodec, PalettePatchedWithoutItsCrcStillDecodes) {
  TBitmap stencil(4, 1, TPixelFormat::pf1bit);
  stencil.ScanLine(0)[0] = 0xA0;  // pixels 0 and 2 use entry 1
  std::vector<uint8_t> png = MakePng(stencil);
  const size_t plte = FindPngChunk(png, "PLTE");
  png[plte + 3] = 0x11, png[plte + 4] = 0x22, png[plte + 5] = 0x33;  // entry 1, CRC left stale
  InsertPngChunk(png, "tRNS", {0x00, 0xFF});                         // entry 0 transparent
  TBitmap decoded;
  std::string error;
  ASSERT_TRUE(DecodePng(png, decoded, &error)) << error;
  EXPECT_EQ(decoded.GetPixel(0, 0), 0x332211u);
  EXPECT_EQ(decoded.Palette()[0].Alpha, 0);
  EXPECT_EQ(decoded.Palette()[1].Alpha, 255);
}

TEST(PngCodec, DamagedFilesFailCleanly) {
  const std::vector<uint8_t> png = MakePng(Sample(TPixelFormat::pf24bit, 64, 64));
  TBitmap out;
  for (size_t cut : {size_t(10), size_t(40), png.size() / 2, png.size() - 20}) {
    const std::vector<uint8_t> part(png.begin(), png.begin() + long(cut));
    std::string error;
    EXPECT_FALSE(DecodePng(part, out, &error)) << "cut at " << cut;
    EXPECT_FALSE(error.empty());
  }
  // A header claiming a huge image is refused before any pixel memory is taken.
  std::vector<uint8_t> huge = png;
  for (size_t at : {size_t(16), size_t(20)}) huge[at] = 0, huge[at + 1] = 0, huge[at + 2] = 0xFF, huge[at + 3] = 0xFF;
  EXPECT_FALSE(DecodePng(huge, out, nullptr));
  EXPECT_EQ(SniffImageFormat(std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}), ImageFormat::Unknown);
}

TEST(JpegCodec, DecodesColourAndGreyImages) {
  const auto color = [](int x, int y) { return uint32_t(x * 4) | (uint32_t(y * 4) << 8) | (uint32_t(128) << 16); };
  const std::vector<uint8_t> jpeg = MakeJpeg(48, 32, color);
  ASSERT_EQ(SniffImageFormat(jpeg), ImageFormat::Jpeg);
  TBitmap rgb;
  std::string error;
  ASSERT_TRUE(DecodeJpeg(jpeg, rgb, &error)) << error;
  EXPECT_EQ(rgb.PixelFormat(), TPixelFormat::pf24bit);
  EXPECT_EQ(rgb.Width(), 48);
  for (auto [x, y] : {std::pair{5, 5}, std::pair{40, 20}, std::pair{24, 30}}) {
    const uint32_t got = rgb.GetPixel(x, y), want = color(x, y);
    for (int shift : {0, 8, 16}) EXPECT_NEAR(int((got >> shift) & 0xFF), int((want >> shift) & 0xFF), 6);
  }

  const std::vector<uint8_t> grey = MakeJpeg(16, 16, [](int x, int) { return uint32_t(x * 16); }, true);
  TBitmap g;
  ASSERT_TRUE(DecodeJpeg(grey, g, nullptr));
  EXPECT_EQ(g.PixelFormat(), TPixelFormat::pf8bit);
  EXPECT_NEAR(int(g.GetPixel(10, 3) & 0xFF), 160, 6);
}

TEST(JpegCodec, HostileHeadersAndTruncationFailOrDecodeWithoutHarm) {
  const std::vector<uint8_t> jpeg = MakeJpeg(64, 64, [](int x, int y) { return uint32_t((x ^ y) * 4); });
  TBitmap out;
  // Truncated data: libjpeg fills the missing part; either way no crash.
  const std::vector<uint8_t> half(jpeg.begin(), jpeg.begin() + long(jpeg.size() / 2));
  if (DecodeJpeg(half, out, nullptr)) {
    EXPECT_EQ(out.Width(), 64);
  }
  EXPECT_FALSE(DecodeJpeg(std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + 20), out, nullptr));
  // A frame header claiming 65500 x 65500 pixels is refused before allocation.
  std::vector<uint8_t> huge = jpeg;
  for (size_t i = 2; i + 8 < huge.size(); ++i)
    if (huge[i] == 0xFF && (huge[i + 1] == 0xC0 || huge[i + 1] == 0xC1)) {
      huge[i + 5] = 0xFF, huge[i + 6] = 0xDC, huge[i + 7] = 0xFF, huge[i + 8] = 0xDC;
      break;
    }
  std::string error;
  EXPECT_FALSE(DecodeJpeg(huge, out, &error));
  EXPECT_FALSE(error.empty());
}

TEST(TiffCodec, ReadsEveryPageOfABilevelFile) {
  TBitmap first(20, 10, TPixelFormat::pf1bit), second(30, 12, TPixelFormat::pf1bit);
  first.ScanLine(0)[0] = 0x80;   // black pixel at (0, 0)
  second.ScanLine(11)[3] = 0x04;  // black pixel at (29, 11)
  const std::vector<uint8_t> tiff = MakeG4Tiff({first, second});
  ASSERT_EQ(SniffImageFormat(tiff), ImageFormat::Tiff);
  ImageHeader header;
  ASSERT_TRUE(ReadImageHeader(ImageFormat::Tiff, tiff, 1, header, nullptr));
  EXPECT_EQ(header.FrameCount, 2u);
  EXPECT_EQ(header.Width, 30);
  EXPECT_FALSE(ReadImageHeader(ImageFormat::Tiff, tiff, 2, header, nullptr));

  TBitmap page;
  std::string error;
  ASSERT_TRUE(DecodeTiff(tiff, 1, page, &error)) << error;
  EXPECT_EQ(page.PixelFormat(), TPixelFormat::pf1bit);
  // Min-is-white: entry 0 white, entry 1 black.
  EXPECT_EQ(page.Palette(), (std::vector<TPaletteEntry>{{255, 255, 255, 255}, {0, 0, 0, 255}}));
  EXPECT_EQ(page.GetPixel(29, 11), 0u);
  EXPECT_EQ(page.GetPixel(28, 11), 0xFFFFFFu);
  ASSERT_TRUE(DecodeTiff(tiff, 0, page, nullptr));
  EXPECT_EQ(page.Width(), 20);
  EXPECT_EQ(page.GetPixel(0, 0), 0u);
  EXPECT_FALSE(DecodeTiff(tiff, 2, page, nullptr));
}

TEST(TiffCodec, ReadsColourPagesAndRejectsDamage) {
  const auto color = [](int x, int y) { return uint32_t(x * 10) | (uint32_t(y * 20) << 8) | 0x330000u; };
  const std::vector<uint8_t> tiff = MakeRgbTiff(7, 4, color);
  TBitmap page;
  std::string error;
  ASSERT_TRUE(DecodeTiff(tiff, 0, page, &error)) << error;
  EXPECT_EQ(page.PixelFormat(), TPixelFormat::pf24bit);
  EXPECT_EQ(page.GetPixel(6, 3), color(6, 3));
  const std::vector<uint8_t> cut(tiff.begin(), tiff.begin() + 12);
  EXPECT_FALSE(DecodeTiff(cut, 0, page, &error));
}

}  // namespace
}  // namespace pdf::gfx
