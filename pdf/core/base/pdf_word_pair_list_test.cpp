/*
 * Tests that lookups succeed only once the keys are sorted, that Find tells a stored 0 from a
 * missing key, and that the arrays grow past their first 1000 slots.
 */
#include "pdf/core/base/pdf_word_pair_list.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>

namespace pdf {
namespace {

TEST(WordPairListTest, LookupNeedsSortedKeys) {
  TZJQWordPairList list;
  list.Add(5, 50);
  list.Add(3, 30);
  list.Add(9, 90);
  // With keys 5, 3, 9 unsorted, the search probes index 1 (key 3, not less than 3), then index 0
  // (key 5). It stops at index 0 and reports no match, though 3 is stored.
  EXPECT_EQ(list.GetValue(3), 0);
  EXPECT_FALSE(list.Found());
  list.Sort();
  EXPECT_EQ(list.GetValue(3), 30);
  EXPECT_TRUE(list.Found());
  EXPECT_EQ(list.GetValue(9), 90);
  EXPECT_EQ(list.GetValue(4), 0);
  EXPECT_FALSE(list.Found());
  EXPECT_EQ(list.GetValue(65535), 0);
  EXPECT_FALSE(list.Found());
  // Find tells a stored 0 from a missing key, and leaves Found alone.
  list.Add(7, 0);
  list.Sort();
  EXPECT_EQ(list.Find(7), std::optional<uint16_t>(0));
  EXPECT_EQ(list.Find(8), std::nullopt);
  EXPECT_EQ(list.Find(9), std::optional<uint16_t>(90));
  EXPECT_FALSE(list.Found());
}

TEST(WordPairListTest, GrowsPastItsFirstThousandAndSortsLargeTables) {
  TZJQWordPairList list;
  std::mt19937 rng(7);
  std::vector<uint16_t> keys(5000);
  // From i = 42 on, i * 13 + 65000 exceeds 65535 and wraps. Since 13 is odd, the 5000 values stay
  // distinct modulo 65536.
  for (size_t i = 0; i < keys.size(); ++i) keys[i] = static_cast<uint16_t>(i * 13 + 65000);  // wraps
  std::shuffle(keys.begin(), keys.end(), rng);
  for (const uint16_t k : keys) list.Add(k, static_cast<uint16_t>(k ^ 0x5A5A));
  EXPECT_EQ(list.Count(), 5000);
  list.Sort();
  for (const uint16_t k : keys) {
    ASSERT_EQ(list.GetValue(k), static_cast<uint16_t>(k ^ 0x5A5A));
    ASSERT_TRUE(list.Found());
  }
}

}  // namespace
}  // namespace pdf
