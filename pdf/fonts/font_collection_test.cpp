#include "pdf/fonts/font_collection.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "pdf/core/objects/pdf_document.h"
#include "pdf/core/objects/pdf_page_tree.h"
#include "pdf/fonts/charstring_test_fonts.h"
#include "pdf/fonts/font_test_util.h"
#include "pdf/fonts/system_truetype_rasterizer.h"
#include "pdf/fonts/truetype_rasterizer.h"

namespace pdf {
namespace {

using namespace fonttest;

// A small symbolic TrueType font: glyph 1 is a square, reached through the
// (3,0) cmap at 0xF041 ("A" in the symbol area).
std::string SymbolicFont() {
  FontSpec spec;
  spec.glyphs = {"", SimpleGlyph({{{0, 0, true}, {500, 0, true}, {500, 500, true}, {0, 500, true}}})};
  spec.advances = {500, 600};
  spec.cmap = Cmap({{3, 0, Format4({{0xF041, 0xF041, int16_t(1 - 0xF041)}})}});
  return BuildFont(spec);
}

// A TrueType font whose glyph n has advance 100 n, mapped by (3,1) from
// U+0041 onwards.
std::string PlainFont() {
  FontSpec spec;
  spec.glyphs = {"", SimpleGlyph({{{0, 0, true}, {400, 0, true}, {200, 600, true}}})};
  spec.advances = {0, 400};
  spec.cmap = Cmap({{3, 1, Format4({{0x41, 0x41, int16_t(1 - 0x41)}})}});
  return BuildFont(spec);
}

const char* kToUnicode =
    "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /T def\n"
    "1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
    "2 beginbfchar <0001> <0041> <0002> <00660069> endbfchar\n"
    "1 beginbfrange <0010> <0012> <0061> endbfrange\n"
    "endcmap CMapName currentdict /CMap defineresource pop end end";

// The fixture document: simple, standard, symbolic and composite fonts,
// used by a page.
std::map<int, std::string> FixtureObjects() {
  auto objects = OnePage({{"F5", 5}, {"F6", 6}, {"F7", 7}, {"F8", 8}, {"F9", 9}, {"F10", 10}, {"F20", 20},
                          {"F30", 30}, {"F40", 40}},
                         "BT /F5 12 Tf (Hello) Tj ET");
  objects[5] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>";
  objects[6] = "<< /Type /Font /Subtype /Type1 /BaseFont /ZapfDingbats >>";
  objects[7] = "<< /Type /Font /Subtype /Type1 /BaseFont /Symbol >>";
  objects[14] = "<< /Type /Font /Subtype /Type1 /BaseFont /ZapfDingbats /Encoding /NULL >>";
  objects[15] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding << /BaseEncoding /Bogus "
                "/Differences [66 /C] >> >>";
  objects[8] = "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Bold /Encoding << /BaseEncoding /WinAnsiEncoding "
               "/Differences [65 /B /C 200 /Euro] >> >>";
  objects[9] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /FirstChar 32 /LastChar 34 /Widths [250 300 350] "
               "/FontDescriptor 11 0 R >>";
  objects[16] = "<< /Type /Font /Subtype /Type1 /BaseFont /ABCDEF+Helvetica-Bold /FontDescriptor 11 0 R >>";
  objects[11] = "<< /Type /FontDescriptor /FontName /Helvetica /Flags 32 /Ascent 0.9 /Descent -0.2 /MissingWidth 111 "
                "/FontBBox [-10 -20 1000 900] >>";
  objects[17] = "<< /Type /Font /Subtype /TrueType /BaseFont /TimesNewRomanPSMT /Encoding /WinAnsiEncoding "
                "/FontDescriptor 18 0 R >>";
  objects[18] = "<< /Type /FontDescriptor /FontName /TimesNewRomanPSMT /Flags 34 /FontBBox [0 -200 1000 900] >>";
  objects[19] = "<< /Type /Font /Subtype /TrueType /BaseFont /Frutiger-Black /Encoding /WinAnsiEncoding "
                "/FontDescriptor 25 0 R >>";
  objects[25] = "<< /Type /FontDescriptor /FontName /Frutiger-Black /Flags 32 /FontWeight 900 >>";
  objects[26] = "<< /Type /Font /Subtype /TrueType /BaseFont /Frutiger-Roman /Encoding /WinAnsiEncoding "
                "/FontDescriptor 27 0 R >>";
  objects[27] = "<< /Type /FontDescriptor /FontName /Frutiger-Roman /Flags 262176 >>";
  objects[28] = "<< /Type /Font /Subtype /TrueType /BaseFont /Frutiger-Light /Encoding /WinAnsiEncoding "
                "/FontDescriptor 29 0 R >>";
  objects[29] = "<< /Type /FontDescriptor /FontName /Frutiger-Light /Flags 32 /FontWeight 300 >>";
  objects[10] = "<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+Sym /FontDescriptor 12 0 R "
                "/Encoding << /Differences [65 /alpha] >> >>";
  const std::string symbolic = SymbolicFont();
  objects[12] = "<< /Type /FontDescriptor /FontName /ABCDEF+Sym /Flags 4 /Ascent 0 /Descent 0 /CapHeight 700 "
                "/FontFile2 13 0 R >>";
  objects[13] = StreamObject("/Length1 " + std::to_string(symbolic.size()), symbolic);
  // Type0, Identity-H, embedded CID TrueType with W, W2 and a ToUnicode map.
  const std::string plain = PlainFont();
  objects[20] = "<< /Type /Font /Subtype /Type0 /BaseFont /GHIJKL+Plain /Encoding /Identity-H "
                "/DescendantFonts [21 0 R] /ToUnicode 24 0 R >>";
  objects[21] = "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /GHIJKL+Plain /CIDToGIDMap /Identity "
                "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /DW 777 "
                "/W [1 [500 600] 10 12 300] /W2 [120 [-1000 500 880 -900 500 880]] /DW2 [870 -990] "
                "/FontDescriptor 22 0 R >>";
  objects[22] = "<< /Type /FontDescriptor /FontName /GHIJKL+Plain /Flags 32 /FontFile2 23 0 R >>";
  objects[23] = StreamObject("", plain);
  objects[24] = StreamObject("", kToUnicode);
  // Type0, Identity-V, the same descendant.
  objects[30] = "<< /Type /Font /Subtype /Type0 /BaseFont /GHIJKL+Plain /Encoding /Identity-V "
                "/DescendantFonts [21 0 R] >>";
  // Non-embedded Japanese font with a predefined CMap.
  objects[40] = "<< /Type /Font /Subtype /Type0 /BaseFont /Ryumin-Light-90ms-RKSJ-H /Encoding /90ms-RKSJ-H "
                "/DescendantFonts [41 0 R] >>";
  objects[41] = "<< /Type /Font /Subtype /CIDFontType0 /BaseFont /Ryumin-Light "
                "/CIDSystemInfo << /Registry (Adobe) /Ordering (Japan1) /Supplement 2 >> /FontDescriptor 42 0 R >>";
  objects[42] = "<< /Type /FontDescriptor /FontName /Ryumin-Light /Flags 6 /Ascent 723 /Descent -241 "
                "/FontBBox [-170 -331 1024 903] >>";
  // Hostile composites: a Type0 descendant that is the font itself, and two descendants.
  objects[50] = "<< /Type /Font /Subtype /Type0 /BaseFont /Loop /Encoding /Identity-H /DescendantFonts [50 0 R] >>";
  objects[51] = "<< /Type /Font /Subtype /Type0 /BaseFont /Two /Encoding /Identity-H /DescendantFonts [21 0 R 21 0 R] >>";
  objects[52] = "(not a font)";
  // Non-embedded fonts: one drawn by an installed CFF font, without /Widths;
  // Symbol as a TrueType font with a descriptor; Helvetica naming glyphs
  // it has no width for; a Type0 font over a simple Type 1 descendant.
  objects[60] = "<< /Type /Font /Subtype /Type1 /BaseFont /BookAntiqua /Encoding /WinAnsiEncoding "
                "/FontDescriptor 61 0 R >>";
  objects[61] = "<< /Type /FontDescriptor /FontName /BookAntiqua /Flags 34 /FontBBox [-170 -300 1100 950] >>";
  objects[62] = "<< /Type /Font /Subtype /TrueType /BaseFont /Symbol /FontDescriptor 63 0 R >>";
  objects[63] = "<< /Type /FontDescriptor /FontName /Symbol /Flags 4 /FontBBox [-180 -293 1090 1010] >>";
  objects[64] = "<< /Type /Font /Subtype /Type0 /BaseFont /Helvetica /Encoding /Identity-H /DescendantFonts [65 0 R] >>";
  objects[65] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding << /Differences [66 /.notdef] >> >>";
  objects[66] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding << /Differences [65 /.notdef /foo "
                "32 /.notdef] >> >>";
  objects[67] = "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /FontDescriptor 68 0 R "
                "/Encoding << /Differences [65 /.notdef] >> >>";
  objects[68] = "<< /Type /FontDescriptor /FontName /Times-Roman /Flags 34 /MissingWidth 400 >>";
  objects[70] = "<< /Type /Font /Subtype /TrueType /BaseFont /Wingdings-Regular /Encoding /WinAnsiEncoding "
                "/FontDescriptor 71 0 R >>";
  objects[71] = "<< /Type /FontDescriptor /FontName /Wingdings-Regular /Flags 4 /FontBBox [0 -211 1359 899] >>";
  return objects;
}

class FontCollectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bytes_ = MakePdf(FixtureObjects());
    ASSERT_EQ(doc_.LoadFromBytes(bytes_, u""), TZJQLoadResult::lrOkay);
    col_.SetInstallFonts(true);
  }
  TPDFIndRef* Ref(int n) { return doc_.Structure()->NewIndirectRef(n, 0); }
  const TPDFFontCollectionData& Font(int n) {
    col_.GetFontData(Ref(n));
    EXPECT_NE(col_.FoundFontData(), nullptr);
    return *col_.FoundFontData();
  }

  std::string bytes_;
  TPDFDocument doc_;
  TPDFFontCollection col_;
};

TEST_F(FontCollectionTest, StandardFontWithoutDescriptor) {
  const auto& f = Font(5);
  EXPECT_EQ(f.FontName, "Arial");
  EXPECT_EQ(f.Ascent, 718);
  EXPECT_EQ(f.Descent, -207);
  EXPECT_EQ(f.Widths['A'], 667);
  EXPECT_EQ(f.Encoding['A'], "A");
  EXPECT_FALSE(f.Embedded);
  // Drawn from the PostScript outlines of the installed Helvetica clone.
  ASSERT_NE(f.Rasterizer, nullptr);
  EXPECT_EQ(f.Rasterizer->Kind(), TPDFRasterizerKind::rkType1);
  EXPECT_EQ(col_.GetWideMap('A'), u"A");
}

TEST_F(FontCollectionTest, StandardFontWithDescriptorTakesItsWidths) {
  const auto& f = Font(9);
  EXPECT_EQ(f.FontName, "Helvetica");
  EXPECT_EQ(f.Ascent, 900);   // 0.9 em
  EXPECT_EQ(f.Descent, -200);
  EXPECT_EQ(f.Widths[32], 250);
  EXPECT_EQ(f.Widths[34], 350);
  EXPECT_EQ(f.Widths[35], 111);  // the missing width
  EXPECT_EQ(f.Widths['A'], 111);
  EXPECT_EQ(f.Bound.Left, -10);
  EXPECT_EQ(f.Bound.Top, 900);
  ASSERT_NE(f.Rasterizer, nullptr);
  EXPECT_EQ(f.Rasterizer->Kind(), TPDFRasterizerKind::rkType1);
  // Without /Widths a standard font's name gives its standard widths, the
  // descriptor notwithstanding.
  EXPECT_EQ(Font(16).Widths['A'], 722);
}

// A standard font named with a descriptor but without /Widths: the clone's
// outlines, the standard widths.
TEST_F(FontCollectionTest, StandardFontWithDescriptorButNoWidths) {
  const auto& f = Font(17);
  ASSERT_NE(f.Rasterizer, nullptr);
  EXPECT_EQ(f.Rasterizer->Kind(), TPDFRasterizerKind::rkType1);
  EXPECT_EQ(f.Widths['A'], 722);
  EXPECT_EQ(f.Widths[' '], 250);
}

// A descriptor's FontWeight of 600 and more, or its ForceBold flag, asks
// the installed stand-in for its bold style.
TEST_F(FontCollectionTest, DescriptorWeightMakesTheStandInBold) {
  for (const int n : {19, 26}) {
    const auto* tt = dynamic_cast<const TPDFTrueTypeRasterizer2*>(Font(n).Rasterizer.get());
    ASSERT_NE(tt, nullptr) << n;
    EXPECT_EQ(tt->Font().family, "Arial") << n;
    EXPECT_TRUE(tt->Font().bold) << n;
  }
  const auto* plain = dynamic_cast<const TPDFTrueTypeRasterizer2*>(Font(28).Rasterizer.get());
  ASSERT_NE(plain, nullptr);
  EXPECT_FALSE(plain->Font().bold);
}

TEST_F(FontCollectionTest, DifferencesAndTheDingbatsAndSymbolNames) {
  const auto& times = Font(8);
  EXPECT_EQ(times.Encoding['A'], "B");
  EXPECT_EQ(times.Encoding['B'], "C");
  EXPECT_EQ(times.Encoding[200], "Euro");
  EXPECT_EQ(times.Widths['A'], 667);  // Times-Bold "B"
  EXPECT_EQ(times.FontName, "TimesNewRoman,Bold");

  const auto& dingbats = Font(6);
  EXPECT_EQ(dingbats.FontName, "ZVNDingbats");
  EXPECT_EQ(dingbats.Encoding[33], "a1");
  EXPECT_EQ(dingbats.Encoding[172], "a120");
  EXPECT_EQ(dingbats.Widths[33], 974);
  auto* tt = dynamic_cast<TPDFTrueTypeRasterizer2*>(dingbats.Rasterizer.get());
  ASSERT_NE(tt, nullptr);
  RecordingCanvas canvas;
  EXPECT_TRUE(tt->RenderToCanvas(0, 0, canvas, {1, 0, 0, 1, 0, 0}, "a120", TPDFEncodingVector::peStandard));
  EXPECT_FALSE(canvas.commands.empty());

  const auto& symbol = Font(7);
  EXPECT_EQ(symbol.Encoding[0x61], "U+03B1");  // alpha
  ASSERT_NE(symbol.Rasterizer, nullptr);
  RecordingCanvas symbolCanvas;
  symbol.Rasterizer->RenderToCanvas(0, 0, symbolCanvas, {1, 0, 0, 1, 0, 0}, "U+03B1", TPDFEncodingVector::peStandard);
  EXPECT_FALSE(symbolCanvas.commands.empty());
}

// A standard font's codes whose names have no standard width advance by
// the missing width, code 32 by the blank; Symbol's by Symbol's widths.
TEST_F(FontCollectionTest, GlyphsWithoutStandardWidths) {
  struct Case {
    int font;
    int code;
    double width;
  };
  const Case cases[] = {{66, 'A', 0},   {66, 'B', 0},     {66, ' ', 278},  {66, 'C', 722},
                        {67, 'A', 400}, {67, ' ', 250},   {67, 'B', 667},  {7, 'a', 631},
                        {7, ' ', 250},  {7, 0xAE, 987},   {7, 0x80, 0}};
  for (const Case& c : cases) EXPECT_EQ(Font(c.font).Widths[size_t(c.code)], c.width) << c.font << " code " << c.code;
}

// A non-embedded Symbol font uses Symbol's encoding and widths whatever
// its subtype and descriptor.
TEST_F(FontCollectionTest, NonEmbeddedSymbolWithADescriptor) {
  const auto& f = Font(62);
  EXPECT_EQ(f.Encoding['a'], "U+03B1");
  EXPECT_EQ(f.Encoding[0xAE], "U+2192");
  EXPECT_EQ(f.Widths['a'], 631);
  EXPECT_EQ(f.Widths[0xAE], 987);
  ASSERT_NE(f.Rasterizer, nullptr);
  RecordingCanvas canvas;
  EXPECT_TRUE(f.Rasterizer->RenderToCanvas(0, 0, canvas, {1, 0, 0, 1, 0, 0}, "U+2192", TPDFEncodingVector::peStandard));
  EXPECT_FALSE(canvas.commands.empty());
}

// A non-embedded font whose installed stand-in has PostScript outlines
// advances by that font's own widths when it has no /Widths.
TEST_F(FontCollectionTest, InstalledCFFStandInGivesTheWidths) {
  const auto& f = Font(60);
  ASSERT_NE(f.Rasterizer, nullptr);
  ASSERT_EQ(f.Rasterizer->Kind(), TPDFRasterizerKind::rkType1);
  const std::string file = "/usr/share/fonts/opentype/urw-base35/P052-Roman.otf";
  ASSERT_EQ(f.Rasterizer->SystemFamily(), "P052");
  FT_Library library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  FT_Face face = nullptr;
  ASSERT_EQ(FT_New_Face(library, file.c_str(), 0, &face), 0);
  for (const char c : std::string("AW ai.")) {
    ASSERT_EQ(FT_Load_Glyph(face, FT_Get_Char_Index(face, FT_ULong(uint8_t(c))), FT_LOAD_NO_SCALE), 0);
    EXPECT_NEAR(f.Widths[uint8_t(c)], face->glyph->advance.x * 1000.0 / face->units_per_EM, 0.5) << c;
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}

// A Type0 font over a simple descendant: the descendant is analysed and
// stays a simple font under the Type0 font's number.
TEST_F(FontCollectionTest, Type0OverASimpleDescendant) {
  const auto& f = Font(64);
  EXPECT_EQ(f.ObjNum, 64);
  EXPECT_FALSE(f.IsComposite);
  EXPECT_EQ(f.SubType, "Type1");
  EXPECT_EQ(f.Encoding['A'], "A");
  EXPECT_EQ(f.Encoding['B'], ".notdef");
  EXPECT_EQ(f.Widths['A'], 667);
  EXPECT_NE(f.Rasterizer, nullptr);
}

// A non-embedded Wingdings is addressed by its codes, whatever encoding
// it names; its display text is the character each code shows.
TEST_F(FontCollectionTest, NonEmbeddedWingdingsIsAddressedByCode) {
  const auto& f = Font(70);
  EXPECT_EQ(f.Encoding[0x6C], "CID:108");
  ASSERT_NE(f.Rasterizer, nullptr);
  RecordingCanvas canvas;
  EXPECT_TRUE(f.Rasterizer->RenderToCanvas(0, 0, canvas, {1, 0, 0, 1, 0, 0}, "CID:108", TPDFEncodingVector::peStandard));
  EXPECT_FALSE(canvas.commands.empty());
  EXPECT_GT(f.Widths[0x6C], 0);  // no /Widths: the drawing font's advance
  col_.FastGetFontData(70);
  EXPECT_EQ(col_.GetWideMap(0x6C), u"\u26AB");
  EXPECT_EQ(col_.GetWideMap(0x21), u"\U0001F589");
}

TEST_F(FontCollectionTest, UnknownEncodingNamesKeepTheBuiltInEncoding) {
  const auto& dingbats = Font(14);
  EXPECT_EQ(dingbats.Encoding[33], "a1");
  EXPECT_EQ(dingbats.Encoding[172], "a120");
  const auto& helvetica = Font(15);
  EXPECT_EQ(helvetica.Encoding['A'], "A");
  EXPECT_EQ(helvetica.Encoding['B'], "C");
  EXPECT_EQ(helvetica.Encoding[0xE1], "AE");  // StandardEncoding, not WinAnsi's aacute
}

TEST_F(FontCollectionTest, SymbolicTrueTypeIsAddressedByCode) {
  const auto& f = Font(10);
  EXPECT_TRUE(f.Embedded);
  EXPECT_TRUE(f.Subsetted);
  EXPECT_EQ(f.Encoding['A'], "CID:65");
  EXPECT_EQ(f.Ascent, 700);  // CapHeight when Ascent and Descent are 0
  EXPECT_EQ(f.Descent, 0);
  auto* tt = dynamic_cast<TPDFTrueTypeRasterizer2*>(f.Rasterizer.get());
  ASSERT_NE(tt, nullptr);
  EXPECT_EQ(tt->GlyphIndexOf("CID:65"), 1);
  // The display text comes from the Differences set aside.
  col_.FastGetFontData(10);
  EXPECT_EQ(col_.GetWideMap('A'), u"\u03B1");
}

TEST_F(FontCollectionTest, IdentityHType0) {
  const auto& f = Font(20);
  EXPECT_EQ(col_.RecordCount(), 1);
  EXPECT_EQ(f.ObjNum, 20);
  EXPECT_TRUE(f.IsComposite);
  EXPECT_EQ(f.SubType, "CIDFontType2");
  EXPECT_EQ(f.CIDEncoding, "Identity-H");
  EXPECT_EQ(f.CIDSystemInfo, "Adobe-Identity-0");
  EXPECT_TRUE(f.Embedded);
  ASSERT_NE(f.CIDWidths, nullptr);
  EXPECT_EQ(f.CIDWidths->Default(), 777);
  EXPECT_EQ(f.CIDWidths->Find(1), 500);
  EXPECT_EQ(f.CIDWidths->Find(2), 600);
  EXPECT_EQ(f.CIDWidths->Find(11), 300);
  EXPECT_FALSE(f.CIDWidths->Find(3).has_value());
  ASSERT_EQ(f.W2.size(), 2u);
  EXPECT_EQ(f.W2[1].StartCID, 121);
  EXPECT_EQ(f.W2[1].w1y, -900);
  EXPECT_EQ(f.DW2_v, 870);
  EXPECT_EQ(f.DW2_w1, -990);
  TZerpaPDFCodeList codes;
  col_.GetCodeList(std::string("\x00\x01\x00\x41\x07", 5), codes);
  EXPECT_EQ(codes, (TZerpaPDFCodeList{1, 0x41}));  // the odd last byte is dropped
  EXPECT_EQ(col_.ResourceCMapGetValue(f.GIDToCIDMap, 0x41), 0x41);
  ASSERT_NE(f.ToUnicodeMap, nullptr);
  EXPECT_EQ(col_.GetWideMap(1), u"A");
  EXPECT_EQ(col_.GetWideMap(2), u"fi");
  EXPECT_EQ(col_.GetWideMap(0x11), u"b");
  // The glyph the text showing asks for.
  auto* tt = dynamic_cast<TPDFTrueTypeRasterizer2*>(f.Rasterizer.get());
  ASSERT_NE(tt, nullptr);
  EXPECT_EQ(tt->GlyphIndexOf("GID:1"), 1);
}

TEST_F(FontCollectionTest, IdentityVType0SharesTheDescendantsData) {
  const auto& f = Font(30);
  EXPECT_EQ(f.ObjNum, 30);
  EXPECT_EQ(f.CIDEncoding, "Identity-V");
  EXPECT_TRUE(f.IsComposite);
  // The Identity-H font of the same descendant keeps its own record.
  EXPECT_EQ(Font(20).CIDEncoding, "Identity-H");
  EXPECT_EQ(col_.RecordCount(), 2);
  EXPECT_EQ(col_.GetCMAP("Identity-V"), f.GIDToCIDMap);
}

TEST_F(FontCollectionTest, NonEmbeddedJapaneseFontWithPredefinedCMap) {
  const auto& f = Font(40);
  EXPECT_TRUE(f.IsComposite);
  EXPECT_FALSE(f.Embedded);
  EXPECT_EQ(f.SubType, "CIDFontType0");
  EXPECT_EQ(f.CIDEncoding, "90ms-RKSJ-H");
  ASSERT_GE(f.GIDToCIDMap, 0);
  ASSERT_NE(f.CIDToGIDMap, nullptr);  // the shared CID-to-Unicode table of code page 932
  EXPECT_FALSE(f.HasOwnCIDToGIDMap);
  // Shift_JIS bytes: an ASCII "A" and HIRAGANA LETTER A.
  TZerpaPDFCodeList codes;
  col_.GetCodeList("A\x82\xA0", codes);
  ASSERT_EQ(codes, (TZerpaPDFCodeList{0x41, 0x82A0}));
  const int32_t cid = col_.ResourceCMapGetValue(f.GIDToCIDMap, 0x82A0);
  EXPECT_EQ(cid, 843);
  EXPECT_EQ(f.CIDToGIDMap->GetValue(static_cast<uint16_t>(cid)), 0x3042);
  ASSERT_NE(f.Rasterizer, nullptr);
  EXPECT_EQ(f.Rasterizer->Kind(), TPDFRasterizerKind::rkSystemTrueType);
  RecordingCanvas canvas;
  EXPECT_TRUE(f.Rasterizer->RenderToCanvas(0, 0, canvas, {1, 0, 0, 1, 0, 0}, "GID:12354", TPDFEncodingVector::peStandard));
  EXPECT_FALSE(canvas.commands.empty());
}

TEST_F(FontCollectionTest, HostileCompositesGiveAnEmptyRecordOfTheirOwn) {
  for (int n : {50, 51}) {
    const auto& f = Font(n);
    EXPECT_EQ(f.ObjNum, n);
    EXPECT_TRUE(f.IsComposite);
    EXPECT_EQ(f.Rasterizer, nullptr);
    TZerpaPDFCodeList codes;
    col_.GetCodeList("ab", codes);
    EXPECT_EQ(codes.size(), 1u);
  }
  // Something that is no dictionary still yields a record.
  const auto& none = Font(52);
  EXPECT_EQ(none.ObjNum, 52);
  EXPECT_EQ(none.FontName, "Arial");
}

TEST_F(FontCollectionTest, RecordsAreMadeOnceAndFoundAgain) {
  const TPDFFontCollectionData* nine = &Font(9);
  const TPDFFontCollectionData* five = &Font(5);
  EXPECT_EQ(&Font(9), nine);
  EXPECT_EQ(&Font(5), five);
  EXPECT_EQ(col_.RecordCount(), 2);
  col_.FastGetFontData(12345);
  EXPECT_EQ(col_.FoundFontData(), five);
  col_.FastGetFontData(9);
  EXPECT_EQ(col_.FoundFontData(), nine);
  // A direct dictionary is analysed once too.
  auto* dict = PDFObjAs<TPDFDictionary>(doc_.LookupObject(5));
  ASSERT_NE(dict, nullptr);
  col_.GetFontDataFromDict(dict);
  const TPDFFontCollectionData* direct = col_.FoundFontData();
  col_.GetFontDataFromDict(dict);
  EXPECT_EQ(col_.FoundFontData(), direct);
  EXPECT_EQ(direct->ObjNum, 0);
  EXPECT_EQ(col_.RecordCount(), 3);
}

TEST_F(FontCollectionTest, WithoutInstallFontsOnlyMetrics) {
  TPDFFontCollection metrics;
  metrics.GetFontData(Ref(5));
  ASSERT_NE(metrics.FoundFontData(), nullptr);
  EXPECT_EQ(metrics.FoundFontData()->Rasterizer, nullptr);
  EXPECT_EQ(metrics.FoundFontData()->Widths['A'], 667);
}

TEST_F(FontCollectionTest, FontTypesAndEmbeddingAgreeWithPdffonts) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "quendral_font_fixture.pdf";
  {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes_.data(), 1, bytes_.size(), f);
    std::fclose(f);
  }
  std::FILE* pipe = popen(("pdffonts " + file.string() + " 2>/dev/null").c_str(), "r");
  if (!pipe) GTEST_SKIP() << "pdffonts is not available";
  std::string out;
  char buf[512];
  while (std::fgets(buf, sizeof buf, pipe)) out += buf;
  pclose(pipe);
  std::filesystem::remove(file);
  if (out.empty()) GTEST_SKIP() << "pdffonts is not available";
  // Each font object: pdffonts' type and embedding against the records.
  const std::map<int, std::pair<std::string, std::string>> expected = {
      {5, {"Type 1", "no"}},        {6, {"Type 1", "no"}},       {7, {"Type 1", "no"}},
      {8, {"Type 1", "no"}},        {9, {"Type 1", "no"}},       {10, {"TrueType", "yes"}},
      {20, {"CID TrueType", "yes"}}, {30, {"CID TrueType", "yes"}}, {40, {"CID Type 0", "no"}},
  };
  for (const auto& [number, typeAndEmb] : expected) {
    const std::string tail = " " + std::to_string(number) + "  0";
    bool found = false;
    std::size_t pos = 0;
    while ((pos = out.find('\n', pos)) != std::string::npos) {
      const std::size_t end = out.find('\n', pos + 1);
      const std::string line = out.substr(pos + 1, end == std::string::npos ? std::string::npos : end - pos - 1);
      pos = pos + 1;
      if (line.size() < tail.size() || line.compare(line.size() - tail.size(), tail.size(), tail) != 0) continue;
      found = true;
      EXPECT_NE(line.find(" " + typeAndEmb.first + " "), std::string::npos) << line;
      const auto& font = Font(number);
      EXPECT_EQ(font.Embedded, typeAndEmb.second == "yes") << line;
      const std::string subtype = typeAndEmb.first == "Type 1"         ? "Type1"
                                  : typeAndEmb.first == "TrueType"     ? "TrueType"
                                  : typeAndEmb.first == "CID TrueType" ? "CIDFontType2"
                                                                       : "CIDFontType0";
      EXPECT_EQ(font.SubType, subtype) << line;
    }
    EXPECT_TRUE(found) << "pdffonts does not list object " << number << ":\n" << out;
  }
}

// OpenType fonts with CFF outlines stand in FontFile2 of CID TrueType and
// TrueType fonts as well as in FontFile3: the CFF decoder draws them
// whichever stream holds them, and a broken one falls back with a reason.
TEST(FontCollectionPrograms, OpenTypeCFFLoadsFromEveryDescriptorStream) {
  testing::CffTestFont cff;
  cff.Glyphs = {{0, "endchar"}, {34, "0 0 rmoveto 500 0 rlineto 0 500 rlineto -500 0 rlineto endchar"}};
  const std::string otf = BuildSfnt({{"CFF ", cff.Build()}}, 0x4F54544F);
  const std::string broken = BuildSfnt({{"CFF ", std::string(12, '\x01')}}, 0x4F54544F);
  auto objects = OnePage({{"F5", 5}, {"F6", 6}, {"F7", 7}}, "BT /F5 12 Tf <0001> Tj ET");
  objects[5] = "<< /Type /Font /Subtype /Type0 /BaseFont /OTCFF /Encoding /Identity-H /DescendantFonts [10 0 R] >>";
  objects[10] = "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /OTCFF /CIDToGIDMap /Identity "
                "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor 11 0 R >>";
  objects[11] = "<< /Type /FontDescriptor /FontName /OTCFF /Flags 32 /FontFile2 12 0 R >>";
  objects[12] = StreamObject("", otf);
  objects[6] = "<< /Type /Font /Subtype /TrueType /BaseFont /OTCFF2 /Encoding /WinAnsiEncoding /FontDescriptor 13 0 R >>";
  objects[13] = "<< /Type /FontDescriptor /FontName /OTCFF2 /Flags 32 /FontFile3 14 0 R >>";
  objects[14] = StreamObject("/Subtype /OpenType", otf);
  objects[7] = "<< /Type /Font /Subtype /TrueType /BaseFont /Broken /Encoding /WinAnsiEncoding /FontDescriptor 15 0 R >>";
  objects[15] = "<< /Type /FontDescriptor /FontName /Broken /Flags 32 /FontFile2 16 0 R >>";
  objects[16] = StreamObject("", broken);
  const std::string bytes = MakePdf(objects);
  TPDFDocument doc;
  ASSERT_EQ(doc.LoadFromBytes(bytes, u""), TZJQLoadResult::lrOkay);
  TPDFFontCollection col;
  col.SetInstallFonts(true);
  for (int n : {5, 6}) {
    col.GetFontData(doc.Structure()->NewIndirectRef(n, 0));
    const TPDFFontCollectionData* f = col.FoundFontData();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->Embedded) << n;
    EXPECT_EQ(f->ProgramError, "") << n;
    ASSERT_NE(f->Rasterizer, nullptr) << n;
    EXPECT_EQ(f->Rasterizer->Kind(), TPDFRasterizerKind::rkType1) << n;
    RecordingCanvas canvas;
    EXPECT_TRUE(f->Rasterizer->RenderToCanvas(0, 0, canvas, {1, 0, 0, 1, 0, 0}, "GID:1", TPDFEncodingVector::peStandard));
    EXPECT_FALSE(canvas.commands.empty()) << n;
  }
  col.GetFontData(doc.Structure()->NewIndirectRef(7, 0));
  const TPDFFontCollectionData* f = col.FoundFontData();
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->Embedded);
  EXPECT_FALSE(f->ProgramError.empty());
  ASSERT_NE(f->Rasterizer, nullptr);  // an installed font stands in
  EXPECT_NE(f->Rasterizer->Kind(), TPDFRasterizerKind::rkType1);
}

// A CIDFontType0 whose OpenType program is name-keyed: its CIDToGIDMap
// stream says which glyph each CID is (CID 175, "T", is glyph 17).
TEST(FontCollectionPrograms, NameKeyedCFFInACIDFontFollowsTheCIDToGIDMap) {
  const std::string bytes = ReadFile((std::filesystem::path(QUENDRAL_CORPUS_DIR) / "pdfjs/issue7901.pdf").string());
  if (bytes.empty()) GTEST_SKIP() << "the corpus is not available";
  TPDFDocument doc;
  ASSERT_EQ(doc.LoadFromBytes(bytes, u""), TZJQLoadResult::lrOkay);
  TPDFFontCollection col;
  col.SetInstallFonts(true);
  col.GetFontData(doc.Structure()->NewIndirectRef(10, 0));
  const TPDFFontCollectionData* f = col.FoundFontData();
  ASSERT_NE(f, nullptr);
  ASSERT_NE(f->Rasterizer, nullptr);
  ASSERT_NE(f->CIDToGIDMap, nullptr);
  EXPECT_EQ(f->CIDToGIDMap->GetValue(175), 17);
}

TEST(FontCollectionFactory, ThePageTreeGetsAFontCollection) {
  RegisterFontCollectionFactory();
  TPDFDocument doc;
  ASSERT_EQ(doc.LoadFromBytes(MakePdf(OnePage({}, "")), u""), TZJQLoadResult::lrOkay);
  auto* col = dynamic_cast<TPDFFontCollection*>(doc.PageTree()->RRenderFontCol());
  ASSERT_NE(col, nullptr);
  EXPECT_TRUE(col->InstallFonts());
  SetFontCollectionFactory(nullptr);
}

}  // namespace
}  // namespace pdf

namespace pdf {
namespace {

TEST(FontCollectionCMaps, PredefinedCMapsLoadOnceAndFollowTheirUseCMap) {
  TPDFFontCollection col;
  const int32_t identity = col.GetCMAP("Identity-H");
  EXPECT_EQ(col.GetCMAP("Identity-H"), identity);
  EXPECT_EQ(col.CMapCount(), 1);
  // 90ms-RKSJ-V holds only the vertical forms and uses 90ms-RKSJ-H.
  const int32_t vertical = col.GetCMAP("90ms-RKSJ-V");
  ASSERT_GE(vertical, 0);
  EXPECT_EQ(col.CMapCount(), 3);
  EXPECT_EQ(col.CMap(vertical)->UseCMapName(), "90ms-RKSJ-H");
  EXPECT_EQ(col.ResourceCMapGetValue(vertical, 0x82A0), 843);  // from the used CMap
  EXPECT_EQ(col.GetCMAP("NoSuchCMap"), -1);
  EXPECT_EQ(col.ResourceCMapGetValue(99, 1), -1);
}

TEST(FontCollectionCMaps, EmbeddedCMapsAreLinkedAndCyclesEnd) {
  TPDFFontCollection col;
  const int32_t chained = col.ResourcesAddCMapFromString(
      "Chained", "/CMapName /Chained def /90ms-RKSJ-H usecmap begincmap\n"
                 "1 begincodespacerange <00> <FF> endcodespacerange\n"
                 "1 begincidrange <20> <20> 7 endcidrange endcmap");
  EXPECT_EQ(col.ResourceCMapGetValue(chained, 0x20), 7);
  EXPECT_EQ(col.ResourceCMapGetValue(chained, 0x82A0), 843);
  const int32_t self = col.ResourcesAddCMapFromString(
      "Self", "/Self usecmap begincmap 1 begincodespacerange <00> <FF> endcodespacerange endcmap");
  EXPECT_EQ(col.CMap(self)->UseCMap(), self);
  EXPECT_EQ(col.ResourceCMapGetValue(self, 0x41), -1);
  // A name already loaded keeps its CMap.
  EXPECT_EQ(col.ResourcesAddCMapFromString("Chained", ""), chained);
}

// Shown strings split by the codespace ranges of the CMap and the CMaps it
// uses; each code is looked up with its byte length.
TEST(FontCollectionCMaps, CodesSplitByCodespaceAndLookedUpWithTheirLength) {
  TPDFFontCollection col;
  const int32_t mixed = col.ResourcesAddCMapFromString(
      "Mixed", "begincmap 2 begincodespacerange <20> <20> <0000> <19FF> endcodespacerange\n"
               "2 begincidchar <0020> 32 <20> 229 endcidchar endcmap");
  TZerpaPDFCodeList codes;
  std::vector<uint8_t> lengths;
  ASSERT_TRUE(col.ResourceCMapCodeSplit(mixed, std::string("\x00\x20\x20\x00\x20\x00", 6), codes, &lengths));
  EXPECT_EQ(codes, (TZerpaPDFCodeList{0x20, 0x20, 0x20}));  // the odd last byte is cut off
  EXPECT_EQ(lengths, (std::vector<uint8_t>{2, 1, 2}));
  EXPECT_EQ(col.ResourceCMapGetValue(mixed, 0x20, 2), 32);
  EXPECT_EQ(col.ResourceCMapGetValue(mixed, 0x20, 1), 229);

  // An embedded CMap taking the two-byte codes of the Shift-JIS CMap it uses.
  const int32_t chained = col.ResourcesAddCMapFromString(
      "Chained", "/90ms-RKSJ-H usecmap begincmap 1 begincodespacerange <00> <80> endcodespacerange endcmap");
  codes.clear();
  lengths.clear();
  ASSERT_TRUE(col.ResourceCMapCodeSplit(chained, "A\x82\xA0", codes, &lengths));
  EXPECT_EQ(codes, (TZerpaPDFCodeList{0x41, 0x82A0}));
  EXPECT_EQ(lengths, (std::vector<uint8_t>{1, 2}));
  EXPECT_EQ(col.ResourceCMapGetValue(chained, 0x82A0, 2), 843);
}

}  // namespace
}  // namespace pdf
