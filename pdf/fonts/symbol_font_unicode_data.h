// The Unicode character each code of a Windows symbol font shows, generated
// by tools/gen-symbol-font-tables; 0 where the font has no symbol.
#pragma once

#include <cstdint>

namespace pdf::symbol_font_data {

extern const uint32_t kWingdingsUnicode[256];
extern const uint32_t kWingdings2Unicode[256];
extern const uint32_t kWingdings3Unicode[256];
extern const uint32_t kWebdingsUnicode[256];

}  // namespace pdf::symbol_font_data
