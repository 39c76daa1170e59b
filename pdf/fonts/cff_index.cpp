#include "pdf/fonts/cff_index.h"

#include <cstdint>

namespace pdf {

namespace {

uint32_t ReadOffset(std::string_view Data, size_t At, size_t Size) {
  uint32_t value = 0;
  for (size_t k = 0; k < Size; ++k) value = (value << 8) | static_cast<uint8_t>(Data[At + k]);
  return value;
}

}  // namespace

TCFFIndex ReadCFFIndex(std::string_view Data, size_t Offset) {
  TCFFIndex index;
  index.End = Data.size();
  if (Offset > Data.size() || Data.size() - Offset < 2) return index;
  const size_t count = (size_t{static_cast<uint8_t>(Data[Offset])} << 8) | static_cast<uint8_t>(Data[Offset + 1]);
  if (count == 0) {
    index.End = Offset + 2;
    index.Valid = true;
    return index;
  }
  if (Data.size() - Offset < 3) return index;
  const size_t offSize = static_cast<uint8_t>(Data[Offset + 2]);
  if (offSize < 1 || offSize > 4) return index;
  const size_t offsets = Offset + 3;
  if ((Data.size() - offsets) / offSize < count + 1) return index;
  const size_t base = offsets + (count + 1) * offSize - 1;  // offsets count from 1
  const auto at = [&](uint32_t off) -> size_t {
    if (off == 0) return base + 1;
    const size_t pos = base + off;
    return pos < base || pos > Data.size() ? Data.size() : pos;
  };
  index.Objects.reserve(count);
  size_t start = at(ReadOffset(Data, offsets, offSize));
  for (size_t i = 0; i < count; ++i) {
    const size_t end = at(ReadOffset(Data, offsets + (i + 1) * offSize, offSize));
    index.Objects.push_back(end > start ? Data.substr(start, end - start) : std::string_view());
    start = end;
  }
  index.End = start;
  index.Valid = true;
  return index;
}

}  // namespace pdf
