#include "pdf/core/objects/pdf_dictionary.h"

#include "pdf/core/objects/pdf_array.h"
#include "pdf/core/objects/pdf_name.h"
#include "pdf/core/objects/pdf_numeric.h"
#include "pdf/core/objects/pdf_object_owner.h"
#include "pdf/core/objects/pdf_reference.h"
#include "pdf/core/objects/pdf_string.h"

namespace pdf {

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

void TPDFDictionary::MakeRoom(int Count) {
  if (Count > 0) FEntries.reserve(FEntries.size() + static_cast<size_t>(Count));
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

}  // namespace pdf
