// Pages of text showing where the order of lookups and of clipping decides
// what is drawn: the blank of a composite font's one-byte CMap, a
// CIDToGIDMap entry naming glyph 0, and text clips made by several showing
// operators of one text object. Each page is
// rendered through the facade and compared with pdftoppm's rendering.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "pdf/fonts/font_test_util.h"
#include "pdf/fonts/truetype_parser.h"
#include "pdf/render/render_fixture_util.h"

namespace pdf {
namespace {

using fonttest::ReadFile;
using testing::StreamObject;

const char* const kSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

std::string Simple() {
  std::string widths;
  for (int c = 32; c <= 126; ++c) widths += std::to_string(c == 32 ? 278 : 500 + (c % 5) * 60) + " ";
  return "<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+Sans /FirstChar 32 /LastChar 126 /Widths [" + widths +
         "] /Encoding /WinAnsiEncoding /FontDescriptor 6 0 R >>";
}

std::string SansDescriptor() {
  return "<< /Type /FontDescriptor /FontName /ABCDEF+Sans /Flags 32 /FontBBox [-200 -300 1200 1000] /ItalicAngle 0 "
         "/Ascent 900 /Descent -200 /CapHeight 700 /StemV 80 /FontFile2 7 0 R >>";
}

// Clip modes: the glyphs of all showing operators of one text object clip
// together at ET, in whatever mode each was shown; a text object without
// clipping glyphs leaves the clip alone.
TEST(TextShowingPages, TextClipOfSeveralOperatorsMatchesPdftoppm) {
  const std::string sans = ReadFile(kSans);
  if (sans.empty()) GTEST_SKIP() << "Liberation Sans is not installed";
  const std::string paint = " 1 0 0 rg 0 0 200 100 re f 0 0 1 rg 0 100 200 100 re f";
  const std::pair<const char*, std::string> cases[] = {
      // Two strings that overlap in part: the clip is both strings' area.
      {"overlapping strings clip together", "BT /F1 70 Tf 7 Tr 10 80 Td (OX) Tj -40 20 Td (XO) Tj ET" + paint},
      // Strings apart, shown by Tj, TJ and ' in modes 7, 4 and 5.
      {"three operators in three clip modes",
       "BT /F1 40 Tf 60 TL 7 Tr 10 150 Td (Ab) Tj 4 Tr 0 0 1 rg [(C) -200 (d)] TJ 5 Tr 0 1 0 RG (Ef) ' ET" + paint},
      // A second text object narrows the clip of the first.
      {"two text objects", "BT /F1 80 Tf 7 Tr 10 60 Td (HH) Tj ET BT /F1 80 Tf 7 Tr 40 80 Td (II) Tj ET" + paint},
  };
  for (const auto& [name, content] : cases) {
    testing::ExpectMatchesPdftoppm(
        name,
        testing::OnePageFile("", "/Resources << /Font << /F1 5 0 R >> >>", content,
                             {Simple(), SansDescriptor(),
                              StreamObject("/Length1 " + std::to_string(sans.size()), sans)}),
        100);
  }
}

// CIDToGIDMap stream data holding the given (CID, glyph) pairs; CIDs up
// to the highest one given that are not listed map to glyph 0.
std::string CIDToGIDData(const std::vector<std::pair<int, int>>& Pairs) {
  int last = 0;
  for (const auto& [cid, gid] : Pairs) last = std::max(last, cid);
  std::string map(size_t(last + 1) * 2, '\0');
  for (const auto& [cid, gid] : Pairs) {
    map[size_t(cid) * 2] = char(gid >> 8);
    map[size_t(cid) * 2 + 1] = char(gid & 0xFF);
  }
  return map;
}

// A page showing Content in /F0: a composite font over the TrueType program
// Program, with an embedded one-byte CMap of the given cidrange lines and
// the CIDToGIDMap stream Map; CIDs without a /W entry are 556 units wide.
std::string OneByteCMapPage(const std::string& Program, const std::string& Ranges, const std::string& W,
                            const std::string& Map, const std::string& Content) {
  const std::string cmap =
      "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CIDSystemInfo << /Registry (Adobe) /Ordering "
      "(Custom) /Supplement 0 >> def /CMapName /OneByte-H def /CMapType 1 def\n1 begincodespacerange <00> <FF> "
      "endcodespacerange\n" + Ranges + "\nendcmap CMapName currentdict /CMap defineresource pop end end";
  return testing::OnePageFile(
      "", "/Resources << /Font << /F0 5 0 R >> >>", Content,
      {"<< /Type /Font /Subtype /Type0 /BaseFont /ABCDEF+Sans /Encoding 9 0 R /DescendantFonts [6 0 R] >>",
       "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /ABCDEF+Sans /CIDSystemInfo << /Registry (Adobe) /Ordering "
       "(Custom) /Supplement 0 >> /FontDescriptor 7 0 R /DW 556 /W [" + W + "] /CIDToGIDMap 10 0 R >>",
       "<< /Type /FontDescriptor /FontName /ABCDEF+Sans /Flags 4 /FontBBox [-200 -300 1200 1000] /ItalicAngle 0 "
       "/Ascent 900 /Descent -200 /CapHeight 700 /StemV 80 /FontFile2 8 0 R >>",
       StreamObject("/Length1 " + std::to_string(Program.size()), Program),
       StreamObject("/Type /CMap /CMapName /OneByte-H /CIDSystemInfo << /Registry (Adobe) /Ordering (Custom) "
                    "/Supplement 0 >>",
                    cmap),
       StreamObject("", Map)});
}

// A composite font with an embedded one-byte CMap: the blank goes through
// the CMap like every code, to the CID the CMap gives it and then through
// the CIDToGIDMap (glyph 32 of this font is "=", which must not show).
TEST(TextShowingPages, BlankOfAOneByteCMapMatchesPdftoppm) {
  const std::string sans = ReadFile(kSans);
  if (sans.empty()) GTEST_SKIP() << "Liberation Sans is not installed";
  std::vector<std::pair<int, int>> letters{{32, 3}, {300, 3}};
  for (int k = 0; k < 26; ++k) letters.push_back({301 + k, 68 + k});
  const std::string map = CIDToGIDData(letters);
  const std::pair<const char*, std::string> cases[] = {
      {"one-byte CMap mapping its blank elsewhere", "2 begincidrange <20> <20> 300 <61> <7A> 301 endcidrange"},
      {"one-byte CMap mapping its blank to CID 32", "2 begincidrange <20> <20> 32 <61> <7A> 301 endcidrange"},
  };
  for (const auto& [name, ranges] : cases) {
    testing::ExpectMatchesPdftoppm(
        name,
        OneByteCMapPage(sans, ranges, "32 [278] 300 [278]", map,
                        "BT /F0 30 Tf 10 160 Td (a b c d e) Tj 0 -40 Td 8 Tw (quick brown) Tj ET"),
        100);
  }
}

// A subset font whose subsetter put a real letter at glyph 0, as an entry of
// the CIDToGIDMap stream: that entry is the glyph, 0 as any other. A CID
// beyond the end of the stream is taken as the glyph number itself.
TEST(TextShowingPages, CIDToGIDMapEntryOfGlyphZeroMatchesPdftoppm) {
  const std::string sans = ReadFile(kSans);
  if (sans.empty()) GTEST_SKIP() << "Liberation Sans is not installed";
  TPDFTrueTypeParser parser;
  ASSERT_TRUE(parser.Load(sans));
  const TPDFTTEncodingRecord& unicode = parser.Getcmap(parser.Findcmap(3, 1));
  auto glyph = [&](uint32_t Char) { return int(unicode.GlyphOfCode(Char)); };
  // The letter D moves to glyph 0 (and .notdef to D's place).
  const std::string subset = fonttest::WithGlyphsSwapped(sans, 0, size_t(glyph('D')));
  ASSERT_FALSE(subset.empty());
  // Codes 1 to 7 are the CIDs of D A R O V C Í (Í is a composite of
  // glyphs that did not move); the stream ends after CID 7.
  std::vector<std::pair<int, int>> entries{{1, 0}};
  int cid = 2;
  for (uint32_t c : {uint32_t('A'), uint32_t('R'), uint32_t('O'), uint32_t('V'), uint32_t('C'), 0xCDu})
    entries.push_back({cid++, glyph(c)});
  // Codes 0x24 and 0x32 lie beyond the stream: glyphs 36 and 50 of the font.
  const std::string file = OneByteCMapPage(
      subset, "1 begincidrange <00> <FF> 0 endcidrange", "1 [722 667 722 778 667 722 278] 36 [667] 50 [778]",
      CIDToGIDData(entries),
      "BT /F0 30 Tf 10 150 Td <0102030405020607> Tj 0 -50 Td <24013201> Tj ET");
  testing::ExpectMatchesPdftoppm("CIDToGIDMap entry of glyph 0", file, 100);
}

}  // namespace
}  // namespace pdf
