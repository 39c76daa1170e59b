#include "pdf/core/objects/pdf_structure.h"

#include <algorithm>
#include <utility>

#include "pdf/core/objects/pdf_array.h"
#include "pdf/core/objects/pdf_boolean.h"
#include "pdf/core/objects/pdf_dictionary.h"
#include "pdf/core/objects/pdf_name.h"
#include "pdf/core/objects/pdf_null.h"
#include "pdf/core/objects/pdf_numeric.h"
#include "pdf/core/objects/pdf_parser.h"
#include "pdf/core/objects/pdf_reference.h"
#include "pdf/core/objects/pdf_stream.h"
#include "pdf/core/objects/pdf_string.h"

namespace pdf {

TPDFStructure::TPDFStructure() { Clear(); }

TPDFStructure::~TPDFStructure() = default;

void TPDFStructure::Clear() {
  PDFPrecNum = 4;
  OldFormat = true;
  FCommonNames.clear();
  FObjects.clear();
}

TPDFObject* TPDFStructure::AddObject(std::unique_ptr<TPDFObject> Obj) {
  if (!Obj) return nullptr;
  // Amortised growth in steps of about 1000 slots.
  if (FObjects.capacity() - FObjects.size() < 100) ReserveObjects(1000);
  FObjects.push_back(std::move(Obj));
  return FObjects.back().get();
}

void TPDFStructure::ReserveObjects(int Count) {
  if (Count <= 0) return;
  // At least Count spare slots, growing geometrically so appends stay amortised.
  const size_t Needed = FObjects.size() + static_cast<size_t>(Count);
  if (Needed > FObjects.capacity()) FObjects.reserve(std::max(Needed, FObjects.capacity() * 2));
}

TPDFObject* TPDFStructure::GetObject(int Index) const {
  if (Index < 0 || Index >= ObjectCount()) return nullptr;
  return FObjects[static_cast<size_t>(Index)].get();
}

void TPDFStructure::RemoveObject(TPDFObject* Obj) {
  if (Obj == nullptr || Obj->Owner() != this) return;
  if (const auto* Name = PDFObjAs<TPDFName>(Obj); Name != nullptr && Name->Common()) return;
  // Held as a key, value or item of a container of this store, or as a
  // stream's own dictionary (which is no child of the stream, yet in use).
  // The containers keep the count, so this needs no walk over the store.
  if (Obj->HolderCount() > 0) return;
  size_t Index = FObjects.size();
  while (Index > 0 && FObjects[Index - 1].get() != Obj) --Index;
  if (Index == 0) return;
  --Index;
  Obj->ReleaseChildren();
  FObjects.erase(FObjects.begin() + static_cast<std::ptrdiff_t>(Index));
}

template <class T>
T* TPDFStructure::Make() {
  return static_cast<T*>(AddObject(std::make_unique<T>(this)));
}

TPDFName* TPDFStructure::NewName(std::string_view Value) {
  TPDFName* Name = Make<TPDFName>();
  Name->SetTo(Value);
  Name->SetChanged(false);
  return Name;
}

TPDFName* TPDFStructure::NewCommonName(std::string_view Value) {
  TPDFName* Name = nullptr;
  const bool Listed = IsCommonPDFName(Value);
  if (Listed) {
    // A listed name once handed out stays the first of its bytes in store
    // order (it is never freed, and new objects are appended), so the cache
    // gives the same answer as FindName without the scan.
    for (TPDFName* Known : FCommonNames)
      if (Known->Name() == Value) return Known;
    Name = FindName(Value);
  }
  if (Name == nullptr) Name = NewName(Value);
  Name->SetCommon(true);
  if (Listed) FCommonNames.push_back(Name);
  return Name;
}

TPDFNull* TPDFStructure::NewNull() { return Make<TPDFNull>(); }

TPDFBoolean* TPDFStructure::NewBoolean(bool Value) {
  TPDFBoolean* Obj = Make<TPDFBoolean>();
  Obj->SetTo(Value);
  return Obj;
}

TPDFNumeric* TPDFStructure::NewNumeric(double Value) {
  TPDFNumeric* Obj = Make<TPDFNumeric>();
  Obj->SetTo(Value);
  Obj->SetChanged(false);
  return Obj;
}

TPDFString* TPDFStructure::NewString(std::string_view Value, TPDFStringMode Mode) {
  TPDFString* Obj = Make<TPDFString>();
  Obj->SetTo(Value);
  Obj->StringMode = Mode;
  Obj->SetChanged(false);
  return Obj;
}

TPDFArray* TPDFStructure::NewArray() { return Make<TPDFArray>(); }

TPDFArray* TPDFStructure::NewArray(std::initializer_list<TPDFObject*> Items) {
  TPDFArray* Arr = NewArray();
  for (TPDFObject* Item : Items) Arr->Add(Item);
  return Arr;
}

TPDFArray* TPDFStructure::NewIntArray(std::initializer_list<int> Items) {
  TPDFArray* Arr = NewArray();
  for (int Item : Items) Arr->Add(NewNumeric(Item));
  return Arr;
}

TPDFArray* TPDFStructure::NewDoubleArray(std::initializer_list<double> Items) {
  TPDFArray* Arr = NewArray();
  for (double Item : Items) Arr->Add(NewNumeric(Item));
  return Arr;
}

TPDFDictionary* TPDFStructure::NewDictionary() { return Make<TPDFDictionary>(); }

TPDFStream* TPDFStructure::NewStream(std::string_view Value, bool Compress) {
  TPDFStream* Stream = Make<TPDFStream>();
  Stream->SetTo(Value, Compress);
  return Stream;
}

TPDFIndRef* TPDFStructure::NewIndirectRef(int ObjNum, int GenNum) {
  TPDFIndRef* Ref = Make<TPDFIndRef>();
  Ref->ObjNum = ObjNum;
  Ref->GenNum = GenNum;
  return Ref;
}

TPDFName* TPDFStructure::FindName(std::string_view Name) const {
  for (const auto& Obj : FObjects)
    if (auto* N = PDFObjAs<TPDFName>(Obj.get()); N != nullptr && N->Name() == Name) return N;
  return nullptr;
}

TPDFObject* TPDFStructure::DecodeWithLength(std::string_view Source, int& ObjectLength, int StartPos) {
  return TPDFParser(*this).DecodeWithLength(Source, ObjectLength, StartPos);
}

TPDFObject* TPDFStructure::Decode(std::string_view Source) {
  int ObjectLength = 0;
  return DecodeWithLength(Source, ObjectLength, 1);
}

std::string TPDFStructure::DecodeString(std::string_view Source) { return DecodeLiteralString(Source); }

std::string TPDFStructure::DecodeHex(std::string_view Source) { return DecodeHexString(Source); }

}  // namespace pdf
