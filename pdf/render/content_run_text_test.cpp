// Text showing on a recording canvas: the advance maths, the render modes
// with the text clip, hidden optional content, Type 3 glyphs.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "pdf/fonts/font_collection.h"
#include "pdf/render/content_run.h"
#include "pdf/render/render_test_util.h"

namespace pdf {
namespace {

using Strings = std::vector<std::string>;

// Widths of a simple font from code 32 to 98: blank 250, A 500, B 700,
// a 400, b 600, the rest 0.
std::string SimpleWidths() {
  std::string w = "[";
  for (int c = 32; c <= 98; ++c) {
    int v = 0;
    if (c == 32) v = 250;
    if (c == 'A') v = 500;
    if (c == 'B') v = 700;
    if (c == 'a') v = 400;
    if (c == 'b') v = 600;
    w += std::to_string(v) + " ";
  }
  return w + "]";
}

std::string CompositeFont(const char* Encoding) {
  return std::string("<< /Type /Font /Subtype /Type0 /BaseFont /Comp /Encoding /") + Encoding +
         " /DescendantFonts [<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Comp "
         "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> "
         "/DW 1000 /W [32 [500] 65 [600]] >>] >>";
}

std::string Type3Font(const char* Matrix) {
  return std::string("<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix ") + Matrix +
         " /CharProcs << /a 10 0 R /s 11 0 R >> /Encoding << /Type /Encoding /Differences [97 /a /s] >> "
         "/FirstChar 97 /LastChar 98 /Widths [1000 500] >>";
}

struct TextRunner : testing::ContentRunner {
  TPDFFontCollection Fonts;
  TextRunner() {
    Fonts.SetInstallFonts(true);
    Renderer.FFontCol = &Fonts;
    DefineStream(10, "<< >>", "1000 0 0 0 1000 1000 d1 0 0 1000 1000 re f");
    // A glyph that shows text in its own font.
    DefineStream(11, "<< >>", "0 0 0 0 500 500 d1 0 0 m 500 500 l S BT /T3 1 Tf (ab) Tj ET");
  }
  std::string Resources() const {
    return "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica /FirstChar 32 /LastChar 98 "
           "/Widths " +
           SimpleWidths() + " >> /F#202 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica /FirstChar 65 "
           "/LastChar 65 /Widths [900] >> /F0 " +
           CompositeFont("Identity-H") + " /FV " + CompositeFont("Identity-V") + " /T3 " +
           Type3Font("[0.001 0 0 0.001 0 0]") + " /T3Z " + Type3Font("[0 0 0 0.001 0 0]") + " >> >>";
  }
  // The text state after the content.
  TPDFGraphicsState Show(const std::string& Content) {
    TPDFDictionary* page = Page(Content, Resources());
    Renderer.FPageDict = page;
    Renderer.CanvasMat = IdentityXForm();
    TPDFContentRun run(Renderer, Canvas, page, {}, nullptr);
    run.Run();
    return run.State();
  }
};

TEST(TextShowing, AdvanceMaths) {
  struct Case {
    const char* content;
    double dx, dy;
  } cases[] = {
      {"/F1 10 Tf (A) Tj", 5, 0},
      // Tc for each byte, Tw for the blank.
      {"/F1 10 Tf 1 Tc 2 Tw (a b) Tj", (400 + 250 + 600) / 100.0 + 3 + 2, 0},
      // Tz applies once to the glyphs, the spacing and the adjustment.
      {"/F1 10 Tf 50 Tz [(A) -1000 (a)] TJ", (500 + 1000 + 400) / 100.0 * 0.5, 0},
      {"/F1 10 Tf 2 Tw 50 Tz ( ) Tj", (2.5 + 2) * 0.5, 0},
      {"/F1 10 Tf [] TJ", 0, 0},
      {"/F1 0 Tf (A) Tj", 0, 0},
      {"(A) Tj", 0, 0},
      {"/F1 10 Tf 5 Ts (A) Tj", 5, 0},
      {"/F1 10 Tf 3 1 (a) \"", 4 + 1, 0},
      {"/F1 10 Tf <FEFF0041> Tj", 5, 0},
      {"/F#202 10 Tf (A) Tj", 9, 0},
      {"/F1 10 Tf 1 0 0 1 20 30 Tm (AB) Tj", 20 + 12, 30},
      // Composite: word spacing only for a single-byte code 32.
      {"/F0 10 Tf 2 Tw <00200041> Tj", (500 + 600) / 100.0, 0},
      {"/F0 10 Tf 1 Tc <0041> Tj", 6 + 1, 0},
      {"/F0 10 Tf <0042> Tj", 10, 0},
      // Vertical: down by an em a glyph, adjustments down too.
      {"/FV 10 Tf <00410041> Tj", 0, -20},
      {"/FV 10 Tf [<0041> 500 <0041>] TJ", 0, -25},
      // Type 3: widths in glyph space, mapped by the FontMatrix.
      {"/T3 10 Tf (a) Tj", 10, 0},
      {"/T3 10 Tf 1 Tc 2 Tw (a) Tj", 11, 0},
      {"/T3 10 Tf [(a) -1000 (a)] TJ", 30, 0},
      // A FontMatrix without an x scale: no advance, no adjustment.
      {"/T3Z 10 Tf 1 Tc [(a) -1000] TJ", 0, 0},
  };
  for (const Case& c : cases) {
    TextRunner r;
    const TPDFGraphicsState state = r.Show(std::string("BT ") + c.content + " ET");
    EXPECT_NEAR(state.TM.eDx, c.dx, 1e-9) << c.content;
    EXPECT_NEAR(state.TM.eDy, c.dy, 1e-9) << c.content;
  }
}

TEST(TextShowing, RenderModesPaintAndClip) {
  struct Case {
    int mode;
    Strings paints;
  } cases[] = {
      {0, {"fill"}},
      {1, {"stroke"}},
      {2, {"fillstroke"}},
      {3, {"nullpath"}},
      {4, {"fill", "clip winding", "nullpath"}},
      {5, {"stroke", "clip winding", "nullpath"}},
      {6, {"fillstroke", "clip winding", "nullpath"}},
      {7, {"nullpath", "clip winding", "nullpath"}},
      {8, {"nullpath"}},
  };
  for (const Case& c : cases) {
    TextRunner r;
    r.Show("BT /F1 50 Tf " + std::to_string(c.mode) + " Tr 10 10 Td (A) Tj ET");
    if (r.Calls("move").empty()) GTEST_SKIP() << "no installed font stands in for Helvetica";
    Strings paints;
    for (const std::string& s : r.Canvas.Log)
      if (s == "fill" || s == "stroke" || s == "fillstroke" || s == "nullpath" || s.rfind("clip", 0) == 0)
        paints.push_back(s);
    EXPECT_EQ(paints, c.paints) << c.mode;
  }
}

TEST(TextShowing, TextClipCollectsTheGlyphsOfTheWholeTextObject) {
  TextRunner r;
  r.Show("BT /F1 50 Tf 7 Tr 10 10 Td (A) Tj 40 0 Td (B) Tj ET");
  const Strings moves = r.Calls("move");
  if (moves.empty()) GTEST_SKIP() << "no installed font stands in for Helvetica";
  // One clip, applied at ET, made of the outlines of both strings.
  ASSERT_EQ(r.Canvas.Clip.size(), 1u);
  EXPECT_EQ(r.Calls("clip").size(), 1u);
  size_t figures = 0;
  for (size_t at = 0; (at = r.Canvas.Clip[0].find('M', at)) != std::string::npos; ++at) ++figures;
  EXPECT_EQ(figures * 2, moves.size());  // each glyph drawn once and replayed once
  EXPECT_EQ(r.Canvas.Log.back(), "nullpath");
}

TEST(TextShowing, HiddenContentDrawsNoGlyphsButMovesThePen) {
  TextRunner r;
  r.Define(20, "<< /Type /OCG /Name (hidden) >>");
  r.Renderer.FOCGStateList.push_back({r.Book.store.NewIndirectRef(20, 0), false});
  TPDFDictionary* page = r.Page("/OC /H BDC BT /F1 50 Tf (A) Tj ET EMC",
                                "<< /Properties << /H 20 0 R >> /Font << /F1 << /Type /Font /Subtype /Type1 "
                                "/BaseFont /Helvetica /FirstChar 65 /LastChar 65 /Widths [500] >> >> >>");
  r.Renderer.CanvasMat = IdentityXForm();
  TPDFContentRun run(r.Renderer, r.Canvas, page, {}, nullptr);
  run.Run();
  EXPECT_TRUE(r.Calls("move").empty());
  EXPECT_NEAR(run.State().TM.eDx, 25, 1e-9);
}

TEST(TextShowing, Type3GlyphsRunAsContentInTheTextColour) {
  TextRunner r;
  r.Show("BT 1 0 0 rg 0 0 1 RG /T3 10 Tf 5 0 Td (a) Tj ET");
  // The glyph's square, in glyph space 1000 units, at 10 points a side.
  EXPECT_EQ(r.Calls("move"), Strings{"move 5 0"});
  EXPECT_EQ(r.Calls("line").front(), "line 15 0");
  EXPECT_EQ(r.Calls("fill").size(), 1u);
  EXPECT_EQ(r.Canvas.FillColor, 0x0000FFu);
}

TEST(TextShowing, Type3GlyphsInTheInvisibleModes) {
  // Mode 3 runs no glyph procedure; mode 7 runs them (they paint) and
  // clips nothing.
  TextRunner r;
  const TPDFGraphicsState state = r.Show("BT 3 Tr /T3 10 Tf (a) Tj 7 Tr (a) Tj ET");
  EXPECT_EQ(r.Calls("move"), Strings{"move 10 0"});
  EXPECT_EQ(r.Calls("fill").size(), 1u);
  EXPECT_TRUE(r.Calls("clip").empty());
  EXPECT_NEAR(state.TM.eDx, 20, 1e-9);
}

TEST(TextShowing, Type3GlyphUsingItsOwnFontEnds) {
  TextRunner r;
  // The glyph s shows text in its own font: nothing of that font is drawn inside it.
  r.Show("BT 0 0 1 rg 1 0 0 RG /T3 10 Tf (b) Tj ET 1 2 m");
  EXPECT_EQ(r.Calls("stroke").size(), 1u);
  EXPECT_EQ(r.Canvas.StrokeColor, 0xFF0000u);  // the strokes of an uncoloured glyph take the fill colour
  EXPECT_EQ(r.Calls("move").back(), "move 1 2");
}

TEST(TextShowing, LongStringsArePaintedInParts) {
  TextRunner r;
  r.Show("BT /F1 1 Tf (" + std::string(5000, 'A') + ") Tj ET");
  if (r.Calls("move").empty()) GTEST_SKIP() << "no installed font stands in for Helvetica";
  EXPECT_EQ(r.Calls("fill").size(), 2u);
}

TEST(TextShowing, WorkPerStringIsBounded) {
  TextRunner r;
  r.Renderer.FRunGuard->Budget = 1000;
  r.Show("BT /F1 10 Tf (" + std::string(5000, 'A') + ") Tj ET");
  EXPECT_NE(r.Renderer.FErrorDesc.find("too large"), std::string::npos);
}

}  // namespace
}  // namespace pdf
