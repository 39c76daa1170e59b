#include "pdf/core/base/pdf_huge_pages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace pdf {
namespace {

TEST(HugePages, AdvisingKeepsTheBytesOfAnyRange) {
  // Heap memory aligned to nothing in particular; ranges large and small,
  // and none at all.
  std::vector<uint8_t> heap(3 * kHugePageBytes + 777);
  for (size_t i = 0; i < heap.size(); ++i) heap[i] = uint8_t(i * 31);
  AdviseHugePages(heap.data() + 3, heap.size() - 3);
  AdviseHugePages(heap.data(), 100);
  AdviseHugePages(heap.data() + 1, kHugePageBytes);
  AdviseHugePages(nullptr, kHugePageBytes * 4);
  for (size_t i = 0; i < heap.size(); i += 4093) ASSERT_EQ(heap[i], uint8_t(i * 31));
  // Memory advised before its first write takes the writes as usual.
  std::vector<uint8_t> fresh;
  fresh.reserve(2 * kHugePageBytes + 5);
  AdviseHugePages(fresh.data(), fresh.capacity());
  fresh.assign(2 * kHugePageBytes + 5, 0xA5);
  EXPECT_EQ(fresh.back(), 0xA5);
  EXPECT_EQ(fresh[kHugePageBytes], 0xA5);
}

}  // namespace
}  // namespace pdf
