#pragma once
// The side of the object store that objects and the parser see: the
// factories of every kind, removal, the output settings and the reference
// resolver. The store, TPDFStructure (pdf_structure.h), is its
// implementation; the object kinds and the parser depend only on this
// interface, never on the store itself, so the store may build on them.
//
// Every factory creates the object, adds it to the store (which owns it) and
// returns it. See pdf_structure.h for the exact contracts. The header needs
// no other header of the object model, so every part of it may include it.

#include <functional>
#include <string_view>

namespace pdf {

class TPDFArray;
class TPDFBoolean;
class TPDFDictionary;
class TPDFIndRef;
class TPDFName;
class TPDFNull;
class TPDFNumeric;
class TPDFObject;
class TPDFStream;
class TPDFString;

// How a string is written; the bytes are the same in both modes.
enum TPDFStringMode { smLiteral, smHex };

// The reference resolver the document installs: (Sender, ObjNum, GenNum,
// var Obj). TPDFIndRef::Obj calls it with the reference as Sender.
using TIndObjLookupEvent =
    std::function<void(TPDFObject* Sender, int ObjNum, int GenNum, TPDFObject*& Obj)>;

class TPDFObjectOwner {
 public:
  TPDFObjectOwner(const TPDFObjectOwner&) = delete;
  TPDFObjectOwner& operator=(const TPDFObjectOwner&) = delete;

  virtual TPDFName* NewName(std::string_view Value) = 0;
  // A shared name, always marked common (see TPDFStructure::NewCommonName).
  virtual TPDFName* NewCommonName(std::string_view Value) = 0;
  // The name object for a name the parser reads inside a dictionary or an
  // array: one per bytes, shared by the containers of the store (see
  // TPDFStructure::NewSharedName).
  virtual TPDFName* NewSharedName(std::string_view Value) = 0;
  virtual TPDFNull* NewNull() = 0;
  virtual TPDFBoolean* NewBoolean(bool Value) = 0;
  virtual TPDFNumeric* NewNumeric(double Value) = 0;
  virtual TPDFString* NewString(std::string_view Value, TPDFStringMode Mode = smLiteral) = 0;
  virtual TPDFArray* NewArray() = 0;
  virtual TPDFDictionary* NewDictionary() = 0;
  virtual TPDFStream* NewStream(std::string_view Value, bool Compress = false) = 0;
  virtual TPDFIndRef* NewIndirectRef(int ObjNum, int GenNum) = 0;

  // Frees Obj when it belongs to this store and nothing holds it.
  virtual void RemoveObject(TPDFObject* Obj) = 0;
  // Objects in use, in creation order.
  virtual int ObjectCount() const = 0;
  virtual TPDFObject* GetObject(int Index) const = 0;
  // One object parsed from PDF syntax into this store; never null.
  virtual TPDFObject* Decode(std::string_view Source) = 0;

  const TIndObjLookupEvent& OnIndObjLookup() const { return FOnIndObjLookup; }
  void SetOnIndObjLookup(TIndObjLookupEvent Value) { FOnIndObjLookup = std::move(Value); }

  // Dictionary output layout: a line feed after "<<" and after each entry.
  bool OldFormat = true;
  // Decimals with which numbers are written.
  int PDFPrecNum = 4;

 protected:
  TPDFObjectOwner() = default;
  virtual ~TPDFObjectOwner() = default;

 private:
  TIndObjLookupEvent FOnIndObjLookup;
};

}  // namespace pdf
