/*
 * String objects keep raw bytes. Output writes them either as hexadecimal, two uppercase digits
 * per byte, or as a literal with escapes, and SetTo marks the object changed.
 */
#include "pdf/core/objects/pdf_string.h"

#include "pdf/core/base/pdf_unicode.h"

namespace pdf {

std::u16string TPDFString::AsTextString() const { return PDFTextToWide(FValue); }

void TPDFString::SetTo(std::string_view Value) {
  FValue.assign(Value);
  FChanged = true;
}

void TPDFString::OutputTo(std::string& Text, int Depth) const {
  if (StringMode == smHex) {
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    Text += '<';
    for (char Ch : FValue) {
      const auto Byte = static_cast<unsigned char>(Ch);
      Text += kHexDigits[Byte >> 4];
      Text += kHexDigits[Byte & 15];
    }
    Text += '>';
    return;
  }
  Text += '(';
  for (char Ch : FValue) {
    switch (Ch) {
      case '\b': Text += "\\b"; break;
      case '\t': Text += "\\t"; break;
      case '\n': Text += "\\n"; break;
      case '\f': Text += "\\f"; break;
      case '\r': Text += "\\r"; break;
      // Delimiters and backslash are escaped so the literal reads back, e.g. a(b becomes (a\(b);
      // other bytes go out as they are.
      case '(': case ')': case '\\':
        Text += '\\';
        Text += Ch;
        break;
      default:
        Text += Ch;
    }
  }
  Text += ')';
}

}  // namespace pdf
