/*
 * Reads CFF INDEX structures through a view that keeps the data and the position of the offset
 * array, and decodes an object's two offsets only when that object is asked for. Open resets the
 * view and fixes the count, the offset size and the end. ReadCFFIndex opens such a view and copies
 * every object's view into a vector.
 */
#include "pdf/fonts/cff_index.h"

#include <cstdint>

namespace pdf {

namespace {

// A big-endian value of Size bytes; callers keep At + Size within the offset array that Open
// checked.
uint32_t ReadOffset(std::string_view Data, size_t At, size_t Size) {
  const auto* p = reinterpret_cast<const uint8_t*>(Data.data() + At);
  switch (Size) {
    case 1: return p[0];
    case 2: return (uint32_t{p[0]} << 8) | p[1];
    case 3: return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
    default: return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
  }
}

}  // namespace

bool TCFFIndexView::Open(std::string_view Data, size_t Offset) {
  *this = TCFFIndexView();
  FData = Data;
  FEnd = Data.size();
  if (Offset > Data.size() || Data.size() - Offset < 2) return false;
  const size_t count = (size_t{static_cast<uint8_t>(Data[Offset])} << 8) | static_cast<uint8_t>(Data[Offset + 1]);
  if (count == 0) {
    FEnd = Offset + 2;
    return true;
  }
  if (Data.size() - Offset < 3) return false;
  const size_t offSize = static_cast<uint8_t>(Data[Offset + 2]);
  if (offSize < 1 || offSize > 4) return false;
  const size_t offsets = Offset + 3;
  // All count + 1 offsets must fit; dividing rather than multiplying keeps the test from
  // overflowing.
  if ((Data.size() - offsets) / offSize < count + 1) return false;
  FCount = count;
  FOffSize = offSize;
  FOffsets = offsets;
  // Offsets count from 1, so FBase is one byte before the first object, and an offset of 1 lands
  // just after the array.
  FBase = offsets + (count + 1) * offSize - 1;
  FEnd = At(count);
  return true;
}

// The data position of offset slot Slot, clipped to the data.
size_t TCFFIndexView::At(size_t Slot) const {
  const uint32_t off = ReadOffset(FData, FOffsets + Slot * FOffSize, FOffSize);
  // An offset of 0 is taken as 1, the first object's start.
  if (off == 0) return FBase + 1;
  const size_t pos = FBase + off;
  return pos > FData.size() ? FData.size() : pos;
}

std::string_view TCFFIndexView::Object(size_t Index) const {
  if (Index >= FCount) return {};
  const size_t start = At(Index);
  const size_t end = At(Index + 1);
  return end > start ? FData.substr(start, end - start) : std::string_view();
}

TCFFIndex ReadCFFIndex(std::string_view Data, size_t Offset) {
  TCFFIndex index;
  TCFFIndexView view;
  // A failed Open leaves a count of 0 and an End, so the result still has an End but no objects.
  index.Valid = view.Open(Data, Offset);
  index.End = view.End();
  index.Objects.reserve(view.Count());
  for (size_t i = 0; i < view.Count(); ++i) index.Objects.push_back(view.Object(i));
  return index;
}

}  // namespace pdf
