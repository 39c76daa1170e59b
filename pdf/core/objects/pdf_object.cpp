#include "pdf/core/objects/pdf_object.h"

#include <algorithm>
#include <utility>

#include "pdf/core/text/pdf_encoding.h"
#include "pdf/core/filters/pdf_filters.h"
#include "pdf/core/base/pdf_number_text.h"
#include "pdf/core/objects/pdf_parser.h"
#include "pdf/core/base/pdf_text_helpers.h"

namespace pdf {

namespace {

// The frequent key and value names that the store shares.
constexpr std::string_view kCommonNames =
    "[MediaBox][Length][CropBox][Type][Subtype][Name][Pages][Page][Parent][Font][Contents]"
    "[BaseFont][PDF][Text][ImageB][ImageC][ImageI][Resources][ProcSet][ExtGState][Type1]"
    "[TrueType][WinAnsiEncoding][Filter][FlateDecode][Annot][URI][Goto][XYZ][Tovr][ZerpaPDF]";

constexpr char kHexDigits[] = "0123456789ABCDEF";

void AppendHexByte(std::string& Text, unsigned char Byte) {
  Text += kHexDigits[Byte >> 4];
  Text += kHexDigits[Byte & 15];
}

bool NameByteNeedsEscape(unsigned char C) {
  if (C <= 32 || C >= 127) return true;
  switch (C) {
    case '#': case '%': case '(': case ')': case '/': case '<': case '>':
    case '[': case ']': case '{': case '}':
      return true;
    default:
      return false;
  }
}

}  // namespace

bool IsCommonPDFName(std::string_view Name) {
  std::string Bracketed;
  Bracketed.reserve(Name.size() + 2);
  Bracketed += '[';
  Bracketed += Name;
  Bracketed += ']';
  return PosA(Bracketed, kCommonNames) > 0;
}

// ---------------------------------------------------------------------------
// TPDFObject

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

// ---------------------------------------------------------------------------
// TPDFName

void TPDFName::SetTo(std::string_view Value) {
  FValue.assign(Value);
  FChanged = true;
}

void TPDFName::OutputTo(std::string& Text, int Depth) const {
  Text += '/';
  for (char Ch : FValue) {
    const auto C = static_cast<unsigned char>(Ch);
    if (NameByteNeedsEscape(C)) {
      Text += '#';
      AppendHexByte(Text, C);
    } else {
      Text += Ch;
    }
  }
}

// ---------------------------------------------------------------------------
// TPDFDictionary

void TPDFDictionary::Add(std::string_view KeyName, TPDFObject* Value) {
  FChanged = true;
  if (Value == this || FOwner == nullptr) return;
  SetEntry(TPDFEntry{FOwner->NewCommonName(KeyName), Value});
}

void TPDFDictionary::SetEntry(const TPDFEntry& Entry) {
  FChanged = true;
  const int Index = Entry.Key != nullptr ? FindIndexByKeyName(Entry.Key->Name()) : -1;
  Hold(Entry.Key);
  Hold(Entry.Value);
  if (Index >= 0) {
    TPDFEntry& Old = FEntries[static_cast<size_t>(Index)];
    Release(Old.Key);
    Release(Old.Value);
    Old = Entry;
  } else {
    FEntries.push_back(Entry);
  }
}

int TPDFDictionary::FindIndexByKeyName(std::string_view Key) const {
  for (size_t I = 0; I < FEntries.size(); ++I)
    if (FEntries[I].Key != nullptr && FEntries[I].Key->Name() == Key) return static_cast<int>(I);
  return -1;
}

TPDFObject* TPDFDictionary::FindValueByKeyName(std::string_view Key, bool FollowRef) const {
  const int Index = FindIndexByKeyName(Key);
  if (Index < 0) return nullptr;
  TPDFObject* Value = FEntries[static_cast<size_t>(Index)].Value;
  return FollowRef ? PDFResolve(Value) : Value;
}

TPDFEntry TPDFDictionary::GetEntry(int Index) const {
  if (Index < 0 || Index >= Count()) return TPDFEntry{};
  return FEntries[static_cast<size_t>(Index)];
}

int TPDFDictionary::IntValue(std::string_view Key, int Default) const {
  if (const auto* Num = PDFObjAs<TPDFNumeric>(FindValueByKeyName(Key, true))) return Num->AsInteger();
  return Default;
}

std::string TPDFDictionary::StringValue(std::string_view Key) const {
  TPDFObject* Value = FindValueByKeyName(Key, true);
  if (const auto* Name = PDFObjAs<TPDFName>(Value)) return Name->Name();
  if (const auto* Str = PDFObjAs<TPDFString>(Value)) return Str->AsString();
  if (const auto* Arr = PDFObjAs<TPDFArray>(Value)) return Arr->Output();
  return std::string();
}

std::string TPDFDictionary::DictType() const {
  if (const auto* Name = PDFObjAs<TPDFName>(FindValueByKeyName("Type", false))) return Name->Name();
  return std::string();
}

void TPDFDictionary::DeleteEntryByKeyName(std::string_view Key) {
  const int Index = FindIndexByKeyName(Key);
  if (Index < 0) return;
  Release(FEntries[static_cast<size_t>(Index)].Key);
  Release(FEntries[static_cast<size_t>(Index)].Value);
  FEntries.erase(FEntries.begin() + Index);
  FChanged = true;
}

void TPDFDictionary::PurgeKey(std::string_view Key) {
  const int Index = FindIndexByKeyName(Key);
  if (Index < 0) return;
  const TPDFEntry Entry = FEntries[static_cast<size_t>(Index)];
  if (Entry.Value != nullptr &&
      (Entry.Value->SpyType() == kSpyDictionary || Entry.Value->SpyType() == kSpyArray))
    Entry.Value->Purge();
  if (FOwner != nullptr && !IsCommonPDFName(Key)) FOwner->RemoveObject(Entry.Key);
  // The purges above free nothing this dictionary still holds, so the entry
  // is still at its place.
  Release(Entry.Key);
  Release(Entry.Value);
  FEntries.erase(FEntries.begin() + Index);
  FChanged = true;
}

void TPDFDictionary::Clear() {
  if (FOwner != nullptr) {
    for (const TPDFEntry& Entry : FEntries) {
      if (Entry.Key != nullptr) FOwner->RemoveObject(Entry.Key);
      if (Entry.Value != nullptr) FOwner->RemoveObject(Entry.Value);
    }
  }
  ReleaseChildren();
  FEntries.clear();
  FChanged = true;
}

void TPDFDictionary::Assign(const TPDFDictionary* Dict) {
  FChanged = true;
  if (Dict == nullptr || Dict == this) return;
  const TPDFDictionary* Source = Dict;
  if (Dict->Owner() != FOwner) {
    if (FOwner == nullptr) return;
    Source = PDFObjAs<TPDFDictionary>(FOwner->Decode(Dict->Output()));
    if (Source == nullptr) return;
  }
  for (const TPDFEntry& Entry : Source->FEntries) {
    Hold(Entry.Key);
    Hold(Entry.Value);
  }
  ReleaseChildren();
  FEntries = Source->FEntries;
}

void TPDFDictionary::ReleaseChildren() {
  for (const TPDFEntry& Entry : FEntries) {
    Release(Entry.Key);
    Release(Entry.Value);
  }
}

bool TPDFDictionary::HasChild(const TPDFObject* AObject) const {
  if (AObject == nullptr) return false;
  for (const TPDFEntry& Entry : FEntries)
    if (Entry.Key == AObject || Entry.Value == AObject) return true;
  return false;
}

bool TPDFDictionary::HasChangedAt(int Depth) const {
  if (FChanged) return true;
  if (Depth >= kPDFMaxNesting) return false;
  for (const TPDFEntry& Entry : FEntries)
    if (Entry.Value != nullptr && Entry.Value->HasChangedAt(Depth + 1)) return true;
  return false;
}

void TPDFDictionary::OutputTo(std::string& Text, int Depth) const {
  const bool Multi = FEntries.size() > 1 || (FOwner != nullptr ? FOwner->OldFormat : true);
  Text += "<<";
  Text += Multi ? '\n' : ' ';
  if (Depth < kPDFMaxNesting) {
    for (const TPDFEntry& Entry : FEntries) {
      if (Entry.Key != nullptr) Entry.Key->OutputTo(Text, Depth + 1);
      Text += ' ';
      if (Entry.Value != nullptr) Entry.Value->OutputTo(Text, Depth + 1);
      if (Multi) {
        if (Text.back() != '\n') Text += '\n';
      } else {
        Text += ' ';
      }
    }
  }
  Text += ">>\n";
}

void TPDFDictionary::PurgeAt(int Depth) {
  if (Depth < kPDFMaxNesting) {
    // Copy: a purge may change this dictionary through a cycle.
    const std::vector<TPDFEntry> Entries = FEntries;
    for (const TPDFEntry& Entry : Entries) {
      if (Entry.Key != nullptr) Entry.Key->PurgeAt(Depth + 1);
      if (Entry.Value != nullptr) Entry.Value->PurgeAt(Depth + 1);
    }
  }
  FChanged = true;
  TPDFObject::PurgeAt(Depth);
}

void TPDFDictionary::ShiftIndRefAt(int Offset, int Depth) {
  if (Depth >= kPDFMaxNesting) return;
  for (const TPDFEntry& Entry : FEntries)
    if (Entry.Value != nullptr) Entry.Value->ShiftIndRefAt(Offset, Depth + 1);
}

// ---------------------------------------------------------------------------
// TPDFNumeric

int32_t TPDFNumeric::AsInteger() const {
  int64_t Rounded = 0;
  if (!TryRoundToInt64(FValue, Rounded)) return 0;
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(Rounded)));
}

void TPDFNumeric::SetTo(double Value) {
  FValue = Value;
  FChanged = true;
}

void TPDFNumeric::OutputTo(std::string& Text, int Depth) const {
  Text += PDFFloatToStr(FValue, FOwner != nullptr ? FOwner->PDFPrecNum : 4);
}

// ---------------------------------------------------------------------------
// TPDFString

std::u16string TPDFString::AsTextString() const { return PDFTextToWide(FValue); }

void TPDFString::SetTo(std::string_view Value) {
  FValue.assign(Value);
  FChanged = true;
}

void TPDFString::OutputTo(std::string& Text, int Depth) const {
  if (StringMode == smHex) {
    Text += '<';
    for (char Ch : FValue) AppendHexByte(Text, static_cast<unsigned char>(Ch));
    Text += '>';
    return;
  }
  Text += '(';
  for (char Ch : FValue) {
    switch (Ch) {
      case '\b': Text += "\\b"; break;
      case '\t': Text += "\\t"; break;
      case '\n': Text += "\\n"; break;
      case '\f': Text += "\\f"; break;
      case '\r': Text += "\\r"; break;
      case '(': case ')': case '\\':
        Text += '\\';
        Text += Ch;
        break;
      default:
        Text += Ch;
    }
  }
  Text += ')';
}

// ---------------------------------------------------------------------------
// TPDFArray

void TPDFArray::Add(TPDFObject* Value) {
  Hold(Value);
  if (FReserved > 0) {
    FItems[FItems.size() - static_cast<size_t>(FReserved)] = Value;
    --FReserved;
  } else {
    FItems.push_back(Value);
  }
  FChanged = true;
}

TPDFObject* TPDFArray::GetItem(int Index) const {
  if (Index < 0 || Index >= Count()) return nullptr;
  return FItems[static_cast<size_t>(Index)];
}

void TPDFArray::ReserveItems(int ACount) {
  if (FReserved >= ACount) return;
  FItems.resize(FItems.size() + static_cast<size_t>(ACount - FReserved), nullptr);
  FReserved = ACount;
}

void TPDFArray::Delete(int Index) {
  if (Index < 0 || Index >= Count()) return;
  if (FOwner != nullptr) FOwner->RemoveObject(FItems[static_cast<size_t>(Index)]);
  Release(FItems[static_cast<size_t>(Index)]);
  const size_t Used = static_cast<size_t>(Count());
  std::move(FItems.begin() + Index + 1, FItems.begin() + static_cast<std::ptrdiff_t>(Used), FItems.begin() + Index);
  FItems[Used - 1] = nullptr;
  ++FReserved;
  FChanged = true;
}

void TPDFArray::Replace(int Index, TPDFObject* Obj) {
  if (Index < 0 || Index >= Count()) return;
  if (FOwner != nullptr) FOwner->RemoveObject(FItems[static_cast<size_t>(Index)]);
  Hold(Obj);
  Release(FItems[static_cast<size_t>(Index)]);
  FItems[static_cast<size_t>(Index)] = Obj;
  FChanged = true;
}

bool TPDFArray::AllItemsNumeric() const {
  for (int I = 0; I < Count(); ++I)
    if (PDFObjAs<TPDFNumeric>(FItems[static_cast<size_t>(I)]) == nullptr) return false;
  return true;
}

bool TPDFArray::HasMatchingChild(std::string_view Test) const {
  for (int I = 0; I < Count(); ++I) {
    const TPDFObject* Item = FItems[static_cast<size_t>(I)];
    if (Item != nullptr && Item->Output() == Test) return true;
  }
  return false;
}

bool TPDFArray::HasChild(const TPDFObject* AObject) const {
  if (AObject == nullptr) return false;
  const auto End = FItems.begin() + Count();
  return std::find(FItems.begin(), End, AObject) != End;
}

bool TPDFArray::HasChangedAt(int Depth) const {
  if (FChanged) return true;
  if (Depth >= kPDFMaxNesting) return false;
  for (int I = 0; I < Count(); ++I) {
    const TPDFObject* Item = FItems[static_cast<size_t>(I)];
    if (Item != nullptr && Item->HasChangedAt(Depth + 1)) return true;
  }
  return false;
}

void TPDFArray::OutputTo(std::string& Text, int Depth) const {
  Text += "[ ";
  size_t LineStart = Text.size() - 2;
  if (Depth < kPDFMaxNesting) {
    for (int I = 0; I < Count(); ++I) {
      const TPDFObject* Item = FItems[static_cast<size_t>(I)];
      if (Item != nullptr) Item->OutputTo(Text, Depth + 1);
      if (Text.back() != '\n') Text += ' ';
      if (Text.size() - LineStart > 80) {
        Text += '\n';
        LineStart = Text.size();
      }
    }
  }
  Text += ']';
}

void TPDFArray::PurgeAt(int Depth) {
  if (FOwner != nullptr) {
    // Copy: the store may free an item no container holds any more.
    const std::vector<TPDFObject*> Items(FItems.begin(), FItems.begin() + Count());
    for (TPDFObject* Item : Items)
      if (Item != nullptr) FOwner->RemoveObject(Item);
  }
  FChanged = true;
  TPDFObject::PurgeAt(Depth);
}

void TPDFArray::ReleaseChildren() {
  for (int I = 0; I < Count(); ++I) Release(FItems[static_cast<size_t>(I)]);
}

void TPDFArray::ShiftIndRefAt(int Offset, int Depth) {
  if (Depth >= kPDFMaxNesting) return;
  for (int I = 0; I < Count(); ++I) {
    TPDFObject* Item = FItems[static_cast<size_t>(I)];
    if (Item != nullptr) Item->ShiftIndRefAt(Offset, Depth + 1);
  }
}

// ---------------------------------------------------------------------------
// TPDFStream

TPDFStream::TPDFStream(TPDFStructure* AOwner) : TPDFObject(AOwner, kSpyType) {
  if (AOwner != nullptr) {
    FDictionary = AOwner->NewDictionary();
    Hold(FDictionary);
  }
}

void TPDFStream::SetStream(std::string Value) {
  FStream = std::move(Value);
  if (FDictionary != nullptr) {
    const double Length = static_cast<double>(FStream.size());
    if (auto* Num = PDFObjAs<TPDFNumeric>(FDictionary->FindValueByKeyName("Length", false)))
      Num->SetTo(Length);
    else if (FOwner != nullptr)
      FDictionary->Add("Length", FOwner->NewNumeric(Length));
  }
  FChanged = true;
}

void TPDFStream::SetTo(std::string_view NewStream, bool Compress) {
  if (Compress) {
    SetStream(FlateEncode(NewStream));
    if (FDictionary != nullptr) {
      FDictionary->PurgeKey("Filter");
      if (FOwner != nullptr) FDictionary->Add("Filter", FOwner->NewName("FlateDecode"));
    }
  } else {
    SetStream(std::string(NewStream));
    if (FDictionary != nullptr) FDictionary->PurgeKey("Filter");
  }
  FChanged = true;
}

void TPDFStream::SetDict(TPDFDictionary* NewDictionary) {
  TPDFDictionary* Old = FDictionary;
  // Detach first: the store keeps a dictionary that a stream still uses.
  Hold(NewDictionary);
  Release(Old);
  FDictionary = NewDictionary;
  if (Old != nullptr && Old != NewDictionary && FOwner != nullptr) FOwner->RemoveObject(Old);
  FChanged = true;
}

bool TPDFStream::HasChild(const TPDFObject* AObject) const {
  return FDictionary != nullptr && FDictionary->HasChild(AObject);
}

bool TPDFStream::HasChangedAt(int Depth) const { return FChanged; }

void TPDFStream::OutputTo(std::string& Text, int Depth) const {
  if (FDictionary != nullptr) FDictionary->OutputTo(Text, Depth + 1);
  Text += "stream\n";
  Text += FStream;
  Text += "\nendstream";
}

void TPDFStream::PurgeAt(int Depth) {
  TPDFDictionary* Dict = FDictionary;
  if (Dict != nullptr && Depth < kPDFMaxNesting) {
    // The dictionary is purged as a detached object; it goes when the stream goes.
    Dict->PurgeAt(Depth + 1);
  }
  TPDFObject::PurgeAt(Depth);
}

void TPDFStream::ReleaseChildren() { Release(FDictionary); }

void TPDFStream::ShiftIndRefAt(int Offset, int Depth) {
  if (FDictionary != nullptr && Depth < kPDFMaxNesting) FDictionary->ShiftIndRefAt(Offset, Depth + 1);
}

// ---------------------------------------------------------------------------
// TPDFIndRef

TPDFObject* TPDFIndRef::Obj() {
  if (FOwner == nullptr || !FOwner->OnIndObjLookup()) return nullptr;
  TPDFObject* Result = nullptr;
  FOwner->OnIndObjLookup()(this, ObjNum, GenNum, Result);
  return Result;
}

void TPDFIndRef::OutputTo(std::string& Text, int Depth) const {
  Text += IntToStrA(static_cast<int32_t>(ObjNum));
  Text += ' ';
  Text += IntToStrA(static_cast<int32_t>(GenNum));
  Text += " R";
}

void TPDFIndRef::ShiftIndRefAt(int Offset, int Depth) {
  // Wrapping addition: the caller's offset applied modulo 2^32.
  ObjNum = static_cast<int>(static_cast<uint32_t>(ObjNum) + static_cast<uint32_t>(Offset));
}

// ---------------------------------------------------------------------------
// TPDFStructure

TPDFStructure::TPDFStructure() { Clear(); }

TPDFStructure::~TPDFStructure() = default;

void TPDFStructure::Clear() {
  PDFPrecision = "0.0000";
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

TPDFObject* PDFResolve(TPDFObject* Obj) {
  if (auto* Ref = PDFObjAs<TPDFIndRef>(Obj)) return Ref->Obj();
  return Obj;
}

}  // namespace pdf
