#include "pdf/render/content_run.h"

#include <gtest/gtest.h>

#include "pdf/render/content_tokenizer.h"
#include "pdf/render/render_test_util.h"

namespace pdf {
namespace {

using testing::ContentRunner;
using Strings = std::vector<std::string>;

Strings Tokens(std::string_view content) {
  TPDFContentTokenizer t(content);
  Strings out;
  for (std::string_view token = t.Next(); !token.empty(); token = t.Next()) out.emplace_back(token);
  return out;
}

TEST(ContentTokenizer, TokenKinds) {
  struct Case {
    std::string content;
    Strings tokens;
  } cases[] = {
      {"10 20 m", {"10", "20", "m"}},
      {"/Name/Other 1.5-2", {"/Name", "/Other", "1.5-2"}},
      {"(a (b) \\) c)Tj", {"(a (b) \\) c)", "Tj"}},
      {"<< /A << /B 1 >> >>BDC", {"<< /A << /B 1 >>", ">>BDC"}},
      {"<48 65>Tj<</K 1>>", {"<48 65>", "Tj", "<</K 1>>"}},
      {"[(A)-10(B)]TJ", {"[", "(A)", "-10", "(B)", "]", "TJ"}},
      {"(x)'(y)\"", {"(x)", "'", "(y)", "\""}},
      {"% a comment q\nQ%another\r\nn", {"Q", "n"}},
      {"(unterminated", {"(unterminated"}},
      {"<<unterminated", {"<<unterminated"}},
      {"\t\r\n\f", {}},
      {"S", {"S"}},
      {"{}", {"{}"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Tokens(c.content), c.tokens) << c.content;
}

TEST(ContentRun, OperandsStayWhenNotConsumed) {
  ContentRunner r;
  TPDFDictionary* page = r.Page("10 20 30 m /X d0 1 2 l");
  r.Renderer.CanvasMat = IdentityXForm();
  TPDFContentRun run(r.Renderer, r.Canvas, page, {}, nullptr);
  run.Run();
  EXPECT_EQ(r.Calls("move"), Strings{"move 20 30"});
  EXPECT_EQ(r.Calls("line"), Strings{"line 1 2"});
  EXPECT_EQ(run.OperandCount(), 3u);  // 10, /X and d0
}

TEST(ContentRun, MissingOperandsReadAsZero) {
  ContentRunner r;
  r.Run("m 5 l");
  EXPECT_EQ(r.Calls("move"), Strings{"move 0 0"});
  EXPECT_EQ(r.Calls("line"), Strings{"line 0 5"});
}

TEST(ContentRun, ContentsArrayIsJoinedWithBlanks) {
  ContentRunner r;
  r.DefineStream(1, "<< >>", "1 2");
  r.DefineStream(2, "<< >>", "m 3 4 l 5 6");
  r.DefineStream(3, "<< >>", "l");
  TPDFDictionary* page = r.Book.Dict("<< /Contents [1 0 R 2 0 R 3 0 R] >>");
  r.Renderer.RenderContentStream(r.Canvas, page, {}, nullptr);
  EXPECT_EQ(r.Calls("move"), Strings{"move 1 2"});
  EXPECT_EQ(r.Calls("line"), (Strings{"line 3 4", "line 5 6"}));
}

TEST(ContentRun, SaveAndRestoreTheClip) {
  ContentRunner r;
  r.Run("q 0 0 10 10 re W n q 5 5 10 10 re W* n Q 1 1 m Q 0 0 5 5 re f");
  EXPECT_TRUE(r.Canvas.Clip.empty());
  // The inner Q goes back to the one clip rectangle, the outer to none.
  EXPECT_EQ(r.Calls("setclip"), (Strings{"setclip 2", "setclip 1"}));
  EXPECT_EQ(r.Canvas.Log.back(), "fill");
}

TEST(ContentRun, ClipWithFillOrEndOfPath) {
  ContentRunner r;
  r.Run("0 0 10 10 re W f 0 0 8 8 re W* n");
  EXPECT_EQ(r.Canvas.Clip.size(), 2u);
  EXPECT_EQ(r.Calls("clip"), (Strings{"clip winding", "clip evenodd"}));
}

TEST(ContentRun, UnbalancedSavesAndRestores) {
  ContentRunner r;
  // Three q without Q: one restore at the end of the run.
  r.Run("q q q 0 0 1 1 re W n");
  EXPECT_EQ(r.Calls("setclip").size(), 1u);

  // Q with an empty stack keeps the state and the matrix.
  ContentRunner s;
  s.Run("2 0 0 2 0 0 cm Q 1 1 m");
  EXPECT_EQ(s.Calls("move"), Strings{"move 2 2"});
  EXPECT_TRUE(s.Calls("setclip").empty());

  ContentRunner t;
  t.Run("q 2 0 0 2 0 0 cm Q 1 1 m");
  EXPECT_EQ(t.Calls("move"), Strings{"move 1 1"});
}

TEST(ContentRun, DeepSavesAreBounded) {
  ContentRunner r;
  std::string content;
  for (int i = 0; i < 5000; ++i) content += "q ";
  content += "2 0 0 2 0 0 cm ";
  for (int i = 0; i < 5000; ++i) content += "Q ";
  content += "1 1 m";
  r.Run(content);
  EXPECT_EQ(r.Calls("move"), Strings{"move 1 1"});
}

TEST(ContentRun, PathsAndLineState) {
  ContentRunner r;
  r.Run("1 0 0 1 10 20 cm 0 0 m 1 2 3 4 5 6 c 7 8 9 10 v 11 12 13 14 y h S");
  EXPECT_EQ(r.Calls("curve"),
            (Strings{"curve 11 22 13 24 15 26", "curve 15 26 17 28 19 30", "curve 21 32 23 34 23 34"}));
  ContentRunner dot;
  dot.Run("4 w 1 J 10 10 m 10 10 l S");
  EXPECT_EQ(dot.Calls("line"), Strings{"line 9.96 9.96"});
  EXPECT_EQ(dot.Canvas.LineCap, 1);

  for (auto [text, width] : {std::pair{"0 w", 1.0}, {"1001 w", 1.0}, {"-2 w", -2.0}, {"3 w", 3.0}}) {
    ContentRunner w;
    w.Run(std::string(text) + " 0 0 m 1 1 l S");
    EXPECT_EQ(w.Canvas.LineWidth, width) << text;
  }
  ContentRunner dash;
  dash.Run("[3 2 1] 4 d 0 0 m 1 1 l S [] 0 d 0 0 m 1 1 l S");
  EXPECT_TRUE(dash.Canvas.Dash.empty());
  ContentRunner dash2;
  dash2.Run("[3 2 1] 4 d 0 0 m 1 1 l S");
  EXPECT_EQ(dash2.Canvas.Dash, (std::vector<float>{3, 2, 1}));
  EXPECT_EQ(dash2.Canvas.DashPhase, 4);
}

TEST(ContentRun, DeviceColours) {
  struct Case {
    const char* content;
    uint32_t color;
  } cases[] = {
      {"0.5 g", 0x808080},    {"1.5 g", 0xFFFFFF},      {"-1 g", 0x000000},     {"1 0 0 rg", 0x0000FF},
      {"0 0 1 rg", 0xFF0000}, {"0 0 0 1 k", 0x201F23}, {"1 0 0 0 k", 0xEFAD00}, {"0.2 0.4 g", 0x666666},
  };
  for (const Case& c : cases) {
    ContentRunner r;
    r.Run(std::string(c.content) + " 0 0 1 1 re f");
    EXPECT_EQ(r.Canvas.FillColor, c.color) << c.content;
  }
  ContentRunner stroke;
  stroke.Run("1 0 0 RG 0 0 m 1 1 l S");
  EXPECT_EQ(stroke.Canvas.StrokeColor, 0x0000FFu);
}

TEST(ContentRun, ColourSpaces) {
  const std::string resources =
      "<< /ColorSpace << /Cal [/CalRGB << /WhitePoint [0.95 1 1.09] >>] /Icc4 [/ICCBased 5 0 R] "
      "/Icc2 [/ICCBased 6 0 R] /Sep [/Separation /Spot /DeviceRGB 7 0 R] /Gray /DeviceGray "
      "/Idx [/Indexed /DeviceRGB 1 <FF000000FF00>] >> >>";
  auto run = [&](const std::string& content) {
    auto r = std::make_unique<ContentRunner>();
    r->DefineStream(5, "<< /N 4 >>", "");
    r->DefineStream(6, "<< /N 2 >>", "");
    r->Define(7, "<< /FunctionType 2 /Domain [0 1] /C0 [1 1 1] /C1 [0 0 1] /N 1 >>");
    r->Run(content + " 0 0 1 1 re f", resources);
    return r;
  };
  EXPECT_EQ(run("/Cal cs 1 0 0 sc")->Canvas.FillColor, 0x0000FFu);
  EXPECT_EQ(run("/Icc4 cs 0 0 0 1 sc")->Canvas.FillColor, 0x201F23u);
  EXPECT_EQ(run("/Icc2 cs 0 1 0 sc")->Canvas.FillColor, 0x00FF00u);
  EXPECT_EQ(run("/Gray cs 0.5 sc")->Canvas.FillColor, 0x808080u);
  EXPECT_EQ(run("/Idx cs 1 sc")->Canvas.FillColor, 0x00FF00u);
  auto sep = run("/Sep cs 1 sc /Sep cs 0.5 sc");
  EXPECT_EQ(sep->Canvas.FillColor, 0xFF8080u);
  EXPECT_EQ(sep->Renderer.FSeparationColors.size(), 1u);  // one object per colour-space array
  EXPECT_EQ(run("/Sep cs 1 sc /Unknown cs 0 1 0 sc")->Canvas.FillColor, 0x00FF00u);
}

TEST(ContentRun, GraphicsStateDictionaries) {
  const std::string resources =
      "<< /ExtGState << /M << /BM /Multiply /ca 0.5 /LW 0 /D [[4 2] 1] >> /F << /Font [12 0 R 9] >> "
      "/Wrong << /Type /Pattern /ca 0.1 >> >> >>";
  ContentRunner r;
  TPDFDictionary* page = r.Page("/M gs 0 0 1 1 re f 0.5 g 0 0 1 1 re f /F gs /Wrong gs 0 0 m 1 1 l S", resources);
  r.Renderer.CanvasMat = IdentityXForm();
  TPDFContentRun run(r.Renderer, r.Canvas, page, {}, nullptr);
  run.Run();
  // The blend mode reaches the canvas with the next fill colour.
  EXPECT_EQ(r.Canvas.BlendMode, TPDFBlendMode::bmMultiply);
  EXPECT_EQ(r.Canvas.FillAlpha, 0.5);
  EXPECT_EQ(r.Canvas.LineWidth, 0);
  EXPECT_EQ(r.Canvas.Dash, (std::vector<float>{4, 2}));
  EXPECT_EQ(run.State().TextFont, "12 0 R");
  EXPECT_EQ(run.State().TextSize, 9);

  ContentRunner early;
  early.Run("/M gs 0 0 1 1 re f", resources);
  EXPECT_EQ(early.Canvas.BlendMode, TPDFBlendMode::bmNormal);
}

TEST(ContentRun, ShadingsAndPatterns) {
  const std::string resources =
      "<< /Shading << /Sh1 << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 1 0] "
      "/Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >> >> "
      "/Pattern << /P1 << /PatternType 2 /Shading << /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 1 0] "
      "/Function << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >> >> >> >> >>";
  ContentRunner r;
  r.Run("0 1 0 rg /Sh1 sh 0 0 1 1 re f", resources);
  EXPECT_EQ(r.Calls("fillclip").size(), 1u);
  EXPECT_EQ(r.Canvas.FillPattern, nullptr);  // the later fill paints in the colour set before sh
  EXPECT_EQ(r.Canvas.FillColor, 0x00FF00u);

  ContentRunner p;
  p.Run("/Pattern cs /P1 scn 0 0 1 1 re f /P2 scn 0 0 1 1 re f", resources);
  EXPECT_EQ(p.Renderer.FPatterns.size(), 1u);
  EXPECT_EQ(p.Canvas.FillPattern, nullptr);  // P2 is missing: white
  EXPECT_EQ(p.Canvas.FillColor, 0xFFFFFFu);
}

TEST(ContentRun, TilingPatternsWithFewCellsAreDrawnCellByCell) {
  ContentRunner r;
  r.DefineStream(5, "<< /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10] /XStep 50 /YStep 50 "
                    "/Matrix [1 0 0 1 5 0] >>",
                 "1 1 m");
  r.Renderer.FMaxX = 100;
  r.Renderer.FMaxY = 100;
  r.Run("/Pattern cs /T scn 0 0 100 100 re f 7 7 m", "<< /Pattern << /T 5 0 R >> >>");
  // Cells at x 5 and 55, y 0, 50 and 100 reach the page: 2 x 3 of them.
  const Strings moves = r.Calls("move");
  ASSERT_EQ(moves.size(), 1u + 6u * 2u + 1u);
  EXPECT_EQ(moves[2], "move 6 1");
  EXPECT_EQ(moves[12], "move 56 101");
  EXPECT_EQ(moves.back(), "move 7 7");
  EXPECT_TRUE(r.Canvas.Clip.empty());  // the page's clip is back
  EXPECT_TRUE(r.Calls("fill").empty());
}

TEST(ContentRun, FormMatrixAndBoundingBox) {
  ContentRunner r;
  r.DefineStream(5, "<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] /Matrix [2 0 0 2 0 0] >>",
                 "0 0 m 10 10 l S");
  r.Run("/Fm Do 1 1 m", "<< /XObject << /Fm 5 0 R >> >>");
  EXPECT_EQ(r.Calls("move"), (Strings{"move 0 0", "move 0 0", "move 1 1"}));
  EXPECT_EQ(r.Calls("line"), (Strings{"line 0 20", "line 20 20", "line 20 0", "line 20 20"}));
  EXPECT_EQ(r.Calls("clip"), Strings{"clip evenodd"});
  EXPECT_TRUE(r.Canvas.Clip.empty());  // back after Do
  EXPECT_TRUE(r.Renderer.FErrorDesc.empty());
}

TEST(ContentRun, FormsThatDrawThemselvesEndWithAnError) {
  ContentRunner r;
  r.DefineStream(5, "<< /Subtype /Form /Resources << /XObject << /Fm 5 0 R >> >> >>", "/Fm Do 0 0 m");
  r.Run("/Fm Do 1 1 m", "<< /XObject << /Fm 5 0 R >> >>");
  EXPECT_EQ(r.Renderer.FErrorDesc, "Rendering exception: content that draws itself");
  EXPECT_EQ(r.Calls("move"), (Strings{"move 0 0", "move 1 1"}));

  // Two forms that draw each other, and a chain deeper than the limit.
  ContentRunner pair;
  pair.DefineStream(5, "<< /Subtype /Form /Resources << /XObject << /B 6 0 R >> >> >>", "/B Do");
  pair.DefineStream(6, "<< /Subtype /Form /Resources << /XObject << /A 5 0 R >> >> >>", "/A Do");
  pair.Run("/A Do", "<< /XObject << /A 5 0 R >> >>");
  EXPECT_FALSE(pair.Renderer.FErrorDesc.empty());
  ContentRunner chain;
  for (int i = 0; i < 40; ++i)
    chain.DefineStream(10 + i, "<< /Subtype /Form /Resources << /XObject << /N " + std::to_string(11 + i) + " 0 R >> >> >>",
                       "/N Do");
  chain.Run("/N Do", "<< /XObject << /N 10 0 R >> >>");
  EXPECT_EQ(chain.Renderer.FErrorDesc, "Rendering exception: content nested too deeply");
}

TEST(ContentRun, MarkedContentHidesOptionalContent) {
  ContentRunner r;
  r.Define(20, "<< /Type /OCG /Name (hidden) >>");
  r.Define(21, "<< /Type /OCG /Name (shown) >>");
  r.Define(22, "<< /Type /OCMD /OCGs [20 0 R] /P /AllOff >>");
  TPDFIndRef* hidden = r.Book.store.NewIndirectRef(20, 0);
  r.Renderer.FOCGStateList.push_back({hidden, false});
  r.Run("/OC /H BDC 0 0 1 1 re f /OC /S BDC 0 0 2 2 re f EMC EMC 0 0 3 3 re f "
        "/OC /H BDC /OC /M BDC 0 0 4 4 re f EMC EMC EMC EMC 0 0 5 5 re f",
        "<< /Properties << /H 20 0 R /S 21 0 R /M 22 0 R >> >>");
  EXPECT_EQ(r.Calls("fill").size(), 3u);
  EXPECT_EQ(r.Calls("nullpath").size(), 2u);
}

TEST(ContentRun, InlineImagesAreSkipped) {
  ContentRunner r;
  r.Run(std::string("BI /W 2 /H 1 /BPC 8 /CS /G ID \xFF\x20" "EIx\nEI 0 0 1 1 re f BI /L 3 ID EI\n EI Q 2 2 m"));
  EXPECT_EQ(r.Calls("fill").size(), 1u);
  EXPECT_EQ(r.Calls("move"), (Strings{"move 0 0", "move 2 2"}));
}

TEST(ContentRun, WorkIsBounded) {
  // Each form draws the next one twice: 2^30 runs without a bound.
  ContentRunner r;
  for (int i = 0; i < 30; ++i)
    r.DefineStream(10 + i, "<< /Subtype /Form /Resources << /XObject << /N " + std::to_string(11 + i) + " 0 R >> >> >>",
                   "/N Do /N Do 0 0 m");
  r.Renderer.FRunGuard->Budget = 20000;
  r.Run("/N Do", "<< /XObject << /N 10 0 R >> >>");
  EXPECT_NE(r.Renderer.FErrorDesc.find("page content too large"), std::string::npos);
  EXPECT_LT(r.Calls("move").size(), 20000u);
}

TEST(ContentRun, AnErrorEndsTheRunAndKeepsWhatWasDrawn) {
  ContentRunner r;
  r.Renderer.FRunGuard->Budget = 6;
  r.Run("0 0 1 1 re f 5 5 m 6 6 l S");
  EXPECT_EQ(r.Renderer.FErrorDesc, "Rendering exception: page content too large\r\nToken position 15");
  EXPECT_EQ(r.Calls("fill").size(), 1u);
  EXPECT_TRUE(r.Calls("stroke").empty());
}

TEST(ContentRun, ProgressRisesOncePerPercent) {
  ContentRunner r;
  std::vector<int32_t> sent;
  r.Renderer.FGDIPlusSettings.ProgressWindow = 1;
  r.Renderer.FGDIPlusSettings.ProgressMessage = 7;
  r.Renderer.FOnProgress = [&](int32_t message, int32_t, int32_t percent) {
    EXPECT_EQ(message, 7);
    sent.push_back(percent);
  };
  std::string content;
  for (int i = 0; i < 500; ++i) content += "q Q ";
  r.Run(content);
  ASSERT_FALSE(sent.empty());
  EXPECT_LE(sent.size(), 101u);
  EXPECT_EQ(sent.back(), 2100);
  for (size_t i = 1; i < sent.size(); ++i) EXPECT_GT(sent[i], sent[i - 1]);
}

TEST(ContentRun, CopiedStateStaysSmall) {
  ContentRunner r;
  const std::string longName = "/" + std::string(100000, 'F');
  std::string dashes = "[";
  for (int i = 0; i < 5000; ++i) dashes += "1 ";
  TPDFDictionary* page = r.Page(longName + " 12 Tf " + dashes + "] 0 d /Pattern cs " + longName + " scn q q");
  TPDFContentRun run(r.Renderer, r.Canvas, page, {}, nullptr);
  run.Run();
  EXPECT_LE(run.State().TextFont.size(), kMaxStateText);
  EXPECT_LE(run.State().FillColorSpace.size(), kMaxStateText);
  EXPECT_EQ(run.State().DashArray.size(), kMaxDashes);
  EXPECT_EQ(run.OperandCount(), 0u);
}

}  // namespace
}  // namespace pdf
