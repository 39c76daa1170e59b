#pragma once
// String objects: byte strings, written in literal or hexadecimal form
// (TPDFStringMode, pdf_object_owner.h).

#include <string>
#include <string_view>

#include "pdf/core/objects/pdf_object.h"
#include "pdf/core/objects/pdf_object_owner.h"

namespace pdf {

class TPDFString : public TPDFObject {
 public:
  static constexpr char kSpyType = kSpyString;
  explicit TPDFString(TPDFObjectOwner* AOwner) : TPDFObject(AOwner, kSpyType) {}
  // The raw bytes (escapes decoded).
  const std::string& AsString() const { return FValue; }
  // The bytes decoded as a PDF text string (UTF-16 with a byte-order mark,
  // else PDFDocEncoding).
  std::u16string AsTextString() const;
  void SetTo(std::string_view Value);
  void OutputTo(std::string& Text, int Depth) const override;

  TPDFStringMode StringMode = smLiteral;

 private:
  std::string FValue;
};

}  // namespace pdf
