#pragma once
// Boolean objects.

#include <string>

#include "pdf/core/objects/pdf_object.h"

namespace pdf {

class TPDFBoolean : public TPDFObject {
 public:
  static constexpr char kSpyType = kSpyBoolean;
  explicit TPDFBoolean(TPDFObjectOwner* AOwner) : TPDFObject(AOwner, kSpyType) {}
  bool AsBoolean() const { return FValue; }
  // Does not mark the object changed.
  void SetTo(bool Value) { FValue = Value; }
  void OutputTo(std::string& Text, int Depth) const override { Text += FValue ? "true" : "false"; }

 private:
  bool FValue = false;
};

}  // namespace pdf
