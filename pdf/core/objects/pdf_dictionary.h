#pragma once
// Dictionary objects: entries of a name key and a value, in the order added.

#include <string>
#include <string_view>
#include <vector>

#include "pdf/core/objects/pdf_object.h"

namespace pdf {

struct TPDFEntry {
  TPDFName* Key = nullptr;
  TPDFObject* Value = nullptr;
};

class TPDFDictionary : public TPDFObject {
 public:
  static constexpr char kSpyType = kSpyDictionary;
  explicit TPDFDictionary(TPDFObjectOwner* AOwner) : TPDFObject(AOwner, kSpyType) {}

  // Stores Value under the common name KeyName (an existing entry of that name
  // is replaced in place). The dictionary itself as Value stores nothing.
  // Marks changed in both cases. Needs a store.
  void Add(std::string_view KeyName, TPDFObject* Value);
  // Replaces key and value of the entry with the same key name in place, or
  // appends the entry. Marks changed.
  void SetEntry(const TPDFEntry& Entry);
  // Makes room for Count more entries, so that adding them allocates no
  // more; the entries stay as they are.
  void MakeRoom(int Count);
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

}  // namespace pdf
