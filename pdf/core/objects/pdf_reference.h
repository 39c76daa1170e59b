#pragma once
// Indirect references ("ObjNum GenNum R"), resolved through the store's
// reference resolver.

#include <string>

#include "pdf/core/objects/pdf_object.h"

namespace pdf {

class TPDFIndRef : public TPDFObject {
 public:
  static constexpr char kSpyType = kSpyIndRef;
  explicit TPDFIndRef(TPDFObjectOwner* AOwner) : TPDFObject(AOwner, kSpyType) {}
  // The referenced object through the store's OnIndObjLookup; null when none
  // is set or it finds nothing.
  TPDFObject* Obj();
  // "ObjNum GenNum R".
  void OutputTo(std::string& Text, int Depth) const override;
  void ShiftIndRefAt(int Offset, int Depth) override;

  int ObjNum = 0;
  int GenNum = 0;
};

// Obj itself, or the object it names when it is a reference (resolved one
// level, through the reference's own lookup).
TPDFObject* PDFResolve(TPDFObject* Obj);

}  // namespace pdf
