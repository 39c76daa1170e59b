/*
 * Keeps pages sorted and unique on every insertion, so lookups can use binary search; page-list
 * texts are parsed element by element, with ranges merged in one pass, all bounded by kMaxPages.
 */
#include "catalog/model/mat_item_pages_set.h"

#include <algorithm>
#include <optional>

#include "catalog/sys/text.h"

namespace catalog {

void TMatItemPagesSet::add(int32_t aPageNumber) {
  if (fPageList.size() >= kMaxPages) return;
  // Pages arriving in ascending order take this path without a search.
  if (fPageList.empty() || aPageNumber > fPageList.back()) {
    fPageList.push_back(aPageNumber);
    return;
  }
  const auto it = std::lower_bound(fPageList.begin(), fPageList.end(), aPageNumber);
  if (it != fPageList.end() && *it == aPageNumber) return;
  fPageList.insert(it, aPageNumber);
}

void TMatItemPagesSet::addRange(int32_t a, int32_t b) {
  const auto lo = std::lower_bound(fPageList.begin(), fPageList.end(), a);
  const auto hi = std::upper_bound(lo, fPageList.end(), b);
  // lo..hi spans held pages within a..b; since they are unique, b - a + 1 of them means all are
  // there, e.g. {3,7,8,9} with 7..9.
  if (hi - lo == static_cast<std::ptrdiff_t>(b) - a + 1) return;  // all held already
  // Every held page lies below a, so the range goes on the end.
  if (lo == fPageList.end()) {
    for (int64_t p = a; p <= b && fPageList.size() < kMaxPages; ++p) fPageList.push_back(static_cast<int32_t>(p));
    return;
  }
  // Merge the range into the sorted list in one pass.
  std::vector<int32_t> merged;
  merged.reserve(std::min(fPageList.size() + static_cast<std::size_t>(b - a + 1), kMaxPages));
  merged.assign(fPageList.begin(), lo);
  auto held = lo;
  for (int64_t p = a; p <= b && merged.size() < kMaxPages; ++p) {
    while (held != hi && *held < p) merged.push_back(*held++);
    // A held page of the range is passed over so it appears once: {3,12} with 5..7 gives 3, 5, 6,
    // 7, 12.
    if (held != hi && *held == p) ++held;
    merged.push_back(static_cast<int32_t>(p));
  }
  // Once the cap is reached, held pages above b are dropped as well.
  for (auto it = held; it != fPageList.end() && merged.size() < kMaxPages; ++it) merged.push_back(*it);
  fPageList = std::move(merged);
}

// Example "3,7..9,5..2": 3, then 7, 8, 9; 5..2 is skipped as b < a. A single number may be 0 or
// negative, a range bound never.
void TMatItemPagesSet::add(std::string_view pageListAsString) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = pageListAsString.find(',', start);
    const std::string_view element =
        pageListAsString.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    const std::size_t dots = element.find("..");
    if (dots == std::string_view::npos) {
      if (const auto page = sys::parseWholeNumber(element)) add(*page);
    } else {
      // A bound that does not read becomes -1 and fails the a > 0 test.
      const int64_t a = sys::parseWholeNumber(element.substr(0, dots)).value_or(-1);
      const int64_t b = sys::parseWholeNumber(element.substr(dots + 2)).value_or(-1);
      if (a > 0 && b > 0 && b >= a && b - a + 1 <= kMaxRangePages) {
        addRange(static_cast<int32_t>(a), static_cast<int32_t>(b));
      }
    }
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
}

void TMatItemPagesSet::assign(const TMatItemPagesSet* aMatPageSet) {
  // Inserting into the vector being read would invalidate the loop's iterators.
  if (!aMatPageSet || aMatPageSet == this) return;
  for (const int32_t p : aMatPageSet->fPageList) add(p);
}

int32_t TMatItemPagesSet::get(int index) const {
  if (index < 0 || index >= count()) return 0;
  return fPageList[static_cast<std::size_t>(index)];
}

std::string TMatItemPagesSet::asString() const {
  std::string out;
  for (std::size_t i = 0; i < fPageList.size(); ++i) {
    if (i > 0) out.push_back(',');
    out += std::to_string(fPageList[i]);
  }
  return out;
}

bool TMatItemPagesSet::exists(int32_t onePageNr) const {
  return std::binary_search(fPageList.begin(), fPageList.end(), onePageNr);
}

bool TMatItemPagesSet::intersection(const TPageInterval& pageInterval) const {
  if (fPageList.empty()) return false;
  const int32_t lo = std::min(pageInterval[minPage], pageInterval[maxPage]);
  const int32_t hi = std::max(pageInterval[minPage], pageInterval[maxPage]);
  // The first page not below lo, tested against hi: the same answer as
  // testing every page of the interval, without walking a wide one.
  const auto it = std::lower_bound(fPageList.begin(), fPageList.end(), lo);
  // With {3,7,8,9}, bounds 6, 4 find 7 > 6, false; 5, 7 find 7, true. The cleared -1, -1 matches
  // only a stored page -1.
  return it != fPageList.end() && *it <= hi;
}

}  // namespace catalog
