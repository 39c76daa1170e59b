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

// An INDEX read on demand: the header and the offset array are checked when
// it is opened; each object's two offsets are read when it is asked for.
class TCFFIndexView {
 public:
  // False when the header or the offset array does not fit Data.
  bool Open(std::string_view Data, size_t Offset);
  size_t Count() const { return FCount; }
  // The object at Index, clipped to the data; empty outside 0..Count-1.
  std::string_view Object(size_t Index) const;
  // The offset just after the INDEX.
  size_t End() const { return FEnd; }

 private:
  size_t At(size_t Slot) const;

  std::string_view FData;
  size_t FCount = 0;
  size_t FOffSize = 0;
  size_t FOffsets = 0;  // position of the offset array
  size_t FBase = 0;     // position before the first object (offsets count from 1)
  size_t FEnd = 0;
};

// Reads the INDEX at Offset of Data.
TCFFIndex ReadCFFIndex(std::string_view Data, size_t Offset);

}  // namespace pdf
