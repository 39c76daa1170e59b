/*
 * Base helpers: text output that starts at depth zero, registration as the body of an indirect
 * object, and removal through the store when there is one.
 */
#include "pdf/core/objects/pdf_object.h"

#include "pdf/core/objects/pdf_object_owner.h"

namespace pdf {

std::string TPDFObject::Output() const {
  std::string Text;
  OutputTo(Text, 0);
  return Text;
}

void TPDFObject::Own(int ObjNum, int GenNum) {
  FIndObjNum = ObjNum;
  FIndGenNum = GenNum;
  FIsIndirect = true;
}

void TPDFObject::PurgeAt(int Depth) {
  if (FOwner != nullptr) FOwner->RemoveObject(this);
}

}  // namespace pdf
