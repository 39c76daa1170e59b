// Pages whose text depends on how a font dictionary is read: widths behind
// references, standard fonts with odd /Differences, non-embedded symbol
// fonts, composite fonts over simple descendants and installed stand-ins
// without /Widths. Each page is built in code, drawn through the facade and
// compared with pdftoppm's picture of the same file (see page_metrics.h).
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "pdf/fonts/symbol_font_rasterizer.h"
#include "pdf/render/render_fixture_util.h"

namespace pdf {
namespace {

using testing::ExpectMatchesPdftoppm;
using testing::OnePageFile;
using testing::StreamObject;

std::string ReadFile(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const char* const kLiberationSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

struct Page {
  const char* name;
  std::string pdf;
};

void ExpectPagesMatch(const std::vector<Page>& Pages) {
  for (const Page& page : Pages) ExpectMatchesPdftoppm(page.name, page.pdf, 100);
}

// A composite TrueType font (Liberation Sans addressed by glyph numbers:
// a character c is glyph c - 29, the blank glyph 3) whose W array puts its
// widths, a sub-array and a first CID behind references.
TEST(FontDictionaryFixtures, CompositeWidthsBehindReferences) {
  const std::string sans = ReadFile(kLiberationSans);
  if (sans.empty()) GTEST_SKIP() << "Liberation Sans is not installed";
  const auto page = [&](const std::string& W, const std::vector<std::string>& Extra) {
    std::vector<std::string> objects{
        "<< /Type /Font /Subtype /Type0 /BaseFont /ABCDEF+Sans /Encoding /Identity-H /DescendantFonts [6 0 R] >>",
        "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /ABCDEF+Sans /CIDSystemInfo << /Registry (Adobe) "
        "/Ordering (Identity) /Supplement 0 >> /FontDescriptor 7 0 R /DW 1000 /W " + W + " /CIDToGIDMap /Identity >>",
        "<< /Type /FontDescriptor /FontName /ABCDEF+Sans /Flags 32 /FontBBox [-200 -300 1200 1000] /ItalicAngle 0 "
        "/Ascent 900 /Descent -200 /CapHeight 700 /StemV 80 /FontFile2 8 0 R >>",
        StreamObject("/Length1 " + std::to_string(sans.size()), sans)};
    objects.insert(objects.end(), Extra.begin(), Extra.end());
    return OnePageFile("", "/Resources << /Font << /F0 5 0 R >> >>",
                       "BT /F0 24 Tf 6 160 Td <0024000300250003002600030027> Tj 0 -40 Td "
                       "<00440003004500030046000300470003> Tj ET",
                       objects);
  };
  // Objects 9 and up: 278 (the blank), 667, 722, [556 556 500 556], 68.
  const std::vector<std::string> values{"278", "667", "722", "[556 556 500 556]", "68"};
  ExpectPagesMatch({
      {"widths behind references", page("[3 [9 0 R] 36 [10 0 R 10 0 R 11 0 R 11 0 R] 68 12 0 R]", values)},
      {"range width and first CID behind references", page("[3 3 9 0 R 36 39 10 0 R 13 0 R [556 556 500 556]]",
                                                            values)},
  });
}

// Standard fonts whose /Differences name glyphs the font has no width for:
// those codes advance by nothing (by the missing width of a descriptor),
// code 32 by the blank. Symbol's codes advance by Symbol's widths.
TEST(FontDictionaryFixtures, StandardFontsWithUnknownGlyphNames) {
  const std::string content =
      "BT /H 24 Tf 6 170 Td (|A|B| |) Tj /T 24 Tf 0 -36 Td (|A|B| |) Tj /S 24 Tf 0 -36 Td (abgd |) Tj "
      "/Z 24 Tf 0 -36 Td (a b c d) Tj /C 24 Tf 0 -36 Td (|A| |) Tj ET";
  ExpectPagesMatch({{"standard fonts naming glyphs without widths",
                     OnePageFile("", "/Resources << /Font << /H 5 0 R /T 6 0 R /S 7 0 R /Z 8 0 R /C 10 0 R >> >>",
                                 content,
                                 {"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding << /Differences "
                                  "[65 /.notdef /foo 32 /.notdef] >> >>",
                                  "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /FontDescriptor 9 0 R "
                                  "/Encoding << /BaseEncoding /WinAnsiEncoding /Differences [65 /.notdef /bar 32 "
                                  "/nothing] >> >>",
                                  "<< /Type /Font /Subtype /Type1 /BaseFont /Symbol >>",
                                  "<< /Type /Font /Subtype /Type1 /BaseFont /Symbol /Encoding << /Differences "
                                  "[98 /.notdef /foo] >> >>",
                                  "<< /Type /FontDescriptor /FontName /Times-Roman /Flags 34 /MissingWidth 400 "
                                  "/FontBBox [-168 -218 1000 898] /ItalicAngle 0 /Ascent 683 /Descent -217 "
                                  "/CapHeight 662 /StemV 84 >>",
                                  "<< /Type /Font /Subtype /TrueType /BaseFont /CourierNewPSMT /Encoding << "
                                  "/Differences [65 /.notdef 32 /.notdef] >> >>"})}});
}

// Symbol without a program of its own, with a descriptor or as a TrueType
// font and without /Encoding: its codes are Symbol's (a alpha, b beta, 0xAE
// arrowright), drawn by the installed Symbol, with or without /Widths.
TEST(FontDictionaryFixtures, NonEmbeddedSymbolUsesItsBuiltInEncoding) {
  std::string widths = "[";
  for (int c = 32; c <= 126; ++c) widths += c == 32 ? "250 " : "600 ";
  widths += "]";
  const std::string descriptor = "<< /Type /FontDescriptor /FontName /Symbol /Flags 4 /FontBBox [-180 -293 1090 1010] "
                                 "/ItalicAngle 0 /Ascent 1010 /Descent -293 /CapHeight 673 /StemV 85 >>";
  ExpectPagesMatch({{"non-embedded Symbol fonts",
                     OnePageFile("", "/Resources << /Font << /A 5 0 R /B 6 0 R /C 7 0 R /D 8 0 R >> >>",
                                 "BT /A 24 Tf 6 170 Td (abgd \256 pq) Tj /B 24 Tf 0 -36 Td (abgd \256 pq) Tj "
                                 "/C 24 Tf 0 -36 Td (abgd \256 pq) Tj /D 24 Tf 0 -36 Td (abgd \256 pq) Tj ET",
                                 {"<< /Type /Font /Subtype /Type1 /BaseFont /Symbol /FontDescriptor 9 0 R >>",
                                  "<< /Type /Font /Subtype /TrueType /BaseFont /Symbol /FontDescriptor 9 0 R >>",
                                  "<< /Type /Font /Subtype /TrueType /BaseFont /SymbolMT /FirstChar 32 /LastChar 126 "
                                  "/Widths " + widths + " /FontDescriptor 9 0 R >>",
                                  "<< /Type /Font /Subtype /TrueType /BaseFont /Symbol >>", descriptor})}});
}

// A Type0 font over a simple Type 1 descendant: the descendant's encoding
// and widths, its codes single bytes.
TEST(FontDictionaryFixtures, Type0OverASimpleDescendant) {
  ExpectPagesMatch({{"Type0 font over a Type 1 descendant",
                     OnePageFile("", "/Resources << /Font << /F0 5 0 R >> >>",
                                 "BT /F0 30 Tf 6 150 Td <00410042> Tj 0 -40 Td (Quick brown fox) Tj ET",
                                 {"<< /Type /Font /Subtype /Type0 /BaseFont /Helvetica /Encoding /Identity-H "
                                  "/DescendantFonts [6 0 R] >>",
                                  "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"})}});
}

// The glyph of a character in a font file through FreeType; 0 for none.
unsigned FreeTypeGlyph(const std::string& File, uint32_t Unicode) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return 0;
  FT_Face face = nullptr;
  unsigned glyph = 0;
  if (FT_New_Face(library, File.c_str(), 0, &face) == 0) {
    // A symbol font has only a symbol cmap, of codes 0xF020 and up.
    if (!face->charmap) FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL);
    glyph = FT_Get_Char_Index(face, Unicode);
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return glyph;
}

// A Word worksheet whose bullets, check boxes and arrows come from
// non-embedded Wingdings, Wingdings 2, Wingdings 3 and Webdings. The
// reference page draws the same symbols from embedded fonts at the same
// places: Wine's Wingdings and Webdings by their codes where they have
// them, else the character Unicode gives the code from DejaVu Sans or
// OpenSymbol, whichever FreeType finds it in first.
TEST(FontDictionaryFixtures, WorksheetWithSymbolFontBullets) {
  const std::string wingdings = "/usr/share/wine/fonts/wingding.ttf", webdings = "/usr/share/wine/fonts/webdings.ttf";
  const std::vector<std::string> standIns{"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                          "/usr/share/fonts/truetype/libreoffice/opens___.ttf"};
  for (const std::string& file : {wingdings, webdings, standIns[0], standIns[1]}) {
    if (ReadFile(file).empty()) GTEST_SKIP() << file << " is not installed";
  }
  struct Symbol {
    const char* font;  // resource name: W1, W2, W3, WD
    TPDFSymbolFontKind kind;
    int code;
  };
  // Each line: a symbol, then text in Helvetica.
  const std::vector<std::pair<Symbol, const char*>> lines{
      {{"W1", TPDFSymbolFontKind::sfWingdings, 0x6C}, "Read the text twice."},
      {{"W1", TPDFSymbolFontKind::sfWingdings, 0xA7}, "Underline the verbs."},
      {{"W1", TPDFSymbolFontKind::sfWingdings, 0xD8}, "Answer the questions."},
      {{"W1", TPDFSymbolFontKind::sfWingdings, 0x71}, "I can name the planets."},
      {{"W1", TPDFSymbolFontKind::sfWingdings, 0xFC}, "Checked by a partner."},
      {{"W1", TPDFSymbolFontKind::sfWingdings, 0x4A}, "Well done!"},
      {{"W2", TPDFSymbolFontKind::sfWingdings2, 0x52}, "Homework done"},
      {{"W2", TPDFSymbolFontKind::sfWingdings2, 0x54}, "Homework missing"},
      {{"W2", TPDFSymbolFontKind::sfWingdings2, 0x6A}, "First task"},
      {{"W3", TPDFSymbolFontKind::sfWingdings3, 0x75}, "Go on to page 12."},
      {{"W3", TPDFSymbolFontKind::sfWingdings3, 0x70}, "Look back."},
      {{"WD", TPDFSymbolFontKind::sfWebdings, 0x61}, "Correct answers: 8"},
  };
  std::string text = "BT /H 14 Tf 20 182 Td (Worksheet: Planets) Tj ET\n";
  std::string ours = text, reference = text;
  std::map<std::string, int> standInFonts;  // file -> resource number
  std::string referenceFonts;
  double y = 165;
  for (const auto& [symbol, words] : lines) {
    char code[16];
    std::snprintf(code, sizeof code, "<%02X>", symbol.code);
    ours += std::string("BT /") + symbol.font + " 11 Tf 12 " + std::to_string(y) + " Td " + code + " Tj ET\n";
    // The reference's font for the symbol.
    std::string font, shown;
    const std::string& own = symbol.kind == TPDFSymbolFontKind::sfWebdings ? webdings : wingdings;
    const bool ownCodes =
        (symbol.kind == TPDFSymbolFontKind::sfWingdings || symbol.kind == TPDFSymbolFontKind::sfWebdings) &&
        FreeTypeGlyph(own, 0xF000 + uint32_t(symbol.code)) != 0;
    if (ownCodes) {
      font = symbol.kind == TPDFSymbolFontKind::sfWebdings ? "RWD" : "RW1";
      shown = code;
    } else {
      const uint32_t unicode = SymbolFontUnicode(symbol.kind, uint8_t(symbol.code));
      for (size_t i = 0; i < standIns.size() && font.empty(); ++i) {
        if (const unsigned glyph = FreeTypeGlyph(standIns[i], unicode)) {
          font = "RS" + std::to_string(i);
          char gid[16];
          std::snprintf(gid, sizeof gid, "<%04X>", glyph);
          shown = gid;
        }
      }
      ASSERT_FALSE(font.empty()) << "no installed font has U+" << std::hex << unicode;
    }
    reference += "BT /" + font + " 11 Tf 12 " + std::to_string(y) + " Td " + shown + " Tj ET\n";
    ours += std::string("BT /H 11 Tf 30 ") + std::to_string(y) + " Td (" + words + ") Tj ET\n";
    reference += std::string("BT /H 11 Tf 30 ") + std::to_string(y) + " Td (" + words + ") Tj ET\n";
    y -= 13.5;
  }
  std::string widths = "[";
  for (int c = 32; c <= 255; ++c) widths += "1000 ";
  widths += "]";
  const auto nonEmbedded = [&](const std::string& Name) {
    return "<< /Type /Font /Subtype /TrueType /BaseFont /" + Name + " /Encoding /WinAnsiEncoding /FirstChar 32 "
           "/LastChar 255 /Widths " + widths + " /FontDescriptor << /Type /FontDescriptor /FontName /" + Name +
           " /Flags 4 /FontBBox [0 -211 1359 899] /ItalicAngle 0 /Ascent 899 /Descent -211 /CapHeight 722 "
           "/StemV 80 >> >>";
  };
  const std::string helvetica = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>";
  const std::string oursFile = OnePageFile(
      "", "/Resources << /Font << /H 5 0 R /W1 6 0 R /W2 7 0 R /W3 8 0 R /WD 9 0 R >> >>", ours,
      {helvetica, nonEmbedded("Wingdings-Regular"), nonEmbedded("Wingdings2"), nonEmbedded("Wingdings3"),
       nonEmbedded("Webdings")});
  const auto embeddedSymbolic = [&](const std::string& Name, int Descriptor) {
    return "<< /Type /Font /Subtype /TrueType /BaseFont /" + Name + " /FirstChar 32 /LastChar 255 /Widths " + widths +
           " /FontDescriptor " + std::to_string(Descriptor) + " 0 R >>";
  };
  const auto descriptor = [](const std::string& Name, int Program, const char* Flags) {
    return "<< /Type /FontDescriptor /FontName /" + Name + " /Flags " + Flags +
           " /FontBBox [0 -300 1400 1000] /ItalicAngle 0 /Ascent 900 /Descent -250 /CapHeight 700 /StemV 80 "
           "/FontFile2 " + std::to_string(Program) + " 0 R >>";
  };
  const auto program = [](const std::string& File) {
    const std::string data = ReadFile(File);
    return StreamObject("/Length1 " + std::to_string(data.size()), data);
  };
  const auto composite = [&](const std::string& Name, int Descendant) {
    return "<< /Type /Font /Subtype /Type0 /BaseFont /" + Name + " /Encoding /Identity-H /DescendantFonts [" +
           std::to_string(Descendant) + " 0 R] >>";
  };
  const auto descendant = [&](const std::string& Name, int Descriptor) {
    return "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + Name + " /CIDSystemInfo << /Registry (Adobe) "
           "/Ordering (Identity) /Supplement 0 >> /DW 1000 /CIDToGIDMap /Identity /FontDescriptor " +
           std::to_string(Descriptor) + " 0 R >>";
  };
  // Objects: 5 Helvetica; 6-8 Wine Wingdings; 9-11 Wine Webdings; 12-15
  // DejaVu Sans; 16-19 OpenSymbol.
  const std::string referenceFile = OnePageFile(
      "", "/Resources << /Font << /H 5 0 R /RW1 6 0 R /RWD 9 0 R /RS0 12 0 R /RS1 16 0 R >> >>", reference,
      {helvetica, embeddedSymbolic("Wingdings", 7), descriptor("Wingdings", 8, "4"), program(wingdings),
       embeddedSymbolic("Webdings", 10), descriptor("Webdings", 11, "4"), program(webdings),
       composite("DejaVuSans", 13), descendant("DejaVuSans", 14), descriptor("DejaVuSans", 15, "32"),
       program(standIns[0]), composite("OpenSymbol", 17), descendant("OpenSymbol", 18),
       descriptor("OpenSymbol", 19, "32"), program(standIns[1])});

  testing::ScratchFolder scratch("pdftoppm", "quendral-render");
  if (!scratch.available()) GTEST_SKIP() << "pdftoppm missing";
  std::string error;
  const TRGBPicture picture = testing::RenderThroughFacade(oursFile, 100, error);
  EXPECT_EQ(error, "");
  if (const char* keep = std::getenv("QUENDRAL_KEEP_FIXTURES")) {
    std::ofstream(std::string(keep) + "/worksheet.pdf", std::ios::binary) << oursFile;
    std::ofstream(std::string(keep) + "/worksheet reference.pdf", std::ios::binary) << referenceFile;
  }
  scratch.Write("reference.pdf", referenceFile);
  const std::string file = scratch.path("reference.pdf").string(), ref = scratch.path("ref").string();
  ASSERT_EQ(std::system(("pdftoppm -q -r 100 -singlefile '" + file + "' '" + ref + "'").c_str()), 0);
  TRGBPicture expected;
  ASSERT_TRUE(expected.LoadPPM(ref + ".ppm"));
  const TPageMetrics m = ComparePictures(picture, expected);
  EXPECT_TRUE(m.SameSize);
  EXPECT_LE(m.ShareOff, 0.005);
  EXPECT_LE(m.MeanError, 8);
}

}  // namespace
}  // namespace pdf
