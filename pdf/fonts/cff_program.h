#pragma once
// Reads a Compact Font Format program: header, the Name, Top DICT, String
// and Global Subr INDEXes, then for each Top DICT its charset, encoding,
// CharStrings, Private DICT with local Subrs and, for CID-keyed fonts,
// FDSelect and the FDArray with each font DICT's Subrs. The DICTs are
// rewritten as dictionary text and parsed with the caller's object store.
//
// All offsets count from the start of Data (the program's header); every
// offset and count is checked against Data. The charstrings and subroutines
// end up as views into Data, which the caller keeps alive.

#include <array>
#include <cstdint>
#include <string_view>

#include "pdf/core/text/pdf_encoding.h"

namespace pdf {

class TCharstringFont;
class TPDFStructure;

struct TCFFFontInfo {
  bool IsCIDFont = false;
  // The FontMatrix found (Top DICT, else the last font DICT that has one).
  bool HasFontMatrix = false;
  std::array<double, 6> FontMatrix = {0.001, 0, 0, 0.001, 0, 0};
  // The built-in encoding, filled unless the program names the Expert
  // encoding, which leaves it as it is; must be set by the caller.
  TPDFCharsetNames* Encoding = nullptr;
};

// The offset of the "CFF " table in an OpenType font (an sfnt beginning
// "OTTO"), or -1 when there is none inside Data.
int64_t FindOpenTypeCFFTable(std::string_view Data);

// Fills Font (charstring type 2) and Info from the program; false when Data
// holds no Top DICT with charstrings.
bool ReadCFFProgram(std::string_view Data, bool ForceCIDFont, TPDFStructure& Store, TCharstringFont& Font,
                    TCFFFontInfo& Info);

}  // namespace pdf
