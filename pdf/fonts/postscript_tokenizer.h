#pragma once
// The PostScript tokenizer of Type 1 font programs and the one pass over a
// program's text that collects its tokens, Subrs and charstrings.
//
// Tokens are views into the text handed to the tokenizer; the caller keeps
// that text alive while it uses them. A token's text form is what the font
// loader compares against: names keep their "/", executable words are
// written "/ps:" followed by the word, strings keep their parentheses, hex
// strings lose their angle brackets, and the procedure names of the font
// (read-string, define, put: "RD", "ND", "NP" until the font's Private
// dictionary names others) stand as they are.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pdf {

enum class TPSTokenKind : uint8_t {
  tkDelimiter,  // "[", "]", "{", "}", "<<" or ">>"
  tkProcName,   // the current read-string, define or put name
  tkNumber,
  tkString,     // "(...)" with its parentheses
  tkHex,        // the text between "<" and ">"
  tkName,       // "/name"
  tkWord,       // an executable word; text form "/ps:" + word
  tkBinary      // bytes taken after a read-string token
};

// A token is a view of 16 bytes (a program's private part has thousands).
struct TPSToken {
  TPSToken() = default;
  TPSToken(TPSTokenKind AKind, std::string_view AText)
      : Data(AText.data()), Size(static_cast<uint32_t>(AText.size())), Kind(AKind) {}

  // The bytes; words without the "/ps:" prefix.
  std::string_view Text() const { return {Data, Size}; }
  // Whether the token's text form equals Form.
  bool Is(std::string_view Form) const;
  std::string Form() const;

  const char* Data = nullptr;
  uint32_t Size = 0;
  TPSTokenKind Kind = TPSTokenKind::tkDelimiter;
};

// Reads tokens one at a time from a text. White space (bytes 0, 9, 10, 12,
// 13, 32) and "%" comments are skipped before each token. A byte that begins
// no token (and an unbalanced string) ends the reading.
class TPostScriptTokenizer {
 public:
  explicit TPostScriptTokenizer(std::string_view Text) : FText(Text) {}

  // The next token; false at the end or at a byte that begins no token.
  bool Next(TPSToken& Token);
  // Skips one byte, then takes Count bytes (at most what remains) as a
  // binary token.
  TPSToken TakeBinary(int64_t Count);

  size_t Position() const { return FPos; }
  bool AtEnd() const { return FPos >= FText.size(); }

  // The procedure names recognised as tokens of their own.
  std::string ReadStringName = "RD";
  std::string DefineName = "ND";
  std::string PutName = "NP";

 private:
  void SkipWhiteSpaceAndComments();
  bool MatchesProcName(std::string_view Name) const;
  size_t ScanRegular(size_t From) const;

  std::string_view FText;
  size_t FPos = 0;
};

struct TPSSubr {
  int32_t Number = 0;
  std::string_view Bytes;
};

// The outcome of one pass over a program text.
struct TPSTokenCollection {
  std::vector<TPSToken> Tokens;
  std::vector<TPSSubr> Subrs;  // in the order found
  std::string ReadStringName = "RD";
  std::string DefineName = "ND";
  std::string PutName = "NP";
};

// The read-string and define tokens the collection accepts besides the
// current procedure names.
bool IsPSReadStringToken(const TPSToken& Token, std::string_view Current);
bool IsPSDefineToken(const TPSToken& Token, std::string_view Current);

// One pass over Text: the Private dictionary's procedure definitions set the
// read-string, define and put names (used by the tokenizer from then on);
// in the Subrs array each subr's bytes are collected with its number; in the
// CharStrings dictionary a read-string token is followed by a binary token
// of its bytes. Everything else is kept as a token.
TPSTokenCollection CollectPostScriptTokens(std::string_view Text);

}  // namespace pdf
