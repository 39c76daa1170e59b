#pragma once
// Number objects: integers and reals alike, held as a double.

#include <cstdint>
#include <string>

#include "pdf/core/objects/pdf_object.h"

namespace pdf {

class TPDFNumeric : public TPDFObject {
 public:
  static constexpr char kSpyType = kSpyNumeric;
  explicit TPDFNumeric(TPDFObjectOwner* AOwner) : TPDFObject(AOwner, kSpyType) {}
  double AsDouble() const { return FValue; }
  // Rounded to the nearest integer, ties to even, as the low 32 bits of the
  // 64-bit result; 0 for a value that is not a number or beyond 64 bits.
  int32_t AsInteger() const { return IntegerOf(FValue); }
  // AsInteger of a number with the value Value.
  static int32_t IntegerOf(double Value);
  void SetTo(double Value);
  // PDFFloatToStr with the store's PDFPrecNum decimals (4 without a store).
  void OutputTo(std::string& Text, int Depth) const override;

 private:
  double FValue = 0;
};

}  // namespace pdf
