#pragma once
// The INDEX structure of the Compact Font Format: a 16-bit count, an offset
// size of 1 to 4 bytes, count + 1 offsets and the objects they delimit.
// Counts and offsets are checked against the data: an offset array that
// does not fit makes an empty INDEX, objects are clipped to the data, and an
// object whose end offset lies before its start is empty.

#include <cstddef>
#include <string_view>
#include <vector>

namespace pdf {

struct TCFFIndex {
  std::vector<std::string_view> Objects;  // views into the data
  size_t End = 0;                         // offset just after the INDEX
  bool Valid = false;                     // the header and offsets fit the data
};

// Reads the INDEX at Offset of Data.
TCFFIndex ReadCFFIndex(std::string_view Data, size_t Offset);

}  // namespace pdf
