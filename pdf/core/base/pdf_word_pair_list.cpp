/*
 * Stores pairs in two parallel arrays. Add appends to both, and Sort moves both together by key,
 * so the value at an index stays with the key at that index. GetValue and Find binary-search for
 * the first index holding Key, which only works while the first Count keys are ascending. GetValue
 * also records in Found whether a match was seen.
 */
#include "pdf/core/base/pdf_word_pair_list.h"

#include <cmath>

namespace pdf {

TZJQWordPairList::TZJQWordPairList() : FKeys(1000), FValues(1000) {}

void TZJQWordPairList::Add(uint16_t Key, uint16_t Value) {
  // When the count reaches the array length, both arrays double together (1000, 2000, 4000 slots),
  // so no index loses its partner.
  if (FPairCount == static_cast<int>(FKeys.size())) {
    FKeys.resize(FKeys.size() * 2);
    FValues.resize(FValues.size() * 2);
  }
  FKeys[static_cast<size_t>(FPairCount)] = Key;
  FValues[static_cast<size_t>(FPairCount)] = Value;
  ++FPairCount;
}

void TZJQWordPairList::Sort() {
  int gap = FPairCount / 2;
  while (gap > 0) {
    for (int i = gap; i < FPairCount; ++i) {
      const uint16_t key = FKeys[static_cast<size_t>(i)];
      const uint16_t value = FValues[static_cast<size_t>(i)];
      int j = i;
      while (j >= gap && FKeys[static_cast<size_t>(j - gap)] > key) {
        FKeys[static_cast<size_t>(j)] = FKeys[static_cast<size_t>(j - gap)];
        FValues[static_cast<size_t>(j)] = FValues[static_cast<size_t>(j - gap)];
        j -= gap;
      }
      FKeys[static_cast<size_t>(j)] = key;
      FValues[static_cast<size_t>(j)] = value;
    }
    // The gap shrinks by about 2.2, rounded to nearest. For example, 5000 pairs give gaps 2500,
    // 1136, 516 and so on. Any gap of 2 or 3 rounds to 1, and 1 rounds to 0 after its pass. So the
    // last pass is always a plain insertion sort with gap 1.
    gap = static_cast<int>(std::nearbyint(gap / 2.2));
  }
}

uint16_t TZJQWordPairList::GetValue(uint16_t Key) {
  const std::optional<uint16_t> value = Find(Key);
  FFound = value.has_value();
  return value.value_or(0);
}

std::optional<uint16_t> TZJQWordPairList::Find(uint16_t Key) const {
  int low = 0;
  int high = FPairCount;
  while (low < high) {
    // This is a lower-bound search: low ends at the first index whose key is not less than Key, so
    // among duplicate keys the lowest index wins.
    const int mid = low + (high - low) / 2;
    if (FKeys[static_cast<size_t>(mid)] < Key) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  if (low < FPairCount && FKeys[static_cast<size_t>(low)] == Key) return FValues[static_cast<size_t>(low)];
  return std::nullopt;
}

}  // namespace pdf
