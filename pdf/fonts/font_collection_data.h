// One analysed font of a document, as the text showing reads it: widths,
// glyph names, CID data, metrics, display (Unicode) tables and the glyph
// rasterizer. The font collection makes one record per font resource and
// owns it; the analysis fills it once and nothing changes it afterwards.
//
// What the text showing takes from a record, per character code:
//   - simple font (IsComposite false): the code is one byte c; the advance
//     is Widths[c] (glyph units, divided by Rasterizer->FontMatrixScaling()
//     when that is neither 0 nor 1), the glyph is drawn with
//     Rasterizer->RenderToCanvas(..., Encoding[c], Enc). A non-embedded
//     "Type1" or "TrueType" font drawn with a TrueType rasterizer skips
//     codes named ".notdef".
//   - composite font: the codes come from TPDFFontCollection::GetCodeList;
//     the CID from the encoding CMap (ResourceCMapGetValue(GIDToCIDMap,
//     code)), the glyph index through CIDToGIDMap, the glyph name "GID:" +
//     number; the advance CIDWidths->Find(CID), else CIDWidths->Default();
//     vertical text (CIDEncoding ending in "-V") advances by DW2_w1 and
//     places glyphs DW2_v below the pen.
//   - both: no Rasterizer means nothing is drawn but the pen still moves.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "pdf/core/base/pdf_word_pair_list.h"
#include "pdf/core/text/pdf_cmap.h"
#include "pdf/core/text/pdf_encoding.h"
#include "pdf/fonts/font_rasterizer.h"

namespace pdf {

// Vertical metrics of a CID range (W2).
struct TPDFW2Entry {
  int32_t StartCID = 0;
  int32_t EndCID = 0;
  int32_t w1y = 0;
  int32_t v1x = 0;
  int32_t v1y = 0;
};

// A ToUnicode range for the display tables: each code from StartCode to
// EndCode maps to ResultCodes, every unit increased by (code - StartCode).
struct TPDFCMapEntry {
  uint16_t StartCode = 0;
  uint16_t EndCode = 0;
  std::vector<int32_t> ResultCodes;  // UTF-16 units
};
using TPDFCMap = std::vector<TPDFCMapEntry>;

// Character codes of a shown string of a composite font.
using TZerpaPDFCodeList = std::vector<uint16_t>;

// Widths of the CIDs of a CID font (from W, or a built-in table): a default
// width and per-CID widths; a CID listed twice keeps its first width. CIDs
// lie in 0..65535.
class TPDFCIDWidths {
 public:
  explicit TPDFCIDWidths(int32_t DefaultWidth = 1000) : FDefault(DefaultWidth) {}

  int32_t Default() const { return FDefault; }
  void SetDefault(int32_t Value) { FDefault = Value; }
  // Sets the width of a CID unless it has one already.
  void Add(uint32_t CID, int32_t Width);
  // The width of a CID; empty when the CID has none.
  std::optional<int32_t> Find(uint32_t CID) const;
  // The number of CIDs with a width of their own.
  size_t Count() const { return FWidths.size(); }

 private:
  int32_t FDefault;
  std::unordered_map<uint32_t, int32_t> FWidths;
};

// The font's bounding box: Left llx, Top ury, Right urx, Bottom lly.
struct TPDFFontBound {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

struct TPDFFontCollectionData {
  TPDFFontCollectionData();
  ~TPDFFontCollectionData();
  TPDFFontCollectionData(const TPDFFontCollectionData&) = delete;
  TPDFFontCollectionData& operator=(const TPDFFontCollectionData&) = delete;

  // Object number of the font resource (of the Type0 font for a composite
  // font); 0 for a font given as a direct dictionary.
  int32_t ObjNum = 0;
  // Widths of the 256 codes of a simple font, in glyph units.
  TPDFCharsetWidths Widths{};
  // Vertical metrics of CIDs without a W2 entry.
  int32_t DW2_v = 880;
  int32_t DW2_w1 = -1000;
  std::vector<TPDFW2Entry> W2;
  // BaseFont, or the substitute name chosen for a standard font.
  std::string FontName;
  // Null when none could be made, or when InstallFonts was off.
  std::unique_ptr<TPDFFontRasterizer> Rasterizer;
  // Glyph name of each code of a simple font.
  TPDFCharsetNames Encoding;
  bool IsComposite = false;
  // CID fonts: the CID widths; null for simple fonts.
  std::unique_ptr<TPDFCIDWidths> CIDWidths;
  double Ascent = 0;
  double Descent = 0;
  TPDFFontBound Bound;
  // Unicode text of each code of a simple font (text extraction).
  TPDFCharsetWide DisplayCSW;
  // ToUnicode ranges of a composite or code-addressed font (text extraction).
  TPDFCMap DisplayCS2;
  int32_t FirstChar = 0;
  int32_t LastChar = 255;
  // CID to glyph index (own, from a CIDToGIDMap stream), or a shared
  // CID-to-Unicode table of a CJK code page for a non-embedded CID font
  // (not owned). Null when neither.
  TZJQWordPairList* CIDToGIDMap = nullptr;
  bool HasOwnCIDToGIDMap = false;
  // The Type0 font's encoding CMap was embedded rather than named.
  bool EncodingBuiltIn = false;
  // Index of the encoding CMap in the collection's CMap list; -1 none.
  int32_t GIDToCIDMap = -1;
  // The parsed ToUnicode CMap; null when the font has none.
  std::unique_ptr<TVelcaniPDFLibraryCMap> ToUnicodeMap;
  // A composite font whose codes are single bytes.
  bool SingleByteCMap = false;
  // Name of the encoding CMap ("Identity-H", "90ms-RKSJ-H", ...).
  std::string CIDEncoding;
  // Registry-Ordering-Supplement ("Adobe-Japan1-6"); empty for simple fonts.
  std::string CIDSystemInfo;
  // A non-embedded CID font whose CIDSystemInfo is "Adobe-Identity-0".
  bool AdobeGIDType0 = false;
  // Handed to RenderToCanvas; always peStandard.
  TPDFEncodingVector Enc = TPDFEncodingVector::peStandard;
  // The bytes of FontDescriptor /Style /Panose.
  std::string Panose;
  // A font program was found in the file.
  bool Embedded = false;
  // BaseFont carries a subset prefix ("ABCDEF+").
  bool Subsetted = false;
  // Subtype of the analysed dictionary (for a composite font the
  // descendant's, e.g. "CIDFontType2").
  std::string SubType;

  // Diagnostics: why the font's program could not be used (empty when it
  // loaded or when there was none to load).
  std::string ProgramError;

 private:
  friend class TPDFFontCollection;
  std::unique_ptr<TZJQWordPairList> FOwnCIDToGIDMap;
};

}  // namespace pdf
