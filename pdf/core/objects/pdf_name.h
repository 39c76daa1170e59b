#pragma once
// Name objects, and the list of frequent names that a store shares.

#include <string>
#include <string_view>

#include "pdf/core/objects/pdf_object.h"

namespace pdf {

class TPDFName : public TPDFObject {
 public:
  static constexpr char kSpyType = kSpyName;
  explicit TPDFName(TPDFObjectOwner* AOwner) : TPDFObject(AOwner, kSpyType) {}

  // The bytes without the leading "/" (escapes decoded).
  const std::string& Name() const { return FValue; }
  void SetTo(std::string_view Value);
  // A shared name that RemoveObject never frees.
  bool Common() const { return FCommon; }
  void SetCommon(bool Value) { FCommon = Value; }
  // A name the store handed out for parsed names inside containers
  // (TPDFStructure::NewSharedName).
  bool Shared() const { return FShared; }
  void SetShared(bool Value) { FShared = Value; }

  // "/" and the bytes; bytes 0-32, 127-255 and # % ( ) / < > [ ] { } as "#XX".
  void OutputTo(std::string& Text, int Depth) const override;

 private:
  // The flags first: they fill the base's last spare byte.
  bool FCommon : 1 = false;
  bool FShared : 1 = false;
  std::string FValue;
};

// Whether Name is one of the store's frequent (common) names.
bool IsCommonPDFName(std::string_view Name);

}  // namespace pdf
