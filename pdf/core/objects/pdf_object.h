#pragma once
// The base of the PDF object model.
//
// Every value read from a PDF file is held as an object of one of the kinds
// derived from TPDFObject, each in a header of its own: names (pdf_name.h),
// dictionaries (pdf_dictionary.h), the null object (pdf_null.h), Booleans
// (pdf_boolean.h), numbers (pdf_numeric.h), strings (pdf_string.h), arrays
// (pdf_array.h), streams (pdf_stream.h) and indirect references
// (pdf_reference.h). Each object carries a one-byte kind tag (SpyType) that
// callers may test instead of a dynamic cast (see PDFObjAs). Code outside this
// layer includes them all through pdf_objects.h.
//
// Ownership: objects are created by the factories of a store (TPDFStructure,
// pdf_structure.h), which owns every object it creates and frees them when it
// is cleared or destroyed (or earlier through RemoveObject, only when no
// container of the store holds them any more). An object knows its store only
// through the narrow side TPDFObjectOwner (pdf_object_owner.h). Containers
// (dictionaries, arrays, streams) hold plain pointers to objects of the same
// store and never own them; two containers may hold the same object. A
// free-standing object made with a null store belongs to its maker (held in
// a std::unique_ptr); operations that need a store do nothing on such an
// object.
//
// Lookups never raise: missing keys give null, indexes out of range give
// null (arrays) or an empty entry (dictionaries), wrong kinds give the
// documented defaults. A store and its objects are used by one thread at a
// time.
//
// Recursive walks over objects (Output, HasChanged, Purge, ShiftIndRef) stop
// descending at kPDFMaxNesting levels, so self-containing or absurdly deep
// structures built by callers cannot overflow the stack; the parser never
// builds structures deeper than that.

#include <string>

namespace pdf {

class TPDFObjectOwner;
class TPDFStructure;
class TPDFObject;
class TPDFName;
class TPDFDictionary;
class TPDFNull;
class TPDFBoolean;
class TPDFNumeric;
class TPDFString;
class TPDFArray;
class TPDFStream;
class TPDFIndRef;
struct TPDFFilterStatus;

// How deep containers may nest: the parser gives up beyond it (the whole
// parse yields a null object), and recursive walks stop descending.
inline constexpr int kPDFMaxNesting = 500;

// Kind tags.
inline constexpr char kSpyName = 'N';
inline constexpr char kSpyDictionary = 'D';
inline constexpr char kSpyNull = '0';
inline constexpr char kSpyBoolean = 'B';
inline constexpr char kSpyNumeric = 'n';
inline constexpr char kSpyString = 's';
inline constexpr char kSpyArray = 'A';
inline constexpr char kSpyStream = 'S';
inline constexpr char kSpyIndRef = 'I';

// Base of all kinds; never instantiated itself.
class TPDFObject {
 public:
  virtual ~TPDFObject() = default;
  TPDFObject(const TPDFObject&) = delete;
  TPDFObject& operator=(const TPDFObject&) = delete;

  // Whether the object (for containers: or one of its values) was modified
  // after it was read. Parsed objects start unchanged.
  bool HasChanged() const { return HasChangedAt(0); }
  void SetChanged(bool Value) { FChanged = Value; }

  // The object in PDF syntax.
  std::string Output() const;
  // Appends the object's PDF syntax to Text.
  void Output(std::string& Text) const { OutputTo(Text, 0); }

  // Removes this object from its store (TPDFObjectOwner::RemoveObject); the
  // object is freed only when no stored container still holds it, so the
  // caller must not use it afterwards. Containers first offer their children.
  void Purge() { PurgeAt(0); }
  // Adds Offset to the object number of every reference inside.
  void ShiftIndRef(int Offset) { ShiftIndRefAt(Offset, 0); }
  // Whether AObject is a direct child (dictionary key or value, array item in
  // use, key or value of a stream's dictionary).
  virtual bool HasChild(const TPDFObject* AObject) const { return false; }

  // Registers the object as the body of indirect object ObjNum GenNum.
  void Own(int ObjNum, int GenNum);

  TPDFObjectOwner* Owner() const { return FOwner; }
  bool IsIndirect() const { return FIsIndirect; }
  int IndObjNum() const { return FIndObjNum; }
  int IndGenNum() const { return FIndGenNum; }
  char SpyType() const { return FSpyType; }

  // Implementation of the recursive walks with a nesting counter.
  virtual bool HasChangedAt(int Depth) const { return FChanged; }
  virtual void OutputTo(std::string& Text, int Depth) const = 0;
  virtual void PurgeAt(int Depth);
  virtual void ShiftIndRefAt(int Offset, int Depth) {}
  // Gives up the holds on the children before the store frees this object.
  virtual void ReleaseChildren() {}
  // How many container slots of the same store hold this object.
  int HolderCount() const { return FHolders; }

 protected:
  TPDFObject(TPDFObjectOwner* AOwner, char ASpyType) : FOwner(AOwner), FSpyType(ASpyType) {}

  // Containers count their holds on children of their own store, so that
  // the store can tell at once whether an object is still held.
  void Hold(TPDFObject* Child) const {
    if (Child != nullptr && FOwner != nullptr && Child->FOwner == FOwner) ++Child->FHolders;
  }
  void Release(TPDFObject* Child) const {
    if (Child != nullptr && FOwner != nullptr && Child->FOwner == FOwner) --Child->FHolders;
  }

  // The fields are declared widest first, so that the base takes 32 bytes
  // (with its table pointer) instead of 40: a large file holds millions of
  // small objects, numbers and names above all.
  TPDFObjectOwner* FOwner;
  int FIndObjNum = 0;
  int FIndGenNum = 0;

 private:
  int FHolders = 0;

 protected:
  bool FIsIndirect = false;
  bool FChanged = false;

 private:
  char FSpyType;
};

// A file holds millions of numbers and names: with 64-bit pointers a number
// takes 40 bytes, which the allocator serves from 48-byte blocks.
static_assert(sizeof(void*) != 8 || sizeof(TPDFObject) == 32, "the fields of TPDFObject take 32 bytes");

// The object as the kind T when its tag says so, else null (also for null).
template <class T>
T* PDFObjAs(TPDFObject* Obj) {
  return Obj != nullptr && Obj->SpyType() == T::kSpyType ? static_cast<T*>(Obj) : nullptr;
}
template <class T>
const T* PDFObjAs(const TPDFObject* Obj) {
  return Obj != nullptr && Obj->SpyType() == T::kSpyType ? static_cast<const T*>(Obj) : nullptr;
}

}  // namespace pdf
