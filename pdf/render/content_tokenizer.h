#pragma once
// Cuts a content stream into tokens, one at a time. White space (bytes 0, 9,
// 10, 12, 13, 32) separates tokens; a "%" comment runs to the end of its
// line and is skipped. Token kinds:
//  - a literal string, "(" to its balanced ")", escapes and all (a
//    backslash hides the byte after it);
//  - a dictionary, "<<" to the first ">>" (nesting is not counted);
//  - a hex string, "<" to ">";
//  - "'", "[" and "]" alone;
//  - anything else runs to the next white space or one of ( / < [ ] %;
//    a name keeps its leading "/".
// Tokens are views into the content text, which must outlive them. An
// unterminated string, dictionary or hex string runs to the end.

#include <cstddef>
#include <string_view>

namespace pdf {

class TPDFContentTokenizer {
 public:
  explicit TPDFContentTokenizer(std::string_view Content) : FText(Content) {}

  // The next token, empty at the end.
  std::string_view Next();

  // 0-based offset of the next byte to read; the inline-image reader moves it.
  size_t Position() const { return FPos; }
  void SetPosition(size_t Position) { FPos = Position < FText.size() ? Position : FText.size(); }
  std::string_view Text() const { return FText; }
  size_t Size() const { return FText.size(); }

  static bool IsWhite(unsigned char C) { return C == 0 || C == 9 || C == 10 || C == 12 || C == 13 || C == 32; }

 private:
  std::string_view FText;
  size_t FPos = 0;
};

}  // namespace pdf
