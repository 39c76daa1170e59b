/*
 * Indirect references resolve through the owning store's OnIndObjLookup callback, which fills an
 * out-parameter. Output writes "ObjNum GenNum R", and shifting adds an offset to the object number
 * only.
 */
#include "pdf/core/objects/pdf_reference.h"

#include <cstdint>

#include "pdf/core/base/pdf_number_text.h"
#include "pdf/core/objects/pdf_object_owner.h"

namespace pdf {

TPDFObject* TPDFIndRef::Obj() {
  if (FOwner == nullptr || !FOwner->OnIndObjLookup()) return nullptr;
  TPDFObject* Result = nullptr;
  // The callback may leave Result untouched; Result then stays null and null is returned.
  FOwner->OnIndObjLookup()(this, ObjNum, GenNum, Result);
  return Result;
}

void TPDFIndRef::OutputTo(std::string& Text, int Depth) const {
  Text += IntToStrA(static_cast<int32_t>(ObjNum));
  Text += ' ';
  Text += IntToStrA(static_cast<int32_t>(GenNum));
  Text += " R";
}

void TPDFIndRef::ShiftIndRefAt(int Offset, int Depth) {
  // Wrapping addition: the caller's offset applied modulo 2^32.
  ObjNum = static_cast<int>(static_cast<uint32_t>(ObjNum) + static_cast<uint32_t>(Offset));
}

TPDFObject* PDFResolve(TPDFObject* Obj) {
  if (auto* Ref = PDFObjAs<TPDFIndRef>(Obj)) return Ref->Obj();
  return Obj;
}

}  // namespace pdf
