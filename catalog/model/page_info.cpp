/*
 * Implements the page arithmetic and the page list. A double page is anchored at its even number,
 * so min, max, equals and isInInterval derive the pair from the stored number and the spread flag.
 * TPageList keeps its entries ordered by number with a binary search on insert, while lookups by
 * number scan the list from the front.
 */
#include "catalog/model/page_info.h"

#include <algorithm>

namespace catalog {

namespace {

bool isOdd(int32_t n) { return n % 2 != 0; }

// Covers are made single pages, unlike a new entry, which starts as a double page.
std::unique_ptr<TPageInfo> cover(int32_t number) {
  auto page = std::make_unique<TPageInfo>(number);
  page->setDoppelSeite(false);
  return page;
}

}  // namespace

int32_t TPageInfo::min() const {
  if (!fIsSpreadPage) return fSeitenNummer;
  // A double page under 5 or under 4 both give min 4; max then gives 5 in either case.
  return isOdd(fSeitenNummer) ? fSeitenNummer - 1 : fSeitenNummer;
}

int32_t TPageInfo::max() const {
  if (!fIsSpreadPage) return fSeitenNummer;
  return isOdd(fSeitenNummer) ? fSeitenNummer : fSeitenNummer + 1;
}

bool TPageInfo::equals(int32_t sn) const {
  if (sn == fSeitenNummer) return true;
  // Widening to int64 keeps fSeitenNummer + 1 from overflowing at the int32 limit. Only an odd sn
  // matches the entry one below it, so 5 finds a double page listed under 4.
  return isOdd(sn) && fIsSpreadPage && static_cast<int64_t>(sn) == static_cast<int64_t>(fSeitenNummer) + 1;
}

bool TPageInfo::isInInterval(int32_t firstValue, int32_t lastValue) const {
  if (lastValue < firstValue) return false;
  // Both halves must lie inside: a double page at 4 fails [4,4] but passes [4,5].
  if (fIsSpreadPage) return min() >= firstValue && max() <= lastValue;
  return firstValue <= fSeitenNummer && fSeitenNummer <= lastValue;
}

TPageList::TPageList() : fU1(cover(-1)), fU2(cover(-2)), fU3(cover(-3)), fU4(cover(-4)) {}

void TPageList::add(std::unique_ptr<TPageInfo> pageInfo) {
  if (!pageInfo) return;
  const int32_t number = pageInfo->seitenNummer();
  const auto it = std::lower_bound(fPages.begin(), fPages.end(), number,
                                   [](const auto& entry, int32_t n) { return entry->seitenNummer() < n; });
  fPages.insert(it, std::move(pageInfo));
}

TPageInfo* TPageList::pageInfoFromIndex(int idx) const {
  if (idx < 0 || idx >= count()) return nullptr;
  return fPages[static_cast<std::size_t>(idx)].get();
}

int TPageList::indexOf(const TPageInfo* pageInfo) const {
  for (std::size_t i = 0; i < fPages.size(); ++i) {
    if (fPages[i].get() == pageInfo) return static_cast<int>(i);
  }
  return -1;
}

TPageInfo* TPageList::getSeiteExact(int32_t seitenNummer) const {
  for (const auto& page : fPages) {
    if (page->equals(seitenNummer)) return page.get();
  }
  return nullptr;
}

}  // namespace catalog
