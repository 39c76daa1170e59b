#include "pdf/core/base/pdf_huge_pages.h"

#include <sys/mman.h>

#include <cstdint>

namespace pdf {

void AdviseHugePages(void* Data, size_t Bytes) {
#ifdef MADV_HUGEPAGE
  const uintptr_t from = reinterpret_cast<uintptr_t>(Data);
  if (!Data || Bytes < kHugePageBytes || from > UINTPTR_MAX - Bytes) return;
  const uintptr_t start = (from + kHugePageBytes - 1) & ~uintptr_t(kHugePageBytes - 1);
  const uintptr_t end = (from + Bytes) & ~uintptr_t(kHugePageBytes - 1);
  if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#else
  (void)Data;
  (void)Bytes;
#endif
}

void ReleaseHugePages(void* Data, size_t Bytes) {
  const uintptr_t from = reinterpret_cast<uintptr_t>(Data);
  if (!Data || Bytes < kHugePageBytes || from > UINTPTR_MAX - Bytes) return;
  const uintptr_t start = (from + kHugePageBytes - 1) & ~uintptr_t(kHugePageBytes - 1);
  const uintptr_t end = (from + Bytes) & ~uintptr_t(kHugePageBytes - 1);
  if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_DONTNEED);
}

}  // namespace pdf
