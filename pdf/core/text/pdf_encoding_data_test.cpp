/*
 * Checks the generated character tables against shape rules and known values. These include the
 * byte-order sorting that the binary searches in pdf_encoding.cpp depend on, how many Latin glyphs
 * each encoding covers, and sample widths and codes.
 */
#include "pdf/core/text/pdf_encoding_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace pdf::encoding_data {
namespace {

// A linear strcmp scan, so the spot checks do not depend on the table being sorted.
int LatinIndex(const char* name) {
  for (int i = 0; i < kLatinGlyphCount; ++i)
    if (std::strcmp(kLatinGlyphs[i].Name, name) == 0) return i;
  return -1;
}

TEST(EncodingDataTest, LatinTableShape) {
  int counts[4] = {};
  for (int i = 0; i < kLatinGlyphCount; ++i) {
    const auto& g = kLatinGlyphs[i];
    if (i > 0) {
      // Names must strictly increase; a duplicate or an out-of-order name fails here.
      EXPECT_LT(std::strcmp(kLatinGlyphs[i - 1].Name, g.Name), 0) << g.Name;
    }
    counts[0] += g.StandardCode >= 0;
    counts[1] += g.MacRomanCode >= 0;
    counts[2] += g.WinAnsiCode >= 0;
    counts[3] += g.PDFDocCode >= 0;
  }
  EXPECT_EQ(counts[0], 149);
  EXPECT_EQ(counts[1], 207);
  EXPECT_EQ(counts[2], 216);
  // PDFDoc must code every one of the 229 Latin glyphs.
  EXPECT_EQ(counts[3], 229);
  EXPECT_STREQ(kLatinGlyphs[0].Name, "A");
  EXPECT_STREQ(kLatinGlyphs[kLatinGlyphCount - 1].Name, "zero");
}

TEST(EncodingDataTest, SpotValues) {
  struct Width {
    // The row is the TPDFStdFont value minus 1, so 4 is Helvetica.
    int font;  // 0-based row
    const char* name;
    int width;
  };
  const Width widths[] = {{0, "A", 600}, {3, "Euro", 600}, {4, "A", 667}, {4, "AE", 1000},
                          {4, "space", 278}, {4, "zero", 556}, {5, "A", 722}, {8, "A", 722},
                          {8, "AE", 889}, {8, "space", 250}, {10, "A", 611}, {11, "A", 667},
                          {11, "AE", 944}};
  for (const auto& w : widths) {
    const int i = LatinIndex(w.name);
    ASSERT_GE(i, 0) << w.name;
    EXPECT_EQ(kLatinWidths[w.font][i], w.width) << w.font << " " << w.name;
  }
  const auto& euro = kLatinGlyphs[LatinIndex("Euro")];
  EXPECT_EQ(euro.Unicode, 0x20AC);
  EXPECT_EQ(euro.WinAnsiCode, 128);
  EXPECT_EQ(euro.PDFDocCode, 160);
  EXPECT_EQ(euro.StandardCode, -1);
  EXPECT_EQ(kLatinGlyphs[LatinIndex("bullet")].WinAnsiCode, 149);

  EXPECT_EQ(kZapfDingbatsWidths[0], 278);  // code 32
  EXPECT_EQ(kZapfDingbatsWidths[1], 974);  // code 33
  bool euroFound = false;
  for (const auto& g : kSymbolGlyphs) {
    // No Symbol glyph may use code 240.
    EXPECT_NE(g.Code, 240) << g.Name;
    if (std::strcmp(g.Name, "Euro") == 0) {
      euroFound = true;
      EXPECT_EQ(g.Code, 160);
      EXPECT_EQ(g.Width, 750);
    }
  }
  EXPECT_TRUE(euroFound);
  EXPECT_EQ(std::string(kMacExpertGlyphs[0].Name), "AEsmall");
  EXPECT_EQ(kMacExpertGlyphs[0].Code, 190);
}

}  // namespace
}  // namespace pdf::encoding_data
