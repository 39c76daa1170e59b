#pragma once
// The object store: owns every object it creates (see pdf_object.h for the
// ownership rules), hands out shared common names, parses PDF object syntax
// (Decode, DecodeWithLength; see pdf_parser.h) and resolves indirect
// references through the callback OnIndObjLookup that the document sets.

#include <deque>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "pdf/core/objects/pdf_object_owner.h"

namespace pdf {

class TPDFStructure : public TPDFObjectOwner {
 public:
  TPDFStructure();
  ~TPDFStructure() override;

  // Frees every object and resets PDFPrecNum 4 and OldFormat true.
  void Clear();
  // Takes ownership of Obj and appends it; returns it.
  TPDFObject* AddObject(std::unique_ptr<TPDFObject> Obj);
  // Frees Obj when it belongs to this store, is no common name and no stored
  // container holds it (as a key, value or item, or as a stream's
  // dictionary); otherwise nothing happens.
  void RemoveObject(TPDFObject* Obj) override;
  // Objects in use, in creation order.
  int ObjectCount() const override { return static_cast<int>(FObjects.size()); }
  TPDFObject* GetObject(int Index) const override;

  // Factories: each creates the object, adds it to the store and returns it.
  TPDFName* NewName(std::string_view Value) override;
  // A shared name: one of the frequent names reuses an existing name object
  // with those bytes. The result is always marked common (so it keeps its
  // bytes: TPDFName::SetTo refuses it).
  TPDFName* NewCommonName(std::string_view Value) override;
  // A name the parser read inside a dictionary or an array (a key or a
  // value): the name object with those bytes that this function handed out
  // before, while it is still in the store, else a new one (as NewName makes
  // it). So all dictionaries of the store key /Type with one object: a page
  // of 32,768 link annotations held 491,000 copies of 15 names before. Such
  // a name stays uncommon; the store frees it like any other once no
  // container holds it, and it keeps its bytes (TPDFName::SetTo refuses it).
  // (A name parsed on its own is no shared one: it may become the body of an
  // indirect object.)
  TPDFName* NewSharedName(std::string_view Value) override;
  TPDFNull* NewNull() override;
  TPDFBoolean* NewBoolean(bool Value) override;
  TPDFNumeric* NewNumeric(double Value) override;
  TPDFString* NewString(std::string_view Value, TPDFStringMode Mode = smLiteral) override;
  TPDFArray* NewArray() override;
  TPDFArray* NewArray(std::initializer_list<TPDFObject*> Items);
  TPDFArray* NewIntArray(std::initializer_list<int> Items);
  TPDFArray* NewDoubleArray(std::initializer_list<double> Items);
  TPDFDictionary* NewDictionary() override;
  TPDFStream* NewStream(std::string_view Value, bool Compress = false) override;
  TPDFIndRef* NewIndirectRef(int ObjNum, int GenNum) override;

  // The first name object in store order with these bytes, or null.
  TPDFName* FindName(std::string_view Name) const;

  // Parsing of PDF object syntax (pdf_parser.h). ObjectLength receives the
  // bytes consumed from the 1-based StartPos; the result is never null.
  TPDFObject* DecodeWithLength(std::string_view Source, int& ObjectLength, int StartPos);
  TPDFObject* Decode(std::string_view Source) override;
  // A literal string token with its parentheses: its bytes. Uses no state.
  static std::string DecodeString(std::string_view Source);
  // A hex string token with its angle brackets: its bytes. Uses no state.
  static std::string DecodeHex(std::string_view Source);

 private:
  template <class T>
  T* Make();

  // Every object in creation order. A deque grows in blocks: the slots are
  // never copied to a larger array, which for a file of a million objects
  // would touch several times the memory the slots themselves take.
  std::deque<std::unique_ptr<TPDFObject>> FObjects;
  // Common names already handed out by NewCommonName (never freed before Clear).
  std::vector<TPDFName*> FCommonNames;
  // Names handed out by NewSharedName, by their bytes (removed when freed).
  struct TNameHash {
    using is_transparent = void;
    size_t operator()(std::string_view Key) const { return std::hash<std::string_view>{}(Key); }
  };
  std::unordered_map<std::string, TPDFName*, TNameHash, std::equal_to<>> FSharedNames;
};

}  // namespace pdf
