/*
 * Tests how the canvas draws encoded images and bitmaps. It covers placement by three corner
 * points, including flipped placement, nearest-neighbour sampling, page choice in multi-page
 * TIFFs, chroma keys, palette stencils with a tRNS chunk, the reduced bitmap model and
 * ConvertStream between formats. Images are built in memory with the codec test helpers and drawn
 * onto a CanvasPage. Results are checked pixel by pixel through page.At, or through calls the Spy
 * records when the page uses SpySettings. The stream overloads must read from the stream's current
 * position and put it back there.
 */
#include <gtest/gtest.h>

#include "pdf/canvas/gfx/codec_test_util.h"
#include "pdf/canvas/picasso.h"
#include "pdf/canvas/picasso_test_util.h"

namespace pdf {
namespace {

using gfx::testing::FindPngChunk;
using gfx::testing::InsertPngChunk;
using gfx::testing::MakeG4Tiff;
using gfx::testing::MakePng;
using testing::CanvasPage;
using testing::DefaultSettings;
using testing::Spy;
using testing::SpySettings;

constexpr uint32_t kWhite = 0xFFFFFF, kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000;

// 2 x 2: red, green / blue, white.
TBitmap Quad() {
  TBitmap bm(2, 2, TPixelFormat::pf24bit);
  bm.SetPixel(0, 0, kRed);
  bm.SetPixel(1, 0, kGreen);
  bm.SetPixel(0, 1, kBlue);
  bm.SetPixel(1, 1, kWhite);
  return bm;
}

TEST(PicassoImage, PointsPlaceUprightAndFlippedImagesWithNearestNeighbour) {
  CanvasPage page(SpySettings());
  TPDFPicasso& c = page.canvas;
  const std::vector<uint8_t> png = MakePng(Quad());
  // Clears whatever the spy recorded while the page was set up, so only the modes set by the draw
  // below are compared.
  Spy().modes.clear();
  // The three points give the upper-left (0,0), upper-right (100,0) and lower-left (0,50) corners.
  // That makes a 100 by 50 rectangle, so each of the 2 by 2 source pixels covers 50 by 25 device
  // pixels.
  c.DrawAnyImagePoints(0, 0, 100, 0, 0, 50, png);
  // The spy lists every mode the draw sets, in order: two groups of three, and the whole sequence
  // must match.
  EXPECT_EQ(Spy().modes, (std::vector<std::pair<std::string, int>>{{"smoothing", 3},
                                                                    {"interpolation", 5},
                                                                    {"offset", 4},
                                                                    {"smoothing", 4},
                                                                    {"interpolation", 4},
                                                                    {"offset", 4}}));
  EXPECT_EQ(page.At(25, 12), kRed);
  EXPECT_EQ(page.At(75, 12), kGreen);
  EXPECT_EQ(page.At(25, 37), kBlue);
  // (49,24) is the last device pixel of red's 50 by 25 cell and (50,25) the first of white's, so
  // the colour changes in one step with nothing mixed between.
  EXPECT_EQ(page.At(49, 24), kRed);  // no blending between pixels
  EXPECT_EQ(page.At(50, 25), kWhite);

  // Here the upper corners lie at y 100 and the lower-left at y 50, so source row 0 lands at the
  // bottom: red at y 87, with blue above it at y 62.
  c.DrawAnyImagePoints(0, 100, 100, 100, 0, 50, png);  // upper corners below the lower one: upside down
  EXPECT_EQ(page.At(25, 87), kRed);
  EXPECT_EQ(page.At(25, 62), kBlue);
}

TEST(PicassoImage, PagesOfMultiPageImages) {
  TBitmap first(4, 4, TPixelFormat::pf1bit), second(4, 4, TPixelFormat::pf1bit);
  // In 1-bit bitmaps a set bit is black, and 0xF0 sets the four leftmost pixels of each row.
  for (int y = 0; y < 4; ++y) second.ScanLine(y)[0] = 0xF0;  // second page all black
  const std::vector<uint8_t> tiff = MakeG4Tiff({first, second});
  const struct {
    int page;
    uint32_t want;
  } cases[] = {{0, kWhite}, {1, kWhite}, {2, 0}, {3, kRed}};
  for (const auto& k : cases) {
    CanvasPage page(DefaultSettings());
    // Filling the clipping path red first makes an image that was not drawn show up as red.
    page.canvas.SetFillColor(kRed);
    page.canvas.FillClippingPath();
    page.canvas.DrawAnyImage(10, 10, 40, 40, tiff, k.page, false);
    EXPECT_EQ(page.At(30, 30), k.want) << "page " << k.page;
  }
}

TEST(PicassoImage, ChromaKeyMakesItsColourRangeTransparent) {
  CanvasPage page(DefaultSettings());
  page.canvas.SetFillColor(0x808080);
  page.canvas.FillClippingPath();
  // The low and high keys are both 0x00FFFFFF, so only pure white is removed and the grey fill
  // shows in the lower-right cell.
  page.canvas.DrawAnyImagePointsChroma(0, 0, 100, 0, 0, 100, MakePng(Quad()), 2, 2, 0x00FFFFFF, 0x00FFFFFF);
  EXPECT_EQ(page.At(25, 25), kRed);
  EXPECT_EQ(page.At(75, 25), kGreen);
  EXPECT_EQ(page.At(75, 75), 0x808080u);  // the white pixel is keyed out
}

TEST(PicassoImage, StencilPaletteImagesPaintOnlyTheirOpaqueEntry) {
  // The way stencils reach the canvas: a 1-bit bitmap converted to a palette
  // PNG, its second entry recoloured and the first made transparent.
  TBitmap stencil(2, 1, TPixelFormat::pf1bit);
  // Bits run from the most significant end, so 0x40 sets pixel 1 of row 0 (the right one) and
  // leaves pixel 0 clear.
  stencil.ScanLine(0)[0] = 0x40;  // the right pixel is painted
  CanvasPage page(DefaultSettings());
  std::vector<uint8_t> png;
  // The 1-bit bitmap becomes a palette PNG with two PLTE entries of three bytes each, hence the
  // length of 6 checked below.
  ASSERT_TRUE(page.canvas.ConvertStream(stencil.SaveToBytes(), png, page.canvas.PNGEncoderGUID()));
  uint32_t length = 0;
  const size_t plte = FindPngChunk(png, "PLTE", &length);
  ASSERT_EQ(length, 6u);
  // The decoder has to accept the chunk even though its CRC no longer matches the changed bytes.
  png[plte + 3] = 0x00, png[plte + 4] = 0x80, png[plte + 5] = 0xFF;  // entry 1: orange, CRC left stale
  // Under the PNG tRNS rules entry 0 gets alpha 0 and entry 1 gets alpha 255, so only the painted
  // pixel is opaque and the left half keeps the page's white.
  InsertPngChunk(png, "tRNS", {0x00, 0xFF});
  page.canvas.DrawAnyImagePoints(0, 0, 100, 0, 0, 100, png);
  EXPECT_EQ(page.At(25, 50), kWhite);
  EXPECT_EQ(page.At(75, 50), 0xFF8000u);
}

TEST(PicassoImage, BitmapsIntoRectanglesInBothModels) {
  CanvasPage page(DefaultSettings());
  // In the full model a 2 by 2 rectangle at (10,10) maps each bitmap pixel to exactly one device
  // pixel.
  page.canvas.DrawImage(10, 10, 2, 2, Quad());
  EXPECT_EQ(page.At(10, 10), kRed);
  EXPECT_EQ(page.At(11, 10), kGreen);
  EXPECT_EQ(page.At(11, 11), kWhite);
  EXPECT_EQ(page.At(12, 12), kWhite);

  TBitmap target(60, 20, TPixelFormat::pf24bit);
  target.Fill(0);
  {
    // A reduced-model canvas drawing straight into target; it is scoped so that it is destroyed
    // before target is read.
    TPDFPicasso reduced;
    reduced.UseGDIModel(target);
    TBitmap white(4, 4, TPixelFormat::pf24bit);
    white.Fill(kWhite);
    reduced.DrawImage(10.5, 0, 20, 10, white);  // Round(10.5) = 10, Round(30.5) = 30
    const std::vector<uint8_t> png = MakePng(white);
    // All three encoded-image calls cover x 40 to 50, and the check at (45,5) expects none of them
    // to draw anything in this model.
    reduced.DrawAnyImage(40, 0, 10, 10, png, 1, false);
    reduced.DrawAnyImagePoints(40, 0, 50, 0, 40, 10, png);
    reduced.DrawAnyImagePointsChroma(40, 0, 50, 0, 40, 10, png, 4, 4, 0, 0);
  }
  // Columns 10 to 29 and rows 0 to 9 are white. Columns 9 and 30 lie outside the rounded edges,
  // and row 10 lies below the height of 10.
  EXPECT_EQ(target.GetPixel(9, 5), 0u);
  EXPECT_EQ(target.GetPixel(10, 5), kWhite);
  EXPECT_EQ(target.GetPixel(29, 9), kWhite);
  EXPECT_EQ(target.GetPixel(30, 5), 0u);
  EXPECT_EQ(target.GetPixel(20, 10), 0u);
  EXPECT_EQ(target.GetPixel(45, 5), 0u);  // encoded images need the full model
}

TEST(PicassoImage, ConvertStream) {
  CanvasPage page(DefaultSettings());
  TPDFPicasso& c = page.canvas;
  TBitmap a(5, 3, TPixelFormat::pf1bit);
  a.ScanLine(1)[0] = 0x80;
  const std::vector<uint8_t> tiff = MakeG4Tiff({a});
  std::vector<uint8_t> bmp;
  // The single set bit, pixel 0 of row 1, comes back black after the TIFF-to-BMP conversion, and
  // its neighbour comes back white.
  ASSERT_TRUE(c.ConvertStream(tiff, bmp, c.BMPEncoderGUID()));
  TBitmap back;
  back.LoadFromBytes(bmp);
  EXPECT_EQ(back.GetPixel(0, 1), 0u);
  EXPECT_EQ(back.GetPixel(1, 1), kWhite);

  std::vector<uint8_t> out = {1, 2, 3};
  const std::vector<uint8_t> junk(200, 0x5A);
  // Bytes that are not an image make the call fail, and out keeps its old contents instead of
  // being cleared.
  EXPECT_FALSE(c.ConvertStream(junk, out, c.PNGEncoderGUID()));
  EXPECT_EQ(out, (std::vector<uint8_t>{1, 2, 3}));
  // An empty encoder GUID also fails.
  EXPECT_FALSE(c.ConvertStream(tiff, out, TGUID{}));

  // A PNG converted to PNG is handed on unchanged.
  const std::vector<uint8_t> png = MakePng(Quad());
  ASSERT_TRUE(c.ConvertStream(png, out, c.PNGEncoderGUID()));
  EXPECT_EQ(out, png);
}

TEST(PicassoImage, StreamsAreReadFromTheirPositionAndLeftThere) {
  CanvasPage page(DefaultSettings());
  TPDFPicasso& c = page.canvas;
  const std::vector<uint8_t> png = MakePng(Quad());
  TMemoryStream input;
  input.WriteBytes("head");
  input.WriteBuffer(png.data(), int64_t(png.size()));
  // Position 4 is just past the "head" prefix, where the PNG starts.
  input.SetPosition(4);
  c.DrawAnyImagePoints(0, 0, 100, 0, 0, 100, input);
  // The position is back at 4 after the draw, so the same stream feeds each later call.
  EXPECT_EQ(input.GetPosition(), 4);
  EXPECT_EQ(page.At(25, 25), kRed);
  c.SetFillColor(0x808080);
  c.FillClippingPath();
  // Key values use the opposite byte order to kRed and kBlue: 0x000000FF removes the blue pixel at
  // lower left and leaves green in place.
  c.DrawAnyImagePointsChroma(0, 0, 100, 0, 0, 100, input, 2, 2, 0x000000FF, 0x000000FF);  // keys blue out
  EXPECT_EQ(page.At(25, 75), 0x808080u);
  EXPECT_EQ(page.At(75, 25), kGreen);
  c.DrawAnyImage(0, 0, 2, 2, input, 1, true);
  EXPECT_EQ(page.At(0, 1), kBlue);

  TMemoryStream output;
  output.WriteBytes("xy");
  // The BMP is written after the two bytes already in output, so it is loaded back from offset 2.
  ASSERT_TRUE(c.ConvertStream(input, output, c.BMPEncoderGUID()));
  output.SetPosition(2);
  TBitmap back;
  back.LoadFromStream(output);
  EXPECT_EQ(back.GetPixel(1, 0), kGreen);
  input.SetPosition(0);  // the data does not start at the position: no image
  TMemoryStream untouched;
  EXPECT_FALSE(c.ConvertStream(input, untouched, c.BMPEncoderGUID()));
  // The failed conversion writes nothing to the output stream.
  EXPECT_EQ(untouched.GetSize(), 0);
}

}  // namespace
}  // namespace pdf
