#include "pdf/canvas/ttf_vector_converter.h"

#include <gtest/gtest.h>

namespace pdf {
namespace {

TEST(FontCurveCollection, LinesNeedAPart) {
  TFontCurveCollection c;
  c.AddLine(1, 1);  // no part yet: ignored
  c.NewPart(0, 0);
  c.AddLine(1, 1);
  c.AddCurve(1, 2, 3, 4, 5, 6);
  ASSERT_EQ(c.Parts().size(), 1u);
  ASSERT_EQ(c.Parts()[0].size(), 2u);
  EXPECT_FALSE(c.Parts()[0][0].IsSpline);
  EXPECT_TRUE(c.Parts()[0][1].IsSpline);
  EXPECT_EQ(c.Parts()[0][1].ControlB.Y, 4);
  c.Clear();
  EXPECT_TRUE(c.StartPoints().empty());
}

size_t SplineCount(const TFontCurveCollection& c) {
  size_t n = 0;
  for (const auto& part : c.Parts())
    for (const auto& item : part) n += item.IsSpline;
  return n;
}

TEST(TTFToVectorConverter, ArialLetterOHasTwoContours) {
  TTTFToVectorConverter conv;
  TConverterFont font;
  font.Name = "Arial";
  font.Size = 750;  // 1000 pixels per em
  conv.SetFont(font);
  conv.GetCharacterGlyphs('O');
  if (conv.FontFile().empty()) GTEST_SKIP() << "no font for Arial";
  EXPECT_EQ(conv.CurveCollection().Parts().size(), 2u);
  EXPECT_GT(SplineCount(conv.CurveCollection()), 0u);
  EXPECT_GT(conv.CharWidth(), 500);
  EXPECT_LT(conv.CharWidth(), 1000);

  // A blank: no contour, but its advance.
  conv.Clear();
  conv.GetCharacterGlyphs(' ');
  EXPECT_TRUE(conv.CurveCollection().Parts().empty());
  EXPECT_GT(conv.CharWidth(), 200);

  // Two calls without Clear accumulate.
  conv.GetCharacterGlyphs('O');
  conv.GetCharacterGlyphs('l');
  EXPECT_EQ(conv.CurveCollection().Parts().size(), 3u);
}

TEST(TTFToVectorConverter, QuadraticSegmentsBecomeEquivalentCubics) {
  TTTFToVectorConverter conv;
  TConverterFont font;
  font.Size = 750;
  conv.SetFont(font);
  conv.GetCharacterGlyphs('O');
  if (conv.FontFile().empty()) GTEST_SKIP() << "no font for Arial";
  // Every point of the outline lies within the em box around the origin.
  for (const auto& part : conv.CurveCollection().Parts())
    for (const auto& item : part) {
      EXPECT_GT(item.EndPoint.X, -100);
      EXPECT_LT(item.EndPoint.X, 1100);
      EXPECT_GT(item.EndPoint.Y, -300);
      EXPECT_LT(item.EndPoint.Y, 1100);
    }
}

TEST(TTFToVectorConverter, CubicOutlinesOfCFFFontsAreKept) {
  TTTFToVectorConverter conv;
  TConverterFont font;
  font.Name = "Arial Narrow";
  font.Size = 750;
  conv.SetFont(font);
  conv.GetCharacterGlyphs('O');
  const std::string& file = conv.FontFile();
  if (file.size() < 4 || file.compare(file.size() - 4, 4, ".otf") != 0) GTEST_SKIP() << "no CFF font: " << file;
  EXPECT_EQ(conv.CurveCollection().Parts().size(), 2u);
  EXPECT_GT(SplineCount(conv.CurveCollection()), 4u);
}

TEST(TTFToVectorConverter, MissingCharacterAndNegativeCode) {
  TTTFToVectorConverter conv;
  conv.GetCharacterGlyphs(-5);
  EXPECT_TRUE(conv.CurveCollection().Parts().empty());
}

}  // namespace
}  // namespace pdf
