// Pages of text in embedded font programs that writers shape in unusual
// ways (glyph data out of order, cmap subtables of the 32-bit formats or of
// the Unicode platform only, programs in another descriptor stream than
// their format's), each built from an installed font, rendered through the
// facade and compared with pdftoppm's rendering of the same file.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#include "pdf/fonts/charstring_test_fonts.h"
#include "pdf/fonts/font_test_util.h"
#include "pdf/fonts/truetype_parser.h"
#include "pdf/render/render_fixture_util.h"

namespace pdf {
namespace {

using fonttest::Bytes;
using fonttest::ReadFile;
using testing::StreamObject;
using testing::ScratchFolder;

const char* const kSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
const char* const kSerif = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf";
const char* const kNimbusRoman = "/usr/share/fonts/opentype/urw-base35/NimbusRoman-Regular.otf";

// The glyph of each Unicode character of Text (Latin-1) in the font's
// (3,1) cmap.
std::vector<int32_t> GlyphsOf(const std::string& Font, const std::string& Text) {
  TPDFTrueTypeParser parser;
  std::vector<int32_t> glyphs;
  if (!parser.Load(Font)) return glyphs;
  const TPDFTTEncodingRecord& cmap = parser.Getcmap(parser.Findcmap(3, 1));
  for (unsigned char c : Text) glyphs.push_back(cmap.GlyphOfCode(c));
  return glyphs;
}

// /FirstChar 32 /LastChar 255 /Widths of the font's advances for Latin-1
// codes.
std::string LatinWidths(const std::string& Font) {
  TPDFTrueTypeParser parser;
  if (!parser.Load(Font)) return {};
  const TPDFTTEncodingRecord& cmap = parser.Getcmap(parser.Findcmap(3, 1));
  std::string widths = "/FirstChar 32 /LastChar 255 /Widths [";
  for (uint32_t c = 32; c <= 255; ++c) widths += std::to_string(parser.GetWidth(cmap.GlyphOfCode(c))) + " ";
  return widths + "]";
}

// The font with its cmap replaced by one subtable mapping the Latin-1 and
// Latin Extended-A characters as the original (3,1) subtable does.
std::string WithOnlyCmap(const std::string& Font, uint16_t Platform, uint16_t Encoding, int Format) {
  TPDFTrueTypeParser parser;
  if (!parser.Load(Font)) return {};
  const TPDFTTEncodingRecord& cmap = parser.Getcmap(parser.Findcmap(3, 1));
  Bytes sub;
  if (Format == 12) {
    std::vector<std::array<uint32_t, 3>> groups;
    for (uint32_t c = 0x20; c < 0x180; ++c) {
      const int32_t g = cmap.GlyphOfCode(c);
      if (g <= 0) continue;
      if (!groups.empty() && groups.back()[1] + 1 == c && groups.back()[2] + (c - groups.back()[0]) == uint32_t(g)) {
        groups.back()[1] = c;
      } else {
        groups.push_back({c, c, uint32_t(g)});
      }
    }
    sub.U16(12).U16(0).U32(16 + 12 * uint32_t(groups.size())).U32(0).U32(uint32_t(groups.size()));
    for (const auto& g : groups) sub.U32(g[0]).U32(g[1]).U32(g[2]);
  } else {
    // Format 10: one trimmed array.
    sub.U16(10).U16(0).U32(20 + 2 * (0x180 - 0x20)).U32(0).U32(0x20).U32(0x180 - 0x20);
    for (uint32_t c = 0x20; c < 0x180; ++c) sub.U16(uint32_t(std::max(cmap.GlyphOfCode(c), 0)));
  }
  auto tables = fonttest::SfntTables(Font);
  tables["cmap"] = fonttest::Cmap({{Platform, Encoding, sub.data}});
  // No glyph names: the cmap is the only way to the glyphs.
  Bytes post;
  post.U32(0x00030000).U32(0).U16(0).U16(0).U32(0).U32(0).U32(0).U32(0).U32(0);
  tables["post"] = post.data;
  return fonttest::BuildSfnt(tables);
}

// As testing::ExpectMatchesPdftoppm, against mutool's picture: for fonts
// pdftoppm cannot read (it knows no cmap of format 10).
void ExpectMatchesMutool(const std::string& Name, const std::string& File, double DPI) {
  ScratchFolder scratch("mutool", "quendral-render");
  if (!scratch.available()) GTEST_SKIP() << "mutool missing";
  std::string error;
  const TRGBPicture ours = testing::RenderThroughFacade(File, DPI, error);
  EXPECT_EQ(error, "") << Name;
  scratch.Write("page.pdf", File);
  const std::string file = scratch.path("page.pdf").string(), ref = scratch.path("ref.ppm").string();
  ASSERT_EQ(std::system(("mutool draw -q -c rgb -r " + std::to_string(DPI) + " -F pnm -o '" + ref + "' '" + file +
                         "' 1 2>/dev/null").c_str()),
            0)
      << Name;
  TRGBPicture reference;
  ASSERT_TRUE(reference.LoadPPM(ref)) << Name;
  const TPageMetrics m = ComparePictures(ours, reference);
  EXPECT_TRUE(m.SameSize) << Name;
  EXPECT_LE(m.ShareOff, 0.005) << Name;
  EXPECT_LE(m.MeanError, 8) << Name;
}

std::string Descriptor(const std::string& Name, int Flags, const std::string& ProgramKey) {
  return "<< /Type /FontDescriptor /FontName /" + Name + " /Flags " + std::to_string(Flags) +
         " /FontBBox [-200 -300 1200 1000] /ItalicAngle 0 /Ascent 900 /Descent -200 /CapHeight 700 /StemV 80 /" +
         ProgramKey + " 7 0 R >>";
}

// A page of three lines of Latin text in font object 5 (descriptor 6,
// program 7).
std::string TextPage(const std::string& Font, const std::string& Descriptor, const std::string& Program) {
  return testing::OnePageFile("", "/Resources << /Font << /F1 5 0 R >> >>",
                              "BT /F1 30 Tf 8 160 Td (Gr\374\337e) Tj 0 -45 Td (\340\351\356\365\374 Hi) Tj "
                              "0 -45 Td (Quartz W) Tj ET",
                              {Font, Descriptor, Program});
}

TEST(FontProgramPages, ShapedTrueTypeProgramsMatchPdftoppm) {
  const std::string sans = ReadFile(kSans);
  if (sans.empty()) GTEST_SKIP() << "Liberation Sans is not installed";
  const std::string widths = LatinWidths(sans);
  auto simple = [&](int Flags, const std::string& Encoding) {
    return "<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+Sans " + widths + Encoding +
           " /FontDescriptor 6 0 R >>";
  };
  struct Case {
    const char* name;
    std::string font;
    int flags;
    std::string encoding;
    bool byMutool;
  } cases[] = {
      {"cmap of format 12 only", WithOnlyCmap(sans, 3, 10, 12), 32, " /Encoding /WinAnsiEncoding", false},
      {"cmap of format 12 on the Unicode platform", WithOnlyCmap(sans, 0, 4, 12), 32, " /Encoding /WinAnsiEncoding",
       false},
      {"cmap of format 10 on the Unicode platform", WithOnlyCmap(sans, 0, 3, 10), 32, " /Encoding /WinAnsiEncoding",
       true},
      {"symbolic font with a Unicode-platform cmap only", WithOnlyCmap(sans, 0, 3, 12), 4, "", false},
  };
  for (const Case& c : cases) {
    ASSERT_FALSE(c.font.empty()) << c.name;
    const std::string file = TextPage(simple(c.flags, c.encoding), Descriptor("ABCDEF+Sans", c.flags, "FontFile2"),
                                      StreamObject("/Length1 " + std::to_string(c.font.size()), c.font));
    if (c.byMutool) ExpectMatchesMutool(c.name, file, 100);
    else testing::ExpectMatchesPdftoppm(c.name, file, 100);
  }
}

// Glyphs stored out of order (composite accented letters among them),
// addressed by glyph number through Identity-H.
TEST(FontProgramPages, GlyphDataOutOfOrderMatchesPdftoppm) {
  const std::string sans = ReadFile(kSans);
  if (sans.empty()) GTEST_SKIP() << "Liberation Sans is not installed";
  const std::string reversed = fonttest::WithGlyphsReversed(sans);
  ASSERT_FALSE(reversed.empty());
  std::string content = "BT /F0 30 Tf 8 160 Td";
  bool first = true;
  for (const std::string line : {"P\370\341n\355 \345", "Gr\374\337e \351\350", "\300\311\316\325\334 Hi"}) {
    content += first ? " <" : " 0 -45 Td <";
    first = false;
    char hex[8];
    for (int32_t g : GlyphsOf(sans, line)) {
      std::snprintf(hex, sizeof hex, "%04X", unsigned(g));
      content += hex;
    }
    content += "> Tj";
  }
  content += " ET";
  const std::string file = testing::OnePageFile(
      "", "/Resources << /Font << /F0 5 0 R >> >>", content,
      {"<< /Type /Font /Subtype /Type0 /BaseFont /ABCDEF+Sans /Encoding /Identity-H /DescendantFonts [6 0 R] >>",
       "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /ABCDEF+Sans /CIDSystemInfo << /Registry (Adobe) /Ordering "
       "(Identity) /Supplement 0 >> /FontDescriptor 7 0 R /DW 600 /CIDToGIDMap /Identity >>",
       "<< /Type /FontDescriptor /FontName /ABCDEF+Sans /Flags 32 /FontBBox [-200 -300 1200 1000] /ItalicAngle 0 "
       "/Ascent 900 /Descent -200 /CapHeight 700 /StemV 80 /FontFile2 8 0 R >>",
       StreamObject("/Length1 " + std::to_string(reversed.size()), reversed)});
  testing::ExpectMatchesPdftoppm("glyph data out of order", file, 100);
}

// Programs found in a descriptor stream meant for another format. The
// programs are serif faces under a sans name, so that an installed font
// standing in would show.
TEST(FontProgramPages, ProgramsInAnotherStreamMatchPdftoppm) {
  const std::string serif = ReadFile(kSerif);
  const std::string cff = fonttest::SfntTables(ReadFile(kNimbusRoman))["CFF "];
  if (serif.empty() || cff.empty()) GTEST_SKIP() << "fonts not installed";
  const std::string widths = LatinWidths(serif);
  struct Case {
    const char* name;
    std::string subtype, programKey, streamEntries, program;
  } cases[] = {
      {"CFF in FontFile2 of a TrueType font", "TrueType", "FontFile2", "", cff},
      {"CFF in FontFile of a Type 1 font", "Type1", "FontFile", "/Length1 0 /Length2 0 /Length3 0", cff},
      {"TrueType in FontFile3 of a Type 1 font", "Type1", "FontFile3", "/Subtype /Type1C", serif},
      {"TrueType in FontFile of a Type 1 font", "Type1", "FontFile", "/Length1 0 /Length2 0 /Length3 0", serif},
  };
  for (const Case& c : cases) {
    testing::ExpectMatchesPdftoppm(
        c.name,
        TextPage("<< /Type /Font /Subtype /" + c.subtype + " /BaseFont /ABCDEF+Sans " + widths +
                     " /Encoding /WinAnsiEncoding /FontDescriptor 6 0 R >>",
                 Descriptor("ABCDEF+Sans", 32, c.programKey), StreamObject(c.streamEntries, c.program)),
        100);
  }
}

// The same in composite fonts, glyphs addressed by number through
// Identity-H.
TEST(FontProgramPages, CompositeProgramsInAnotherStreamMatchPdftoppm) {
  const std::string serif = ReadFile(kSerif);
  const std::string cff = fonttest::SfntTables(ReadFile(kNimbusRoman))["CFF "];
  if (serif.empty() || cff.empty()) GTEST_SKIP() << "fonts not installed";
  auto hex = [](const std::vector<int32_t>& Glyphs) {
    std::string out = "<";
    char digits[8];
    for (int32_t g : Glyphs) {
      std::snprintf(digits, sizeof digits, "%04X", unsigned(g));
      out += digits;
    }
    return out + ">";
  };
  std::vector<int32_t> numbers;
  for (int32_t g = 30; g < 42; ++g) numbers.push_back(g);
  struct Case {
    const char* name;
    std::string subtype, programKey, streamEntries, program, text;
  } cases[] = {
      {"CFF in FontFile2 of a CID TrueType font", "CIDFontType2", "FontFile2", "", cff, hex(numbers)},
      {"TrueType in FontFile3 of a CID font", "CIDFontType0", "FontFile3", "/Subtype /CIDFontType0C", serif,
       hex(GlyphsOf(serif, "Quartz W\351"))},
      {"TrueType in FontFile3 of a CID font as OpenType", "CIDFontType0", "FontFile3", "/Subtype /OpenType", serif,
       hex(GlyphsOf(serif, "Quartz W\351"))},
  };
  for (const Case& c : cases) {
    const std::string file = testing::OnePageFile(
        "", "/Resources << /Font << /F0 5 0 R >> >>", "BT /F0 30 Tf 8 120 Td " + c.text + " Tj ET",
        {"<< /Type /Font /Subtype /Type0 /BaseFont /ABCDEF+Sans /Encoding /Identity-H /DescendantFonts [6 0 R] >>",
         "<< /Type /Font /Subtype /" + c.subtype + " /BaseFont /ABCDEF+Sans /CIDSystemInfo << /Registry (Adobe) "
         "/Ordering (Identity) /Supplement 0 >> /FontDescriptor 7 0 R /DW 500 >>",
         "<< /Type /FontDescriptor /FontName /ABCDEF+Sans /Flags 32 /FontBBox [-200 -300 1200 1000] /ItalicAngle 0 "
         "/Ascent 900 /Descent -200 /CapHeight 700 /StemV 80 /" + c.programKey + " 8 0 R >>",
         StreamObject(c.streamEntries, c.program)});
    testing::ExpectMatchesPdftoppm(c.name, file, 100);
  }
}

// A Type 1 program converted from TrueType: glyphs in 2048 units per em, a
// FontInfo written as an inline dictionary, then the FontMatrix and the
// built-in encoding (A and B swapped).
TEST(FontProgramPages, Type1ProgramWithAnInlineDictionaryMatchesPdftoppm) {
  testing::Type1TestFont font;
  font.FontInfo = "<< /FullName (Test Font) /Notice (converted) >>";
  font.FontMatrix = "[0.00048828 0 0 0.00048828 0 0]";
  font.Encoding = "256 array\n0 1 255 {1 index exch /.notdef put} for\ndup 65 /B put\ndup 66 /A put\nreadonly";
  font.Glyphs = {{".notdef", "0 1200 hsbw endchar"},
                 {"A", "0 1200 hsbw 100 0 rmoveto 1000 0 rlineto -500 1400 rlineto closepath endchar"},
                 {"B", "0 1200 hsbw 100 0 rmoveto 900 0 rlineto 0 1400 rlineto -900 0 rlineto closepath "
                       "200 200 rmoveto 0 1000 rlineto 500 0 rlineto 0 -1000 rlineto closepath endchar"}};
  const std::string clear = font.ClearText(), encrypted = testing::Type1Encrypt(font.PrivatePlain(), 55665),
                    trailer = font.Trailer();
  const std::string file = testing::OnePageFile(
      "", "/Resources << /Font << /F1 5 0 R >> >>", "BT /F1 40 Tf 10 120 Td (ABBA) Tj 0 -60 Td (BAB) Tj ET",
      {"<< /Type /Font /Subtype /Type1 /BaseFont /TestFont /FirstChar 65 /LastChar 66 /Widths [586 586] "
       "/FontDescriptor 6 0 R >>",
       "<< /Type /FontDescriptor /FontName /TestFont /Flags 4 /FontBBox [0 0 1200 1400] /ItalicAngle 0 /Ascent 700 "
       "/Descent 0 /CapHeight 700 /StemV 80 /FontFile 7 0 R >>",
       StreamObject("/Length1 " + std::to_string(clear.size()) + " /Length2 " + std::to_string(encrypted.size()) +
                        " /Length3 " + std::to_string(trailer.size()),
                    clear + encrypted + trailer)});
  testing::ExpectMatchesPdftoppm("Type 1 program with an inline dictionary", file, 100);
}

}  // namespace
}  // namespace pdf
