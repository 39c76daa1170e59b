/*
 * Looks up a dingbats glyph's Unicode value by binary search over the byte-ordered name table, and
 * fills a 256-code charset from the built-in encoding, using ".notdef" for null entries.
 */
#include "pdf/fonts/zapf_dingbats.h"

#include <algorithm>
#include <cstring>

namespace pdf {

using namespace zapf_dingbats_data;

uint16_t ZapfDingbatsNameToUnicode(std::string_view Name) {
  const TDingbatsName* end = kDingbatsNames + kDingbatsNameCount;
  const TDingbatsName* found = std::lower_bound(kDingbatsNames, end, Name,
                                                [](const TDingbatsName& a, std::string_view b) { return a.Name < b; });
  // lower_bound lands on the next greater name when Name is absent, so equality is checked before
  // returning.
  return found != end && Name == found->Name ? found->Unicode : 0;
}

void GetZapfDingbatsEncoding(TPDFCharsetNames& Names) {
  for (size_t code = 0; code < 256; ++code) Names[code] = kDingbatsEncoding[code] ? kDingbatsEncoding[code] : ".notdef";
}

}  // namespace pdf
