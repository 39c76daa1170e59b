#include "pdf/canvas/pdf_object_reading.h"

#include <algorithm>
#include <cmath>

namespace pdf {

TPDFObject* ResolvePDFObject(TPDFObject* Obj, const TPDFFindObjectEvent& OnFindObject) {
  auto* ref = PDFObjAs<TPDFIndRef>(Obj);
  if (!ref) return Obj;
  return OnFindObject ? OnFindObject(ref) : ref->Obj();
}

TPDFObject* ResolvedValue(const TPDFDictionary* Dict, std::string_view Key, const TPDFFindObjectEvent& OnFindObject) {
  if (!Dict) return nullptr;
  return ResolvePDFObject(Dict->FindValueByKeyName(Key), OnFindObject);
}

double ReadNumber(const TPDFDictionary* Dict, std::string_view Key, double Default,
                  const TPDFFindObjectEvent& OnFindObject, bool* Found) {
  auto* n = PDFObjAs<TPDFNumeric>(ResolvedValue(Dict, Key, OnFindObject));
  if (Found) *Found = n != nullptr;
  return n ? n->AsDouble() : Default;
}

int ReadInteger(const TPDFDictionary* Dict, std::string_view Key, int Default, const TPDFFindObjectEvent& OnFindObject) {
  bool found = false;
  const double v = ReadNumber(Dict, Key, 0, OnFindObject, &found);
  if (!found || std::isnan(v)) return Default;
  constexpr double kLimit = 1 << 30;
  return static_cast<int>(std::nearbyint(std::clamp(v, -kLimit, kLimit)));
}

std::vector<double> ReadNumberArray(const TPDFDictionary* Dict, std::string_view Key,
                                    const TPDFFindObjectEvent& OnFindObject, size_t MaxItems) {
  std::vector<double> out;
  auto* a = PDFObjAs<TPDFArray>(ResolvedValue(Dict, Key, OnFindObject));
  if (!a) return out;
  const size_t count = std::min<size_t>(static_cast<size_t>(a->Count()), MaxItems);
  out.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    auto* n = PDFObjAs<TPDFNumeric>(a->GetItem(static_cast<int>(i)));
    out.push_back(n ? n->AsDouble() : 0.0);
  }
  return out;
}

std::string NameOf(TPDFObject* Obj, const TPDFFindObjectEvent& OnFindObject) {
  auto* n = ResolveAs<TPDFName>(Obj, OnFindObject);
  return n ? n->Name() : std::string();
}

TPDFDictionary* DictionaryOf(TPDFObject* Obj, const TPDFFindObjectEvent& OnFindObject) {
  TPDFObject* o = ResolvePDFObject(Obj, OnFindObject);
  if (auto* d = PDFObjAs<TPDFDictionary>(o)) return d;
  if (auto* s = PDFObjAs<TPDFStream>(o)) return s->Dictionary();
  return nullptr;
}

}  // namespace pdf
