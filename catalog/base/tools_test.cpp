/*
 * Checks the tools.h helpers and the TKnownExtensions table against fixed cases, and each failed
 * expectation prints its input. The cases pin down edge behaviour: short or overlong colour texts,
 * prefix-only URL tests, entity handling and blank collapsing in XMLEscape, trimming in
 * PipeListToText, and the size and sort order of the extension lists.
 */
#include "catalog/base/tools.h"

#include <gtest/gtest.h>

#include "catalog/base/known_extensions.h"

namespace catalog {
namespace {

TEST(ColorHelpersTest, HtmlColorsAndSwaps) {
  const struct {
    const char* text;
    TColor color;
  } cases[] = {{"#FF8000", 0x000080FF}, {"FF8000", 0x000080FF}, {"#GG0000", clNone}, {"#FFF", 0x000FFF},
               {"#003366", 0x00663300}, {"#ffffff", 0x00FFFFFF}, {"", clNone}, {"#", clNone},
               {"#12345678", 0x00563412}};
  // "#FFF" keeps what is there and yields 0x000FFF, while "#12345678" uses only its first six
  // digits, giving pairs 56, 34 and 12.
  for (const auto& c : cases) EXPECT_EQ(HtmlColorToColor(c.text), c.color) << c.text;
  // The top byte 0xAA is dropped by the swap.
  EXPECT_EQ(RGBToBGR(0xAAFF8000), 0x000080FFu);
  EXPECT_EQ(BGRToRGB(0x00123456), 0x00563412u);
  // Only the low 24 bits are inverted, and in 0xFF000000 they are all zero.
  EXPECT_EQ(InvertColor(0xFF000000), 0xFFFFFFu);
  // 0xFFFFFF minus 0x102030 is 0xEFDFCF.
  EXPECT_EQ(InvertColor(0x00102030), 0x00EFDFCFu);
}

TEST(TextHelpersTest, UrlAndGuidTests) {
  const struct {
    const char* text;
    bool url;
  } urls[] = {{"ftp://host/x", true}, {"FTP://HOST", true}, {"https://a.b", true}, {"http://a", true},
              {"htt://x", false}, {"http:/x", false}, {"mailto://x", false}, {"", false},
              {"ftp:x://y", true}, {"www.example.org", false}};
  for (const auto& c : urls) EXPECT_EQ(IsURL(c.text), c.url) << c.text;

  EXPECT_TRUE(IsGUID("{3F2504E0-4F89-11D3-9A0C-0305E82C3301}"));
  EXPECT_TRUE(IsGUID("{3f2504e0-4f89-11d3-9a0c-0305e82c3301}"));
  // The braces are required.
  EXPECT_FALSE(IsGUID("3F2504E0-4F89-11D3-9A0C-0305E82C3301"));
  EXPECT_FALSE(IsGUID("{3F2504E0-4F89-11D3-9A0C-0305E82C330g}"));
  // A colon where the fourth dash belongs fails.
  EXPECT_FALSE(IsGUID("{3F2504E0-4F89-11D3-9A0C:0305E82C3301}"));
  // Trailing text makes the length 39.
  EXPECT_FALSE(IsGUID("{3F2504E0-4F89-11D3-9A0C-0305E82C3301}x"));
}

TEST(TextHelpersTest, XmlEscape) {
  const struct {
    const char* text;
    bool keep;
    const char* expected;
  } cases[] = {
      {"&amp;", false, "&amp;"},
      {"a < b", false, "a &lt; b"},
      {"R&D \"q\" >", false, "R&amp;D &quot;q&quot; &gt;"},
      {"line\r\nnext", true, "line<br/>next"},
      {"line\r\nnext", false, "line next"},
      {"a\tb", false, "a b"},
      {"a   b    c", false, "a  b  c"},
      {"end  \t\x01", false, "end"},
  };
  // "&amp;" stays single, four blanks collapse to two, and the trailing tab and control character
  // are cut.
  for (const auto& c : cases) EXPECT_EQ(XMLEscape(c.text, c.keep), c.expected) << c.text;
  EXPECT_EQ(XMLEscapeAttribute("a&\"<>b"), "a&amp;&quot;&lt;&gt;b");
}

TEST(TextHelpersTest, PipeListToText) {
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {{"Zahlen | Brüche", "Zahlen;  Brüche"}, {"A||B|C", "A|B; C"}, {"plain", "plain"},
               {"a|b|c", "a; b; c"}, {" a |", "a; "}, {"x||y", "x|y"}, {"|", "; "}};
  // " a |" shows that only the text before a separator is trimmed, and a lone "|" gives an empty
  // line followed by "; ".
  for (const auto& c : cases) EXPECT_EQ(PipeListToText(c.text), c.expected) << c.text;
}

TEST(KnownExtensionsTest, TableLookupsAndSortedLists) {
  // Lookups accept an extension with or without the dot and in mixed case, and return -1 for an
  // unknown or empty text.
  EXPECT_EQ(TKnownExtensions::table().size(), 35u);
  EXPECT_EQ(TKnownExtensions::getIconIndex("PDF"), 6);
  EXPECT_EQ(TKnownExtensions::getIconIndex(".Html"), 3);
  EXPECT_EQ(TKnownExtensions::getIconIndex("notebook"), 16);
  EXPECT_EQ(TKnownExtensions::getIconIndex(".xyz"), -1);
  EXPECT_EQ(TKnownExtensions::getIconIndex(""), -1);
  const auto exts = TKnownExtensions::getExtensionList();
  ASSERT_EQ(exts.size(), 35u);
  EXPECT_EQ(exts.front(), ".???");
  EXPECT_EQ(exts.back(), ".xlsx");
  EXPECT_TRUE(std::is_sorted(exts.begin(), exts.end()));
  const auto full = TKnownExtensions::getFullList();
  ASSERT_EQ(full.size(), 35u);
  EXPECT_EQ(full.back(), ".xlsx | Tabellen-Dokument");
  // Full-list entries read "extension | description", and ".pdf | " shows that an empty
  // description is kept.
  EXPECT_NE(std::find(full.begin(), full.end(), ".pdf | "), full.end());
}

}  // namespace
}  // namespace catalog
