#pragma once
// Reads a Compact Font Format program: header, the Name, Top DICT, String
// and Global Subr INDEXes, then for each Top DICT its charset, encoding,
// CharStrings and, for CID-keyed fonts, FDSelect and the FDArray; the
// Private DICTs with the local Subrs of the Top DICT and of each font DICT
// on demand. The DICTs are rewritten as dictionary text and parsed with the
// caller's object store.
//
// All offsets count from the start of Data (the program's header); every
// offset and count is checked against Data. The charstrings and subroutines
// end up as views into Data, which the caller keeps alive.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "pdf/core/text/pdf_encoding.h"

namespace pdf {

class TCharstringFont;
class TPDFDictionary;
class TPDFStructure;

// The DICTs whose Private DICTs give a loaded program's local subroutines,
// read when a glyph is first interpreted (ReadCFFLocalSubrs), not at load:
// the Top DICT and, for a CID-keyed font, each font DICT of the FDArray
// (null where one did not parse). The DICTs belong to the caller's store.
struct TCFFLocalSubrs {
  bool Pending = false;
  TPDFDictionary* Top = nullptr;
  bool CIDKeyed = false;
  std::vector<TPDFDictionary*> FontDicts;
};

struct TCFFFontInfo {
  bool IsCIDFont = false;
  // The FontMatrix found (Top DICT, else the last font DICT that has one).
  bool HasFontMatrix = false;
  std::array<double, 6> FontMatrix = {0.001, 0, 0, 0.001, 0, 0};
  // The built-in encoding, filled unless the program names the Expert
  // encoding, which leaves it as it is; must be set by the caller.
  TPDFCharsetNames* Encoding = nullptr;
  // Where the local subroutines are; Font's Subrs and FDSubrs stay empty
  // until they are read.
  TCFFLocalSubrs LocalSubrs;
};

// The offset of the "CFF " table in an OpenType font (an sfnt beginning
// "OTTO"), or -1 when there is none inside Data.
int64_t FindOpenTypeCFFTable(std::string_view Data);

// Fills Font (charstring type 2) and Info from the program, all but the
// local subroutines; false when Data holds no Top DICT with charstrings.
bool ReadCFFProgram(std::string_view Data, bool ForceCIDFont, TPDFStructure& Store, TCharstringFont& Font,
                    TCFFFontInfo& Info);

// Fills Font's Subrs and, for a CID-keyed font, FDSubrs from the Private
// DICTs of Subrs (which Info.LocalSubrs of the same Data and Store gave).
void ReadCFFLocalSubrs(std::string_view Data, TPDFStructure& Store, const TCFFLocalSubrs& Subrs, TCharstringFont& Font);

}  // namespace pdf
