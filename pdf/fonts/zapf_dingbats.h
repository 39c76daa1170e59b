// The ZapfDingbats glyph names: their Unicode values (the ITC Zapf Dingbats
// glyph list) and the font's built-in encoding, with which a non-embedded
// ZapfDingbats is drawn by the dingbats program.
#pragma once

#include <cstdint>
#include <string_view>

#include "pdf/core/text/pdf_encoding.h"

namespace pdf {

// The Unicode value of a dingbats glyph name ("a1" is U+2701); 0 when the
// name is not in the list.
uint16_t ZapfDingbatsNameToUnicode(std::string_view Name);

// The built-in encoding: "space" at 32, "a1" at 33, ...; ".notdef" where
// the font has no glyph.
void GetZapfDingbatsEncoding(TPDFCharsetNames& Names);

namespace zapf_dingbats_data {

struct TDingbatsName {
  const char* Name;
  uint16_t Unicode;
};

inline constexpr int kDingbatsNameCount = 201;
// Sorted by name in byte order.
extern const TDingbatsName kDingbatsNames[kDingbatsNameCount];
// Glyph name per code, null where the encoding has none.
extern const char* const kDingbatsEncoding[256];

}  // namespace zapf_dingbats_data

}  // namespace pdf
