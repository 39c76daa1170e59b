#pragma once
// Large working buffers: page bitmaps and page files kept in memory.
//
// Such a buffer is written from start to end once per page, and each of its
// memory pages costs a fault on first touch. Where the system gives
// transparent huge pages on request, asking for them makes that one fault
// per 2 MB instead of one per 4 KB; elsewhere the request changes nothing.

#include <cstddef>

namespace pdf {

// The size of a huge page; ranges smaller than this are left alone.
inline constexpr size_t kHugePageBytes = size_t{2} << 20;

// Asks for huge pages on the whole 2 MB pieces inside [Data, Data + Bytes)
// of this process's heap or mapped memory, before they are first written.
// The bytes themselves stay as they are.
void AdviseHugePages(void* Data, size_t Bytes);

// Gives the memory of the whole huge-page pieces inside [Data, Data + Bytes)
// back to the system; those bytes read as zeros afterwards. For a buffer
// being used up from its end (a bitmap written out row by row before it is
// thrown away), so that it and what is made of it are not held at once.
void ReleaseHugePages(void* Data, size_t Bytes);

}  // namespace pdf
