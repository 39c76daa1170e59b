/*
 * Builds CMap objects and answers code lookups. The parser pulls tokens from a TZJQBuffer with
 * ReadToken, keeps the last ten in a history, and runs a small state machine: inside begincmap, a
 * section keyword preceded by a count opens a section, and every two or three following tokens
 * form an entry that becomes a range appended to the CMap. GetValue then scans those ranges in
 * insertion order, and CodespaceCodeLength picks a code length from the codespace ranges. The
 * predefined-name table and the lazily loaded, mutex-guarded CID-to-Unicode tables serve lookups
 * by name or by code page.
 */
#include "pdf/core/text/pdf_cmap.h"

#include <algorithm>
#include <mutex>

#include "pdf/core/text/pdf_buffer.h"
#include "pdf/core/base/pdf_number_text.h"
#include "pdf/core/text/pdf_resources.h"
#include "pdf/core/base/pdf_word_pair_list.h"

namespace pdf {

// ------------------------------------------------------------------ CMap

void TVelcaniPDFLibraryCMap::AddCodespaceRange(uint32_t StartCode, uint32_t EndCode, uint32_t CodeSize) {
  TVelcaniPDFLibraryCMapRange range;
  range.StartCode = StartCode;
  range.EndCode = EndCode;
  // Only 1..4 are kept; 0 marks an unknown length, and CodespaceCodeLength skips such ranges.
  range.CodeLength = CodeSize >= 1 && CodeSize <= 4 ? uint8_t(CodeSize) : 0;
  FCodespaceRanges.push_back(range);
}

void TVelcaniPDFLibraryCMap::AddCIDRange(uint32_t StartCode, uint32_t EndCode, uint32_t Ch, uint8_t CodeLength) {
  TVelcaniPDFLibraryCMapRange range;
  range.StartCode = StartCode;
  range.EndCode = EndCode;
  // Only the low 16 bits of Ch are kept; GetValue adds the code's offset from StartCode to it.
  range.Value[0] = uint16_t(Ch);
  range.CodeLength = CodeLength;
  FCIDRanges.push_back(range);
}

void TVelcaniPDFLibraryCMap::AddBFRange(uint32_t StartCode, uint32_t EndCode, std::u16string_view S,
                                        uint8_t CodeLength) {
  TVelcaniPDFLibraryCMapRange range;
  range.StartCode = StartCode;
  range.EndCode = EndCode;
  // Units past the fourth are dropped; unused slots stay 0, which GetValue treats as empty.
  for (size_t i = 0; i < S.size() && i < 4; ++i) range.Value[i] = uint16_t(S[i]);
  range.CodeLength = CodeLength;
  FBFRanges.push_back(range);
}

namespace {

// Whether byte Index of a code of a codespace range lies within the range's
// bounds for that byte.
bool ByteInCodespace(const TVelcaniPDFLibraryCMapRange& Range, int Index, uint8_t Byte) {
  // Byte 0 is the most significant: for a two-byte range <8140> <9FFC>, Index 0 shifts by 8 and
  // tests 0x81..0x9F, Index 1 shifts by 0 and tests 0x40..0xFC, each byte on its own.
  const int shift = 8 * (Range.CodeLength - 1 - Index);
  return Byte >= uint8_t(Range.StartCode >> shift) && Byte <= uint8_t(Range.EndCode >> shift);
}

}  // namespace

int TVelcaniPDFLibraryCMap::CodespaceCodeLength(const std::vector<TVelcaniPDFLibraryCMapRange>& Ranges,
                                                std::string_view Bytes) {
  if (Bytes.empty()) return 0;
  // full is the shortest length whose range matches every byte, first the shortest whose range
  // matches the leading byte, shortest the shortest known length of all; 0 means none found yet.
  int full = 0, first = 0, shortest = 0;
  auto keep = [](int& best, int n) {
    if (best == 0 || n < best) best = n;
  };
  for (const auto& r : Ranges) {
    const int n = r.CodeLength;
    if (n == 0) continue;
    keep(shortest, n);
    // shortest is updated before the first-byte test, so it counts every range of known length.
    if (!ByteInCodespace(r, 0, uint8_t(Bytes[0]))) continue;
    keep(first, n);
    // A range longer than the given bytes cannot match fully but still counts for first.
    if (size_t(n) > Bytes.size()) continue;
    bool all = true;
    for (int i = 1; i < n && all; ++i) all = ByteInCodespace(r, i, uint8_t(Bytes[size_t(i)]));
    if (all) keep(full, n);
  }
  // Example: ranges <00>..<80> of length 1 and <8140>..<9FFC> of length 2 with bytes 81 40: the
  // one-byte range fails on 0x81, the two-byte range matches both bytes, result 2; with the byte
  // 81 alone the result is still 2, via first.
  return full != 0 ? full : first != 0 ? first : shortest;
}

int TVelcaniPDFLibraryCMap::GetValue(uint32_t Code, int CodeLength, std::array<uint16_t, 4>& Values) const {
  // Cleared first so every return, -1 included, leaves defined values.
  Values = {0, 0, 0, 0};
  if (FIdentityMapping) {
    Values[0] = uint16_t(Code);
    // Identity returns the code itself, not a unit count, so code 0 returns 0.
    return int(Code);
  }
  auto lengthFits = [CodeLength](const TVelcaniPDFLibraryCMapRange& r) {
    // A lookup without a length, or a range without one, always fits; otherwise the lengths must
    // be equal, so code 0x20 given as one byte never hits a range written <0020>.
    return CodeLength == 0 || r.CodeLength == 0 || r.CodeLength == CodeLength;
  };
  // A map not marked ToUnicode that has CID ranges is answered from them alone; its bf ranges are
  // then never consulted and a miss gives -1.
  if (FCMapType != TPDFVelcaniPDFLibraryCMapType::cmapToUnicode && !FCIDRanges.empty()) {
    for (const auto& r : FCIDRanges) {
      if (r.StartCode <= Code && Code <= r.EndCode && lengthFits(r)) {
        // The CID is the start CID plus the offset, wrapped to 16 bits: a range <20>..<7E>
        // starting at CID 1 maps 0x41 to 1 + 0x21 = 34.
        Values[0] = uint16_t(r.Value[0] + (Code - r.StartCode));
        return 1;
      }
    }
    return -1;
  }
  for (const auto& r : FBFRanges) {
    if (Code < r.StartCode || Code > r.EndCode || !lengthFits(r)) continue;
    int result = -1;
    // Each non-zero slot gets the same offset added; result ends as the 1-based index of the last
    // slot still non-zero after the addition.
    for (int j = 0; j < 4; ++j) {
      if (r.Value[j] == 0) continue;
      Values[j] = uint16_t(r.Value[j] + (Code - r.StartCode));
      if (Values[j] != 0) result = j + 1;
    }
    if (result > 0) return result;
    // A range whose values all came out 0 counts as no hit, and later ranges are tried.
    Values = {0, 0, 0, 0};
  }
  return -1;
}

// ---------------------------------------------------------------- parser

namespace {

bool IsHexToken(const std::string& T) { return T.size() >= 2 && T.front() == '<' && T.back() == '>'; }

// A CMap number: a hexadecimal token <...> or a decimal token. Invalid
// decimal text raises EConvertError (StrToIntA); invalid hexadecimal digits
// and negative values make the token no number.
bool TokenNumber(const std::string& T, uint32_t& Out) {
  if (IsHexToken(T)) {
    // <> holds no digits and is no number.
    if (T.size() == 2) return false;
    // The '$' prefix marks the digits as hexadecimal, so "<1F>" becomes "$1F", which is 31.
    std::string digits(1, '$');
    digits.append(T, 1, T.size() - 2);
    const int64_t v = StrToInt64DefA(digits, -1);
    // The failure default -1 makes the token no number.
    if (v == -1) return false;
    // A value wider than 32 bits keeps only its low 32 bits.
    Out = uint32_t(v);
    return true;
  }
  const int32_t v = StrToIntA(T);
  if (v < 0) return false;
  Out = uint32_t(v);
  return true;
}

// The byte length of a code written as a hexadecimal token (<20> one byte,
// <0020> two); 0 for a decimal token or one longer than four bytes.
uint8_t TokenCodeLength(const std::string& T) {
  if (!IsHexToken(T) || T.size() == 2) return 0;
  // Odd digit counts round up: <020> has size 5, (5 - 1) / 2 = 2 bytes; <20> has size 4, (4 - 1) /
  // 2 = 1.
  const size_t bytes = (T.size() - 1) / 2;  // digits rounded up to bytes
  // More than eight digits gives 0, an unknown length.
  return bytes <= 4 ? uint8_t(bytes) : 0;
}

// nullptr for anything but the five handled openers, which is how ParseCMap recognises a section
// start.
const char* SectionEnd(const std::string& Section) {
  if (Section == "begincodespacerange") return "endcodespacerange";
  if (Section == "beginbfchar") return "endbfchar";
  if (Section == "beginbfrange") return "endbfrange";
  if (Section == "begincidchar") return "endcidchar";
  if (Section == "begincidrange") return "endcidrange";
  return nullptr;
}

}  // namespace

TVelcaniPDFLibraryCMapParser::TVelcaniPDFLibraryCMapParser()
    : FEndOfLine{10, 13},
      FAllWhitespace{0, 9, 12, 32, 10, 13},
      FNonCharacter{0, 9, 12, 32, 10, 13, '%', '[', ']'},
      FArray{'[', ']'} {}

std::string TVelcaniPDFLibraryCMapParser::ReadToken() {
  TZJQBuffer& b = *FBuffer;
  // Reads one byte and restores the position; false at the end of the data.
  auto peek = [&b](uint8_t& c) {
    if (b.Position() >= b.BufferLength()) return false;
    const int64_t pos = b.Position();
    c = b.ReadByte();
    b.SetPosition(pos);
    return true;
  };
  uint8_t c = 0;
  if (!peek(c)) return {};
  // Leading whitespace is skipped in one search; whitespace running to the end moves to the end
  // and returns empty, which ends parsing.
  if (std::find(FAllWhitespace.begin(), FAllWhitespace.end(), c) != FAllWhitespace.end()) {
    const int64_t d = b.DistanceToOtherBytes(FAllWhitespace);
    if (d < 0) {
      b.SetPosition(b.BufferLength());
      return {};
    }
    b.SetPosition(b.Position() + d);
    peek(c);
  }
  switch (c) {
    case '%': {
      const int64_t d = b.DistanceToAnyByte(FEndOfLine);
      // A comment is one token, '%' included, up to the line end; a comment with no line end after
      // it gives empty.
      return d < 0 ? std::string() : b.ReadAnsiString(d);
    }
    case '[':
    case ']':
      return b.ReadAnsiString(1);
    case '<': {
      b.ReadByte();
      uint8_t next = 0;
      // A second '<' marks a dictionary opener.
      const bool dictionary = peek(next) && next == '<';
      const int64_t d = b.DistanceToByte('>');
      std::string token(1, '<');
      // The token runs through the first '>', plus one more character for a dictionary; "<0020>"
      // is read as '<' plus "0020>". Without any '>' only "<" comes back.
      if (d >= 0) token += b.ReadAnsiString(dictionary ? d + 2 : d + 1);
      return token;
    }
    default: {
      const int64_t d = b.DistanceToAnyByte(FNonCharacter);
      // A token that reaches the end of the data with no delimiter after it gives empty.
      return d < 0 ? std::string() : b.ReadAnsiString(d);
    }
  }
}

void TVelcaniPDFLibraryCMapParser::PushToken(const std::string& Token) {
  // Newest first at index 0; beyond ten the oldest falls off, so History(0) is the previous token.
  FTokenStack.insert(FTokenStack.begin(), Token);
  if (FTokenStack.size() > 10) FTokenStack.pop_back();
}

const std::string& TVelcaniPDFLibraryCMapParser::History(size_t Back) const {
  static const std::string kEmpty;
  // Asking past the stored tokens gives an empty string.
  return Back < FTokenStack.size() ? FTokenStack[Back] : kEmpty;
}

void TVelcaniPDFLibraryCMapParser::MarkSingleByte(const std::string& S) {
  // A four-character hex token such as <20> is a one-byte code; once set, the flag is never
  // cleared.
  if (!FCMap->FSingleByteCMap && S.size() == 4 && IsHexToken(S)) FCMap->FSingleByteCMap = true;
}

void TVelcaniPDFLibraryCMapParser::AddBFEntry(const std::string& S, const std::string& E,
                                              const std::string& D) {
  uint32_t start = 0, end = 0;
  // Start and end must be written with the same number of characters and both be numbers, or the
  // entry is dropped.
  if (S.size() != E.size() || !TokenNumber(S, start) || !TokenNumber(E, end)) return;
  std::u16string units;
  if (IsHexToken(D)) {
    // The destination is read in groups of four hex digits, one UTF-16 unit each: <00410042> gives
    // 0x0041 and 0x0042; digits short of a whole group are ignored, so <41> gives no unit.
    const size_t groups = (D.size() - 2) / 4;
    for (size_t g = 0; g < groups; ++g) {
      std::string digits(1, '$');
      digits.append(D, 1 + 4 * g, 4);
      const int64_t v = StrToInt64DefA(digits, -1);
      // One bad group drops the whole entry.
      if (v < 0) return;
      units.push_back(char16_t(v));
    }
  } else {
    uint32_t v = 0;
    // A non-hex destination must be a number and becomes a single unit.
    if (!TokenNumber(D, v)) return;
    units.push_back(char16_t(v));
  }
  MarkSingleByte(S);
  // The code length comes from how the start was written.
  FCMap->AddBFRange(start, end, units, TokenCodeLength(S));
}

void TVelcaniPDFLibraryCMapParser::AddCIDEntry(const std::string& S, const std::string& E,
                                               const std::string& C) {
  uint32_t start = 0, end = 0, cid = 0;
  // All three tokens must be numbers, with start and end of the same width.
  if (S.size() != E.size() || !TokenNumber(S, start) || !TokenNumber(E, end) || !TokenNumber(C, cid)) {
    return;
  }
  MarkSingleByte(S);
  FCMap->AddCIDRange(start, end, cid, TokenCodeLength(S));
}

// The array form of a bf range: <start> <end> [ target target ... ]. One
// target per code; the walk ends at the "]" or at the end of the data, so a
// range wider than its array costs no more than the array's tokens.
void TVelcaniPDFLibraryCMapParser::ReadBFArray(const std::string& S, const std::string& E) {
  uint32_t start = 0, end = 0;
  const bool numbers = TokenNumber(S, start) && TokenNumber(E, end);
  // Each code is written back with the digits of the range's start, so it
  // keeps the range's code length.
  const int digits = IsHexToken(S) && S.size() >= 4 ? int(std::min<size_t>(S.size() - 2, 8)) : 4;
  bool closed = false;
  if (numbers) {
    // A 64-bit counter lets the loop end when end is 0xFFFFFFFF instead of wrapping to 0.
    for (uint64_t code = start; code <= end; ++code) {
      const std::string target = ReadToken();
      if (target.empty()) return;  // end of data: parsing ends too
      if (target == "]") {
        closed = true;
        break;
      }
      std::string source(1, '<');
      // Padding to the start's digit count keeps TokenCodeLength and MarkSingleByte the same for
      // every generated code.
      source += IntToHexA(int32_t(uint32_t(code)), digits);
      source += '>';
      AddBFEntry(source, source, target);
    }
  }
  // When the range ran out before the ']', or start and end were no numbers, the rest of the array
  // is skipped so its tokens are not read as new entries.
  while (!closed) {
    const std::string token = ReadToken();
    if (token.empty() || token == "]") break;
  }
}

std::unique_ptr<TVelcaniPDFLibraryCMap> TVelcaniPDFLibraryCMapParser::ParseCMap(TZJQBuffer& Buffer) {
  auto cmap = std::make_unique<TVelcaniPDFLibraryCMap>();
  // Both pointers are only valid during this call and are cleared before returning.
  FBuffer = &Buffer;
  FCMap = cmap.get();
  FTokenStack.clear();

  std::string state;    // "", "begincmap" or "begincmap-" + section keyword
  std::string section;  // the section keyword while in a section
  int count = 0;        // entries the section still takes
  int counter = 0;      // tokens of the current entry
  for (;;) {
    std::string T = ReadToken();
    if (T.empty()) break;
    // /CMapType 0 or 1 makes a code-to-CID map and 2 a ToUnicode map; the value token replaces T
    // and still passes through the section logic below.
    if (T == "/CMapType") {
      T = ReadToken();
      if (T == "0" || T == "1") {
        cmap->FCMapType = TPDFVelcaniPDFLibraryCMapType::cmapGIDToCID;
      } else if (T == "2") {
        cmap->FCMapType = TPDFVelcaniPDFLibraryCMapType::cmapToUnicode;
      }
      if (T.empty()) break;
    }
    const std::string P = History(0);
    // The operand before usecmap is kept without its first character.
    if (T == "usecmap") cmap->FUseCMapName = P.empty() ? std::string() : P.substr(1);
    if (T == "begincmap") {
      state = "begincmap";
    } else if (state == "begincmap" && SectionEnd(T) != nullptr) {
      state = "begincmap-" + T;
      section = T;
      count = StrToIntDefA(P, 0);
      counter = 0;
    } else if (!section.empty() && state == "begincmap-" + section) {
      // Once count reaches 0 no more entries are taken until the closing keyword, so a section
      // with a missing count is skipped whole.
      if (count > 0) {
        ++counter;
        if (section == "begincodespacerange" || section == "beginbfchar" || section == "begincidchar") {
          // Two-token entries: the first token is P, from the history, and the second is T.
          if (counter == 2) {
            if (section == "begincodespacerange") {
              uint32_t first = 0, second = 0;
              if (TokenNumber(P, first) && TokenNumber(T, second)) {
                cmap->AddCodespaceRange(first, second, TokenCodeLength(P));
              }
            } else if (section == "beginbfchar") {
              AddBFEntry(P, P, T);
            } else {
              AddCIDEntry(P, P, T);
            }
            counter = 0;
            --count;
          }
        } else if (section == "beginbfrange") {
          // Three-token entries: History(1) is the start, P the end, and T the destination or '['.
          if (counter == 3) {
            if (T != "[") {
              AddBFEntry(History(1), P, T);
            } else {
              ReadBFArray(History(1), P);
            }
            counter = 0;
            --count;
          }
        } else if (section == "begincidrange") {
          if (counter == 3) {
            if (T != "[") {
              AddCIDEntry(History(1), P, T);
              counter = 0;
              --count;
            } else {
              // A counter past 3 never matches again, so no further entries are taken until
              // endcidrange.
              counter = 100;  // the array form is not read: the rest of the section is ignored
            }
          }
        }
      }
      // The closing keyword is checked even after count is used up, returning to the begincmap
      // state.
      if (T == SectionEnd(section)) {
        state = "begincmap";
        section.clear();
        count = 0;
      }
    }
    // Pushed after handling, so History(0) in the next round is this token.
    PushToken(T);
    // endcmap ends the parse even when data follow.
    if (T == "endcmap") break;
  }
  FBuffer = nullptr;
  FCMap = nullptr;
  return cmap;
}

std::unique_ptr<TVelcaniPDFLibraryCMap> ParseCMapString(const std::string& Program) {
  TZJQBuffer buffer;
  buffer.SetAnsiStringSource(Program);
  TVelcaniPDFLibraryCMapParser parser;
  return parser.ParseCMap(buffer);
}

// ------------------------------------------------------ predefined CMaps

const std::array<std::string_view, kPredefinedCMapCount> kPredefinedCMapNames = {
    "78-EUC-H", "78-EUC-V", "78-H", "78-RKSJ-H", "78-RKSJ-V", "78-V", "78ms-RKSJ-H", "78ms-RKSJ-V",
    "83pv-RKSJ-H", "90ms-RKSJ-H", "90ms-RKSJ-V", "90msp-RKSJ-H", "90msp-RKSJ-V", "90pv-RKSJ-H",
    "90pv-RKSJ-V", "Add-H", "Add-RKSJ-H", "Add-RKSJ-V", "Add-V", "Adobe-CNS1-0", "Adobe-CNS1-1",
    "Adobe-CNS1-2", "Adobe-CNS1-3", "Adobe-CNS1-4", "Adobe-CNS1-5", "Adobe-CNS1-6", "Adobe-GB1-0",
    "Adobe-GB1-1", "Adobe-GB1-2", "Adobe-GB1-3", "Adobe-GB1-4", "Adobe-GB1-5", "Adobe-Japan1-0",
    "Adobe-Japan1-1", "Adobe-Japan1-2", "Adobe-Japan1-3", "Adobe-Japan1-4", "Adobe-Japan1-5",
    "Adobe-Japan1-6", "Adobe-Korea1-0", "Adobe-Korea1-1", "Adobe-Korea1-2", "B5-H", "B5-V",
    "B5pc-H", "B5pc-V", "CNS-EUC-H", "CNS-EUC-V", "CNS1-H", "CNS1-V", "CNS2-H", "CNS2-V",
    "ETen-B5-H", "ETen-B5-V", "ETenms-B5-H", "ETenms-B5-V", "ETHK-B5-H", "ETHK-B5-V", "EUC-H",
    "EUC-V", "Ext-H", "Ext-RKSJ-H", "Ext-RKSJ-V", "Ext-V", "GB-EUC-H", "GB-EUC-V", "GB-H", "GB-V",
    "GBK-EUC-H", "GBK-EUC-V", "GBK2K-H", "GBK2K-V", "GBKp-EUC-H", "GBKp-EUC-V", "GBpc-EUC-H",
    "GBpc-EUC-V", "GBT-EUC-H", "GBT-EUC-V", "GBT-H", "GBT-V", "GBTpc-EUC-H", "GBTpc-EUC-V", "H",
    "Hankaku", "Hiragana", "HKdla-B5-H", "HKdla-B5-V", "HKdlb-B5-H", "HKdlb-B5-V", "HKgccs-B5-H",
    "HKgccs-B5-V", "HKm314-B5-H", "HKm314-B5-V", "HKm471-B5-H", "HKm471-B5-V", "HKscs-B5-H",
    "HKscs-B5-V", "Identity-H", "Identity-V", "Katakana", "KSC-EUC-H", "KSC-EUC-V", "KSC-H",
    "KSC-Johab-H", "KSC-Johab-V", "KSC-V", "KSCms-UHC-H", "KSCms-UHC-HW-H", "KSCms-UHC-HW-V",
    "KSCms-UHC-V", "KSCpc-EUC-H", "KSCpc-EUC-V", "NWP-H", "NWP-V", "RKSJ-H", "RKSJ-V", "Roman",
    "UniCNS-UCS2-H", "UniCNS-UCS2-V", "UniCNS-UTF16-H", "UniCNS-UTF16-V", "UniCNS-UTF32-H",
    "UniCNS-UTF32-V", "UniCNS-UTF8-H", "UniCNS-UTF8-V", "UniGB-UCS2-H", "UniGB-UCS2-V",
    "UniGB-UTF16-H", "UniGB-UTF16-V", "UniGB-UTF32-H", "UniGB-UTF8-H", "UniGB-UTF8-V",
    "UniJIS-UCS2-H", "UniJIS-UCS2-HW-H", "UniJIS-UCS2-HW-V", "UniJIS-UCS2-V", "UniJIS-UTF16-H",
    "UniJIS-UTF16-V", "UniJIS-UTF32-H", "UniJIS-UTF32-V", "UniJIS-UTF8-H", "UniJIS-UTF8-V",
    "UniJIS2004-UTF16-H", "UniJIS2004-UTF16-V", "UniJIS2004-UTF32-H", "UniJIS2004-UTF32-V",
    "UniJIS2004-UTF8-H", "UniJIS2004-UTF8-V", "UniJISPro-UCS2-HW-V", "UniJISPro-UCS2-V",
    "UniJISPro-UTF8-V", "UniJISX0213-UTF32-H", "UniJISX0213-UTF32-V", "UniJISX02132004-UTF32-H",
    "UniJISX02132004-UTF32-V", "UniKS-UCS2-H", "UniKS-UCS2-V", "UniKS-UTF16-H", "UniKS-UTF16-V",
    "UniKS-UTF32-H", "UniKS-UTF32-V", "UniKS-UTF8-H", "UniKS-UTF8-V", "V", "WP-Symbol"};

// Linear, exact, case-sensitive scan; the 1-based result leaves 0 free for not found.
int PredefinedCMapIndex(std::string_view Name) {
  for (int k = 0; k < kPredefinedCMapCount; ++k) {
    if (kPredefinedCMapNames[size_t(k)] == Name) return k + 1;
  }
  return 0;
}

std::string PredefinedCMapProgram(int Index) {
  if (Index < 1 || Index > kPredefinedCMapCount) {
    throw EResNotFound("Predefined CMap " + std::to_string(Index) + " does not exist");
  }
  // Index 1 is resource 11001; any failure of LoadEngineResource reaches the caller.
  return LoadEngineResource(11000 + Index);
}

// ------------------------------------------------- CID-to-Unicode tables

TZJQWordPairList& GetCIDToUnicodeMap(int CodePage) {
  // One mutex guards both the first load and each later fetch of a slot.
  static std::mutex mutex;
  static std::unique_ptr<TZJQWordPairList> slots[4];
  // 936, 949 and 950 have their own slots; every other page shares slot 0, so once one such page
  // is loaded any other returns the same table.
  const int slot = CodePage == 936 ? 1 : CodePage == 949 ? 2 : CodePage == 950 ? 3 : 0;
  std::lock_guard<std::mutex> lock(mutex);
  // The list is placed in the slot before loading, so after a failed load later calls find it and
  // return it without retrying.
  if (!slots[slot]) {
    slots[slot] = std::make_unique<TZJQWordPairList>();
    TZJQWordPairList& list = *slots[slot];
    try {
      const std::string table = LoadEngineResource(11000 + CodePage);
      // Entry k/2 is paired with the 16-bit value of byte k (low) and byte k+1 (high); an odd
      // trailing byte is ignored and at most 65,536 entries are taken.
      for (size_t k = 0; k + 1 < table.size() && k / 2 <= 0xFFFF; k += 2) {
        list.Add(uint16_t(k / 2), uint16_t(uint8_t(table[k]) | uint8_t(table[k + 1]) << 8));
      }
    } catch (...) {
      // Sorted even on failure so the list left in the slot is ordered, then the exception is
      // passed on.
      list.Sort();
      throw;
    }
    list.Sort();
  }
  // The reference stays valid for the rest of the run since slots are never reset.
  return *slots[slot];
}

}  // namespace pdf
