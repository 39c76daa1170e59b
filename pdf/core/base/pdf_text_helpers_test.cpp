/*
 * Table-driven checks of the byte-string helpers at their edges: empty arguments, NUL bytes,
 * positions below 1 or past the end, counts up to INT64_MAX, bytes above 127, overlapping and
 * self-containing replace patterns, and the UTF-16 length marker with short, long and absent data.
 */
#include "pdf/core/base/pdf_text_helpers.h"

#include <gtest/gtest.h>

namespace pdf {
namespace {

using namespace std::string_literals;

TEST(TextHelpersTest, PosAFindsFirstOccurrenceOneBased) {
  EXPECT_EQ(PosA("b", "abcb"), 2);
  EXPECT_EQ(PosA("abcb", "abcb"), 1);
  EXPECT_EQ(PosA("x", "abc"), 0);
  EXPECT_EQ(PosA("", "abc"), 0);
  EXPECT_EQ(PosA("a", ""), 0);
  EXPECT_EQ(PosA("abcd", "abc"), 0);
  // The s suffix builds std::string values that keep the NUL; as plain literals the pattern would
  // end at it and search for an empty string.
  EXPECT_EQ(PosA("\0b"s, "a\0b"s), 2);  // NUL is an ordinary byte
}

TEST(TextHelpersTest, CopyAClampsToTheString) {
  struct Case {
    const char* s;
    int64_t index, count;
    const char* expected;
  } cases[] = {
      {"abcdef", 2, 3, "bcd"},   {"abcdef", 0, 2, "ab"},     {"abcdef", -100, 2, "ab"},
      {"abcdef", 5, 100, "ef"},  {"abcdef", 6, 1, "f"},      {"abcdef", 7, 1, ""},
      {"abcdef", 2, 0, ""},      {"abcdef", 2, -1, ""},      {"", 1, 1, ""},
      {"abcdef", 3, INT64_MAX, "cdef"}, {"abcdef", INT64_MAX, INT64_MAX, ""},
  };
  // With Index INT64_MAX the past-the-end check returns before any arithmetic; with Count
  // INT64_MAX the min picks the bytes actually available.
  for (const auto& c : cases) {
    EXPECT_EQ(CopyA(c.s, c.index, c.count), c.expected) << c.s << " " << c.index << " " << c.count;
  }
}

TEST(TextHelpersTest, TrimAndCaseAndAffixes) {
  // The s literal keeps the trailing NUL, and every byte from 0 through 32 is trimmed.
  EXPECT_EQ(TrimA(" \t\r\n\x01 ab c\x20\x00"s), "ab c");
  EXPECT_EQ(TrimA("\x80x\xff"), "\x80x\xff");  // bytes above 127 are not blanks
  EXPECT_EQ(TrimA("   "), "");
  // Only a to z change; the byte just after z and the byte above 127 pass through unchanged.
  EXPECT_EQ(UpperCaseA("abz{\xe4}AZ"), "ABZ{\xe4}AZ");
  EXPECT_TRUE(StartsWithA("abc", ""));
  EXPECT_TRUE(StartsWithA("abc", "ab"));
  EXPECT_FALSE(StartsWithA("ab", "abc"));
  EXPECT_TRUE(EndsWithA("abc", "bc"));
  EXPECT_TRUE(EndsWithA("abc", ""));
  EXPECT_FALSE(EndsWithA("bc", "abc"));
  EXPECT_FALSE(EndsWithA("abc", "Bc"));
}

TEST(TextHelpersTest, StringReplaceANeverRescansInsertedBytes) {
  struct Case {
    const char* s;
    const char* oldPattern;
    const char* newPattern;
    const char* expected;
  } cases[] = {
      {"#20#20", "#20", " ", "  "},
      {"aa", "a", "aa", "aaaa"},
      {"abc", "", "x", "abc"},
      {"aaa", "aa", "b", "ba"},
      {"xyz", "q", "r", "xyz"},
      {"A#20B", "#20", "", "AB"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StringReplaceA(c.s, c.oldPattern, c.newPattern), c.expected) << c.s;
  }
}

TEST(TextHelpersTest, WidenAndLengthMarker) {
  EXPECT_EQ(WidenAnsiString("A\xe4\xff"), (std::u16string{u'A', 0xE4, 0xFF}));
  const std::u16string marked{0xE703, 0xF800, 0x41, 0x42, 0x43, 0x44};
  EXPECT_EQ(StripWideLengthMarker(marked), u"ABC");
  const std::u16string shortMarked{0xE703, 0xF800, 0x41, 0x42};
  // The marker asks for 3 units but only 2 follow, so the result stops at the end of the data.
  EXPECT_EQ(StripWideLengthMarker(shortMarked), u"AB");
  const std::u16string longLength{0xE701, 0xF801, 0x41};  // L = 257
  // A length of 257 is far more than the one unit present, so just that unit is returned.
  EXPECT_EQ(StripWideLengthMarker(longLength), u"A");
  EXPECT_EQ(StripWideLengthMarker(u"plain"), u"plain");
  const std::u16string lone{0xE703};
  // A single unit is too short to hold both marker units, so it comes back unchanged.
  EXPECT_EQ(StripWideLengthMarker(lone), lone);
}

}  // namespace
}  // namespace pdf
