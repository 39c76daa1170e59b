#pragma once
// The standard strings of the Compact Font Format: string IDs 0 to 390 name
// these strings; IDs from 391 on index a font's own String INDEX.

#include <string_view>

namespace pdf {

inline constexpr int kCFFStandardStringCount = 391;

// The standard string of SID 0..390 (".notdef" for 0); empty otherwise.
std::string_view CFFStandardString(int SID);

}  // namespace pdf
