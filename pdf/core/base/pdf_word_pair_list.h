#pragma once
// A map from 16-bit codes to 16-bit codes, filled by appending and looked up
// by binary search. Lookups need the keys in ascending order: add them in
// that order or call Sort after the last Add. Keys need not be unique.

#include <cstdint>
#include <optional>
#include <vector>

namespace pdf {

class TZJQWordPairList {
 public:
  TZJQWordPairList();

  // Appends a pair; the arrays double in length when full.
  void Add(uint16_t Key, uint16_t Value);
  // Shell sort by key (not stable).
  void Sort();
  // The value of the lowest index whose key equals Key; 0 with Found false
  // when there is none.
  uint16_t GetValue(uint16_t Key);
  // The same lookup without touching Found, for lists shared between
  // threads; nothing when no key equals Key.
  std::optional<uint16_t> Find(uint16_t Key) const;

  int Count() const { return FPairCount; }
  bool Found() const { return FFound; }

 private:
  std::vector<uint16_t> FKeys;
  std::vector<uint16_t> FValues;
  int FPairCount = 0;
  bool FFound = false;
};

}  // namespace pdf
