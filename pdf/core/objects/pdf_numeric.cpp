/*
 * Number objects: a 32-bit integer view made by rounding and then wrapping, setting that marks the
 * number changed, and output with the store's precision.
 */
#include "pdf/core/objects/pdf_numeric.h"

#include "pdf/core/base/pdf_number_text.h"
#include "pdf/core/objects/pdf_object_owner.h"

namespace pdf {

int32_t TPDFNumeric::IntegerOf(double Value) {
  int64_t Rounded = 0;
  if (!TryRoundToInt64(Value, Rounded)) return 0;
  // The chain of casts keeps only the low 32 bits: 4294967297 becomes 1, and 3000000000 becomes
  // -1294967296.
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(Rounded)));
}

void TPDFNumeric::SetTo(double Value) {
  FValue = Value;
  FChanged = true;
}

void TPDFNumeric::OutputTo(std::string& Text, int Depth) const {
  Text += PDFFloatToStr(FValue, FOwner != nullptr ? FOwner->PDFPrecNum : 4);
}

}  // namespace pdf
