// The display tables of a font for text extraction: the ranges of a
// ToUnicode CMap program read as text, and the Unicode text of each code of
// a simple font from its glyph names and those ranges.
#pragma once

#include <string_view>

#include "pdf/core/text/pdf_encoding.h"
#include "pdf/fonts/font_collection_data.h"

namespace pdf {

// The bf (or cid) ranges and chars of a ToUnicode program. SingleByte
// receives whether the codespace's first code has two hex digits. Codes
// above 65535 are skipped; an array destination's range is clamped to
// 0..65535. Without a codespace of two codes there are no ranges.
TPDFCMap ParseToUnicodeRanges(std::string_view Text, bool& SingleByte);

// The text of each code 0..255: the glyph name's text, replaced by the
// units of every range containing the code (each unit increased by code -
// StartCode; a later range overrides an earlier one).
void ApplyToUnicodeRanges(const TPDFCMap& Ranges, const TPDFCharsetWide& GlyphTexts, TPDFCharsetWide& Result);

// The text of a code through the ranges: the first range containing it;
// empty when none does.
std::u16string RangeText(const TPDFCMap& Ranges, uint32_t Code, bool& Found);

}  // namespace pdf
