#include "pdf/images/pdf_image_pixels.h"

#include <gtest/gtest.h>

namespace pdf {
namespace {

TEST(ImagePixels, WholeReductions) {
  struct Case {
    int side;
    double drawn;
    int factor;
  } cases[] = {{1000, 100, 10}, {1000, 101, 9}, {1000, 999, 1}, {1000, 2000, 1}, {1000, 0, 1},
               {1000, -5, 1},   {1000, 0.25, 1000}, {1, 0.1, 1}};
  for (const Case& c : cases) EXPECT_EQ(WholeReduction(c.side, c.drawn), c.factor) << c.side << " " << c.drawn;
}

TEST(ImagePixels, BoxReductionAveragesBlocksAndPartialEdges) {
  // 5 x 3 grey values reduced by 2 x 2: the last column and row are blocks
  // of their own.
  TBoxReducer reducer(5, 3, 2, 2, 1);
  const uint8_t rows[3][5] = {{0, 255, 10, 20, 7}, {255, 0, 30, 40, 9}, {100, 200, 50, 50, 250}};
  for (const auto& row : rows) reducer.AddRow(row);
  const TBitmap out = reducer.Result();
  ASSERT_EQ(out.Width(), 3);
  ASSERT_EQ(out.Height(), 2);
  EXPECT_EQ(out.PixelFormat(), TPixelFormat::pf8bit);
  const uint8_t expected[2][3] = {{128, 25, 8}, {150, 50, 250}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(out.ScanLine(y)[x], expected[y][x]) << x << "," << y;
}

TEST(ImagePixels, BoxReductionOfEachFormat) {
  // One-bit black and white: grey.
  TBitmap bilevel(4, 2, TPixelFormat::pf1bit);
  bilevel.ScanLine(0)[0] = 0xA0, bilevel.ScanLine(1)[0] = 0x50;
  TBitmap grey = ReduceBitmapBox(bilevel, 2, 2);
  EXPECT_EQ(grey.PixelFormat(), TPixelFormat::pf8bit);
  EXPECT_EQ(grey.GetPixel(0, 0), 0x808080u);
  // A palette with a transparent entry keeps its alpha.
  TBitmap stencil(2, 1, TPixelFormat::pf1bit);
  stencil.SetPalette({TPaletteEntry{0, 0, 255, 0}, TPaletteEntry{0, 0, 255, 255}});
  stencil.ScanLine(0)[0] = 0x80;
  TBitmap alpha = ReduceBitmapBox(stencil, 2, 1);
  ASSERT_EQ(alpha.PixelFormat(), TPixelFormat::pf32bit);
  EXPECT_EQ(alpha.AlphaFormat(), TAlphaFormat::afDefined);
  EXPECT_EQ(alpha.ScanLine(0)[3], 128);
  EXPECT_EQ(alpha.ScanLine(0)[2], 255);
  // Colour pixels average per channel.
  TBitmap colour(2, 1, TPixelFormat::pf24bit);
  colour.SetPixel(0, 0, 0x0000FF);
  colour.SetPixel(1, 0, 0xFF0000);
  EXPECT_EQ(ReduceBitmapBox(colour, 2, 1).GetPixel(0, 0), 0x800080u);
}

TEST(ImagePixels, DecodeTables) {
  EXPECT_TRUE(DecodeByteTables("", 3).empty());
  EXPECT_TRUE(DecodeByteTables("[0 1 0 1 0 1]", 3).empty());
  EXPECT_TRUE(DecodeByteTables("[1 0]", 3).empty());  // too short
  const auto inverted = DecodeByteTables("[1 0 0 1 0.5 1]", 3);
  ASSERT_EQ(inverted.size(), 3u);
  EXPECT_EQ(inverted[0][0], 255);
  EXPECT_EQ(inverted[0][255], 0);
  EXPECT_EQ(inverted[1][77], 77);
  EXPECT_EQ(inverted[2][0], 128);
  EXPECT_EQ(inverted[2][255], 255);
}

}  // namespace
}  // namespace pdf
