/*
 * Tests the text helpers with mostly table-driven cases: the Windows-1252 table against the system
 * iconv converter, repair of invalid UTF-8, XML character filtering, simple case mapping, German
 * title order, whole-number parsing, the German date form, the local clock and replaceAll. Each
 * failure prints its input.
 */
#include "catalog/sys/text.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <string>
#include <vector>

namespace catalog::sys {
namespace {

TEST(Cp1252Test, TableEqualsIconvAndUndefinedBytesMapToC1Controls) {
  iconv_t cd = iconv_open("UTF-8", "CP1252");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
  for (int b = 0; b < 256; ++b) {
    char in[1] = {static_cast<char>(b)};
    char out[8] = {};
    char* inp = in;
    char* outp = out;
    size_t inLeft = 1, outLeft = sizeof out;
    // Resets iconv's state before each byte, so a failed conversion leaves nothing behind for the
    // next one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // iconv fails on the bytes its table leaves undefined; for those the code point must equal the
    // byte, which is the C1 control.
    const bool ok = iconv(cd, &inp, &inLeft, &outp, &outLeft) != static_cast<size_t>(-1);
    std::string mine;
    appendUtf8(mine, cp1252ToUnicode(static_cast<unsigned char>(b)));
    if (ok) {
      EXPECT_EQ(mine, std::string(out, outp)) << "byte " << b;
    } else {
      EXPECT_EQ(cp1252ToUnicode(static_cast<unsigned char>(b)), static_cast<char32_t>(b)) << "byte " << b;
    }
    // All 256 bytes must round-trip, the undefined ones included.
    EXPECT_EQ(unicodeToCp1252(cp1252ToUnicode(static_cast<unsigned char>(b))), static_cast<unsigned char>(b));
  }
  iconv_close(cd);
  EXPECT_EQ(unicodeToCp1252(0x0151), std::nullopt);  // o with double acute
  // The first character has no Windows-1252 byte and becomes the default replacement 0xBF; the
  // second converts.
  EXPECT_EQ(utf8ToCp1252("\xC5\x91\xE2\x82\xAC"), "\xBF\x80");
}

TEST(Utf8Test, InvalidBytesAreReadAsCp1252) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"plain", "plain"},
      {"\xC3\xA4", "\xC3\xA4"},                    // valid stays
      {"Gr\xFC\xDF" "e", "Gr\xC3\xBC\xC3\x9F" "e"},  // Latin-1 bytes
      {"\xC0\xAF", "\xC3\x80\xC2\xAF"},            // overlong
      {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},  // surrogate
      {"\xE2\x82", "\xC3\xA2\xE2\x80\x9A"},        // truncated
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},    // outside the BMP
  };
  for (const auto& c : cases) {
    EXPECT_EQ(toValidUtf8(c.in), c.out) << c.in;
    // Whatever the input, the repaired text must pass the validity check.
    EXPECT_TRUE(isValidUtf8(toValidUtf8(c.in)));
  }
}

TEST(Utf8Test, XmlCharactersOnlyLeavesOutWhatXmlDoesNotAllow) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"tab\t CR\r LF\n DEL\x7F", "tab\t CR\r LF\n DEL\x7F"},
      {std::string("a\x01" "b\x1F" "c", 5), "abc"},
      {"x\xEF\xBF\xBEy\xEF\xBF\xBFz", "xyz"},                              // U+FFFE, U+FFFF
      {"\xEF\xBF\xBD\xEF\xBF\xBC\xF4\x8F\xBF\xBF", "\xEF\xBF\xBD\xEF\xBF\xBC\xF4\x8F\xBF\xBF"},  // allowed
      {"caf\xE9 \xEF\xBF", "caf\xC3\xA9 \xC3\xAF\xC2\xBF"},                // not UTF-8: Windows-1252
  };
  // Control characters are dropped while DEL stays, and invalid bytes are read as Windows-1252
  // before filtering.
  for (const auto& c : cases) EXPECT_EQ(xmlCharactersOnly(c.in), c.out) << c.in;
}

TEST(CaseTest, SimpleMappingOverGermanAndLatinLetters) {
  // ß stays as it is in upper case because the mapping is 1:1 per code point.
  EXPECT_EQ(toUpper("straße äöü ő ł ÿ"), "STRAßE ÄÖÜ Ő Ł Ÿ");
  EXPECT_EQ(toLower("STRAẞE ÄÖÜ Ő Ł Ÿ İ"), "straße äöü ő ł ÿ i");
  EXPECT_TRUE(equalsCaseless("Übung.XML", "übung.xml"));
  // Caseless comparison folds only case, not accents.
  EXPECT_FALSE(equalsCaseless("Übung", "Ubung"));
  EXPECT_LT(compareCaseless("abc", "ABD"), 0);
  // When one text is a prefix of the other, the shorter sorts first.
  EXPECT_GT(compareCaseless("abcd", "ABC"), 0);
}

TEST(TitleOrderTest, GermanOrderWithoutCase) {
  // Expected ascending order.
  const std::vector<std::string> expected = {
      "1. Klasse", "10 Kapitel", "2 Kapitel", "a", "B", "Biologie", "biologie 2", "Coop", "Co-op",
      "Deutsch", "Mathe", "Mäuse", "Mause 2", "Mazurka", "Ökologie", "Optik", "Ostern", "Strasse", "Straße",
      "Strassen", "Zebra"};
  std::vector<std::string> sorted = expected;
  // Reversing before the stable sort means ties would stay reversed, so the expected order proves
  // the comparator itself orders "Coop" before "Co-op".
  std::reverse(sorted.begin(), sorted.end());
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const std::string& a, const std::string& b) { return compareTitleCaseless(a, b) < 0; });
  // "Coop" and "Co-op" differ only in the ignored hyphen, "Strasse" and
  // "Straße" only at the accent level; both orders are still fixed.
  EXPECT_EQ(sorted, expected);
  EXPECT_EQ(compareTitleCaseless("Strasse", "Straße"), -1);
  // Texts with equal base letters are ordered by their accents, and the plain letter comes first.
  EXPECT_EQ(compareTitleCaseless("Mause", "Mäuse"), -1);
  // Base letters decide before accents, so the shorter title comes first.
  EXPECT_EQ(compareTitleCaseless("Mäuse", "Mausefalle"), -1);
  EXPECT_EQ(compareTitleCaseless("BIOLOGIE", "biologie"), 0);
  EXPECT_LT(compareTitleCaseless("Ökologie", "Optik"), 0);
  EXPECT_GT(compareTitleCaseless("Zebra", "Ärger"), 0);
}

TEST(WholeNumberTest, DecimalWith32BitRange) {
  struct Case {
    const char* text;
    std::optional<int32_t> value;
  } cases[] = {
      {"0", 0}, {"42", 42}, {"  -17", -17}, {"+5", 5}, {"\t\n7", 7},
      {"2147483647", 2147483647}, {"-2147483648", INT32_MIN},
      {"2147483648", std::nullopt}, {"-2147483649", std::nullopt}, {"99999999999999999999", std::nullopt},
      {"", std::nullopt}, {"   ", std::nullopt}, {"-", std::nullopt}, {"12 ", std::nullopt},
      {"1x", std::nullopt}, {"$1F", std::nullopt}, {"0x10", std::nullopt}, {"1.5", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parseWholeNumber(c.text), c.value) << '"' << c.text << '"';
  // The 64-bit minimum is accepted, while one above the maximum is rejected.
  EXPECT_EQ(parseWholeNumber64("-9223372036854775808"), INT64_MIN);
  EXPECT_EQ(parseWholeNumber64("9223372036854775808"), std::nullopt);
}

TEST(DateTimeTest, GermanFormRoundTripsAndChecksRanges) {
  const auto tm = parseGermanDateTime("29.02.2024 23:59:58");
  ASSERT_TRUE(tm);
  EXPECT_EQ(formatGermanDateTime(*tm), "29.02.2024 23:59:58");
  // A missing time part reads as midnight.
  EXPECT_EQ(formatGermanDateTime(*parseGermanDateTime("01.12.2011")), "01.12.2011 00:00:00");
  // The bad cases cover a leap day in a common year, a day past the month's end, zero and
  // out-of-range fields, hour 24, single-digit fields, other separators and a 'T' before the time.
  for (const char* bad : {"29.02.2023", "31.04.2020", "00.01.2020", "01.13.2020", "01.01.2020 24:00:00",
                          "1.1.2020", "01-01-2020", "01.01.2020T10:00:00", ""}) {
    EXPECT_FALSE(parseGermanDateTime(bad)) << bad;
  }
}

TEST(LocalClockTest, WallClockReadingWithoutZone) {
  // The local-clock seconds read back as UTC give the local wall-clock time.
  const std::time_t now = 1700000000;
  std::tm local{};
  localtime_r(&now, &local);
  const std::tm back = localClockToTm(localClockSeconds(now));
  EXPECT_EQ(formatGermanDateTime(back), formatGermanDateTime(local));
  // Zero seconds is the epoch, whatever the zone.
  EXPECT_EQ(formatGermanDateTime(localClockToTm(0)), "01.01.1970 00:00:00");
}

TEST(ReplaceAllTest, ReplacesLeftToRightWithoutRescanning) {
  struct Case { const char* text; const char* from; const char* to; const char* want; };
  const Case cases[] = {
      {"a&b&c", "&", "&amp;", "a&amp;b&amp;c"},
      {"aaaa", "aa", "a", "aa"},
      {"abc", "x", "y", "abc"},
      {"abc", "", "y", "abc"},
      {"", "a", "b", ""},
      {"\\a\\b", "\\", "/", "/a/b"},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    replaceAll(text, c.from, c.to);
    EXPECT_EQ(text, c.want) << c.text << " / " << c.from;
  }
}

}  // namespace
}  // namespace catalog::sys
