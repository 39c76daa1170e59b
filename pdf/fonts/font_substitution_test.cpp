/*
 * Checks the name rewrites against expected rows, charsets and families. The standard-row and
 * CJK-charset cases are pure table lookups. The substitution cases go through SystemFontCatalog,
 * so their expectations name the installed family the catalog reports rather than the requested
 * one, and they depend on the fonts present.
 */
#include "pdf/fonts/font_substitution.h"

#include <gtest/gtest.h>

namespace pdf {
namespace {

TEST(FontSubstitution, StandardFontRows) {
  struct Case {
    const char* name;
    int32_t row;
  };
  const Case cases[] = {
      {"Courier", 1},          {"Courier,Italic", 4}, {"CourierNew-Italic", 4}, {"ArialMT", 5},
      {"Arial-BoldMT", 6},     {"Helvetica-Bold", 6}, {"Times-Roman", 9},       {"Times-BoldItalic", 12},
      {"Symbol", 13},          {"ZapfDingbats", 14},  {"Frutiger", 0},          {"Helvet", 0},
  };
  // StandardFontNumber strips only "MT": "Arial-BoldMT" becomes "Arial-Bold" (row 6), and "Helvet"
  // gives 0 because "Helvet*" occurs in no alias list.
  for (const Case& c : cases) EXPECT_EQ(StandardFontNumber(c.name), c.row) << c.name;
}

TEST(FontSubstitution, InstalledFamilyAndStyle) {
  struct Case {
    const char* name;
    int32_t flags;
    const char* family;
    bool bold, italic;
  };
  // "Carlito-Medium" reads "-Medium" as bold, and "LiberationMono-Regular" is found only through
  // the "Regular" fallback. "NoSuchFont-Bold" with Italic (64) keeps the bold from its name and
  // gains italic from the flag.
  const Case cases[] = {
      {"Helvetica", 0, "Liberation Sans", false, false},            // row 5: Arial
      {"Times-BoldItalic", 0, "Liberation Serif", true, true},       // row 12
      {"ABCDEF+LiberationSerif-Bold", 0, "Liberation Serif", true, false},
      {"DejaVuSans-Oblique", 0, "DejaVu Sans", false, true},
      {"DejaVuSans-It", 0, "DejaVu Sans", false, true},
      {"Carlito-Medium", 0, "Carlito", true, false},
      {"LiberationMono-Regular", 0, "Liberation Mono", false, false},
      {"NoSuchFont", 1 | 2, "Liberation Serif", false, false},       // Serif wins over FixedPitch
      {"NoSuchFont", 1, "Liberation Mono", false, false},
      {"NoSuchFont-Bold", 64, "Liberation Sans", true, true},
  };
  for (const Case& c : cases) {
    const sysfont::FontRequest font = SubstituteSystemFont(c.name, c.flags);
    const auto location = sysfont::SystemFontCatalog::Instance().FindTrueType(font);
    ASSERT_TRUE(location) << c.name;
    // The family compared is the catalog's answer; font.family is printed so that a mismatch shows
    // what was requested.
    EXPECT_EQ(location->family, c.family) << c.name << " -> " << font.family;
    EXPECT_EQ(font.bold, c.bold) << c.name;
    EXPECT_EQ(font.italic, c.italic) << c.name;
  }
}

// Simple fonts named as a Latin standard font go to the clone of that
// design (URW); other names, Symbol and the Windows fallbacks are chosen as
// SubstituteSystemFont chooses them.
TEST(FontSubstitution, StandardDesignsOfSimpleFonts) {
  struct Case {
    const char* name;
    int32_t flags;
    int32_t row;
    const char* family;
    bool bold, italic;
  };
  const Case cases[] = {
      {"Helvetica", 0, 5, "Nimbus Sans", false, false},
      {"ABCDEF+Arial,BoldItalic", 0, 7, "Nimbus Sans", true, true},
      {"ArialMT", 0, 5, "Nimbus Sans", false, false},
      {"TimesNewRomanPS-BoldMT", 0, 10, "Nimbus Roman", true, false},
      {"Times-Italic", 0, 11, "Nimbus Roman", false, true},
      {"CourierNew", 0, 1, "Nimbus Mono PS", false, false},
      {"Symbol", 0, 0, nullptr, false, false},
      {"Impact", 0, 0, "Liberation Sans", false, false},
      {"LiberationSerif-Bold", 0, 0, "Liberation Serif", true, false},
  };
  auto& catalog = sysfont::SystemFontCatalog::Instance();
  for (const Case& c : cases) {
    EXPECT_EQ(LatinStandardFontRow(c.name), c.row) << c.name;
    // Symbol has no Latin row and no family to check, so only its row is tested.
    if (c.family == nullptr) continue;
    const sysfont::FontRequest font = SubstituteSimpleFont(c.name, c.flags);
    const auto location = catalog.FindTrueType(font);
    ASSERT_TRUE(location) << c.name;
    // Without the URW families, a standard-font request may resolve to another family, so in that
    // case only the presence of some font is required and style is left unchecked.
    if (!catalog.HasFamily("Nimbus Sans") && c.row > 0) continue;  // the URW fonts are not installed
    EXPECT_EQ(location->family, c.family) << c.name << " -> " << font.family;
    EXPECT_EQ(font.bold, c.bold) << c.name;
    EXPECT_EQ(font.italic, c.italic) << c.name;
  }
}

TEST(FontSubstitution, CJKCharsets) {
  struct Case {
    const char* cmap;
    const char* info;
    int32_t charset, codePage;
  };
  // The last two cases give 0. One is an Identity CMap whose CIDSystemInfo names no CJK
  // collection; the other has a CIDSystemInfo that is ignored because its CMap is not Identity.
  const Case cases[] = {
      {"90ms-RKSJ-H", "", 128, 932},     {"UniJIS-UCS2-H", "", 128, 932},  {"H", "", 128, 932},
      {"UniGB-UCS2-H", "", 134, 936},    {"KSCms-UHC-H", "", 129, 949},    {"UniKS-UTF16-H", "", 129, 949},
      {"ETen-B5-H", "", 136, 950},       {"UniCNS-UCS2-H", "", 136, 950},
      {"Identity-H", "Adobe-Korea1-2", 129, 949}, {"Identity-V", "Adobe-Japan1-6", 128, 932},
      {"Identity-H", "Adobe-Identity-0", 0, 0},   {"Custom", "Adobe-Japan1-6", 0, 0},
  };
  for (const Case& c : cases) {
    const TPDFCJKCharset cs = SelectCJKCharset(c.cmap, c.info);
    EXPECT_EQ(cs.Charset, c.charset) << c.cmap;
    EXPECT_EQ(cs.CodePage, c.codePage) << c.cmap;
  }
}

TEST(FontSubstitution, PreferredCJKFamilies) {
  // Starts at 0, so a value of 128 afterwards shows that the MS-Mincho row wrote it.
  int32_t charset = 0;
  EXPECT_EQ(PreferredCJKFamilyTrueType("MS-Mincho", 0, "", &charset), "MS Mincho");
  EXPECT_EQ(charset, 128);
  // The same bytes as kGothic2, found by the code-page prefix rows.
  EXPECT_EQ(PreferredCJKFamilyTrueType("\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E", 0, "", nullptr),
            "MS Gothic");
  EXPECT_EQ(PreferredCJKFamilyTrueType("HGSSoeiKakugothicUB", 2 | 4 | 8, "", nullptr), "MS PMincho");
  // Built with an explicit length because the Panose bytes contain a zero, which would end a C
  // string.
  EXPECT_EQ(PreferredCJKFamilyTrueType("Unknown", 0, std::string("\x02\x0B\x00\x09", 4), nullptr), "MS PGothic");
  // Symbolic (4) without Panose gives the proportional Gothic; with no bits, an unknown name comes
  // back unchanged.
  EXPECT_EQ(PreferredCJKFamilyTrueType("Unknown", 4, "", nullptr), "MS PGothic");
  EXPECT_EQ(PreferredCJKFamilyTrueType("Unknown", 0, "", nullptr), "Unknown");
  EXPECT_EQ(PreferredCJKFamilyType1("HeiseiKakuGo-W5", 0, ""), "MS Gothic");
  // For Type 1, fixed pitch plus serif gives the P family, unlike the TrueType table.
  EXPECT_EQ(PreferredCJKFamilyType1("Unknown", 1 | 2, ""), "MS PMincho");
  EXPECT_EQ(PreferredCJKFamilyType1("Unknown", 0, ""), "MS Mincho");
}

TEST(FontSubstitution, CJKFontsFindAnInstalledFontOfTheScript) {
  // The ",Bold" ending gives bold, and the request carries charset 128 whichever branch of
  // SelectCJKFont picked the family.
  const sysfont::FontRequest font = SelectCJKFont("MS Mincho", 128, "Ryumin-Light,Bold", 0);
  EXPECT_TRUE(font.bold);
  EXPECT_EQ(font.charset, 128);
  // Only requires that some installed font covers a kana for this request; the family itself is
  // not checked.
  const auto location = sysfont::SystemFontCatalog::Instance().FindForCharacter(font, U'\u3042');
  ASSERT_TRUE(location);
}

}  // namespace
}  // namespace pdf
