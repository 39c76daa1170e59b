#include "pdf/core/objects/pdf_array.h"

#include <algorithm>

#include "pdf/core/objects/pdf_numeric.h"
#include "pdf/core/objects/pdf_object_owner.h"

namespace pdf {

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

void TPDFArray::MakeRoom(int ACount) {
  if (ACount > 0) FItems.reserve(FItems.size() + static_cast<size_t>(ACount));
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

}  // namespace pdf
