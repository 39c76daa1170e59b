// Reading helpers shared by functions, colour spaces and patterns: values of
// PDF objects with references resolved by one rule. Wherever a value may be
// an indirect reference it is resolved through the OnFindObject callback
// when one is set, else through the reference's own TPDFIndRef::Obj, and
// then its kind is tested; a value of the wrong kind counts as absent.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "pdf/core/objects/pdf_objects.h"

namespace pdf {

TPDFObject* ResolvePDFObject(TPDFObject* Obj, const TPDFFindObjectEvent& OnFindObject);

template <class T>
T* ResolveAs(TPDFObject* Obj, const TPDFFindObjectEvent& OnFindObject) {
  return PDFObjAs<T>(ResolvePDFObject(Obj, OnFindObject));
}

// The value under Key, resolved (null when absent or Dict is null).
TPDFObject* ResolvedValue(const TPDFDictionary* Dict, std::string_view Key, const TPDFFindObjectEvent& OnFindObject);
// A number under Key, else Default.
double ReadNumber(const TPDFDictionary* Dict, std::string_view Key, double Default,
                  const TPDFFindObjectEvent& OnFindObject, bool* Found = nullptr);
// A number under Key rounded to an integer (ties to even) and clamped to
// +-2^30; Default when absent or not a number (NaN included).
int ReadInteger(const TPDFDictionary* Dict, std::string_view Key, int Default, const TPDFFindObjectEvent& OnFindObject);
// A number array under Key: each number item its value, any other item 0
// (items are not resolved); empty when absent or not an array. At most
// MaxItems items are read.
std::vector<double> ReadNumberArray(const TPDFDictionary* Dict, std::string_view Key,
                                    const TPDFFindObjectEvent& OnFindObject, size_t MaxItems = 4096);
// The name's bytes, or empty when Obj (resolved) is no name.
std::string NameOf(TPDFObject* Obj, const TPDFFindObjectEvent& OnFindObject);
// The dictionary of a dictionary or of a stream (resolved), else null.
TPDFDictionary* DictionaryOf(TPDFObject* Obj, const TPDFFindObjectEvent& OnFindObject);

}  // namespace pdf
