#pragma once
// The standard strings of the Compact Font Format: string IDs 0 to 390 name
// these strings; IDs from 391 on index a font's own String INDEX.

#include <string_view>

#include "pdf/fonts/cff_index.h"

namespace pdf {

inline constexpr int kCFFStandardStringCount = 391;

// The standard string of SID 0..390 (".notdef" for 0); empty otherwise.
std::string_view CFFStandardString(int SID);

// The string of a SID: a standard string, else the object SID - 391 of a
// font's String INDEX; empty beyond both.
inline std::string_view CFFString(int SID, const TCFFIndexView& Strings) {
  if (SID < kCFFStandardStringCount) return CFFStandardString(SID);
  return Strings.Object(static_cast<size_t>(SID - kCFFStandardStringCount));
}

}  // namespace pdf
