// Readers of the metrics and maps of CID fonts and simple-font encodings:
// the W and W2 arrays, a CIDToGIDMap stream, the CIDSystemInfo text and
// the /Differences of an encoding. All bounded on hostile input: CIDs are
// clamped to 0..65535, so no range can make a reader loop or allocate
// beyond that.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pdf/core/base/pdf_word_pair_list.h"
#include "pdf/core/objects/pdf_objects.h"
#include "pdf/core/text/pdf_encoding.h"
#include "pdf/fonts/font_collection_data.h"
#include "pdf/fonts/font_rasterizer.h"

namespace pdf {

inline constexpr uint32_t kMaxCID = 0xFFFF;

// The widths of a W array: "first [w w ...]" gives consecutive CIDs from
// first, "first last w" every CID of the range; each width round(Scale x
// value). Reading stops at the first element that fits neither form;
// references among the elements are resolved through Hooks. The default
// width is DefaultWidth.
std::unique_ptr<TPDFCIDWidths> ParseCIDWidths(const TPDFArray* W, int32_t DefaultWidth, double Scale,
                                              const TPDFFontHooks& Hooks);

// DW2 (two numbers) and W2 ("c [w1y v1x v1y ...]" and "cfirst clast w1y v1x
// v1y") of a CID font dictionary; references among the elements resolved.
void ReadVerticalMetrics(const TPDFDictionary* Dict, const TPDFFontHooks& Hooks, int32_t& DW2_v, int32_t& DW2_w1,
                         std::vector<TPDFW2Entry>& W2);

// A CIDToGIDMap stream's data: CID k maps to the big-endian 16-bit value at
// bytes 2k, 2k+1; at most 65,536 pairs.
std::unique_ptr<TZJQWordPairList> ReadCIDToGIDMapStream(const std::string& Data);

// "Registry-Ordering-Supplement" of a CIDSystemInfo dictionary; missing
// parts leave their place empty.
std::string CIDSystemInfoText(const TPDFDictionary* Info, const TPDFFontHooks& Hooks);

// Applies a /Differences array to glyph names: a number sets the next code,
// each name takes the next code; codes outside 0..255 are skipped.
void ApplyDifferences(const TPDFArray* Differences, const TPDFFontHooks& Hooks, TPDFCharsetNames& Names);

}  // namespace pdf
