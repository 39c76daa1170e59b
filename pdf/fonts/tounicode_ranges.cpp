#include "pdf/fonts/tounicode_ranges.h"

#include <algorithm>

namespace pdf {

namespace {

constexpr size_t npos = std::string_view::npos;

// The hexadecimal value of a token, -1 when it is none (or too long).
int64_t HexValue(std::string_view Token) {
  if (Token.empty() || Token.size() > 8) return -1;
  int64_t value = 0;
  for (char c : Token) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return -1;
    value = value * 16 + d;
  }
  return value;
}

// Reads hex tokens ("<...>") of a section in order.
class TokenReader {
 public:
  explicit TokenReader(std::string_view Text) : FText(Text) {}

  // The next hex token's text; false when there is none.
  bool Next(std::string_view& Token) {
    const size_t open = FText.find('<', FPos);
    if (open == npos) return false;
    const size_t close = FText.find('>', open + 1);
    if (close == npos) return false;
    Token = FText.substr(open + 1, close - open - 1);
    if (Token.size() == 5 && Token[4] == '\r') Token = Token.substr(0, 4);
    FPos = close + 1;
    return true;
  }
  // Whether a "[" comes before the next "<".
  bool ArrayNext() const {
    const size_t bracket = FText.find('[', FPos);
    return bracket != npos && bracket < FText.find('<', FPos);
  }
  // Skips past the next "[".
  void EnterArray() { FPos = FText.find('[', FPos) + 1; }
  // Whether the array ends ("]") before the next "<".
  bool ArrayEnds() const {
    const size_t close = FText.find(']', FPos);
    return close != npos && close < FText.find('<', FPos);
  }
  void LeaveArray() {
    const size_t close = FText.find(']', FPos);
    if (close != npos) FPos = close + 1;
  }

 private:
  std::string_view FText;
  size_t FPos = 0;
};

// A destination token as UTF-16 units: groups of four hex digits for
// longer tokens, else one unit.
std::vector<int32_t> Units(std::string_view Token) {
  std::vector<int32_t> units;
  if (Token.size() > 4) {
    for (size_t i = 0; i < Token.size(); i += 4) units.push_back(static_cast<int32_t>(HexValue(Token.substr(i, 4))));
  } else {
    units.push_back(static_cast<int32_t>(HexValue(Token)));
  }
  return units;
}

void ReadRangeSection(std::string_view Section, TPDFCMap& Out) {
  TokenReader r(Section);
  std::string_view lowToken, highToken, destToken;
  while (r.Next(lowToken) && r.Next(highToken)) {
    const int64_t low = HexValue(lowToken), high = HexValue(highToken);
    if (r.ArrayNext()) {
      r.EnterArray();
      for (int64_t code = std::max<int64_t>(low, 0); code <= std::min<int64_t>(high, 0xFFFF); ++code) {
        if (r.ArrayEnds() || !r.Next(destToken)) break;
        Out.push_back({static_cast<uint16_t>(code), static_cast<uint16_t>(code), Units(destToken)});
      }
      r.LeaveArray();
      continue;
    }
    if (!r.Next(destToken)) break;
    if (low < 0 || high < 0 || low > 0xFFFF || high > 0xFFFF) continue;
    Out.push_back({static_cast<uint16_t>(low), static_cast<uint16_t>(high), Units(destToken)});
  }
}

void ReadCharSection(std::string_view Section, TPDFCMap& Out) {
  TokenReader r(Section);
  std::string_view codeToken, destToken;
  while (r.Next(codeToken) && r.Next(destToken)) {
    const int64_t code = HexValue(codeToken);
    if (code < 0 || code > 0xFFFF) continue;
    Out.push_back({static_cast<uint16_t>(code), static_cast<uint16_t>(code), Units(destToken)});
  }
}

}  // namespace

TPDFCMap ParseToUnicodeRanges(std::string_view Text, bool& SingleByte) {
  TPDFCMap out;
  SingleByte = false;
  const size_t spaceStart = Text.find("begincodespacerange");
  const size_t spaceEnd = spaceStart == npos ? npos : Text.find("endcodespacerange", spaceStart);
  if (spaceEnd == npos) return out;
  {
    TokenReader r(Text.substr(spaceStart, spaceEnd - spaceStart));
    std::string_view first, second;
    if (!r.Next(first) || !r.Next(second)) return out;
    SingleByte = first.size() == 2;
  }
  std::string_view rest = Text.substr(spaceEnd + 17);
  for (;;) {
    const size_t bfRange = rest.find("beginbfrange"), bfChar = rest.find("beginbfchar");
    const bool bf = bfRange != npos || bfChar != npos;
    const size_t rangeAt = bf ? bfRange : rest.find("begincidrange");
    const size_t charAt = bf ? bfChar : rest.find("endcidchar");
    if (rangeAt == npos && charAt == npos) break;
    const bool rangeFirst = rangeAt != npos && (charAt == npos || rangeAt < charAt);
    if (rangeFirst) {
      const std::string_view endWord = bf ? "endbfrange" : "endcidrange";
      const size_t end = rest.find(endWord, rangeAt);
      ReadRangeSection(rest.substr(rangeAt, end == npos ? npos : end - rangeAt), out);
      if (end == npos) break;
      rest = rest.substr(end + endWord.size());
    } else {
      const std::string_view beginWord = bf ? "beginbfchar" : "begincidchar";
      const std::string_view endWord = bf ? "endbfchar" : "endcidchar";
      const size_t begin = rest.find(beginWord);
      if (begin == npos) break;
      size_t end = rest.find(endWord, begin);
      size_t endLength = endWord.size();
      if (end == npos) {
        end = rest.find("endcmap", begin);
        endLength = 7;
      }
      ReadCharSection(rest.substr(begin, end == npos ? npos : end - begin), out);
      if (end == npos) break;
      rest = rest.substr(end + endLength);
    }
  }
  return out;
}

void ApplyToUnicodeRanges(const TPDFCMap& Ranges, const TPDFCharsetWide& GlyphTexts, TPDFCharsetWide& Result) {
  Result = GlyphTexts;
  for (const TPDFCMapEntry& e : Ranges) {
    for (uint32_t code = e.StartCode; code <= std::min<uint32_t>(e.EndCode, 255); ++code) {
      std::u16string text;
      for (int32_t unit : e.ResultCodes) text.push_back(static_cast<char16_t>(unit + int32_t(code - e.StartCode)));
      Result[code] = std::move(text);
    }
  }
}

std::u16string RangeText(const TPDFCMap& Ranges, uint32_t Code, bool& Found) {
  Found = false;
  for (const TPDFCMapEntry& e : Ranges) {
    if (Code < e.StartCode || Code > e.EndCode) continue;
    Found = true;
    std::u16string text;
    for (int32_t unit : e.ResultCodes) text.push_back(static_cast<char16_t>(unit + int32_t(Code - e.StartCode)));
    return text;
  }
  return {};
}

}  // namespace pdf
