#include "pdf/core/base/pdf_integer_set.h"

namespace pdf {

bool TZJQSortedUniqueIntegerList::AddUnique(int32_t New) {
  return FList.insert(static_cast<uint32_t>(New)).second;
}

bool TZJQSortedUniqueIntegerList::Contains(int32_t Number) const {
  return FList.count(static_cast<uint32_t>(Number)) != 0;
}

void TZJQSortedUniqueIntegerList::Clear() {
  FList.clear();
  FList.rehash(0);
}

}  // namespace pdf
