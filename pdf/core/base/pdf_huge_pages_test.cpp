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

TEST(HugePages, ReleasingZeroesTheWholePiecesOnly) {
  std::vector<uint8_t> heap(4 * kHugePageBytes, 0x5A);
  uint8_t* data = heap.data() + 1000;
  const size_t bytes = 2 * kHugePageBytes + 5000;
  ReleaseHugePages(data, bytes);
  ReleaseHugePages(heap.data(), 100);  // too small: nothing happens
  const uintptr_t from = reinterpret_cast<uintptr_t>(data);
  const uintptr_t start = (from + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
  const uintptr_t end = (from + bytes) / kHugePageBytes * kHugePageBytes;
  size_t zeros = 0;
  for (size_t i = 0; i < heap.size(); ++i) {
    const uintptr_t at = reinterpret_cast<uintptr_t>(heap.data() + i);
    const bool released = at >= start && at < end;
    if (released) {
      zeros += heap[i] == 0;
    } else if (heap[i] != 0x5A) {
      FAIL() << "byte " << i << " changed outside the released pieces";
    }
  }
  EXPECT_EQ(zeros, size_t(end - start));
  EXPECT_GE(end - start, kHugePageBytes);
}

}  // namespace
}  // namespace pdf
