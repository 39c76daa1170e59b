// The set of book pages a material belongs to: page numbers in ascending
// order, each at most once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/model/mat_filter_settings.h"

namespace catalog {

class TMatItemPagesSet {
 public:
  // A range "a..b" that names more pages than this is skipped: real books
  // have far fewer pages, and a hostile file must not make the set huge.
  static constexpr int64_t kMaxRangePages = 10000;
  // The set holds at most this many pages; further pages are ignored, so
  // that many ranges in one text cannot exhaust memory either.
  static constexpr std::size_t kMaxPages = 65536;

  TMatItemPagesSet() = default;
  explicit TMatItemPagesSet(std::string_view pageListAsString) { add(pageListAsString); }

  // Inserts one page number (also 0 and negative ones); a number already
  // held, or a full set, changes nothing.
  void add(int32_t aPageNumber);
  // Adds the pages a page-list text names: elements separated by ",", each
  // one whole number or a range "a..b" (added only when a > 0, b > 0 and
  // b >= a). Elements that do not read are skipped.
  void add(std::string_view pageListAsString);
  void add(const char* pageListAsString) { add(std::string_view(pageListAsString)); }
  // Adds every page of the other set (nothing for null); nothing is cleared.
  void assign(const TMatItemPagesSet* aMatPageSet);

  int count() const { return static_cast<int>(fPageList.size()); }
  // The index-th page in ascending order; 0 outside 0 to count - 1.
  int32_t get(int index) const;
  // "3,7,8,9"; empty for an empty set.
  std::string asString() const;
  bool exists(int32_t onePageNr) const;
  // True when a page between the interval's bounds (in either order,
  // inclusive) is in the set.
  bool intersection(const TPageInterval& pageInterval) const;

  const std::vector<int32_t>& pages() const { return fPageList; }

 private:
  void addRange(int32_t a, int32_t b);
  std::vector<int32_t> fPageList;
};

}  // namespace catalog
