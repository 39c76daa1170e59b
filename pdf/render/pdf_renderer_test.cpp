#include "pdf/render/pdf_renderer.h"

#include <gtest/gtest.h>

#include "pdf/render/render_fixture_util.h"

namespace pdf {
namespace {

using testing::OnePageFile;
using testing::RenderThroughFacade;
using testing::StreamObject;

// A cell of 20 points: a blue square with an antialiased diagonal, the rest
// left transparent.
const char kCell[] = "0 0 1 rg 0 0 10 10 re f 0 0.6 0 rg 10 10 m 20 13 l 13 20 l f";
const char kTiling[] = "/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 20 20] /XStep 20 /YStep 20 /Resources << >>";
const char kUncoloured[] = "/PatternType 1 /PaintType 2 /TilingType 1 /BBox [0 0 20 20] /XStep 20 /YStep 20 /Resources << >>";

TRGBPicture Render(const std::string& Resources, const std::string& Content, const std::vector<std::string>& Objects) {
  std::string error;
  TRGBPicture p = RenderThroughFacade(OnePageFile("", "/Resources << " + Resources + " >>", Content, Objects), 72, error);
  EXPECT_EQ(error, "");
  return p;
}

TEST(PatternTiles, ATileReusedPaintsAsATileMadeAfresh) {
  // On a red page, one pattern fills two areas (its tile is made once and
  // reused); then two patterns of the same cell fill one area each.
  const std::string page = "1 0 0 rg 0 0 200 200 re f /Pattern cs ";
  const TRGBPicture reused = Render("/Pattern << /T 5 0 R >>", page + "/T scn 0 0 100 200 re f /T scn 100 0 100 200 re f",
                                    {StreamObject(kTiling, kCell)});
  const TRGBPicture afresh =
      Render("/Pattern << /T 5 0 R /U 6 0 R >>", page + "/T scn 0 0 100 200 re f /U scn 100 0 100 200 re f",
             {StreamObject(kTiling, kCell), StreamObject(kTiling, kCell)});
  ASSERT_EQ(reused.Width, 200);
  ASSERT_EQ(reused.Height, 200);
  EXPECT_TRUE(reused.Pixels == afresh.Pixels);
  // The cell's colours exactly, and the page through its transparent part
  // (row 0 is the top: cell y 15 is page row 200 - 15 - 1).
  for (int x : {5, 125}) {
    EXPECT_EQ(reused.At(x, 194, 0), 0);
    EXPECT_EQ(reused.At(x, 194, 2), 255);
    EXPECT_EQ(reused.At(x, 184, 0), 255);
    EXPECT_EQ(reused.At(x, 184, 1), 0);
  }

  // An uncoloured pattern in two colours gets a tile for each.
  const std::string space = "/ColorSpace << /PCS [/Pattern /DeviceRGB] >> ";
  const TRGBPicture twoColours =
      Render(space + "/Pattern << /T 5 0 R >>",
             "/PCS cs 0 0 1 /T scn 0 0 100 200 re f 1 1 0 /T scn 100 0 100 200 re f 0 0 1 /T scn 0 0 20 20 re f",
             {StreamObject(kUncoloured, kCell)});
  const TRGBPicture separate =
      Render(space + "/Pattern << /T 5 0 R /U 6 0 R >>",
             "/PCS cs 0 0 1 /T scn 0 0 100 200 re f 1 1 0 /U scn 100 0 100 200 re f 0 0 1 /T scn 0 0 20 20 re f",
             {StreamObject(kUncoloured, kCell), StreamObject(kUncoloured, kCell)});
  EXPECT_TRUE(twoColours.Pixels == separate.Pixels);
  EXPECT_EQ(twoColours.At(5, 194, 2), 255);    // blue
  EXPECT_EQ(twoColours.At(125, 194, 0), 255);  // yellow
  EXPECT_EQ(twoColours.At(125, 194, 2), 0);
  EXPECT_EQ(twoColours.At(125, 184, 2), 255);  // white page through the gaps
}

TEST(PatternTiles, AReducedTileAveragesTheAreaEachPixelCovers) {
  // A tile of Width x Height whose first Opaque columns are opaque black
  // (premultiplied: alpha 255, colour 0) and the rest transparent, reduced
  // to Target pixels a side: the alpha of each target column.
  struct Case {
    int Width, Height, Opaque, Target;
    std::vector<int> Alpha;
  } cases[] = {
      {4, 4, 4, 2, {255, 255}},
      {10, 10, 2, 1, {51}},             // a fifth of the pixel
      {35, 35, 5, 4, {146, 0, 0, 0}},   // 5 of the 8.75 columns the first pixel covers
      {30, 20, 14, 3, {255, 102, 0}},   // the middle pixel four tenths covered
      {7, 7, 7, 7, {255, 255, 255, 255, 255, 255, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Width) + " to " + std::to_string(c.Target));
    TBitmap tile(c.Width, c.Height, TPixelFormat::pf32bit);
    tile.SetAlphaFormat(TAlphaFormat::afPremultiplied);
    for (int y = 0; y < c.Height; ++y)
      for (int x = 0; x < c.Opaque; ++x) tile.ScanLine(y)[x * 4 + 3] = 255;
    const TBitmap reduced = TPDFRenderer::ReducedTile(tile, c.Target, c.Target);
    ASSERT_EQ(reduced.Width(), c.Target);
    ASSERT_EQ(reduced.Height(), c.Target);
    EXPECT_EQ(reduced.AlphaFormat(), TAlphaFormat::afPremultiplied);
    for (int y = 0; y < c.Target; ++y)
      for (int x = 0; x < c.Target; ++x) {
        const uint8_t* px = reduced.ScanLine(y) + x * 4;
        EXPECT_EQ(px[3], c.Alpha[size_t(x)]) << x << "," << y;
        EXPECT_EQ(px[0], 0);
      }
  }
}

}  // namespace
}  // namespace pdf
