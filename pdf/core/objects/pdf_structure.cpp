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
  FSharedNames.clear();
  FObjects.clear();
}

TPDFObject* TPDFStructure::AddObject(std::unique_ptr<TPDFObject> Obj) {
  if (!Obj) return nullptr;
  FObjects.push_back(std::move(Obj));
  return FObjects.back().get();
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
  if (const auto* Name = PDFObjAs<TPDFName>(Obj); Name != nullptr && Name->Shared()) {
    // A shared name leaves the table (its bytes are still those it is
    // listed under: a shared name cannot be renamed).
    const auto Shared = FSharedNames.find(Name->Name());
    if (Shared != FSharedNames.end() && Shared->second == Name) FSharedNames.erase(Shared);
  }
  Obj->ReleaseChildren();
  FObjects.erase(FObjects.begin() + static_cast<std::ptrdiff_t>(Index));
}

template <class T>
T* TPDFStructure::Make() {
  return static_cast<T*>(AddObject(std::make_unique<T>(this)));
}

TPDFName* TPDFStructure::NewName(std::string_view Value) {
  return static_cast<TPDFName*>(AddObject(std::make_unique<TPDFName>(this, Value)));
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
  Name->MarkCommon();
  if (Listed) FCommonNames.push_back(Name);
  return Name;
}

TPDFName* TPDFStructure::NewSharedName(std::string_view Value) {
  const auto Known = FSharedNames.find(Value);
  if (Known != FSharedNames.end()) return Known->second;
  TPDFName* Name = NewName(Value);
  Name->MarkShared();
  FSharedNames.insert_or_assign(std::string(Value), Name);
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
