/*
 * Checks that one short text decodes the same from every supported encoding, with and without a
 * mark, and that utf16ToUtf8 handles surrogate pairs, unpaired surrogates, odd lengths and empty
 * input.
 */
#include "catalog/sys/text_file.h"

#include <gtest/gtest.h>

namespace catalog::sys {
namespace {

TEST(TextFileTest, EveryEncodingDecodesToTheSameText) {
  const std::string expected = "<a>Grüße €</a>";
  // The UTF-16 cases give explicit lengths because their literals contain NUL bytes, where a plain
  // C string would end.
  struct Case {
    const char* what;
    std::string bytes;
    TextEncoding encoding;
  } cases[] = {
      {"utf-8", expected, TextEncoding::Utf8},
      {"utf-8 bom", "\xEF\xBB\xBF" + expected, TextEncoding::Utf8Bom},
      {"cp1252", "<a>Gr\xFC\xDF" "e \x80</a>", TextEncoding::Cp1252},
      {"utf-16le bom", std::string("\xFF\xFE<\0a\0>\0G\0r\0\xFC\0\xDF\0e\0 \0\xAC\x20<\0/\0a\0>\0", 30),
       TextEncoding::Utf16LE},
      {"utf-16be bom", std::string("\xFE\xFF\0<\0a\0>\0G\0r\0\xFC\0\xDF\0e\0 \x20\xAC\0<\0/\0a\0>", 30),
       TextEncoding::Utf16BE},
      {"utf-16le", std::string("<\0a\0>\0G\0r\0\xFC\0\xDF\0e\0 \0\xAC\x20<\0/\0a\0>\0", 28), TextEncoding::Utf16LE},
      {"utf-16be", std::string("\0<\0a\0>\0G\0r\0\xFC\0\xDF\0e\0 \x20\xAC\0<\0/\0a\0>", 28), TextEncoding::Utf16BE},
  };
  // Each case checks both the chosen encoding and the decoded text.
  for (const auto& c : cases) {
    EXPECT_EQ(detectTextEncoding(c.bytes), c.encoding) << c.what;
    EXPECT_EQ(decodeText(c.bytes), expected) << c.what;
  }
}

TEST(TextFileTest, Utf16SurrogatesAndOddLengths) {
  EXPECT_EQ(utf16ToUtf8(std::string("\x3D\xD8\x00\xDE", 4), false), "\xF0\x9F\x98\x80");
  // The unit after the unpaired high surrogate is not lost: it is decoded as "x".
  EXPECT_EQ(utf16ToUtf8(std::string("\x3D\xD8x\0", 4), false), "\xEF\xBF\xBDx");  // unpaired high
  EXPECT_EQ(utf16ToUtf8(std::string("a\0b", 3), false), "a");                    // odd last byte
  EXPECT_EQ(decodeText(""), "");
}

}  // namespace
}  // namespace catalog::sys
