#include "pdf/fonts/postscript_tokenizer.h"

#include "pdf/core/base/pdf_number_text.h"

namespace pdf {

namespace {

bool IsWhiteSpace(char c) { return c == 0 || c == 9 || c == 10 || c == 12 || c == 13 || c == 32; }

bool IsDelimiter(char c) {
  switch (c) {
    case '%': case '(': case ')': case '/': case '<': case '>': case '[': case ']': case '{': case '}':
      return true;
    default:
      return false;
  }
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

constexpr std::string_view kWordPrefix = "/ps:";

// A byte count before a read-string token; non-numbers and negative values count as 0.
int64_t ByteCount(const TPSToken& Token) {
  if (Token.Kind != TPSTokenKind::tkNumber) return 0;
  const double value = FastStrToFloat(Token.Text());
  if (!(value > 0)) return 0;
  return value > 2147483647.0 ? int64_t{2147483647} : static_cast<int64_t>(value);
}

}  // namespace

bool TPSToken::Is(std::string_view Form) const {
  if (Kind != TPSTokenKind::tkWord) return Text() == Form;
  return Form.size() == kWordPrefix.size() + Size && Form.substr(0, kWordPrefix.size()) == kWordPrefix &&
         Form.substr(kWordPrefix.size()) == Text();
}

std::string TPSToken::Form() const {
  if (Kind != TPSTokenKind::tkWord) return std::string(Text());
  std::string form(kWordPrefix);
  form += Text();
  return form;
}

void TPostScriptTokenizer::SkipWhiteSpaceAndComments() {
  while (FPos < FText.size()) {
    const char c = FText[FPos];
    if (IsWhiteSpace(c)) {
      ++FPos;
    } else if (c == '%') {
      while (FPos < FText.size() && FText[FPos] != '\n' && FText[FPos] != '\r') ++FPos;
    } else {
      break;
    }
  }
}

bool TPostScriptTokenizer::MatchesProcName(std::string_view Name) const {
  if (Name.empty() || FText.substr(FPos, Name.size()) != Name) return false;
  const size_t after = FPos + Name.size();
  return after >= FText.size() || IsWhiteSpace(FText[after]) || IsDelimiter(FText[after]);
}

size_t TPostScriptTokenizer::ScanRegular(size_t From) const {
  while (From < FText.size() && !IsWhiteSpace(FText[From]) && !IsDelimiter(FText[From])) ++From;
  return From;
}

bool TPostScriptTokenizer::Next(TPSToken& Token) {
  SkipWhiteSpaceAndComments();
  if (FPos >= FText.size()) return false;
  const size_t start = FPos;
  const char c = FText[start];
  if (c == '[' || c == ']' || c == '{' || c == '}') {
    Token = TPSToken{TPSTokenKind::tkDelimiter, FText.substr(start, 1)};
    ++FPos;
    return true;
  }
  for (const std::string* name : {&ReadStringName, &DefineName, &PutName}) {
    if (MatchesProcName(*name)) {
      Token = TPSToken{TPSTokenKind::tkProcName, FText.substr(start, name->size())};
      FPos += name->size();
      return true;
    }
  }
  if (c == '-' || c == '.' || IsDigit(c)) {
    size_t end = start + 1;
    bool dot = c == '.';
    while (end < FText.size()) {
      const char d = FText[end];
      if (IsDigit(d)) {
        ++end;
      } else if (d == '.' && !dot) {
        dot = true;
        ++end;
      } else {
        break;
      }
    }
    Token = TPSToken{TPSTokenKind::tkNumber, FText.substr(start, end - start)};
    FPos = end;
    return true;
  }
  if (c == '(') {
    int depth = 0;
    for (size_t i = start; i < FText.size(); ++i) {
      const char d = FText[i];
      if (d == '\\') {
        ++i;
      } else if (d == '(') {
        ++depth;
      } else if (d == ')' && --depth == 0) {
        Token = TPSToken{TPSTokenKind::tkString, FText.substr(start, i + 1 - start)};
        FPos = i + 1;
        return true;
      }
    }
    return false;
  }
  // Dictionary brackets "<<" and ">>" are tokens of their own, so that the
  // entries after an inline dictionary are read too.
  if ((c == '<' || c == '>') && start + 1 < FText.size() && FText[start + 1] == c) {
    Token = TPSToken{TPSTokenKind::tkDelimiter, FText.substr(start, 2)};
    FPos += 2;
    return true;
  }
  if (c == '<' && start + 1 < FText.size()) {
    size_t end = FText.find('>', start + 1);
    if (end == std::string_view::npos) end = FText.size();
    Token = TPSToken{TPSTokenKind::tkHex, FText.substr(start + 1, end - start - 1)};
    FPos = end < FText.size() ? end + 1 : end;
    return true;
  }
  if (c == '/') {
    const size_t end = ScanRegular(start + 1);
    Token = TPSToken{TPSTokenKind::tkName, FText.substr(start, end - start)};
    FPos = end;
    return true;
  }
  if (IsLetter(c)) {
    const size_t end = ScanRegular(start);
    Token = TPSToken{TPSTokenKind::tkWord, FText.substr(start, end - start)};
    FPos = end;
    return true;
  }
  return false;
}

TPSToken TPostScriptTokenizer::TakeBinary(int64_t Count) {
  if (FPos < FText.size()) ++FPos;
  const size_t remaining = FText.size() - FPos;
  const size_t n = Count <= 0 ? 0 : static_cast<uint64_t>(Count) > remaining ? remaining : static_cast<size_t>(Count);
  TPSToken token(TPSTokenKind::tkBinary, FText.substr(FPos, n));
  FPos += n;
  return token;
}

bool IsPSReadStringToken(const TPSToken& Token, std::string_view Current) {
  if (Token.Kind == TPSTokenKind::tkProcName && Token.Text() == Current) return true;
  if (Token.Size > 3) return false;
  switch (Token.Kind) {
    case TPSTokenKind::tkProcName: return Token.Text() == "-|" || Token.Text() == "RD";
    case TPSTokenKind::tkName: return Token.Text() == "/-|" || Token.Text() == "/RD";
    case TPSTokenKind::tkWord: return Token.Text() == "RD";
    default: return false;
  }
}

bool IsPSDefineToken(const TPSToken& Token, std::string_view Current) {
  if (Token.Kind == TPSTokenKind::tkProcName && Token.Text() == Current) return true;
  if (Token.Size > 3) return false;
  switch (Token.Kind) {
    case TPSTokenKind::tkProcName: return Token.Text() == "|-" || Token.Text() == "ND";
    case TPSTokenKind::tkName: return Token.Text() == "/|-" || Token.Text() == "/ND";
    case TPSTokenKind::tkWord: return Token.Text() == "ND";
    default: return false;
  }
}

TPSTokenCollection CollectPostScriptTokens(std::string_view Text) {
  TPSTokenCollection out;
  out.Tokens.reserve(Text.size() / 16);
  TPostScriptTokenizer tokenizer(Text);
  bool inPrivate = false;
  bool inSubrs = false;
  bool inCharStrings = false;
  int procDepth = 0;
  std::string_view lastName;
  int64_t expectedSubrs = 0;
  int32_t subrNumber = 0;
  bool subrNumberValid = false;
  bool readSubrNumber = false;
  bool readExpectedSubrs = false;
  TPSToken previous;
  TPSToken token;
  while (tokenizer.Next(token)) {
    const TPSToken before = previous;
    previous = token;
    if (readExpectedSubrs) {
      readExpectedSubrs = false;
      expectedSubrs = token.Kind == TPSTokenKind::tkNumber ? static_cast<int64_t>(FastStrToFloat(token.Text())) : 0;
    }
    if (token.Is("/Private")) {
      inPrivate = true;
    } else if (token.Is("/Subrs")) {
      inSubrs = true;
      inCharStrings = false;
      readExpectedSubrs = true;
    } else if (token.Is("/CharStrings")) {
      inCharStrings = true;
      inSubrs = false;
    }

    if (inPrivate) {
      if (token.Kind == TPSTokenKind::tkName) {
        lastName = token.Text().substr(1);
      } else if (token.Is("{")) {
        ++procDepth;
      } else if (token.Is("}")) {
        if (procDepth > 0) --procDepth;
      } else if (procDepth > 0 && token.Kind == TPSTokenKind::tkWord) {
        if (token.Text() == "readstring") {
          tokenizer.ReadStringName = std::string(lastName);
        } else if (token.Text() == "def") {
          tokenizer.DefineName = std::string(lastName);
        } else if (token.Text() == "put") {
          tokenizer.PutName = std::string(lastName);
          inPrivate = false;
          procDepth = 0;
        }
      }
    }

    if (inSubrs) {
      if (readSubrNumber) {
        readSubrNumber = false;
        subrNumberValid = token.Kind == TPSTokenKind::tkNumber;
        if (subrNumberValid) {
          const double value = FastStrToFloat(token.Text());
          subrNumberValid = value >= -2147483648.0 && value <= 2147483647.0;
          if (subrNumberValid) subrNumber = static_cast<int32_t>(value);
        }
        continue;
      }
      if (token.Is("/ps:dup")) {
        readSubrNumber = true;
        continue;
      }
      if (IsPSReadStringToken(token, tokenizer.ReadStringName)) {
        const TPSToken bytes = tokenizer.TakeBinary(ByteCount(before));
        const int32_t number = subrNumberValid ? subrNumber : static_cast<int32_t>(out.Subrs.size());
        out.Subrs.push_back({number, bytes.Text()});
        subrNumberValid = false;
        if (expectedSubrs > 0 && static_cast<int64_t>(out.Subrs.size()) >= expectedSubrs) inSubrs = false;
        previous = bytes;
        continue;
      }
      if (IsPSDefineToken(token, tokenizer.DefineName)) {
        inSubrs = false;
        continue;
      }
    } else if (inCharStrings && IsPSReadStringToken(token, tokenizer.ReadStringName)) {
      out.Tokens.push_back(token);
      const TPSToken bytes = tokenizer.TakeBinary(ByteCount(before));
      out.Tokens.push_back(bytes);
      previous = bytes;
      continue;
    }
    out.Tokens.push_back(token);
  }
  out.ReadStringName = tokenizer.ReadStringName;
  out.DefineName = tokenizer.DefineName;
  out.PutName = tokenizer.PutName;
  return out;
}

}  // namespace pdf
