#pragma once
// The set of 32-bit object numbers with which the document remembers which
// numbers it has already taken from the cross-reference data. Memory grows
// with the number of members only, however scattered they are.

#include <cstdint>
#include <cstddef>
#include <unordered_set>

namespace pdf {

class TZJQSortedUniqueIntegerList {
 public:
  // Puts New into the set; true when it was not there before.
  bool AddUnique(int32_t New);
  bool Contains(int32_t Number) const;
  void Clear();
  size_t Count() const { return FList.size(); }

 private:
  std::unordered_set<uint32_t> FList;
};

}  // namespace pdf
