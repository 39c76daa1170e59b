/*
 * Reads PDF object syntax from a byte view into objects created in FStore, by recursive descent.
 * DecodeWithLength sets the shared state (FSource, FLen, FPos and the gathering vectors FEntries
 * and FItems), skips leading white space and comments, and calls ReadObject, which picks a reader
 * by the first byte: dictionary, array, keyword, number or reference, literal or hex string, name.
 * Positions are 1-based: position P is the byte FSource[P - 1], as the substr calls show.
 * Containers stack their children on the shared vectors, move them into the new object, then cut
 * the vector back. Nesting past kPDFMaxNesting throws TNestingTooDeep, which DecodeWithLength
 * turns into a null object; DecodeLiteralString and DecodeHexString decode whole string tokens
 * without any parser state.
 */
#include "pdf/core/objects/pdf_parser.h"

#include <climits>
#include <exception>

#include "pdf/core/base/pdf_number_text.h"
#include "pdf/core/base/pdf_text_helpers.h"
#include "pdf/core/objects/pdf_array.h"
#include "pdf/core/objects/pdf_boolean.h"
#include "pdf/core/objects/pdf_dictionary.h"
#include "pdf/core/objects/pdf_name.h"
#include "pdf/core/objects/pdf_null.h"
#include "pdf/core/objects/pdf_numeric.h"
#include "pdf/core/objects/pdf_object_owner.h"
#include "pdf/core/objects/pdf_reference.h"
#include "pdf/core/objects/pdf_string.h"

namespace pdf {

namespace {

// Containers nested deeper than the limit end the whole parse.
struct TNestingTooDeep {};

// How far the reference-count look-ahead of an array scans. The count only
// sizes the spare slots; a bounded window keeps nested arrays from scanning
// (and reserving for) the rest of a large source once per level.
constexpr int kReferenceScanWindow = 8192;

// Pairs and items the gathering lists of one parse hold before they grow:
// enough for the dictionaries and arrays of most objects.
constexpr size_t kFirstRoom = 32;

// The six PDF white-space bytes: NUL, tab, LF, FF, CR and space.
bool IsWhite(unsigned char C) { return C == 0 || C == 9 || C == 10 || C == 12 || C == 13 || C == 32; }

// Bytes that end a name or keyword; braces and '%' count too.
bool IsDelimiter(unsigned char C) {
  switch (C) {
    case '(': case ')': case '<': case '>': case '[': case ']': case '{': case '}': case '/': case '%':
      return true;
    default:
      return false;
  }
}

bool IsDigit(unsigned char C) { return C >= '0' && C <= '9'; }
bool IsOctal(unsigned char C) { return C >= '0' && C <= '7'; }

// Returns -1 for a non-hex byte, so callers can skip or reject it by the sign.
int HexValue(unsigned char C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  return -1;
}

// When TryTruncToInt32 reports failure, the result is 0.
int TruncatedInt(double Value) {
  int32_t Result = 0;
  return TryTruncToInt32(Value, Result) ? Result : 0;
}

// The literal-string decoding of the reader (differs from DecodeLiteralString:
// unknown escapes keep their backslash, bare CR and CR LF become LF).
std::string DecodeParsedLiteral(std::string_view C) {
  std::string Out;
  Out.reserve(C.size());
  const size_t Len = C.size();
  size_t J = 0;
  while (J < Len) {
    const auto Ch = static_cast<unsigned char>(C[J]);
    if (Ch == '\\') {
      if (J + 1 >= Len) {
        Out += '\\';
        ++J;
        continue;
      }
      const auto Next = static_cast<unsigned char>(C[J + 1]);
      // Up to three octal digits, masked to a byte: \101 gives 65, and \400 gives 256 & 255 = 0.
      if (IsOctal(Next)) {
        unsigned Value = Next - '0';
        size_t K = J + 2;
        for (int Digits = 1; Digits < 3 && K < Len && IsOctal(static_cast<unsigned char>(C[K])); ++Digits, ++K)
          Value = Value * 8 + (static_cast<unsigned char>(C[K]) - '0');
        Out += static_cast<char>(Value & 255);
        J = K;
      } else if (Next == '\n') {
        J += 2;
      } else if (Next == '\r') {
        J += 2;
        if (J < Len && C[J] == '\n') ++J;
      } else {
        switch (Next) {
          case 'n': Out += '\n'; break;
          case 'r': Out += '\r'; break;
          case 't': Out += '\t'; break;
          case 'b': Out += '\b'; break;
          case 'f': Out += '\f'; break;
          case '(': case ')': case '\\': Out += static_cast<char>(Next); break;
          default:
            // Not an escape: the backslash stays, the byte is read as usual.
            Out += '\\';
            ++J;
            continue;
        }
        J += 2;
      }
    } else if (Ch == '\r') {
      Out += '\n';
      ++J;
      if (J < Len && C[J] == '\n') ++J;
    } else {
      Out += static_cast<char>(Ch);
      ++J;
    }
  }
  return Out;
}

}  // namespace

// ObjectLength counts every byte read from StartPos, including white space and comments skipped
// before the object.
TPDFObject* TPDFParser::DecodeWithLength(std::string_view Source, int& ObjectLength, int StartPos) {
  ObjectLength = 0;
  // Objects made from here on belong to this call; only they are marked unchanged at the end.
  const int FirstNew = FStore.ObjectCount();
  TPDFObject* Result = nullptr;
  try {
    // An empty source or a StartPos below 1 gives a new null object with length 0.
    if (!Source.empty() && StartPos >= 1) {
      FSource = Source;
      // A throw in an earlier parse can leave pairs or items above a container's start, so the
      // vectors are emptied first.
      FEntries.clear();
      FItems.clear();
      // Positions are Integers; a larger source is read up to that limit.
      FLen = Source.size() >= static_cast<size_t>(INT_MAX) ? INT_MAX - 1 : static_cast<int>(Source.size());
      FPos = StartPos;
      Skip();
      Result = ReadObject(0);
      ObjectLength = FPos > StartPos ? FPos - StartPos : 0;
    }
  } catch (const TNestingTooDeep&) {
    Result = nullptr;
    ObjectLength = 0;
  } catch (const std::exception&) {
    Result = nullptr;
    ObjectLength = 0;
  }
  // The caller always gets an object: a failed parse or no object at StartPos gives a new null
  // object.
  if (Result == nullptr) Result = FStore.NewNull();
  // Objects just read are not edits, so their changed flag is cleared.
  for (int I = FirstNew; I < FStore.ObjectCount(); ++I) FStore.GetObject(I)->SetChanged(false);
  return Result;
}

// Repeats until a pass consumes nothing, so white space and comments may alternate; a comment
// stops before its CR or LF, and the next pass takes that byte as white space.
void TPDFParser::Skip() {
  for (;;) {
    const int Start = FPos;
    while (FPos < FLen && IsWhite(At(FPos))) ++FPos;
    if (FPos < FLen && At(FPos) == '%')
      while (FPos < FLen && At(FPos) != '\n' && At(FPos) != '\r') ++FPos;
    if (FPos == Start) return;
  }
}

// Returns nullptr when no object starts at FPos; container readers take that as their end.
TPDFObject* TPDFParser::ReadObject(int Depth) {
  const int P = FPos;
  const int N = FLen;
  if (P > N) return nullptr;
  const unsigned char C = At(P);
  // Needs four bytes from P, room for "<<>>"; a shorter "<<" goes to the hex-string reader.
  if (N - P >= 3 && C == '<' && At(P + 1) == '<') return ReadDictionary(Depth);
  if (P < N && C == '[') return ReadArray(Depth);
  // "trueX" is not the keyword, since a white-space byte, a delimiter or the end must follow; such
  // text then reads as no object.
  if (MatchKeyword("true")) {
    FPos += 4;
    return FStore.NewBoolean(true);
  }
  if (MatchKeyword("false")) {
    FPos += 5;
    return FStore.NewBoolean(false);
  }
  if (MatchKeyword("null")) {
    FPos += 4;
    return FStore.NewNull();
  }
  // '+' does not start a number; '-' and '.' do.
  if (C == '-' || C == '.' || IsDigit(C)) return ReadNumberOrReference();
  if (P < N && C == '(') return ReadLiteralString();
  if (P < N && C == '<') return ReadHexString();
  // Names inside containers (Depth > 0) come from NewSharedName, top-level ones from NewName.
  if (P < N && C == '/') return ReadName(Depth > 0);
  return nullptr;
}

TPDFObject* TPDFParser::ReadDictionary(int Depth) {
  if (Depth >= kPDFMaxNesting) throw TNestingTooDeep{};
  FPos += 2;
  TPDFDictionary* Dict = FStore.NewDictionary();
  // The pairs are gathered first (above those of the containers around), so
  // that the dictionary is given its room once.
  if (FEntries.capacity() == 0) FEntries.reserve(kFirstRoom);
  const size_t First = FEntries.size();
  for (;;) {
    Skip();
    TPDFObject* Key = ReadObject(Depth + 1);
    if (Key == nullptr) break;  // the value would be read at the same place and fail too
    Skip();
    TPDFObject* Value = ReadObject(Depth + 1);
    auto* KeyName = PDFObjAs<TPDFName>(Key);
    // A key that is not a name, or a missing value, ends the dictionary; pairs read so far are
    // kept.
    if (Value == nullptr || KeyName == nullptr) break;
    FEntries.emplace_back(KeyName, Value);
  }
  Dict->MakeRoom(static_cast<int>(FEntries.size() - First));
  for (size_t I = First; I < FEntries.size(); ++I) Dict->SetEntry(TPDFEntry{FEntries[I].first, FEntries[I].second});
  // Cuts the vector back to this dictionary's start, so that the enclosing dictionary goes on with
  // its own pairs.
  FEntries.resize(First);
  // The ">>" is taken only if present; a malformed dictionary ends where reading stopped, with no
  // failure.
  if (FPos < FLen && At(FPos) == '>' && At(FPos + 1) == '>') FPos += 2;
  return Dict;
}

TPDFObject* TPDFParser::ReadArray(int Depth) {
  if (Depth >= kPDFMaxNesting) throw TNestingTooDeep{};
  ++FPos;
  TPDFArray* Arr = FStore.NewArray();
  // The items are gathered first (above those of the containers around), so
  // that the array is given its room once.
  if (FItems.capacity() == 0) FItems.reserve(kFirstRoom);
  const size_t First = FItems.size();
  int SpareForReferences = -1;
  for (;;) {
    Skip();
    TPDFObject* Item = ReadObject(Depth + 1);
    if (Item == nullptr) break;
    FItems.push_back(Item);
    // Only after the first item, when it is a reference and more follows. For "[3 0 R 4 0 R 5 0
    // R]" the scan starts after "3 0 R" and counts 2. It counts every 'R' byte up to the first
    // ']', so an R in a name or string counts too; the number only sizes room.
    if (FItems.size() == First + 1 && Item->SpyType() == kSpyIndRef && FPos < FLen && At(FPos) != ']') {
      int Refs = 0;
      // Bounds the scan to kReferenceScanWindow bytes past FPos, or to the end of the source.
      const int Last = FLen - FPos > kReferenceScanWindow ? FPos + kReferenceScanWindow : FLen;
      for (int I = FPos; I <= Last; ++I) {
        const unsigned char B = At(I);
        if (B == 'R') ++Refs;
        if (B == ']') break;
      }
      SpareForReferences = Refs;
    }
  }
  Arr->MakeRoom(static_cast<int>(FItems.size() - First));
  for (size_t I = First; I < FItems.size(); ++I) {
    Arr->Add(FItems[I]);
    // An array that begins with a reference gets a spare slot per "R" up to
    // its "]" after its first item.
    if (I == First && SpareForReferences >= 0) Arr->ReserveItems(SpareForReferences);
  }
  FItems.resize(First);
  // The "]" is taken only if present, as with ">>" for dictionaries.
  if (FPos <= FLen && At(FPos) == ']') ++FPos;
  return Arr;
}

// Remaining counts the bytes from FPos onward, FPos included. "null]" matches, "nullx" does not,
// and a keyword ending the source matches.
bool TPDFParser::MatchKeyword(std::string_view Keyword) const {
  const int K = static_cast<int>(Keyword.size());
  const int Remaining = FLen - FPos + 1;
  if (Remaining < K) return false;
  if (FSource.substr(static_cast<size_t>(FPos - 1), Keyword.size()) != Keyword) return false;
  if (Remaining == K) return true;
  const unsigned char After = At(FPos + K);
  return IsWhite(After) || IsDelimiter(After);
}

// The byte at Start ('-', '.' or a digit) is taken as is. The first pass accepts digits, one dot
// and, if allowed, 'E'. Once an 'E' is seen, the text is rescanned taking digits, dots, '-' and
// 'E' freely. For "1E-3" the first pass stops at '-', and the rescan takes all four bytes.
double TPDFParser::ReadNumberText(bool AllowExponent, bool& HadDot) {
  const int Start = FPos;
  bool Dot = At(Start) == '.';
  bool Exponent = false;
  int End = Start + 1;  // one past the text
  while (End <= FLen) {
    const unsigned char B = At(End);
    if (IsDigit(B)) {
    } else if (B == 'E' && AllowExponent) {
      Exponent = true;
    } else if (B == '.' && !Dot) {
      Dot = true;
    } else {
      break;
    }
    ++End;
  }
  if (Exponent) {
    End = Start + 1;
    while (End <= FLen) {
      const unsigned char B = At(End);
      if (!(IsDigit(B) || B == '.' || B == '-' || B == 'E')) break;
      ++End;
    }
  }
  std::string Text(FSource.substr(static_cast<size_t>(Start - 1), static_cast<size_t>(End - Start)));
  FPos = End;
  // HadDot tells ReadNumberOrReference whether this text can be an object number.
  HadDot = Text.find('.') != std::string::npos;
  // ".5" becomes "0.5" and "5." becomes "5.0" before conversion.
  if (Text.front() == '.') Text.insert(Text.begin(), '0');
  if (Text.back() == '.') Text += '0';
  if (Exponent) return ExpStrToFloat(Text);
  // Short dotless texts go through StrToIntDefA with 0 as the default; longer ones go through
  // FastStrToFloat, so values past the int range stay exact doubles.
  if (!HadDot && Text.size() < 9) return StrToIntDefA(Text, 0);
  return FastStrToFloat(Text);
}

// "a b R" becomes a reference only when a has no dot and b starts with a digit; b is read without
// an exponent. Otherwise FPos returns to just after a, so "3 0 obj" gives the number 3, and 0 is
// read as the next item.
TPDFObject* TPDFParser::ReadNumberOrReference() {
  bool HadDot = false;
  const double Value = ReadNumberText(true, HadDot);
  if (!HadDot) {
    const int After = FPos;
    Skip();
    if (FPos <= FLen && IsDigit(At(FPos))) {
      bool SecondDot = false;
      const double Second = ReadNumberText(false, SecondDot);
      Skip();
      if (FPos <= FLen && At(FPos) == 'R') {
        ++FPos;
        return FStore.NewIndirectRef(TruncatedInt(Value), TruncatedInt(Second));
      }
    }
    FPos = After;
  }
  return FStore.NewNumeric(Value);
}

TPDFObject* TPDFParser::ReadLiteralString() {
  const int Open = FPos;
  int Level = 1;
  int I = Open + 1;
  for (; I <= FLen; ++I) {
    const unsigned char B = At(I);
    if (B == '\\' && I < FLen - 1) {
      const unsigned char Next = At(I + 1);
      if (Next == '(' || Next == ')' || Next == '\\') {
        ++I;
        continue;
      }
    }
    if (B == '(') {
      ++Level;
    } else if (B == ')') {
      if (--Level == 0) break;
    }
  }
  // With no balancing ")", no object is made and FPos stays at "(", which ends the enclosing
  // container.
  if (Level != 0) return nullptr;
  const std::string_view Content = FSource.substr(static_cast<size_t>(Open), static_cast<size_t>(I - Open - 1));
  FPos = I + 1;
  return FStore.NewString(DecodeParsedLiteral(Content), smLiteral);
}

// The content runs to the first '>', or to the end of the source if there is none. Non-hex bytes
// are dropped, and an odd count is padded with '0': "<ABC>" gives the bytes AB and C0.
TPDFObject* TPDFParser::ReadHexString() {
  const int Open = FPos;
  int Close = 0;
  for (int I = Open + 1; I < FLen; ++I)
    if (At(I) == '>') {
      Close = I;
      break;
    }
  const int ContentEnd = Close != 0 ? Close : FLen;  // one past the content
  FPos = Close != 0 ? Close + 1 : FLen + 1;
  const std::string_view Raw = FSource.substr(static_cast<size_t>(Open), static_cast<size_t>(ContentEnd - Open - 1));
  std::string Digits;
  Digits.reserve(Raw.size());
  for (char Ch : Raw)
    if (HexValue(static_cast<unsigned char>(Ch)) >= 0) Digits += Ch;
  if (Digits.size() % 2 != 0) Digits += '0';
  std::string Bytes;
  Bytes.reserve(Digits.size() / 2);
  for (size_t K = 0; K + 1 < Digits.size(); K += 2)
    Bytes += static_cast<char>(HexValue(static_cast<unsigned char>(Digits[K])) * 16 +
                               HexValue(static_cast<unsigned char>(Digits[K + 1])));
  return FStore.NewString(Bytes, smHex);
}

// The name runs from after the '/' up to white space or a delimiter. "#xx" with two hex digits
// becomes one byte, so "/A#20B" gives "A B"; any other '#' stays as it is.
TPDFObject* TPDFParser::ReadName(bool Shared) {
  int End = FPos + 1;
  while (End <= FLen && !IsWhite(At(End)) && !IsDelimiter(At(End))) ++End;
  const std::string_view Raw = FSource.substr(static_cast<size_t>(FPos), static_cast<size_t>(End - FPos - 1));
  FPos = End;
  std::string Name;
  Name.reserve(Raw.size());
  for (size_t K = 0; K < Raw.size(); ++K) {
    if (Raw[K] == '#' && K + 2 < Raw.size()) {
      const int Hi = HexValue(static_cast<unsigned char>(Raw[K + 1]));
      const int Lo = HexValue(static_cast<unsigned char>(Raw[K + 2]));
      if (Hi >= 0 && Lo >= 0) {
        Name += static_cast<char>(Hi * 16 + Lo);
        K += 2;
        continue;
      }
    }
    Name += Raw[K];
  }
  return Shared ? FStore.NewSharedName(Name) : FStore.NewName(Name);
}

// Takes a whole token and drops its first and last bytes without checking them. Unlike
// DecodeParsedLiteral, an unknown escape loses its backslash, a bare CR stays, and a backslash
// standing last is dropped.
std::string DecodeLiteralString(std::string_view Source) {
  if (Source.size() < 2) return std::string();
  const std::string_view C = Source.substr(1, Source.size() - 2);
  const size_t Len = C.size();
  std::string Out;
  Out.reserve(Len);
  size_t J = 0;
  while (J < Len) {
    const auto Ch = static_cast<unsigned char>(C[J]);
    if (Ch != '\\') {
      Out += static_cast<char>(Ch);
      ++J;
      continue;
    }
    if (J + 1 >= Len) break;  // a backslash standing last is dropped
    const auto Next = static_cast<unsigned char>(C[J + 1]);
    switch (Next) {
      case 'b': Out += '\b'; J += 2; continue;
      case 't': Out += '\t'; J += 2; continue;
      case 'n': Out += '\n'; J += 2; continue;
      case 'f': Out += '\f'; J += 2; continue;
      case 'r': Out += '\r'; J += 2; continue;
      case '(': case ')': case '\\': Out += static_cast<char>(Next); J += 2; continue;
      case '\r':
        J += 2;
        if (J < Len && C[J] == '\n') ++J;
        continue;
      case '\n':
        J += 2;
        continue;
      default:
        break;
    }
    if (IsOctal(Next)) {
      size_t Digits = 1;
      // The digit count is fixed from the bytes that follow: "\12x" takes two digits, giving 10.
      if (J + 3 < Len && IsOctal(static_cast<unsigned char>(C[J + 2])) && IsOctal(static_cast<unsigned char>(C[J + 3])))
        Digits = 3;
      else if (J + 2 < Len && IsOctal(static_cast<unsigned char>(C[J + 2])))
        Digits = 2;
      unsigned Value = 0;
      for (size_t K = 0; K < Digits; ++K) Value = Value * 8 + (static_cast<unsigned char>(C[J + 1 + K]) - '0');
      Out += static_cast<char>(Value & 255);
      J += 1 + Digits;
      continue;
    }
    ++J;  // the backslash is dropped; the byte after it stays as an ordinary byte
  }
  return Out;
}

// Needs the '<' and '>' delimiters, or the result is empty.
std::string DecodeHexString(std::string_view Source) {
  if (Source.size() < 2 || Source.front() != '<' || Source.back() != '>') return std::string();
  std::string Digits;
  Digits.reserve(Source.size());
  for (char Ch : Source.substr(1, Source.size() - 2)) {
    // Every letter is upper-cased and kept, not only A to F. A pair holding a non-hex letter gives
    // byte 0: "<1G>" yields a single 0 byte.
    if (Ch >= 'a' && Ch <= 'z')
      Digits += static_cast<char>(Ch - 'a' + 'A');
    else if ((Ch >= 'A' && Ch <= 'Z') || (Ch >= '0' && Ch <= '9'))
      Digits += Ch;
  }
  if (Digits.size() % 2 != 0) Digits += '0';
  std::string Bytes;
  Bytes.reserve(Digits.size() / 2);
  for (size_t K = 0; K + 1 < Digits.size(); K += 2) {
    const int Hi = HexValue(static_cast<unsigned char>(Digits[K]));
    const int Lo = HexValue(static_cast<unsigned char>(Digits[K + 1]));
    Bytes += static_cast<char>(Hi >= 0 && Lo >= 0 ? Hi * 16 + Lo : 0);
  }
  return Bytes;
}

}  // namespace pdf
