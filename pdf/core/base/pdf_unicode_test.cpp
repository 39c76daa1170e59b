#include "pdf/core/base/pdf_unicode.h"

#include <gtest/gtest.h>

#include "pdf/core/base/pdf_doc_encoding_data.h"

namespace pdf {
namespace {

TEST(EncodingDataTest, PDFDocEncodingSpotValues) {
  using encoding_data::kPDFDocEncoding;
  EXPECT_EQ(kPDFDocEncoding[0x16], 0x0017);
  EXPECT_EQ(kPDFDocEncoding[0x80], 0x2022);
  EXPECT_EQ(kPDFDocEncoding[0x9F], 0xFFFD);
  EXPECT_EQ(kPDFDocEncoding[0xA0], 0x20AC);
  EXPECT_EQ(kPDFDocEncoding[0x41], 0x0041);
}

TEST(EncodingTest, PDFTextStrings) {
  struct Case {
    std::string bytes;
    std::u16string text;
  };
  using namespace std::string_literals;
  const Case cases[] = {
      {"\xFE\xFF\x00\x41"s, u"A"},
      {"\xFE\xFF\xD8\x3D\xDE\x00"s, u"\U0001F600"},
      {"\xFE\xFF\xD8\x3D"s, u"\uFFFD"},
      {"\xFE\xFF\x00\x41\x00"s, u"A\0"s},  // odd last byte: the high byte of a last unit
      {"\xFF\xFE\x41\x00"s, u"A"},
      {"\xFF\xFE\x41\x00\x42"s, u"A"},  // odd last byte dropped
      {"\x80"s, u"\u2022"},
      {"\x9F"s, u"\uFFFD"},
      {"\x16"s, u"\u0017"},
      {"Abc"s, u"Abc"},
      {""s, u""},
  };
  for (const auto& c : cases) EXPECT_EQ(PDFTextToWide(c.bytes), c.text);
}

TEST(EncodingTest, Utf8Decoding) {
  struct Case {
    std::string in;
    std::u16string out;
  };
  const Case cases[] = {
      {"A\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80", u"A\u00E4\u20AC\U0001F600"},
      {"\xEF\xBB\xBFX", u"X"},                 // leading byte-order mark dropped
      {"X\xEF\xBB\xBF", u"X\uFEFF"},           // not at the start: kept
      {"\x80" "A", u"\uFFFD" "A"},
      {"\xC0\xAF", u"\uFFFD\uFFFD"},
      {"\xE0\x80\x80", u"\uFFFD\uFFFD"},       // overlong: E0 80 is the bad pair, then 80
      {"\xED\xA0\x80", u"\uFFFD\uFFFD"},       // encoded surrogate
      {"\xE2\x82", u"\uFFFD\uFFFD"},           // cut off: lead alone, then the stray byte
      {"\xF0\x9F\x98", u"\uFFFD\uFFFD"},       // four-byte lead and two bytes: lead and next
      {"\xF5" "A", u"\uFFFD" "A"},
      {"\xEF\xBF\xBE", u"\uFFFD"},             // noncharacter U+FFFE
  };
  for (const auto& c : cases) EXPECT_EQ(UTF8ToWide(c.in), c.out);
}

TEST(EncodingTest, ConverterOptions) {
  std::u16string out;
  // Error modes on an unpaired surrogate.
  const std::u16string bad = u"A\xD800" u"B";
  EXPECT_FALSE(ConvertUTF16(bad, out, 1, 0, 0, 1));
  EXPECT_EQ(out, u"");
  EXPECT_FALSE(ConvertUTF16(bad, out, 1, 1, 0, 1));
  EXPECT_EQ(out, u"A");
  EXPECT_TRUE(ConvertUTF16(bad, out, 1, 2, 0, 1));
  EXPECT_EQ(out, u"AB");
  EXPECT_TRUE(ConvertUTF16(bad, out, 1, 3, 0, 1));
  EXPECT_EQ(out, u"A\uFFFDB");
  EXPECT_TRUE(ConvertUTF16(bad, out, 1, 4, 0, 1));
  EXPECT_EQ(out, bad);
  // A byte-order mark requested, kept when stopping with mode 0.
  EXPECT_FALSE(ConvertUTF16(bad, out, 1, 0, 2, 1));
  EXPECT_EQ(out, u"\uFEFF");
  // Targets: above U+FFFF refused by form 3; big-endian output; form 0 none.
  EXPECT_TRUE(ConvertUTF16(u"\U0001F600", out, 1, 3, 0, 3));
  EXPECT_EQ(out, u"\uFFFD");
  EXPECT_TRUE(ConvertUTF16(u"A", out, 1, 3, 0, 2));
  EXPECT_EQ(out, u"\x4100");
  EXPECT_FALSE(ConvertUTF16(u"A", out, 0, 3, 0, 1));
  EXPECT_FALSE(ConvertUTF16(u"A", out, 1, 3, 0, 0));
  // Unit-by-unit source forms never combine pairs.
  EXPECT_TRUE(ConvertUTF16(u"\U0001F600", out, 3, 3, 0, 1));
  EXPECT_EQ(out, u"\uFFFD\uFFFD");
  // Stop.
  EXPECT_FALSE(ConvertUTF8ToUTF16("abc", out, 1, 3, 0, 1));
  EXPECT_EQ(out, u"");
  std::string bytes;
  EXPECT_TRUE(ConvertUTF16ToUTF8(u"\u00E4", bytes, 1, 3, 2, 0));
  EXPECT_EQ(bytes, "\xEF\xBB\xBF\xC3\xA4");

  EXPECT_EQ(WideToUTF8(u"\uFEFFA\U0001F600\xDC00"), "A\xF0\x9F\x98\x80\xEF\xBF\xBD");
  // A length marker limits the units taken.
  EXPECT_EQ(WideToUTF8(std::u16string{char16_t(0xE702), char16_t(0xF800), u'x', u'y', u'z'}), "xy");
}

}  // namespace
}  // namespace pdf
