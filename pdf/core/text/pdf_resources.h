#pragma once
// The engine's numbered resources, compiled into the program: the predefined
// CMap programs (11001-11165), the CID-to-Unicode tables of the code pages
// 932, 936, 949 and 950 (11932, 11936, 11949, 11950), the glyph list (15902)
// and the dingbats font (15903). Each is stored zlib-compressed in one pack
// that tools/gen-pdf-resources writes to pdf/core/text/data/engine_resources.pack.
// The data are constant; any thread may read them.

#include <stdexcept>
#include <string>
#include <string_view>

namespace pdf {

// A resource number that the pack does not hold.
class EResNotFound : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The compressed bytes of a resource (a zlib stream); empty when the pack
// does not hold the number.
std::string_view FindEngineResource(int Number);

// The inflated bytes of a resource; raises EResNotFound for a missing number.
std::string LoadEngineResource(int Number);

}  // namespace pdf
