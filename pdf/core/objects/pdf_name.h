#pragma once
// Name objects, and the list of frequent names that a store shares.

#include <string>
#include <string_view>

#include "pdf/core/objects/pdf_object.h"

namespace pdf {

class TPDFName : public TPDFObject {
 public:
  static constexpr char kSpyType = kSpyName;
  explicit TPDFName(TPDFObjectOwner* AOwner, std::string_view Value = {})
      : TPDFObject(AOwner, kSpyType), FValue(Value) {}

  // The bytes without the leading "/" (escapes decoded).
  const std::string& Name() const { return FValue; }
  // Gives the name other bytes and marks it changed; true when done. A name
  // the store hands to many holders (Common or Shared) is refused and keeps
  // its bytes: renaming it would rename the keys and values of every
  // container that holds it, unseen by their makers. To give one holder
  // another name, put a new name (NewName) in its place.
  [[nodiscard]] bool SetTo(std::string_view Value);
  // A name the store shares among the keys it adds (NewCommonName), which
  // RemoveObject never frees. Once common, always common.
  bool Common() const { return FCommon; }
  void MarkCommon() { FCommon = true; }
  // A name the store handed out for parsed names inside containers
  // (TPDFStructure::NewSharedName). Once shared, always shared.
  bool Shared() const { return FShared; }
  void MarkShared() { FShared = true; }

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
