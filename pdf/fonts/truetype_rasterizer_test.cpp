#include "pdf/fonts/truetype_rasterizer.h"

#include <gtest/gtest.h>

#include "pdf/fonts/font_test_util.h"

namespace pdf {
namespace {

using namespace fonttest;

constexpr TPDFXForm kIdentity{1, 0, 0, 1, 0, 0};

std::string Square(int size) { return SimpleGlyph({{{0, 0, true}, {size, 0, true}, {size, size, true}, {0, size, true}}}); }

// Glyphs: 0 .notdef, 1 "A", 2 "B", 3 "dingbat", 4 "euro", 5 "sym", then 36
// for the code - 29 width rule; a (3,1) cmap for A, U+2701 and U+20AC.
FontSpec RulesFont() {
  FontSpec spec;
  spec.unitsPerEm = 2000;
  for (int g = 0; g < 40; ++g) spec.glyphs.push_back(g == 0 ? "" : Square(100 + g));
  for (int g = 0; g < 40; ++g) spec.advances.push_back(static_cast<uint16_t>(20 * g));
  std::vector<std::string> names(40);
  std::vector<int> standard(40, -1);
  names[0] = ".notdef";
  standard[0] = 0;
  names[1] = "A";
  standard[1] = 36;
  names[2] = "B";
  standard[2] = 37;
  names[3] = "dingbat";
  names[4] = "euro";
  names[5] = "sym";
  for (int g = 6; g < 40; ++g) names[size_t(g)] = "g" + std::to_string(g);
  spec.post = Post2(names, standard);
  spec.cmap = Cmap({{3, 1, Format4({{0x41, 0x41, int16_t(1 - 0x41)}, {0x2701, 0x2701, int16_t(3 - 0x2701)},
                                    {0x20AC, 0x20AC, int16_t(4 - 0x20AC)}})},
                    {3, 0, Format4({{0xF041, 0xF041, int16_t(5 - 0xF041)}})}});
  return spec;
}

TEST(TrueTypeRasterizer, GlyphNameRules) {
  TPDFTrueTypeRasterizer2 r;
  ASSERT_TRUE(r.LoadFromProgram(BuildFont(RulesFont())));
  struct Case {
    const char* name;
    int32_t glyph;
  };
  const Case cases[] = {
      {"GID:65", 65},   // not checked against the glyph count
      {"GID:x", 0},     // no number
      {"U+0041", 1},    // (3,1) cmap
      {"PS:dingbat", 3},
      {"A", 1},         // the glyph list value through (3,1)
      {"a1", 3},        // ZapfDingbats name: U+2701
      {"uni20AC", 4},
      {"euro", 4},      // post name
      {"g7", 7},
      {"nosuchname", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(r.GlyphIndexOf(c.name), c.glyph) << c.name;
  // A symbolic font answers "CID:n" through the (3,0) cmap's low byte.
  EXPECT_EQ(r.GlyphIndexOf("CID:65"), -1);
  r.SetFlags(4);
  EXPECT_EQ(r.GlyphIndexOf("CID:65"), 5);
}

TEST(TrueTypeRasterizer, UnicodeNamesFallBackToPostNamesWithoutAUnicodeCmap) {
  FontSpec spec = RulesFont();
  spec.cmap = Cmap({{1, 0, Format0({{'A', 2}})}});
  TPDFTrueTypeRasterizer2 r;
  ASSERT_TRUE(r.LoadFromProgram(BuildFont(spec)));
  EXPECT_EQ(r.GlyphIndexOf("U+0041"), 1);  // post name "A"
  EXPECT_EQ(r.GlyphIndexOf("A"), 2);       // (1,0) cmap of 256 codes: MacRoman code of "A"
}

TEST(TrueTypeRasterizer, WidthsByNameOrMacintoshOrder) {
  TPDFTrueTypeRasterizer2 r;
  ASSERT_TRUE(r.LoadFromProgram(BuildFont(RulesFont())));
  TPDFCharsetNames names;
  names.fill("");
  names['B'] = "B";      // post name: glyph 2
  names['C'] = "C";      // no such name: glyph 67 - 29 = 38
  names[10] = "nope";    // below 29 without a name: unchanged
  TPDFCharsetWidths widths;
  widths.fill(-1);
  r.GetWidths(names, widths);
  EXPECT_EQ(widths['B'], 20 * 2 * 1000 / 2000);
  EXPECT_EQ(widths['C'], 20 * 38 * 1000 / 2000);
  EXPECT_EQ(widths[10], -1);
}

TEST(TrueTypeRasterizer, ShapesAreConvertedOnceAndReplayedThroughTheOffsetAndMatrix) {
  TPDFTrueTypeRasterizer2 r;
  ASSERT_TRUE(r.LoadFromProgram(BuildFont(RulesFont())));
  RecordingCanvas first, second;
  EXPECT_TRUE(r.RenderToCanvas(0, 0, first, kIdentity, "A", TPDFEncodingVector::peStandard));
  EXPECT_TRUE(r.RenderToCanvas(10, 20, second, {2, 0, 0, 2, 5, 5}, "A", TPDFEncodingVector::peStandard));
  EXPECT_EQ(r.ConversionCount(), 1);
  // Glyph 1 is a square of 101 units at 2000 per em: 50.5 glyph units.
  EXPECT_EQ(first.commands.front(), "M 0 0");
  EXPECT_EQ(first.commands[2], "L 50.5 50.5");
  EXPECT_EQ(second.commands.front(), "M 25 45");    // (0 + 10, 0 + 20) * 2 + 5
  EXPECT_EQ(second.commands[2], "L 126 146");
  // An unknown name draws nothing and still answers true.
  RecordingCanvas none;
  EXPECT_TRUE(r.RenderToCanvas(0, 0, none, kIdentity, "nosuchname", TPDFEncodingVector::peStandard));
  EXPECT_TRUE(none.commands.empty());
}

TEST(TrueTypeRasterizer, AFontWithoutGlyphsDrawsNothing) {
  TPDFTrueTypeRasterizer2 r;
  EXPECT_FALSE(r.LoadFromProgram("not a font"));
  RecordingCanvas canvas;
  EXPECT_FALSE(r.RenderToCanvas(0, 0, canvas, kIdentity, "A", TPDFEncodingVector::peStandard));
}

TEST(TrueTypeRasterizer, ContourStartsAndOffCurvePoints) {
  FontSpec spec;
  spec.glyphs = {
      "",
      // First point off-curve, last on-curve: the contour starts at the last point.
      SimpleGlyph({{{0, 100, false}, {100, 100, true}, {100, 0, true}}}),
      // Two consecutive off-curve points: a curve through their midpoint.
      SimpleGlyph({{{0, 0, true}, {0, 100, false}, {100, 100, false}, {100, 0, true}}}),
      // A second contour that starts off-curve, all its points off-curve.
      SimpleGlyph({{{0, 0, true}, {10, 0, true}, {10, 10, true}},
                   {{100, 0, false}, {200, 0, false}, {200, 100, false}, {100, 100, false}}}),
  };
  TPDFTrueTypeRasterizer2 r;
  ASSERT_TRUE(r.LoadFromProgram(BuildFont(spec)));
  RecordingCanvas a, b, c;
  r.RenderToCanvas(0, 0, a, kIdentity, "GID:1", TPDFEncodingVector::peStandard);
  EXPECT_EQ(a.commands, (std::vector<std::string>{"M 100 0", "Q 0 100 100 100", "L 100 0", "Z"}));
  r.RenderToCanvas(0, 0, b, kIdentity, "GID:2", TPDFEncodingVector::peStandard);
  EXPECT_EQ(b.commands, (std::vector<std::string>{"M 0 0", "Q 0 100 50 100", "Q 100 100 100 0", "L 0 0", "Z"}));
  r.RenderToCanvas(0, 0, c, kIdentity, "GID:3", TPDFEncodingVector::peStandard);
  ASSERT_GE(c.commands.size(), 6u);
  EXPECT_EQ(c.commands[5], "M 100 50");  // the midpoint of the first and last points
  EXPECT_EQ(c.commands.back(), "Z");
}

TEST(TrueTypeRasterizer, CompositesScaleAndStopAtSelfReferences) {
  FontSpec spec;
  spec.glyphs = {
      "",
      Square(100),
      CompositeGlyph({{1, 50, 0, 8, {0x2000}}}),  // half size, moved by 50
      CompositeGlyph({{3, 0, 0, 0, {}}}),        // itself
      CompositeGlyph({{5, 0, 0, 0, {}}, {1, 0, 0, 0, {}}}),  // 5 -> 4 -> 5 ...
      CompositeGlyph({{4, 0, 0, 0, {}}}),
  };
  TPDFTrueTypeRasterizer2 r;
  ASSERT_TRUE(r.LoadFromProgram(BuildFont(spec)));
  RecordingCanvas half, self, loop;
  r.RenderToCanvas(0, 0, half, kIdentity, "GID:2", TPDFEncodingVector::peStandard);
  EXPECT_EQ(half.commands, (std::vector<std::string>{"M 50 0", "L 100 0", "L 100 50", "L 50 50", "L 50 0", "Z"}));
  r.RenderToCanvas(0, 0, self, kIdentity, "GID:3", TPDFEncodingVector::peStandard);
  EXPECT_TRUE(self.commands.empty());
  r.RenderToCanvas(0, 0, loop, kIdentity, "GID:4", TPDFEncodingVector::peStandard);
  EXPECT_EQ(loop.commands.size(), 6u * TPDFTrueTypeRasterizer2::kMaxCompositeDepth / 2);
}

// The glyph's origin comes from the hmtx left side bearing: a box written
// at x 80 with a bearing of 0 is drawn from x 0, as FreeType places it.
TEST(TrueTypeRasterizer, TheLeftSideBearingPlacesTheOutline) {
  struct Case {
    std::vector<int16_t> bearings;
    const char* start;
  } const cases[] = {
      {{}, "M 80 0"},          // bearing = xMin: the points as written
      {{0, 0}, "M 0 0"},       // bearing 0: moved left by xMin
      {{0, 30}, "M 30 0"},
      {{0}, "M 80 0"},         // no bearing for the glyph: left as it is
  };
  for (const auto& c : cases) {
    FontSpec spec;
    spec.glyphs = {"", SimpleGlyph({{{80, 0, true}, {180, 0, true}, {180, 100, true}}})};
    spec.advances = {500};
    spec.bearings = c.bearings;
    if (c.bearings.size() != 1) spec.advances.push_back(500);
    TPDFTrueTypeRasterizer2 r;
    ASSERT_TRUE(r.LoadFromProgram(BuildFont(spec)));
    RecordingCanvas canvas;
    r.RenderToCanvas(0, 0, canvas, kIdentity, "GID:1", TPDFEncodingVector::peStandard);
    ASSERT_FALSE(canvas.commands.empty());
    EXPECT_EQ(canvas.commands.front(), c.start) << c.bearings.size();
  }
}

TEST(TrueTypeRasterizer, InstalledFontsAndTheArialRetry) {
  TPDFTrueTypeRasterizer2 r;
  sysfont::FontRequest font;
  font.family = "Times New Roman";
  font.bold = true;
  ASSERT_TRUE(r.LoadFromFont(font));
  EXPECT_EQ(r.SystemFamily(), "Liberation Serif");
  EXPECT_FALSE(r.HasCFFTable());
  EXPECT_GT(r.GlyphIndexOf("A"), 0);
  RecordingCanvas canvas;
  EXPECT_TRUE(r.RenderToCanvas(0, 0, canvas, kIdentity, "A", TPDFEncodingVector::peStandard));
  EXPECT_FALSE(canvas.commands.empty());
}

}  // namespace
}  // namespace pdf
