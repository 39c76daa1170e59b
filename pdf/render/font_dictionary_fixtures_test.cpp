// Pages whose text depends on how a font dictionary is read: widths behind
// references, standard fonts with odd /Differences, non-embedded symbol
// fonts, composite fonts over simple descendants and installed stand-ins
// without /Widths. Each page is built in code, drawn through the facade and
// compared with pdftoppm's picture of the same file (see page_metrics.h).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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

}  // namespace
}  // namespace pdf
