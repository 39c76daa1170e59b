#pragma once
// The engine's dynamic byte array: binary data that is not text (digests,
// chunks read from a buffer, sets of byte values).

#include <cstdint>
#include <vector>

namespace pdf {

using TZJQByteArray = std::vector<uint8_t>;

}  // namespace pdf
