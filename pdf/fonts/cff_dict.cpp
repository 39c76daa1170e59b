/*
 * Turns a CFF DICT's byte stream into PDF dictionary text. Number operands are decoded onto a text
 * stack, and at each operator the key its table entry names is written with the operands that
 * entry's form takes. Operators are looked up in one of two constexpr tables, built from the Top
 * and Private entry lists and indexed by the operator byte or by 22 plus an escaped operator's
 * second byte. Numbers are copied as text, so reals keep their written digits; string IDs are
 * resolved through the caller's lookup and written as escaped literal strings. Input cut short
 * ends the dictionary at the last complete token.
 */
#include "pdf/fonts/cff_dict.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace pdf {

namespace {

// The form decides how many operands an operator consumes and how they are written; fSID turns its
// operand into a string through the lookup.
enum class TForm { fNumber, fSID, fArray, fPrivate };

struct TEntry {
  int Op;  // 0-21, or 1200 + second byte for escaped operators
  const char* Key;
  TForm Form;
};

// Escaped operators are listed as 1200 plus their second byte, so the byte pair 12 7 is FontMatrix
// at 1207.
constexpr TEntry kTopEntries[] = {
    {0, "version", TForm::fSID},          {1, "Notice", TForm::fSID},
    {2, "FullName", TForm::fSID},         {3, "FamilyName", TForm::fSID},
    {4, "Weight", TForm::fSID},           {5, "FontBBox", TForm::fArray},
    {1200, "Copyright", TForm::fSID},     {1201, "isFixedPitch", TForm::fNumber},
    {1202, "italicAngle", TForm::fNumber}, {1203, "UnderlinePosition", TForm::fNumber},
    {1204, "UnderlineThickness", TForm::fNumber}, {1205, "PaintType", TForm::fNumber},
    {1206, "CharstringType", TForm::fNumber}, {1207, "FontMatrix", TForm::fArray},
    {1208, "StrokeWidth", TForm::fNumber}, {1220, "SyntheticBase", TForm::fNumber},
    {1221, "PostScript", TForm::fSID},    {1222, "BaseFontName", TForm::fSID},
    {1223, "BaseFontBlend", TForm::fArray}, {1230, "ROS", TForm::fArray},
    {1231, "CIDFontVersion", TForm::fNumber}, {1232, "CIDFontRevision", TForm::fNumber},
    {1233, "CIDFontType", TForm::fNumber}, {1234, "CIDCount", TForm::fNumber},
    {1235, "UIDBase", TForm::fNumber},    {1236, "FDArray", TForm::fNumber},
    {1237, "FDSelect", TForm::fNumber},   {1238, "FontName", TForm::fSID},
    {13, "UniqueID", TForm::fNumber},     {14, "XUID", TForm::fArray},
    {15, "charset", TForm::fNumber},      {16, "Encoding", TForm::fNumber},
    {17, "CharStrings", TForm::fNumber},  {18, "Private", TForm::fPrivate},
};

constexpr TEntry kPrivateEntries[] = {
    {6, "BlueValues", TForm::fArray},     {7, "OtherBlues", TForm::fArray},
    {8, "FamilyBlues", TForm::fArray},    {9, "FamilyOtherBlues", TForm::fArray},
    {10, "StdHW", TForm::fNumber},        {11, "StdVW", TForm::fNumber},
    {1209, "BlueScale", TForm::fNumber},  {1210, "BlueShift", TForm::fNumber},
    {1211, "BlueFuzz", TForm::fNumber},   {1212, "StemSnapH", TForm::fArray},
    {1213, "StemSnapV", TForm::fArray},   {1214, "ForceBold", TForm::fNumber},
    {1217, "LanguageGroup", TForm::fNumber}, {1218, "ExpansionFactor", TForm::fNumber},
    {1219, "initialRandomSeed", TForm::fNumber}, {19, "Subrs", TForm::fNumber},
    {20, "defaultWidthX", TForm::fNumber}, {21, "nominalWidthX", TForm::fNumber},
};

// The entries of one DICT kind by operator: 0-21 at their number, the
// escaped operators at 22 + second byte.
using TEntryTable = std::array<const TEntry*, 22 + 256>;

template <size_t N>
constexpr TEntryTable MakeTable(const TEntry (&Entries)[N]) {
  TEntryTable table{};
  // Example: 1207 goes to slot 22 + 7 = 29, while a plain operator such as 17 stays at slot 17.
  // Slots no entry fills stay null.
  for (const TEntry& e : Entries) table[static_cast<size_t>(e.Op < 1200 ? e.Op : 22 + (e.Op - 1200))] = &e;
  return table;
}

constexpr TEntryTable kTopTable = MakeTable(kTopEntries);
constexpr TEntryTable kPrivateTable = MakeTable(kPrivateEntries);

const TEntry* FindEntry(TCFFDictKind Kind, int Op) {
  // An escaped operator's second byte is at most 255, which gives slot 277, the table's last one;
  // the bound check covers any larger value. Both tables have the same size, so one check serves
  // both.
  const size_t slot = static_cast<size_t>(Op < 1200 ? Op : 22 + (Op - 1200));
  if (slot >= kTopTable.size()) return nullptr;
  return Kind == TCFFDictKind::dkTop ? kTopTable[slot] : kPrivateTable[slot];
}

// The operand stack: each operand's text, kept in one buffer.
class TOperands {
 public:
  bool Empty() const { return FStarts.empty(); }
  size_t Count() const { return FStarts.size(); }
  // Back and PopBack need a non-empty stack; every caller tests Empty or Count first.
  std::string_view Back() const { return Item(FStarts.size() - 1); }
  std::string_view Item(size_t K) const {
    // Item K runs from its start to the next item's start, or to the end of the text for the top
    // item.
    const size_t end = K + 1 < FStarts.size() ? FStarts[K + 1] : FText.size();
    return std::string_view(FText).substr(FStarts[K], end - FStarts[K]);
  }
  void PopBack() {
    // Cutting the text back to the top item's start drops that item's characters, which keeps
    // FText and FStarts in step.
    FText.resize(FStarts.back());
    FStarts.pop_back();
  }
  void Clear() {
    FText.clear();
    FStarts.clear();
  }
  void PushInteger(int32_t Value) {
    char digits[16];
    // Sixteen bytes hold any int32 in decimal, at most 11 characters with the sign, so to_chars
    // always has room.
    const auto result = std::to_chars(digits, digits + sizeof digits, Value);
    FStarts.push_back(FText.size());
    FText.append(digits, result.ptr);
  }
  // A real number's nibbles as text ("0" when they give none); Pos moves
  // past its last byte.
  void PushReal(std::string_view Dict, size_t& Pos) {
    // Nibble values index this table: 0-9 are digits, 10 is the point, 11 and 12 write an
    // exponent, 14 is a minus, 13 writes nothing and 15 ends the number. Example: bytes 0x1A 0x25
    // 0xFF give "1.25".
    static constexpr std::string_view kNibbles[] = {"0", "1", "2", "3", "4", "5", "6", "7",
                                                    "8", "9", ".", "E", "E-", "", "-", ""};
    const size_t start = FText.size();
    FStarts.push_back(start);
    while (Pos < Dict.size()) {
      const uint8_t b = static_cast<uint8_t>(Dict[Pos++]);
      const int hi = b >> 4, lo = b & 15;
      // A terminator in either half ends the number after its byte has been consumed, so Pos lands
      // past it.
      if (hi == 15) break;
      FText += kNibbles[hi];
      if (lo == 15) break;
      FText += kNibbles[lo];
    }
    // A real with no digits still pushes one operand, for example a lone 0xFF byte or a real cut
    // off at the end of the data.
    if (FText.size() == start) FText += '0';
  }

 private:
  std::string FText;
  std::vector<size_t> FStarts;
};

// Appends a string as a literal string token.
void AppendLiteralString(std::string& Text, std::string_view S) {
  Text += '(';
  size_t done = 0;
  for (size_t k = 0; k < S.size(); ++k) {
    const char c = S[k];
    // Only parentheses and backslashes are escaped. Example: a(b becomes (a\(b).
    if (c != '(' && c != ')' && c != '\\') continue;
    Text.append(S.substr(done, k - done));
    Text += '\\';
    // done points at the special character itself, not past it, so the character is copied with
    // the next chunk, after its backslash.
    done = k;
  }
  Text.append(S.substr(done));
  Text += ')';
}

void AppendKey(std::string& Text, const char* Key) {
  Text += '/';
  Text += Key;
  Text += ' ';
}

}  // namespace

std::string CFFDictToText(std::string_view Dict, TCFFDictKind Kind, const TCFFStringLookup& Strings) {
  TOperands stack;
  std::string text;
  text.reserve(Dict.size() * 4 + 16);
  text += "<< ";
  size_t pos = 0;
  while (pos < Dict.size()) {
    const uint8_t b0 = static_cast<uint8_t>(Dict[pos++]);
    // Bytes 0-21 are operators. Byte 12 takes the next byte as an escaped operator, and a 12 at
    // the very end of the data stops decoding.
    if (b0 <= 21) {
      int op = b0;
      if (b0 == 12) {
        if (pos >= Dict.size()) break;
        op = 1200 + static_cast<uint8_t>(Dict[pos++]);
      }
      const TEntry* entry = FindEntry(Kind, op);
      if (entry == nullptr) continue;
      switch (entry->Form) {
        case TForm::fNumber:
          // With no operand the key is left out, and the operator consumes nothing.
          if (stack.Empty()) break;
          AppendKey(text, entry->Key);
          text += stack.Back();
          text += ' ';
          stack.PopBack();
          break;
        case TForm::fSID: {
          if (stack.Empty()) break;
          // The SID is read with atoi from the operand text, so a real operand gives its integer
          // part.
          const int sid = std::atoi(std::string(stack.Back()).c_str());
          stack.PopBack();
          AppendKey(text, entry->Key);
          AppendLiteralString(text, Strings(sid));
          text += ' ';
          break;
        }
        case TForm::fArray: {
          // Every operand is written, so with an empty stack the entry is written as []; the stack
          // is then emptied.
          AppendKey(text, entry->Key);
          text += '[';
          for (size_t k = 0; k < stack.Count(); ++k) {
            if (k > 0) text += ' ';
            text += stack.Item(k);
          }
          text += "] ";
          stack.Clear();
          break;
        }
        case TForm::fPrivate: {
          // The DICT gives size then offset, so the top operand is written first. Example:
          // operands 40 5678 become /Private [5678 40].
          if (stack.Count() < 2) break;
          AppendKey(text, entry->Key);
          text += '[';
          text += stack.Back();
          text += ' ';
          text += stack.Item(stack.Count() - 2);
          text += "] ";
          stack.PopBack();
          stack.PopBack();
          break;
        }
      }
    } else if (b0 == 28) {
      if (pos + 2 > Dict.size()) break;
      // Big-endian 16 bits read as signed. Example: 0xFF 0x38 gives -200.
      const auto v = static_cast<int16_t>((static_cast<uint8_t>(Dict[pos]) << 8) | static_cast<uint8_t>(Dict[pos + 1]));
      pos += 2;
      stack.PushInteger(v);
    } else if (b0 == 29) {
      if (pos + 4 > Dict.size()) break;
      uint32_t v = 0;
      for (int k = 0; k < 4; ++k) v = (v << 8) | static_cast<uint8_t>(Dict[pos + static_cast<size_t>(k)]);
      pos += 4;
      // Big-endian 32 bits, cast to int32, so a set top bit gives a negative value.
      stack.PushInteger(static_cast<int32_t>(v));
    } else if (b0 == 30) {
      stack.PushReal(Dict, pos);
    } else if (b0 >= 32 && b0 <= 246) {
      // Example: 139 gives 0, 32 gives -107 and 246 gives 107.
      stack.PushInteger(int{b0} - 139);
    } else if (b0 >= 247 && b0 <= 254) {
      if (pos >= Dict.size()) break;
      const int b1 = static_cast<uint8_t>(Dict[pos++]);
      // Example: 247 0 gives 108, and 250 255 gives 3*256 + 255 + 108 = 1131; 251 0 gives -108,
      // and 254 255 gives -1131.
      stack.PushInteger(b0 <= 250 ? (b0 - 247) * 256 + b1 + 108 : -(b0 - 251) * 256 - b1 - 108);
    }
    // 22-27, 31 and 255 are skipped.
  }
  text += ">>";
  return text;
}

}  // namespace pdf
