// The Type 2 charstring interpreter on CFF programs built in code: command
// lists of the documented cases and outlines against FreeType's for widths,
// hint masks, subroutines, flex, arithmetic, the curve shorthands, accented
// glyphs and the font DICTs of a CID-keyed font.
#include "pdf/fonts/charstring_type2.h"

#include <gtest/gtest.h>

#include "pdf/core/base/pdf_byte_stream.h"
#include "pdf/fonts/cff_standard_strings.h"
#include "pdf/fonts/charstring_test_fonts.h"
#include "pdf/fonts/charstring_test_oracle.h"
#include "pdf/fonts/type1_decoder.h"

namespace pdf {
namespace {

using testing::CffTestFont;

int Sid(std::string_view Name) {
  for (int sid = 0; sid < kCFFStandardStringCount; ++sid)
    if (CFFStandardString(sid) == Name) return sid;
  return -1;
}

CffTestFont NameKeyedFont() {
  CffTestFont font;
  font.LocalSubrs = {"100 0 rlineto return", "50 50 rlineto endchar"};
  font.GlobalSubrs = {"0 100 rlineto return"};
  font.Glyphs = {
      {0, "endchar"},
      {Sid("A"), "120 50 50 rmoveto 100 0 rlineto -50 100 rlineto endchar"},
      {Sid("acute"), "100 600 rmoveto 50 80 rlineto -30 0 rlineto endchar"},
      {Sid("Aacute"), "500 150 100 65 194 endchar"},
      {Sid("B"), "300 10 20 30 40 hstemhm 5 10 hintmask #e0 0 0 rmoveto 200 hlineto 300 vlineto -200 hlineto "
                 "cntrmask #40 10 20 30 40 50 60 70 80 vlineto endchar"},
      {Sid("C"), "0 100 rmoveto 50 60 40 60 hvcurveto 50 60 40 60 70 vhcurveto "
                 "10 20 30 40 50 60 70 80 90 hvcurveto 10 20 30 40 50 60 70 80 vhcurveto "
                 "5 10 20 30 40 10 20 30 40 vvcurveto 5 10 20 30 40 10 20 30 40 hhcurveto "
                 "10 20 30 40 50 60 70 80 rcurveline 10 20 30 40 50 60 70 80 rlinecurve endchar"},
      {Sid("D"), "600 vmoveto 10 20 30 40 50 60 70 -60 -50 -40 -30 -20 50 flex "
                 "100 50 20 30 40 50 60 hflex 10 5 20 6 30 40 50 7 60 hflex1 "
                 "10 5 20 6 30 4 40 -5 50 -6 60 flex1 10 40 20 30 30 20 40 10 50 -80 60 flex1 endchar"},
      {Sid("E"), "0 0 rmoveto -107 callsubr -107 callgsubr -106 callsubr"},
      {Sid("F"), "0 0 rmoveto 10 20 add 3 mul 0 rlineto 0 7 2 div rlineto 9 sqrt 4 neg abs rlineto "
                 "5 0 put 0 get 1 1 eq rlineto 1 0 and 1 0 or 0 not add add 0 exch rlineto "
                 "1 2 3 3 1 roll drop drop 0 rlineto 8 9 1 index add rlineto 3 4 5 6 ifelse 0 rlineto "
                 "6 5 4 3 ifelse dup rlineto 2 1 1 -1 roll drop 0 rlineto 100 2.5 rlineto endchar"},
      {Sid("G"), "600 50 hmoveto 100 0 rlineto endchar"},
  };
  return font;
}

CffTestFont CidKeyedFont() {
  CffTestFont font;
  font.CIDKeyed = true;
  font.Strings = {"Adobe", "Identity"};
  font.FontDictSubrs = {{"100 0 rlineto return"}, {"0 100 rlineto return"}};
  font.Glyphs = {
      {0, "endchar", 0},
      {17, "0 0 rmoveto -107 callsubr 10 10 rlineto endchar", 0},
      {300, "0 0 rmoveto -107 callsubr 10 10 rlineto endchar", 1},
      {301, "500 20 20 rmoveto 40 hlineto 40 vlineto endchar", 1},
  };
  return font;
}

TPDFType1Decoder& Load(TPDFType1Decoder& Decoder, const std::string& Program) {
  TMemoryStream stream(Program);
  EXPECT_TRUE(Decoder.LoadCFFFromStream(stream));
  return Decoder;
}

std::string Lines(TPDFType1Decoder& Decoder, std::string_view Name) {
  Decoder.DecodeCharstring(Name);
  return Decoder.CharStack().ToString();
}

void ExpectOutlinesEqualFreeType(TPDFType1Decoder& Decoder, const std::string& Program) {
  testing::FreeTypeLibrary library;
  testing::FacePtr face = testing::OpenFace(library.Get(), Program);
  ASSERT_TRUE(face);
  // FreeType counts the glyphs of a CID-keyed font by CID and loads them by CID.
  if (!Decoder.IsCIDFont()) {
    ASSERT_EQ(Decoder.CharStringCount(), face->num_glyphs);
  }
  for (int gid = 0; gid < Decoder.CharStringCount(); ++gid) {
    const std::string name = Decoder.GetCharStringName(gid);
    const FT_UInt index = Decoder.IsCIDFont() ? static_cast<FT_UInt>(std::stoi(name.substr(4))) : static_cast<FT_UInt>(gid);
    bool ok = false;
    const testing::Outline theirs = testing::FreeTypeOutline(face.get(), index, ok);
    ASSERT_TRUE(ok) << gid;
    bool found = false;
    const testing::Outline ours =
        testing::ShapeOutline(Decoder.GlyphShape("GID:" + std::to_string(gid), found));
    EXPECT_EQ(testing::CompareOutlines(ours, theirs, 0.01), "") << Decoder.GetCharStringName(gid);
  }
}

TEST(Type2Interpreter, WritesTheDocumentedCommandList) {
  TPDFType1Decoder decoder;
  Load(decoder, NameKeyedFont().Build());
  // The width operand is dropped; the glyph draws from (50, 50).
  EXPECT_EQ(Lines(decoder, "A"), "hsbw(0,0)\nrmoveto(50,50)\nrlineto(100,0)\nrlineto(-50,100)\nendchar");
  EXPECT_EQ(Lines(decoder, "B"),
            "hsbw(0,0)\nhstem(10,20,30,40)\nvstem(5,10)\nhintmask(1,1,1)\nrmoveto(0,0)\nrlineto(200,0)\n"
            "rlineto(0,300)\nrlineto(-200,0)\ncntrmask(0,1,0)\nrlineto(0,10)\nrlineto(20,0)\nrlineto(0,30)\n"
            "rlineto(40,0)\nrlineto(0,50)\nrlineto(60,0)\nrlineto(0,70)\nrlineto(80,0)\nendchar");
  EXPECT_EQ(Lines(decoder, "G"), "hsbw(0,0)\nrmoveto(50,0)\nrlineto(100,0)\nendchar");
  EXPECT_EQ(Lines(decoder, "Aacute"),
            "hsbw(0,0)\nrmoveto(50,50)\nrlineto(100,0)\nrlineto(-50,100)\nendchar\nseac(0,150,100)\n"
            "rmoveto(100,600)\nrlineto(50,80)\nrlineto(-30,0)\nendchar\nendchar");
  const std::string flex = Lines(decoder, "D");
  EXPECT_NE(flex.find("rmoveto(0, 600)\nt2flex(10,20,30,40,50,60,70,-60,-50,-40,-30,-20,50)\n"
                      "t2flex(100,0,50,20,30,0,40,0,50,-20,60,0,50)"),
            std::string::npos)
      << flex;
  // A subroutine that ends the glyph ends its caller too.
  EXPECT_EQ(Lines(decoder, "E"), "hsbw(0,0)\nrmoveto(0,0)\nrlineto(100,0)\nrlineto(0,100)\nrlineto(50,50)\nendchar");
}

TEST(Type2Interpreter, ArithmeticResultsAreComputedValues) {
  CffTestFont font;
  font.Glyphs = {{0, "endchar"},
                 {Sid("a"), "1 3 div 10 2 div rmoveto 7 0 div -1 4 div rlineto 2 sqrt 5 neg rlineto 1.5 -0.75 rlineto "
                            "endchar"}};
  TPDFType1Decoder decoder;
  Load(decoder, font.Build());
  EXPECT_EQ(Lines(decoder, "a"),
            "hsbw(0,0)\nrmoveto(0.333333,5)\nrlineto(0,-0.25)\nrlineto(1.414214,-5)\nrlineto(1.5,-0.75)\nendchar");
}

TEST(Type2Interpreter, HFlexReturnsToItsStartingHeight) {
  CffTestFont font;
  font.Glyphs = {{0, "endchar"}, {Sid("a"), "0 0 rmoveto 100 50 20 30 40 50 60 hflex endchar"}};
  TPDFType1Decoder decoder;
  Load(decoder, font.Build());
  bool found = false;
  const testing::Outline outline = testing::ShapeOutline(decoder.GlyphShape("a", found), false);
  ASSERT_EQ(outline.size(), 1u);
  ASSERT_EQ(outline[0].Segments.size(), 3u);  // two curves and the closing line
  EXPECT_DOUBLE_EQ(outline[0].Segments[1].Y, 0);
  EXPECT_DOUBLE_EQ(outline[0].Segments[0].Y, 20);
}

TEST(Type2Interpreter, NameKeyedOutlinesEqualFreeType) {
  const std::string program = NameKeyedFont().Build();
  TPDFType1Decoder decoder;
  ExpectOutlinesEqualFreeType(Load(decoder, program), program);
}

TEST(Type2Interpreter, CIDKeyedGlyphsUseTheirFontDictsSubroutines) {
  const std::string program = CidKeyedFont().Build();
  TPDFType1Decoder decoder;
  Load(decoder, program);
  EXPECT_TRUE(decoder.IsCIDFont());
  ASSERT_EQ(decoder.CharStringCount(), 4);
  EXPECT_EQ(decoder.GetCharStringName(2), "CID:300");
  EXPECT_EQ(Lines(decoder, "CID:17"), "hsbw(0,0)\nrmoveto(0,0)\nrlineto(100,0)\nrlineto(10,10)\nendchar");
  EXPECT_EQ(decoder.FDSel(), 0);
  // GID:2 is no CID, so it names the glyph at position 2.
  EXPECT_EQ(Lines(decoder, "GID:2"), "hsbw(0,0)\nrmoveto(0,0)\nrlineto(0,100)\nrlineto(10,10)\nendchar");
  EXPECT_EQ(decoder.FDSel(), 1);
  // GID:17 finds CID 17.
  EXPECT_EQ(Lines(decoder, "GID:17"), Lines(decoder, "CID:17"));
  ExpectOutlinesEqualFreeType(decoder, program);

  testing::FreeTypeLibrary library;
  testing::FacePtr face = testing::OpenFace(library.Get(), program);
  ASSERT_TRUE(face);
  for (int gid = 0; gid < decoder.CharStringCount(); ++gid) {
    FT_UInt cid = 0;
    ASSERT_EQ(FT_Get_CID_From_Glyph_Index(face.get(), static_cast<FT_UInt>(gid), &cid), 0);
    EXPECT_EQ(decoder.GetCharStringName(gid), "CID:" + std::to_string(cid));
  }
}

}  // namespace
}  // namespace pdf
