/*
 * Checks TMatItemPagesSet through its public calls: turning page texts into a sorted set without
 * duplicates, adding texts and single numbers, reading by index, assign, exists, interval
 * intersection, and the limits on range width and total size. Most cases build a set from a text
 * and compare asString or count, so the tables record which malformed pieces are skipped and which
 * are kept.
 */
#include "catalog/model/mat_item_pages_set.h"

#include <gtest/gtest.h>

#include <string>

namespace catalog {
namespace {

TEST(MatItemPagesSetTest, PageListTexts) {
  // Each expected text is what asString gives back. "a,4" keeps 4, while "5 ", "2..x" and
  // "2..3..4" give nothing, and "0..2" is empty though "0" alone is kept. Overlaps such as
  // "1..3,2..4" and out-of-order input come back sorted, with no duplicates.
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"3,7..9,12", "3,7,8,9,12"}, {"9..7", ""},        {"0", "0"},        {"2..x", ""},
      {"a,4", "4"},                {"-3", "-3"},        {" 5", "5"},       {"5 ", ""},
      {"1..3,2..4", "1,2,3,4"},    {"4,,2,", "2,4"},    {"0..2", ""},      {"3..3", "3"},
      {"", ""},            {"2..3..4", ""},   {"12,3,7", "3,7,12"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TMatItemPagesSet(c.text).asString(), c.expected) << c.text;
  }
  // The widest range still taken, and one page more: skipped.
  EXPECT_EQ(TMatItemPagesSet("1..10000").count(), 10000);
  EXPECT_EQ(TMatItemPagesSet("1..10001").count(), 0);
  // A range far past the widest allowed width is skipped the same way, not cut down to the limit.
  EXPECT_EQ(TMatItemPagesSet("1..2000000000").count(), 0);
}

TEST(MatItemPagesSetTest, AddsMergeAndStaySorted) {
  TMatItemPagesSet set;
  set.add("5");
  set.add("3..4");
  set.add("4,5");
  EXPECT_EQ(set.asString(), "3,4,5");
  set.add("1..8");
  EXPECT_EQ(set.asString(), "1,2,3,4,5,6,7,8");
  set.add(0);
  set.add(-2);
  // After 0 and -2 are added, get(0) is the smallest page. An index below zero or equal to count()
  // gives 0.
  EXPECT_EQ(set.get(0), -2);
  EXPECT_EQ(set.get(-1), 0);
  EXPECT_EQ(set.get(set.count()), 0);

  TMatItemPagesSet other("20,21");
  // assign merges into the set rather than replacing it. other keeps 20 and 21 beside the ten
  // pages of set, and assign(nullptr) leaves it unchanged, hence count() + 2.
  other.assign(&set);
  other.assign(nullptr);
  EXPECT_EQ(other.count(), set.count() + 2);
}

TEST(MatItemPagesSetTest, ExistsAndIntersection) {
  TMatItemPagesSet set("10");
  EXPECT_TRUE(set.exists(10));
  EXPECT_FALSE(set.exists(9));
  // intersection accepts the interval in either order and is true when any held page lies inside
  // it. Unlike a page text, a very wide interval is not limited.
  const struct {
    TPageInterval interval;
    bool expected;
  } cases[] = {{{8, 12}, true}, {{12, 8}, true}, {{11, 12}, false}, {{10, 10}, true}, {{1, 2000000000}, true},
               {{-5, 9}, false}};
  for (const auto& c : cases) EXPECT_EQ(set.intersection(c.interval), c.expected) << c.interval[0];
  EXPECT_FALSE(TMatItemPagesSet().intersection({1, 100}));
}

TEST(MatItemPagesSetTest, ManyRangesStayBounded) {
  // A hostile page text of many disjoint ranges stops at the set's limit.
  std::string text;
  // Forty disjoint ranges of 10000 pages each, 400000 pages in all; the set is expected to stop at
  // exactly kMaxPages.
  for (int start = 1; start < 400000; start += 10000) text += std::to_string(start) + ".." + std::to_string(start + 9999) + ",";
  TMatItemPagesSet set(text);
  EXPECT_EQ(set.count(), static_cast<int>(TMatItemPagesSet::kMaxPages));
  // Repeating a range already held is cheap and changes nothing.
  std::string repeated;
  // Two thousand copies of one range still give that range's 10000 pages.
  for (int i = 0; i < 2000; ++i) repeated += "1..10000,";
  TMatItemPagesSet same(repeated);
  EXPECT_EQ(same.count(), 10000);
}

}  // namespace
}  // namespace catalog
