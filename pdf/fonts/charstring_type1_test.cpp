// The Type 1 charstring interpreter on fonts built in code: command lists
// of the documented cases, and outlines against FreeType's for flex, seac,
// div, hint replacement and the curve shorthands.
#include "pdf/fonts/charstring_type1.h"

#include <gtest/gtest.h>

#include "pdf/fonts/charstring_test_fonts.h"
#include "pdf/fonts/charstring_test_oracle.h"
#include "pdf/fonts/type1_decoder.h"

namespace pdf {
namespace {

using testing::Type1TestFont;

// The standard flex and hint-replacement subroutines 0 to 3.
const std::vector<std::string> kStandardSubrs = {
    "3 0 callothersubr pop pop setcurrentpoint return", "0 1 callothersubr return", "0 2 callothersubr return",
    "return", "20 30 hstem return"};

Type1TestFont TestFont() {
  Type1TestFont font;
  font.Subrs = kStandardSubrs;
  font.Glyphs = {
      {".notdef", "0 250 hsbw endchar"},
      {"A", "50 600 hsbw 10 0 rmoveto 100 0 rlineto -50 100 rlineto closepath endchar"},
      {"acute", "20 300 hsbw 100 600 rmoveto 50 80 rlineto -30 0 rlineto closepath endchar"},
      {"Aacute", "50 600 hsbw 20 150 100 65 194 seac"},
      {"B", "30 20 600 0 sbw 0 0 rmoveto 200 hlineto 300 vlineto -200 hlineto closepath endchar"},
      {"C", "40 500 hsbw 100 vmoveto 50 0 60 40 0 60 rrcurveto 0 40 -40 40 -60 0 rrcurveto "
            "-50 0 -40 -30 0 -60 hvcurveto 0 -30 20 -30 50 -20 vhcurveto closepath 200 hmoveto "
            "10 0 rlineto 0 10 rlineto closepath endchar"},
      {"D", "0 500 hsbw 1000 3 div 0 rmoveto 10 0 rlineto 0 10 rlineto closepath endchar"},
      {"E", "0 600 hsbw 0 0 rmoveto 1 callsubr 100 0 rmoveto 2 callsubr 20 0 rmoveto 2 callsubr "
            "60 30 rmoveto 2 callsubr 20 0 rmoveto 2 callsubr 60 -30 rmoveto 2 callsubr 20 0 rmoveto 2 callsubr "
            "50 0 rmoveto 2 callsubr 50 330 0 0 callsubr 0 100 rlineto -200 0 rlineto closepath endchar"},
      {"F", "10 500 hsbw 4 1 3 callothersubr pop callsubr 0 0 rmoveto 100 0 rlineto 0 100 rlineto closepath "
            "dotsection 0 10 20 30 40 50 hstem3 endchar"},
  };
  return font;
}

std::string Lines(TPDFType1Decoder& Decoder, std::string_view Name) {
  EXPECT_TRUE(Decoder.DecodeCharstring(Name));
  return Decoder.CharStack().ToString();
}

class Type1Interpreter : public ::testing::Test {
 protected:
  void SetUp() override {
    font = TestFont();
    file = font.File();
    ASSERT_TRUE(decoder.LoadPFBFromString(font.Pfb()));
    ASSERT_TRUE(decoder.DecodeFontDict());
    ASSERT_TRUE(decoder.DecodeEncryptedPortion());
  }
  Type1TestFont font;
  std::string file;
  TPDFType1Decoder decoder;
};

TEST_F(Type1Interpreter, WritesTheDocumentedCommandList) {
  EXPECT_EQ(Lines(decoder, "A"), "hsbw(50,600)\nrmoveto(10,0)\nrlineto(100,0)\nrlineto(-50,100)\nclosepath\nendchar");
  EXPECT_EQ(Lines(decoder, "B"),
            "sbw(30,20,600,0)\nrmoveto(0,0)\nrlineto(200,0)\nrlineto(0,300)\nrlineto(-200,0)\nclosepath\nendchar");
  EXPECT_EQ(Lines(decoder, "D").substr(0, 30), "hsbw(0,500)\nrmoveto(333.333333");
  // Hint replacement calls subr 3 and leaves its argument; flex and seac.
  EXPECT_EQ(Lines(decoder, "F"),
            "hsbw(10,500)\n4\nrmoveto(0,0)\nrlineto(100,0)\nrlineto(0,100)\nclosepath\ndotsection\n0\n10\n20\n30\n40\n50\n"
            "hstem3\nendchar");
  const std::string flex = Lines(decoder, "E");
  EXPECT_NE(flex.find("flex(100,0,20,0,60,30,20,0,60,-30,20,0,50,0)\nsetcurrentpoint(330,0)"), std::string::npos)
      << flex;
  EXPECT_EQ(Lines(decoder, "Aacute"),
            "hsbw(50,600)\nhsbw(50,600)\nrmoveto(10,0)\nrlineto(100,0)\nrlineto(-50,100)\nclosepath\nendchar\n"
            "seac(20,150,100)\nhsbw(20,300)\nrmoveto(100,600)\nrlineto(50,80)\nrlineto(-30,0)\nclosepath\nendchar");
}

TEST_F(Type1Interpreter, DivisionsGiveSixDecimalsAndZeroForZero) {
  Type1TestFont f;
  f.Glyphs = {{".notdef", "0 0 hsbw endchar"},
              {"a", "1 3 div 10 2 div 7 0 div -1 4 div endchar"}};
  TPDFType1Decoder d;
  ASSERT_TRUE(d.LoadPFBFromString(f.Pfb()));
  ASSERT_TRUE(d.DecodeFontDict());
  ASSERT_TRUE(d.DecodeEncryptedPortion());
  EXPECT_EQ(Lines(d, "a"), "0.333333\n5\n0\n-0.25\nendchar");
}

TEST_F(Type1Interpreter, SubroutinesNestEighteenLevelsBelowTheGlyph) {
  // Chains of subroutines, each calling the next; the last draws a line.
  // The glyph and 18 nested levels run, a 19th level does nothing.
  struct Case {
    int levels;
    bool drawn;
  } cases[] = {{10, true}, {11, true}, {18, true}, {19, false}, {25, false}};
  for (const Case& c : cases) {
    Type1TestFont f;
    f.Subrs = kStandardSubrs;
    const int first = int(f.Subrs.size());
    for (int i = 0; i < c.levels; ++i) {
      f.Subrs.push_back(i + 1 < c.levels ? std::to_string(first + i + 1) + " callsubr return" : "0 100 rlineto return");
    }
    f.Glyphs = {{".notdef", "0 0 hsbw endchar"},
                {"a", "0 500 hsbw 0 0 rmoveto 100 0 rlineto " + std::to_string(first) + " callsubr closepath endchar"}};
    TPDFType1Decoder d;
    ASSERT_TRUE(d.LoadPFBFromString(f.Pfb()));
    ASSERT_TRUE(d.DecodeFontDict());
    ASSERT_TRUE(d.DecodeEncryptedPortion());
    EXPECT_EQ(Lines(d, "a").find("rlineto(0,100)") != std::string::npos, c.drawn) << c.levels << " levels";
  }
}

TEST_F(Type1Interpreter, OutlinesEqualFreeType) {
  testing::FreeTypeLibrary library;
  testing::FacePtr face = testing::OpenFace(library.Get(), file);
  ASSERT_TRUE(face);
  for (const auto& [name, text] : font.Glyphs) {
    const FT_UInt index = FT_Get_Name_Index(face.get(), name.c_str());
    bool ok = false;
    const testing::Outline theirs = testing::FreeTypeOutline(face.get(), index, ok);
    ASSERT_TRUE(ok) << name;
    bool found = false;
    const testing::Outline ours = testing::ShapeOutline(decoder.GlyphShape(name, found));
    EXPECT_EQ(testing::CompareOutlines(ours, theirs, 0.01), "") << name;
  }
}

TEST_F(Type1Interpreter, AccentStartsAtTheBaseSideBearingPlusOffset) {
  bool found = false;
  const TPDFGenericShape& shape = decoder.GlyphShape("Aacute", found);
  EXPECT_TRUE(found);
  const testing::Outline outline = testing::ShapeOutline(shape, false);
  ASSERT_EQ(outline.size(), 2u);
  EXPECT_DOUBLE_EQ(outline[0].X, 60);  // base: sbx 50 + 10
  // The accent's own side bearing does not move it: base sbx 50 + adx 150 + 100.
  EXPECT_DOUBLE_EQ(outline[1].X, 300);
  EXPECT_DOUBLE_EQ(outline[1].Y, 700);
}

}  // namespace
}  // namespace pdf
