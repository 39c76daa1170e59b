#pragma once
// Array objects.

#include <string>
#include <string_view>
#include <vector>

#include "pdf/core/objects/pdf_object.h"

namespace pdf {

class TPDFArray : public TPDFObject {
 public:
  static constexpr char kSpyType = kSpyArray;
  explicit TPDFArray(TPDFObjectOwner* AOwner) : TPDFObject(AOwner, kSpyType) {}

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
  // Makes room for Count more items than there are slots, so that adding
  // them allocates no more; the items and spare slots stay as they are.
  void MakeRoom(int Count);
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

}  // namespace pdf
