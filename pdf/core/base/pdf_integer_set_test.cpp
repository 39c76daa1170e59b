#include "pdf/core/base/pdf_integer_set.h"

#include <gtest/gtest.h>

namespace pdf {
namespace {

TEST(IntegerSetTest, AddUniqueContainsClear) {
  TZJQSortedUniqueIntegerList set;
  EXPECT_TRUE(set.AddUnique(7));
  EXPECT_FALSE(set.AddUnique(7));
  EXPECT_TRUE(set.AddUnique(70000));
  EXPECT_TRUE(set.Contains(70000));
  EXPECT_FALSE(set.Contains(70001));
  // Negative numbers are distinct members (taken as unsigned 32-bit values).
  EXPECT_TRUE(set.AddUnique(-1));
  EXPECT_FALSE(set.AddUnique(-1));
  EXPECT_FALSE(set.Contains(INT32_MAX));
  set.Clear();
  EXPECT_FALSE(set.Contains(7));
  EXPECT_TRUE(set.AddUnique(7));
}

// Numbers scattered over the whole range cost memory per member only.
TEST(IntegerSetTest, ScatteredNumbers) {
  TZJQSortedUniqueIntegerList set;
  for (int64_t i = 0; i < 65536; ++i) ASSERT_TRUE(set.AddUnique(static_cast<int32_t>(i * 65537)));
  EXPECT_EQ(set.Count(), 65536u);
  for (int64_t i = 0; i < 65536; ++i) ASSERT_TRUE(set.Contains(static_cast<int32_t>(i * 65537)));
  EXPECT_FALSE(set.Contains(65536));
}

}  // namespace
}  // namespace pdf
