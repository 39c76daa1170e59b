/*
 * Finds the glyphs of a charstring font by name or CID. Names come from Names or, once string IDs
 * are given, from the CFF strings on each request. The first lookup builds a hash index from name
 * or CID to glyph position, and it is reused until InvalidateIndex or UseGlyphStringIDs clears the
 * flag. FindGlyph tries an exact match, then for "GID:" names the "CID:" name with the same
 * digits, then the digits as a position.
 */
#include "pdf/fonts/charstring_font.h"

#include <charconv>

#include "pdf/fonts/cff_standard_strings.h"

namespace pdf {

namespace {

// The number of a canonical decimal text (no sign, no leading zeros), or -1.
int64_t CanonicalNumber(std::string_view Digits) {
  // Ten digits at most, so the value fits without overflow; leading zeros are refused, so
  // "CID:007" never matches CID 7.
  if (Digits.empty() || Digits.size() > 10 || (Digits.size() > 1 && Digits[0] == '0')) return -1;
  int64_t value = 0;
  for (const char c : Digits) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

constexpr std::string_view kCIDPrefix = "CID:";
constexpr std::string_view kGIDPrefix = "GID:";

}  // namespace

std::string TCharstringFont::GlyphName(int Index) const {
  if (Index < 0 || Index >= GlyphCount()) return std::string();
  if (IsCIDKeyed) {
    if (static_cast<size_t>(Index) >= CIDs.size()) return std::string();
    // CIDs may be shorter than the glyph count; such glyphs have no name.
    return std::string(kCIDPrefix) + std::to_string(CIDs[static_cast<size_t>(Index)]);
  }
  return static_cast<size_t>(Index) < NameCount() ? std::string(NameAt(static_cast<size_t>(Index))) : std::string();
}

std::string_view TCharstringFont::NameAt(size_t Index) const {
  if (FNameSIDs.empty()) return Names[Index];
  return CFFString(FNameSIDs[Index], FStrings);
}

void TCharstringFont::BuildIndex() const {
  FNameIndex.clear();
  FCIDIndex.clear();
  if (IsCIDKeyed) {
    FCIDIndex.reserve(CIDs.size());
    // emplace keeps the first entry, so a duplicate CID or name finds its lowest glyph.
    for (size_t i = 0; i < CIDs.size(); ++i) FCIDIndex.emplace(CIDs[i], static_cast<int>(i));
  } else {
    const size_t count = NameCount();
    FNameIndex.reserve(count);
    // The keys are views into Names or the string data, which must outlive the index.
    for (size_t i = 0; i < count; ++i) FNameIndex.emplace(NameAt(i), static_cast<int>(i));
  }
  FIndexBuilt = true;
}

int TCharstringFont::FindExact(std::string_view Name) const {
  if (!FIndexBuilt) BuildIndex();
  if (IsCIDKeyed) {
    if (Name.substr(0, kCIDPrefix.size()) != kCIDPrefix) return -1;
    const int64_t cid = CanonicalNumber(Name.substr(kCIDPrefix.size()));
    // Values above INT32_MAX cannot be a CID.
    if (cid < 0 || cid > INT32_MAX) return -1;
    const auto it = FCIDIndex.find(static_cast<int32_t>(cid));
    return it == FCIDIndex.end() ? -1 : it->second;
  }
  const auto it = FNameIndex.find(Name);
  return it == FNameIndex.end() ? -1 : it->second;
}

int TCharstringFont::FindGlyph(std::string_view Name) const {
  int index = FindExact(Name);
  if (index >= 0) return index;
  if (Name.substr(0, kGIDPrefix.size()) != kGIDPrefix) return -1;
  const std::string_view digits = Name.substr(kGIDPrefix.size());
  // "GID:12" becomes "CID:12", which only a CID-keyed font, or a glyph literally named so, can
  // match.
  index = FindExact(std::string(kCIDPrefix) + std::string(digits));
  if (index >= 0) return index;
  // The digits themselves as a position, read as the engine reads integers.
  int64_t position = 0;
  // from_chars accepts leading zeros and a minus sign, so "GID:007" gives position 7, while "-1"
  // fails the range check and trailing characters are refused.
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), position);
  if (ec != std::errc() || end != digits.data() + digits.size()) return -1;
  return position >= 0 && position < GlyphCount() ? static_cast<int>(position) : -1;
}

int TCharstringFont::FontDictOf(int Index) const {
  if (Index >= 0 && static_cast<size_t>(Index) < FDSelect.size()) return FDSelect[static_cast<size_t>(Index)];
  return -1;
}

}  // namespace pdf
