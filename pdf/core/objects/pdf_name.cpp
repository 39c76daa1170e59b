/*
 * Tells whether a name is one of the store's frequent names, refuses to rename names the store
 * shares, and writes a name in PDF syntax. Bytes that PDF reads as delimiters, whitespace or
 * escapes are written as "#" and two uppercase hex digits.
 */
#include "pdf/core/objects/pdf_name.h"

#include "pdf/core/base/pdf_text_helpers.h"

namespace pdf {

namespace {

// The frequent key and value names that the store shares.
constexpr std::string_view kCommonNames =
    "[MediaBox][Length][CropBox][Type][Subtype][Name][Pages][Page][Parent][Font][Contents]"
    "[BaseFont][PDF][Text][ImageB][ImageC][ImageI][Resources][ProcSet][ExtGState][Type1]"
    "[TrueType][WinAnsiEncoding][Filter][FlateDecode][Annot][URI][Goto][XYZ][Tovr][ZerpaPDF]";

constexpr char kHexDigits[] = "0123456789ABCDEF";

bool NameByteNeedsEscape(unsigned char C) {
  // '#' itself is escaped so that a literal '#' is not read back as the start of an escape.
  if (C <= 32 || C >= 127) return true;
  switch (C) {
    case '#': case '%': case '(': case ')': case '/': case '<': case '>':
    case '[': case ']': case '{': case '}':
      return true;
    default:
      return false;
  }
}

}  // namespace

bool IsCommonPDFName(std::string_view Name) {
  std::string Bracketed;
  Bracketed.reserve(Name.size() + 2);
  Bracketed += '[';
  Bracketed += Name;
  Bracketed += ']';
  // The brackets make only whole entries match: "Type" finds "[Type]", but "Typ" does not match
  // inside "[Type]".
  return PosA(Bracketed, kCommonNames) > 0;
}

bool TPDFName::SetTo(std::string_view Value) {
  if (FCommon || FShared) return false;
  FValue.assign(Value);
  FChanged = true;
  return true;
}

void TPDFName::OutputTo(std::string& Text, int Depth) const {
  Text += '/';
  for (char Ch : FValue) {
    const auto C = static_cast<unsigned char>(Ch);
    if (NameByteNeedsEscape(C)) {
      Text += '#';
      // The high nibble comes first, then the low one; a space (32) gives 2 and 0, so "#20".
      Text += kHexDigits[C >> 4];
      Text += kHexDigits[C & 15];
    } else {
      Text += Ch;
    }
  }
}

}  // namespace pdf
