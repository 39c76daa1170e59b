/*
 * Checks the encoding helpers against fixed expectations. Built-in encodings are read by code into
 * a TPDFCharsetNames table, and glyph names are mapped to and from Unicode and to Standard glyph
 * indexes. Name tables are turned into single WinAnsi bytes or UTF-16 text, and standard font
 * widths are filled per code. The system font family lists and the dingbats font program are
 * checked for their shape and for returning the same result on repeated calls.
 */
#include "pdf/core/text/pdf_encoding.h"

#include <gtest/gtest.h>

#include "pdf/core/base/pdf_string_list.h"

namespace pdf {
namespace {

// Each case names one encoding, a code and the glyph name expected there. Some cases pin codes
// that share a name: 127 and 129 both give bullet in WinAnsi, and 32 and 160 both give space.
// Others pin codes with no glyph, which give .notdef or, for Symbol, an empty string.
TEST(EncodingTest, BuiltInEncodingNames) {
  struct Case {
    TPDFEncodingVector vector;
    int code;
    const char* name;
  };
  const Case cases[] = {
      {TPDFEncodingVector::peWinAnsi, 127, "bullet"}, {TPDFEncodingVector::peWinAnsi, 129, "bullet"},
      {TPDFEncodingVector::peWinAnsi, 0, ".notdef"},  {TPDFEncodingVector::peWinAnsi, 31, ".notdef"},
      {TPDFEncodingVector::peWinAnsi, 32, "space"},   {TPDFEncodingVector::peWinAnsi, 160, "space"},
      {TPDFEncodingVector::peWinAnsi, 45, "hyphen"},  {TPDFEncodingVector::peWinAnsi, 173, "hyphen"},
      {TPDFEncodingVector::peWinAnsi, 128, "Euro"},   {TPDFEncodingVector::peMacRoman, 202, "space"},
      {TPDFEncodingVector::peMacRoman, 219, "currency"}, {TPDFEncodingVector::peMacRoman, 1, ".notdef"},
      {TPDFEncodingVector::peStandard, 39, "quoteright"}, {TPDFEncodingVector::peStandard, 128, ".notdef"},
      {TPDFEncodingVector::pePDFDoc, 0x18, "breve"},  {TPDFEncodingVector::pePDFDoc, 0xA0, "Euro"},
      {TPDFEncodingVector::peSymbol, 65, "Alpha"},    {TPDFEncodingVector::peSymbol, 0, ""},
      {TPDFEncodingVector::peSymbol, 240, ""},        {TPDFEncodingVector::peMacExpertEncoding, 190, "AEsmall"},
      {TPDFEncodingVector::peMacExpertEncoding, 65, ".notdef"},
      {TPDFEncodingVector::peIdentityH, 65, ".notdef"},
  };
  for (const auto& c : cases) {
    // A new table for each case, so no name left by an earlier case can show at the code under
    // test.
    TPDFCharsetNames names;
    GetEncodingGlyphNames(c.vector, names);
    EXPECT_EQ(names[size_t(c.code)], c.name) << int(c.vector) << " code " << c.code;
  }
  TPDFCharsetNames names;
  // The WinAnsi call below reuses this table, so the empty name it expects at 65 shows that the
  // call clears the U+0391 the Symbol call put there.
  GetSymbolUnicodeNames(TPDFEncodingVector::peSymbol, names);
  EXPECT_EQ(names[65], "U+0391");
  EXPECT_EQ(names[160], "U+20AC");
  EXPECT_EQ(names[0], "");
  GetSymbolUnicodeNames(TPDFEncodingVector::peWinAnsi, names);
  EXPECT_EQ(names[65], "");
}

TEST(EncodingTest, GlyphNames) {
  const std::pair<const char*, uint16_t> toUnicode[] = {
      {"A", 0x41}, {"uni20AC", 0}, {"C65", 65}, {"C6x", 0}, {"dalethatafpatah", 0x05D3},
      {"Aacute", 0xC1}, {"zukatakana", 0x30BA}, {"a", 0x61}, {"z", 0x7A}, {"", 0}, {"[", 0},
      {"Zzz", 0}, {"C99999999999", 0}, {"Euro", 0x20AC}, {"space", 0x20}};
  // "C65" gives 65, but "C6x", "uni20AC" and an overlong C number all give 0, as do names outside
  // the list and the empty name.
  for (const auto& [name, value] : toUnicode) EXPECT_EQ(GlyphNameToUnicode(name), value) << name;

  EXPECT_EQ(UnicodeToGlyphName(0x2212), "minus");
  EXPECT_EQ(UnicodeToGlyphName(0x41), "A");
  EXPECT_EQ(UnicodeToGlyphName(0x391), "Alpha");
  EXPECT_EQ(UnicodeToGlyphName(0xE000), "");

  // "A" has index 1 and lowercase "a" directly follows "Zcaron"; names outside the set, including
  // a wrongly cased one, give 0.
  EXPECT_EQ(StandardGlyphIndex("A"), 1);
  EXPECT_EQ(StandardGlyphIndex("zero"), 229);
  EXPECT_EQ(StandardGlyphIndex("a"), StandardGlyphIndex("Zcaron") + 1);
  EXPECT_EQ(StandardGlyphIndex("alpha"), 0);
  EXPECT_EQ(StandardGlyphIndex("AACUTE"), 0);

  // Slots 6 and above stay empty. A name with no WinAnsi byte, such as fi or nosuchglyph, yields
  // one zero byte rather than an empty string, and "CID:65" yields the byte 65.
  TPDFCharsetNames names;
  names.fill("");
  names[0] = "fi";
  names[1] = "Euro";
  names[2] = "CID:65";
  names[3] = "CID:6x";  // not a number: byte 0, no error
  names[4] = "A";
  names[5] = "nosuchglyph";
  const auto bytes = GlyphNamesToWinAnsi(names);
  EXPECT_EQ(bytes[0], std::string(1, '\0'));
  EXPECT_EQ(bytes[1], "\x80");
  EXPECT_EQ(bytes[2], "A");
  EXPECT_EQ(bytes[3], std::string(1, '\0'));
  EXPECT_EQ(bytes[4], "A");
  EXPECT_EQ(bytes[5], std::string(1, '\0'));

  TPDFCharsetWide texts;
  // The unknown name gives one zero code unit here, as it gives one zero byte in the WinAnsi case.
  GlyphNamesToUnicode(names, texts);
  EXPECT_EQ(texts[1], u"\u20AC");
  EXPECT_EQ(texts[5], std::u16string(1, u'\0'));
}

TEST(EncodingTest, StandardFontWidths) {
  TPDFCharsetNames win;
  GetEncodingGlyphNames(TPDFEncodingVector::peWinAnsi, win);
  TPDFCharsetWidths widths;
  // -1 marks codes no call has set; the later calls reuse the table and check only codes they
  // overwrite.
  widths.fill(-1);
  GetStandardFontWidths(5, win, widths);  // Helvetica
  EXPECT_EQ(widths[32], 278);
  EXPECT_EQ(widths[65], 667);
  EXPECT_EQ(widths[0], 750);  // .notdef
  GetStandardFontWidths(1, win, widths);
  EXPECT_EQ(widths[65], 600);
  GetStandardFontWidths(9, win, widths);
  EXPECT_EQ(widths[65], 722);

  TPDFCharsetNames symbol;
  GetEncodingGlyphNames(TPDFEncodingVector::peSymbol, symbol);
  // With Symbol names, the Euro at 160 gets 750, the same width as .notdef at 0.
  GetStandardFontWidths(13, symbol, widths);
  EXPECT_EQ(widths[65], 722);  // Alpha
  EXPECT_EQ(widths[160], 750);  // Euro
  EXPECT_EQ(widths[0], 750);

  // Refilled so that codes the next call leaves unset, 31 and 255 here, read back as -1.
  widths.fill(-1);
  GetStandardFontWidths(14, symbol, widths);
  EXPECT_EQ(widths[31], -1);
  EXPECT_EQ(widths[32], 278);
  EXPECT_EQ(widths[33], 974);
  EXPECT_EQ(widths[255], -1);
  GetStandardFontWidths(15, win, widths);
  EXPECT_EQ(widths[33], 974);
}

TEST(EncodingTest, SystemFontFamilies) {
  // The same object comes back for a second call with the same argument. Names must be strictly
  // ascending under PDFCompareText, so there are no duplicates; each is at most 31 characters
  // long, and none begins with '@'.
  TZerpaPDFStringList& all = GetSystemFontFamilies(1);
  EXPECT_EQ(&all, &GetSystemFontFamilies(1));
  EXPECT_TRUE(all.Sorted());
  if (all.Count() == 0) GTEST_SKIP() << "no fonts installed";
  for (int i = 0; i < all.Count(); ++i) {
    const std::string& name = all.Get(i);
    EXPECT_LE(name.size(), 31u);
    EXPECT_NE(name[0], '@');
    if (i > 0) {
      EXPECT_LT(PDFCompareText(all.Get(i - 1), name), 0) << name;
    }
  }
  TZerpaPDFStringList& japanese = GetSystemFontFamilies(128);
  // The family list for 128 holds no more entries than the list for 1.
  EXPECT_LE(japanese.Count(), all.Count() + 0);
  // The DejaVu fonts that the build installs cover Western text.
  EXPECT_GE(GetSystemFontFamilies(0).IndexOf("DejaVu Sans"), 0);
}

TEST(EncodingTest, DingbatsFont) {
  // The program is at least 1000 bytes, and a second call must give identical bytes.
  const std::string font = GetDingbatsFontProgram();
  ASSERT_GT(font.size(), 1000u);
  EXPECT_EQ(font.substr(0, 4), std::string("\0\1\0\0", 4));
  EXPECT_EQ(GetDingbatsFontProgram(), font);
}

}  // namespace
}  // namespace pdf
