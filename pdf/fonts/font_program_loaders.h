// Loaders of the font programs that are not TrueType: Type 1 (FontFile, or
// a PostScript font program found in FontFile2/FontFile3), CFF (FontFile3,
// OpenType fonts with a 'CFF ' table, installed CFF fonts) and Type 3 fonts.
// The font analysis calls them and hands the rasterizer they make to the
// font's record; it never needs the decoder classes themselves.
//
// Each loader returns a rasterizer, or null when the program cannot be used
// (then the analysis falls back to an installed font). A loader never
// raises on bad data.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "pdf/core/objects/pdf_objects.h"
#include "pdf/core/text/pdf_encoding.h"
#include "pdf/fonts/font_rasterizer.h"

namespace pdf {

// A loaded PostScript-outline program.
struct TPDFLoadedFontProgram {
  // Null: the program did not load.
  std::unique_ptr<TPDFFontRasterizer> Rasterizer;
  // The program's built-in encoding (glyph name per code; StandardEncoding
  // names when the program gives none). Read only when Rasterizer is set.
  TPDFCharsetNames Encoding;
  // Whether the program addresses its glyphs by CID (a CID-keyed CFF or
  // Type 1 program) rather than by glyph name.
  bool CIDKeyed = false;
  // Why the program could not be used (diagnostics), when Rasterizer is null.
  std::string Error;
};

// A Type 1 program in a FontFile stream: Length1 (clear text), Length2
// (encrypted part) and Length3 of the stream dictionary, resolved through
// Hooks.OnFindObject; the data decoded through its filters (between the
// decrypt hooks when StreamOrRef is a reference). Null rasterizer when the
// lengths are unusable or the encrypted part does not decode.
TPDFLoadedFontProgram LoadType1FontFile(TPDFObject* StreamOrRef, const TPDFFontHooks& Hooks);

// A Type 1 program held in bytes (PFB segments, or clear text followed by
// eexec data), as found in a FontFile2/FontFile3 stream whose first 100
// bytes contain "!PS-AdobeFont".
TPDFLoadedFontProgram LoadType1Program(const std::string& Program, const TPDFFontHooks& Hooks);

// A bare CFF program, or an OpenType font whose outlines are a 'CFF '
// table; the rasterizer keeps the bytes.
TPDFLoadedFontProgram LoadCFFProgram(std::string Program, const TPDFFontHooks& Hooks);

// Whether Program is an sfnt (OpenType) font whose table directory lists a
// 'CFF ' table: its outlines are for LoadCFFProgram, whatever stream of the
// font descriptor holds it.
bool IsOpenTypeCFFProgram(std::string_view Program);

// The formats of embedded font programs, told apart by their first bytes.
enum class TPDFFontProgramFormat {
  Unknown,
  Type1,        // PFB segments or PostScript clear text
  CFF,          // a bare CFF program (major version 1)
  TrueType,     // an sfnt with TrueType outlines, or a collection
  OpenTypeCFF,  // an sfnt whose outlines are a 'CFF ' table
};

// The format of Program, whatever stream of the font descriptor held it:
// writers put CFF into FontFile and FontFile2, and TrueType into FontFile3
// under any subtype.
TPDFFontProgramFormat DetectFontProgram(std::string_view Program);

// A Type 3 font from its font dictionary (FontMatrix, CharProcs,
// Resources). The dictionary must outlive the rasterizer (it belongs to the
// document). Null when the dictionary is unusable.
std::unique_ptr<TPDFFontRasterizer> LoadType3Font(TPDFDictionary* FontDict, const TPDFFontHooks& Hooks);

// Whether the loaders above are available in this build (false while only
// the fallbacks exist; the analysis then substitutes installed fonts).
bool FontProgramLoadersAvailable();

}  // namespace pdf
