#pragma once
// The PDF object model and its object store.
//
// Every value read from a PDF file is held as an object of one of the kinds
// below, all derived from TPDFObject: names, dictionaries, the null object,
// Booleans, numbers, strings, arrays, streams and indirect references. Each
// object carries a one-byte kind tag (SpyType) that callers may test instead
// of a dynamic cast (see PDFObjAs).
//
// Ownership: objects are created by the factories of a store, TPDFStructure,
// which owns every object it creates and frees them when it is cleared or
// destroyed (or earlier through RemoveObject, only when no container of the
// store holds them any more). Containers (dictionaries, arrays, streams)
// hold plain pointers to objects of the same store and never own them; two
// containers may hold the same object. A free-standing object made with a
// null store belongs to its maker (held in a std::unique_ptr); operations
// that need a store do nothing on such an object.
//
// The store is also the parser of PDF object syntax (Decode,
// DecodeWithLength; see pdf_parser.h) and resolves indirect references
// through the callback OnIndObjLookup that the document sets.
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

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pdf {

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

// The reference resolver the document installs: (Sender, ObjNum, GenNum,
// var Obj). TPDFIndRef::Obj calls it with the reference as Sender.
using TIndObjLookupEvent =
    std::function<void(TPDFObject* Sender, int ObjNum, int GenNum, TPDFObject*& Obj)>;
// Registration of new indirect objects by writers: (Sender, var ObjNum, var
// GenNum, Obj). Kept for writers; nothing here calls it.
using TNewIndObjEvent =
    std::function<void(TPDFObject* Sender, int& ObjNum, int& GenNum, TPDFObject* Obj)>;
// An alternative resolver that callers of TPDFStream::GetDecodedStreamWithLookup pass.
using TPDFFindObjectEvent = std::function<TPDFObject*(TPDFIndRef* Ref)>;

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

// ---------------------------------------------------------------------------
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

  // Removes this object from its store (TPDFStructure::RemoveObject); the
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

  TPDFStructure* Owner() const { return FOwner; }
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
  TPDFObject(TPDFStructure* AOwner, char ASpyType) : FOwner(AOwner), FSpyType(ASpyType) {}

  TPDFStructure* FOwner;
  bool FIsIndirect = false;
  int FIndObjNum = 0;
  int FIndGenNum = 0;
  bool FChanged = false;

  // Containers count their holds on children of their own store, so that
  // the store can tell at once whether an object is still held.
  void Hold(TPDFObject* Child) const {
    if (Child != nullptr && FOwner != nullptr && Child->FOwner == FOwner) ++Child->FHolders;
  }
  void Release(TPDFObject* Child) const {
    if (Child != nullptr && FOwner != nullptr && Child->FOwner == FOwner) --Child->FHolders;
  }

 private:
  char FSpyType;
  int FHolders = 0;
};

// The object as the kind T when its tag says so, else null (also for null).
template <class T>
T* PDFObjAs(TPDFObject* Obj) {
  return Obj != nullptr && Obj->SpyType() == T::kSpyType ? static_cast<T*>(Obj) : nullptr;
}
template <class T>
const T* PDFObjAs(const TPDFObject* Obj) {
  return Obj != nullptr && Obj->SpyType() == T::kSpyType ? static_cast<const T*>(Obj) : nullptr;
}

// ---------------------------------------------------------------------------
class TPDFName : public TPDFObject {
 public:
  static constexpr char kSpyType = kSpyName;
  explicit TPDFName(TPDFStructure* AOwner) : TPDFObject(AOwner, kSpyType) {}

  // The bytes without the leading "/" (escapes decoded).
  const std::string& Name() const { return FValue; }
  void SetTo(std::string_view Value);
  // A shared name that RemoveObject never frees.
  bool Common() const { return FCommon; }
  void SetCommon(bool Value) { FCommon = Value; }

  // "/" and the bytes; bytes 0-32, 127-255 and # % ( ) / < > [ ] { } as "#XX".
  void OutputTo(std::string& Text, int Depth) const override;

 private:
  std::string FValue;
  bool FCommon = false;
};

// ---------------------------------------------------------------------------
struct TPDFEntry {
  TPDFName* Key = nullptr;
  TPDFObject* Value = nullptr;
};

class TPDFDictionary : public TPDFObject {
 public:
  static constexpr char kSpyType = kSpyDictionary;
  explicit TPDFDictionary(TPDFStructure* AOwner) : TPDFObject(AOwner, kSpyType) {}

  // Stores Value under the common name KeyName (an existing entry of that name
  // is replaced in place). The dictionary itself as Value stores nothing.
  // Marks changed in both cases. Needs a store.
  void Add(std::string_view KeyName, TPDFObject* Value);
  // Replaces key and value of the entry with the same key name in place, or
  // appends the entry. Marks changed.
  void SetEntry(const TPDFEntry& Entry);
  // 0-based position of the first entry with that key name (no "/"), -1 if none.
  int FindIndexByKeyName(std::string_view Key) const;
  // The value stored under Key or null; with FollowRef a reference value is
  // resolved one level (the result may be null).
  TPDFObject* FindValueByKeyName(std::string_view Key, bool FollowRef = false) const;
  // The entry at Index, or an entry of two nulls out of range.
  TPDFEntry GetEntry(int Index) const;
  int Count() const { return static_cast<int>(FEntries.size()); }
  const std::vector<TPDFEntry>& Entries() const { return FEntries; }

  // The value (a reference resolved once): a number's AsInteger, else Default.
  int IntValue(std::string_view Key, int Default) const;
  // The value (a reference resolved once): a name's or string's bytes, an
  // array's Output text, else empty.
  std::string StringValue(std::string_view Key) const;
  // The name stored under "Type" (a reference is not followed), else empty.
  std::string DictType() const;

  // Removes the first entry with that key (the objects stay in the store).
  void DeleteEntryByKeyName(std::string_view Key);
  // Removes the entry, purging a dictionary or array value and offering a
  // key that is not a common name to the store.
  void PurgeKey(std::string_view Key);
  // Offers every key and value to the store, then removes all entries.
  void Clear();
  // Takes Dict's entries (shared, not copied); a dictionary of another store
  // is first re-parsed into this one through its Output text.
  void Assign(const TPDFDictionary* Dict);

  bool HasChild(const TPDFObject* AObject) const override;
  bool HasChangedAt(int Depth) const override;
  void OutputTo(std::string& Text, int Depth) const override;
  void PurgeAt(int Depth) override;
  void ShiftIndRefAt(int Offset, int Depth) override;
  void ReleaseChildren() override;

 private:
  std::vector<TPDFEntry> FEntries;
};

// ---------------------------------------------------------------------------
class TPDFNull : public TPDFObject {
 public:
  static constexpr char kSpyType = kSpyNull;
  explicit TPDFNull(TPDFStructure* AOwner) : TPDFObject(AOwner, kSpyType) {}
  void OutputTo(std::string& Text, int Depth) const override { Text += "null"; }
};

// ---------------------------------------------------------------------------
class TPDFBoolean : public TPDFObject {
 public:
  static constexpr char kSpyType = kSpyBoolean;
  explicit TPDFBoolean(TPDFStructure* AOwner) : TPDFObject(AOwner, kSpyType) {}
  bool AsBoolean() const { return FValue; }
  // Does not mark the object changed.
  void SetTo(bool Value) { FValue = Value; }
  void OutputTo(std::string& Text, int Depth) const override { Text += FValue ? "true" : "false"; }

 private:
  bool FValue = false;
};

// ---------------------------------------------------------------------------
class TPDFNumeric : public TPDFObject {
 public:
  static constexpr char kSpyType = kSpyNumeric;
  explicit TPDFNumeric(TPDFStructure* AOwner) : TPDFObject(AOwner, kSpyType) {}
  double AsDouble() const { return FValue; }
  // Rounded to the nearest integer, ties to even, as the low 32 bits of the
  // 64-bit result; 0 for a value that is not a number or beyond 64 bits.
  int32_t AsInteger() const;
  void SetTo(double Value);
  // PDFFloatToStr with the store's PDFPrecNum decimals (4 without a store).
  void OutputTo(std::string& Text, int Depth) const override;

 private:
  double FValue = 0;
};

// ---------------------------------------------------------------------------
// How a string is written; the bytes are the same in both modes.
enum TPDFStringMode { smLiteral, smHex };

class TPDFString : public TPDFObject {
 public:
  static constexpr char kSpyType = kSpyString;
  explicit TPDFString(TPDFStructure* AOwner) : TPDFObject(AOwner, kSpyType) {}
  // The raw bytes (escapes decoded).
  const std::string& AsString() const { return FValue; }
  // The bytes decoded as a PDF text string (UTF-16 with a byte-order mark,
  // else PDFDocEncoding).
  std::u16string AsTextString() const;
  void SetTo(std::string_view Value);
  void OutputTo(std::string& Text, int Depth) const override;

  TPDFStringMode StringMode = smLiteral;

 private:
  std::string FValue;
};

// ---------------------------------------------------------------------------
class TPDFArray : public TPDFObject {
 public:
  static constexpr char kSpyType = kSpyArray;
  explicit TPDFArray(TPDFStructure* AOwner) : TPDFObject(AOwner, kSpyType) {}

  // Appends (into the first spare slot when there is one). Marks changed.
  void Add(TPDFObject* Value);
  // The item, or null outside 0..Count-1; references are not resolved.
  TPDFObject* GetItem(int Index) const;
  int Count() const { return static_cast<int>(FItems.size()) - FReserved; }
  // Spare slots after the items in use.
  int Reserved() const { return FReserved; }
  // Makes room so that exactly Count spare slots follow the items, unless at
  // least that many are there already.
  void ReserveItems(int Count);
  // Offers the item to the store, moves the later items down and counts the
  // freed last slot as spare. Out of range: nothing. Marks changed.
  void Delete(int Index);
  // Offers the old item to the store and stores Obj. Out of range: nothing.
  void Replace(int Index, TPDFObject* Obj);
  // Every item in use is a number (true for an empty array).
  bool AllItemsNumeric() const;
  // Whether the Output text of some item equals Test byte for byte.
  bool HasMatchingChild(std::string_view Test) const;

  bool HasChild(const TPDFObject* AObject) const override;
  bool HasChangedAt(int Depth) const override;
  void OutputTo(std::string& Text, int Depth) const override;
  void PurgeAt(int Depth) override;
  void ShiftIndRefAt(int Offset, int Depth) override;
  void ReleaseChildren() override;

 private:
  std::vector<TPDFObject*> FItems;  // Count items in use, then FReserved nulls
  int FReserved = 0;
};

// ---------------------------------------------------------------------------
class TPDFStream : public TPDFObject {
 public:
  static constexpr char kSpyType = kSpyStream;
  // Creates its empty dictionary through the store (a free-standing stream
  // has none until SetDict).
  explicit TPDFStream(TPDFStructure* AOwner);

  TPDFDictionary* Dictionary() const { return FDictionary; }
  // The data exactly as stored (encoded).
  const std::string& Stream() const { return FStream; }
  // Sets the data and /Length (updated in place when it is a number, else
  // added). Marks changed.
  void SetStream(std::string Value);
  // Compress: the data deflated and /Filter /FlateDecode; otherwise the data
  // as given without /Filter. Marks changed.
  void SetTo(std::string_view NewStream, bool Compress);
  // Offers the current dictionary to the store (it is freed unless another
  // stored container holds it) and uses NewDictionary. Marks changed.
  void SetDict(TPDFDictionary* NewDictionary);
  // An object pointer for users of the stream; not owned, not used here.
  void* LinkedObject() const { return FLinkedObject; }
  void SetLinkedObject(void* Value) { FLinkedObject = Value; }

  // The data run through its /Filter chain (a name or an array of names):
  // FlateDecode (Fl) with its predictor, LZWDecode with its predictor and
  // EarlyChange, RunLengthDecode (RL), ASCII85Decode (A85) and
  // ASCIIHexDecode, in order, each with its own /DecodeParms (or /DP)
  // dictionary. Image codecs and other filters pass the data unchanged.
  // References in /Filter and /DecodeParms are resolved through Lookup when
  // given, else through TPDFIndRef::Obj. Each step's output is capped at
  // kDefaultFilterOutputCap; corrupt data ends a step with what it decoded.
  // Status (optional) collects truncation and cap flags of all steps. Never
  // raises; the decoded data is not kept.
  std::string GetDecodedStreamWithLookup(const TPDFFindObjectEvent& Lookup,
                                         TPDFFilterStatus* Status = nullptr) const;
  std::string GetDecodedStream(TPDFFilterStatus* Status = nullptr) const {
    return GetDecodedStreamWithLookup(nullptr, Status);
  }

  bool HasChild(const TPDFObject* AObject) const override;
  bool HasChangedAt(int Depth) const override;
  void OutputTo(std::string& Text, int Depth) const override;
  void PurgeAt(int Depth) override;
  void ShiftIndRefAt(int Offset, int Depth) override;
  void ReleaseChildren() override;

 private:
  TPDFDictionary* FDictionary = nullptr;
  std::string FStream;
  void* FLinkedObject = nullptr;
};

// ---------------------------------------------------------------------------
class TPDFIndRef : public TPDFObject {
 public:
  static constexpr char kSpyType = kSpyIndRef;
  explicit TPDFIndRef(TPDFStructure* AOwner) : TPDFObject(AOwner, kSpyType) {}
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

// ---------------------------------------------------------------------------
// The object store.
class TPDFStructure {
 public:
  TPDFStructure();
  ~TPDFStructure();
  TPDFStructure(const TPDFStructure&) = delete;
  TPDFStructure& operator=(const TPDFStructure&) = delete;

  // Frees every object and resets PDFPrecision "0.0000", PDFPrecNum 4 and OldFormat true.
  void Clear();
  // Takes ownership of Obj and appends it; returns it.
  TPDFObject* AddObject(std::unique_ptr<TPDFObject> Obj);
  // Makes room for Count more objects.
  void ReserveObjects(int Count);
  // Frees Obj when it belongs to this store, is no common name and no stored
  // container holds it (as a key, value or item, or as a stream's
  // dictionary); otherwise nothing happens.
  void RemoveObject(TPDFObject* Obj);
  // Objects in use, in creation order.
  int ObjectCount() const { return static_cast<int>(FObjects.size()); }
  TPDFObject* GetObject(int Index) const;

  // Factories: each creates the object, adds it to the store and returns it.
  TPDFName* NewName(std::string_view Value);
  // A shared name: one of the frequent names reuses an existing name object
  // with those bytes. The result is always marked common.
  TPDFName* NewCommonName(std::string_view Value);
  TPDFNull* NewNull();
  TPDFBoolean* NewBoolean(bool Value);
  TPDFNumeric* NewNumeric(double Value);
  TPDFString* NewString(std::string_view Value, TPDFStringMode Mode = smLiteral);
  TPDFArray* NewArray();
  TPDFArray* NewArray(std::initializer_list<TPDFObject*> Items);
  TPDFArray* NewIntArray(std::initializer_list<int> Items);
  TPDFArray* NewDoubleArray(std::initializer_list<double> Items);
  TPDFDictionary* NewDictionary();
  TPDFStream* NewStream(std::string_view Value, bool Compress = false);
  TPDFIndRef* NewIndirectRef(int ObjNum, int GenNum);

  // The first name object in store order with these bytes, or null.
  TPDFName* FindName(std::string_view Name) const;

  // Parsing of PDF object syntax (pdf_parser.h). ObjectLength receives the
  // bytes consumed from the 1-based StartPos; the result is never null.
  TPDFObject* DecodeWithLength(std::string_view Source, int& ObjectLength, int StartPos);
  TPDFObject* Decode(std::string_view Source);
  // A literal string token with its parentheses: its bytes. Uses no state.
  static std::string DecodeString(std::string_view Source);
  // A hex string token with its angle brackets: its bytes. Uses no state.
  static std::string DecodeHex(std::string_view Source);

  const TIndObjLookupEvent& OnIndObjLookup() const { return FOnIndObjLookup; }
  void SetOnIndObjLookup(TIndObjLookupEvent Value) { FOnIndObjLookup = std::move(Value); }
  const TNewIndObjEvent& OnNewIndObj() const { return FOnNewIndObj; }
  void SetOnNewIndObj(TNewIndObjEvent Value) { FOnNewIndObj = std::move(Value); }

  // Dictionary output layout: a line feed after "<<" and after each entry.
  bool OldFormat = true;
  std::string PDFPrecision = "0.0000";
  // Decimals with which numbers are written.
  int PDFPrecNum = 4;

 private:
  template <class T>
  T* Make();

  std::vector<std::unique_ptr<TPDFObject>> FObjects;
  // Common names already handed out by NewCommonName (never freed before Clear).
  std::vector<TPDFName*> FCommonNames;
  TIndObjLookupEvent FOnIndObjLookup;
  TNewIndObjEvent FOnNewIndObj;
};

// Whether Name is one of the store's frequent (common) names.
bool IsCommonPDFName(std::string_view Name);

}  // namespace pdf
