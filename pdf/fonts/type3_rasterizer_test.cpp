// Type 3 fonts: loading FontMatrix and CharProcs, glyph lookup, the reduced
// path interpreter (a filled triangle; re and f* draw nothing), inline
// images decoded once and cached, and the loader the font analysis uses.
#include "pdf/fonts/type3_rasterizer.h"

#include <gtest/gtest.h>

#include "pdf/canvas/pdf_test_objects.h"
#include "pdf/canvas/picasso.h"
#include "pdf/core/base/pdf_number_text.h"
#include "pdf/fonts/font_program_loaders.h"

namespace pdf {
namespace {

using testing_objects::ObjectBook;

// Logs each call as a letter plus its endpoint to three decimals. Curves log only their end point,
// so a curve shows as "C20,0".
class RecordingCanvas : public TPDFGenericCanvas {
 public:
  void BeginPath() override { Log += "B "; }
  void MoveTo(double X, double Y) override { Log += "M" + P(X, Y); }
  void AddLineToPath(double X, double Y) override { Log += "L" + P(X, Y); }
  void AddBezierToPath(double, double, double, double, double X, double Y) override { Log += "C" + P(X, Y); }
  void AddQBezierToPath(double, double, double X, double Y) override { Log += "Q" + P(X, Y); }
  void ClosePath() override { Log += "Z "; }
  void StrokePath() override { Log += "S "; }
  void FillPath() override { Log += "F "; }
  void StrokeAndFillPath() override { Log += "SF "; }
  void DrawBitmap(const TBitmap&, double, double, double, double, double, double) override { Log += "I "; }
  std::string Log;

 private:
  static std::string P(double X, double Y) { return PDFFloatToStr(X, 3) + "," + PDFFloatToStr(Y, 3) + " "; }
};

// A Type 3 font whose glyph procedures are streams 10, 11, ... in the order given.
TPDFDictionary* Type3Font(ObjectBook& Book, const std::vector<std::pair<std::string, std::string>>& Glyphs,
                          const std::string& Matrix = "[0.001 0 0 0.001 0 0]") {
  // Each procedure becomes a stream referenced from CharProcs, which is the only form
  // LoadFromPDFDict reads as text.
  std::string procs = "<<";
  int number = 10;
  for (const auto& [name, text] : Glyphs) {
    Book.Define(number, Book.Stream("<< >>", text));
    procs += " /" + name + " " + std::to_string(number++) + " 0 R";
  }
  procs += " >>";
  return Book.Dict("<< /Type /Font /Subtype /Type3 /FontMatrix " + Matrix + " /CharProcs " + procs + " >>");
}

TEST(Type3Rasterizer, LoadsFontMatrixAndCharProcsByExactName) {
  ObjectBook book;
  // The names "b", "a" and "A" check exact, case-sensitive lookup after sorting. Stream 10 holds
  // the procedure of "b".
  TPDFDictionary* dict = Type3Font(book, {{"b", "1 0 0 1 0 0 d1"}, {"a", "a-proc"}, {"A", "A-proc"}},
                                   "[0.01 0 0.002 0.01 5 6]");
  TPDFType3Rasterizer font;
  ASSERT_TRUE(font.LoadFromPDFDict(dict));
  EXPECT_EQ(font.Type3FontDict(), dict);
  EXPECT_DOUBLE_EQ(font.FontMatrix.eM11, 0.01);
  EXPECT_DOUBLE_EQ(font.FontMatrix.eM21, 0.002);
  EXPECT_DOUBLE_EQ(font.FontMatrix.eDy, 6);
  EXPECT_EQ(font.GetCharProc("a"), "a-proc");
  EXPECT_EQ(font.GetCharProc("A"), "A-proc");
  EXPECT_EQ(font.GetCharProc("b"), "1 0 0 1 0 0 d1");
  EXPECT_EQ(font.GetCharProc("c"), "");
  EXPECT_DOUBLE_EQ(font.FontMatrixScaling(), 1);

  // Five elements leave the identity; a direct stream gives an empty procedure.
  TPDFDictionary* odd = book.Dict("<< /FontMatrix [0.001 0 0 0.001 0] /CharProcs << /x 10 0 R /y << >> >> >>");
  TPDFType3Rasterizer second;
  ASSERT_TRUE(second.LoadFromPDFDict(odd));
  EXPECT_DOUBLE_EQ(second.FontMatrix.eM11, 1);
  EXPECT_EQ(second.GetCharProc("x"), "1 0 0 1 0 0 d1");
  EXPECT_TRUE(second.HasCharProc("y"));
  EXPECT_EQ(second.GetCharProc("y"), "");

  TPDFType3Rasterizer none;
  // A CharProcs that is a number is no dictionary, so loading fails.
  EXPECT_FALSE(none.LoadFromPDFDict(book.Dict("<< /CharProcs 5 >>")));
  RecordingCanvas canvas;
  // A missing glyph returns false before BeginPath, which leaves the log empty.
  EXPECT_FALSE(none.RenderToCanvas(0, 0, canvas, IdentityXForm(), "a", TPDFEncodingVector::peStandard));
  EXPECT_EQ(canvas.Log, "");
  EXPECT_EQ(LoadType3Font(book.Dict("<< /CharProcs 5 >>"), {}), nullptr);
  EXPECT_NE(LoadType3Font(dict, {}), nullptr);
}

TEST(Type3Rasterizer, TriangleFillsAndRectangleOrEvenOddDrawNothing) {
  ObjectBook book;
  TPDFDictionary* dict = Type3Font(book, {{"tri", "100 0 0 0 100 100 d1 0 0 m 100 0 l 100 100 l h f"},
                                          {"rect", "0 0 100 100 re f"},
                                          {"eo", "0 0 m 100 0 l 100 100 l h f*"},
                                          {"cm", "2 0 0 2 10 0 cm 0 0 m 5 0 l 0 0 5 5 5 0 c h f"}});
  TPDFType3Rasterizer font;
  ASSERT_TRUE(font.LoadFromPDFDict(dict));
  const auto draw = [&](const char* Name, double RX, double RY, const TPDFXForm& Mat) {
    RecordingCanvas canvas;
    EXPECT_TRUE(font.RenderToCanvas(RX, RY, canvas, Mat, Name, TPDFEncodingVector::peStandard));
    return canvas.Log;
  };
  // The d1 operands stay on the stack; "0 0 m" pops the two zeros pushed last.
  EXPECT_EQ(draw("tri", 0, 0, IdentityXForm()), "B M0,0 L100,0 L100,100 Z F ");
  // (100, 100) moved by (10, 20) gives (110, 120), and Mat maps it to (0.5·110+1, 0.5·120+2) =
  // (56, 62).
  EXPECT_EQ(draw("tri", 10, 20, TPDFXForm{0.5, 0, 0, 0.5, 1, 2}), "B M6,12 L56,12 L56,62 Z F ");
  // "re" is taken as an operand, so the path stays empty and only the fill shows.
  EXPECT_EQ(draw("rect", 0, 0, IdentityXForm()), "B F ");
  // "f*" is taken as an operand, so the path is built but never filled.
  EXPECT_EQ(draw("eo", 0, 0, IdentityXForm()), "B M0,0 L100,0 L100,100 Z ");
  // The cm doubles the points and shifts them by 10: (0,0)→(10,0) and (5,0)→(20,0), and the curve
  // ends at (20,0).
  EXPECT_EQ(draw("cm", 0, 0, IdentityXForm()), "B M10,0 L20,0 C20,0 Z F ");
}

TEST(Type3Rasterizer, InlineImageIsDecodedOnceAndItsDataSkipped) {
  ObjectBook book;
  // The image data spell path operators that must never be read as such.
  const std::string glyph = std::string("q 4 0 0 2 0 0 cm BI /W 2 /H 1 /BPC 8 /CS /G ID ") + "h f" + "\nEI Q" +
                            " 0 0 m 1 0 l 1 1 l h f";
  TPDFDictionary* dict = Type3Font(book, {{"img", glyph}});
  TPDFType3Rasterizer font;
  ASSERT_TRUE(font.LoadFromPDFDict(dict));
  // The first pass parses and caches the image; the second draws it from the cache, so the count
  // stays 1.
  for (int pass = 0; pass < 2; ++pass) {
    TBitmap page(8, 4, TPixelFormat::pf24bit);
    page.Fill(0xFFFFFF);
    RecordingCanvas calls;
    {
      TPDFPicasso canvas;
      TGDIPlusSettings settings;
      InitGDIPlusSettings(settings);
      canvas.UseGDIPlusModel(page, settings);
      // The image reaches the page only through this TPDFPicasso canvas.
      EXPECT_TRUE(font.RenderToCanvas(0, 0, canvas, IdentityXForm(), "img", TPDFEncodingVector::peStandard));
    }
    // On the recording canvas the cached image is not drawn, but its data are still skipped, so "h
    // f" inside it logs nothing.
    EXPECT_TRUE(font.RenderToCanvas(0, 0, calls, IdentityXForm(), "img", TPDFEncodingVector::peStandard));
    EXPECT_EQ(font.CachedImageCount(), 1u) << pass;
    // One fill only: the path after the image, in the image's matrix.
    EXPECT_EQ(calls.Log, "B M0,0 L4,0 L4,2 Z F ") << pass;
    // The image's grey bytes "h" (0x68) and " " (0x20) cover the unit square scaled to 4 x 2.
    bool grey = false;
    // Every pixel of the 8 × 4 page is checked for either of the image's two grey values.
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 8; ++x) grey |= page.GetPixel(x, y) == 0x686868u || page.GetPixel(x, y) == 0x202020u;
    EXPECT_TRUE(grey) << pass;
  }
}

TEST(Type3Rasterizer, GlyphProcedureRunsOneAtATime) {
  TPDFType3Rasterizer font;
  // The first EnterGlyph succeeds, and a second one fails until LeaveGlyph runs.
  EXPECT_TRUE(font.EnterGlyph());
  EXPECT_FALSE(font.EnterGlyph());  // the procedure shows text in its own font
  font.LeaveGlyph();
  EXPECT_TRUE(font.EnterGlyph());
  font.LeaveGlyph();
}

}  // namespace
}  // namespace pdf
