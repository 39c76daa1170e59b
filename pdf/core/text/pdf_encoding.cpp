/*
 * Answers glyph-name questions for simple PDF fonts. It fills the 256 glyph names of the built-in
 * encodings from the generated tables, turns glyph names into Unicode values through an engine
 * resource, and maps names to WinAnsi bytes and to standard-font widths. It also lists and caches
 * the installed font families per character set. The Latin and Symbol tables are searched by
 * binary search, so they must stay sorted by name in byte order. The resource-backed data is
 * loaded lazily into function-local statics.
 */
#include "pdf/core/text/pdf_encoding.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "pdf/core/text/pdf_encoding_data.h"
#include "pdf/core/base/pdf_number_text.h"
#include "pdf/core/text/pdf_resources.h"
#include "pdf/core/base/pdf_string_list.h"
#include "pdf/core/base/pdf_text_helpers.h"
#include "pdf/sysfont/system_fonts.h"

namespace pdf {

using namespace encoding_data;

namespace {

// Index into kLatinGlyphs (sorted by name in byte order), or -1.
int LatinIndexOf(std::string_view Name) {
  // lower_bound over std::string_view compares bytes the way strcmp does, which matches the
  // table's byte-order sort. An unsorted table would make lookups miss existing names.
  const auto* end = kLatinGlyphs + kLatinGlyphCount;
  const auto* it = std::lower_bound(kLatinGlyphs, end, Name,
                                    [](const TLatinGlyph& g, std::string_view n) { return std::string_view(g.Name) < n; });
  return it != end && std::string_view(it->Name) == Name ? int(it - kLatinGlyphs) : -1;
}

int SymbolIndexOf(std::string_view Name) {
  const auto* end = kSymbolGlyphs + kSymbolGlyphCount;
  const auto* it = std::lower_bound(kSymbolGlyphs, end, Name,
                                    [](const TSymbolGlyph& g, std::string_view n) { return std::string_view(g.Name) < n; });
  return it != end && std::string_view(it->Name) == Name ? int(it - kSymbolGlyphs) : -1;
}

// The inflated glyph list, loaded once.
const std::string& GlyphList() {
  // A function-local static is initialized once, even when several threads call at the same time.
  static const std::string list = LoadEngineResource(15902);
  return list;
}

bool AllDigits(std::string_view S) {
  return !S.empty() && std::all_of(S.begin(), S.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

// ------------------------------------------------------ encodings and names

void GetEncodingGlyphNames(TPDFEncodingVector Vector, TPDFCharsetNames& Names) {
  switch (Vector) {
    case TPDFEncodingVector::peStandard:
    case TPDFEncodingVector::peMacRoman:
    case TPDFEncodingVector::peWinAnsi:
    case TPDFEncodingVector::pePDFDoc: {
      // Names start empty so that the second loop can tell which codes no glyph claimed.
      Names.fill(std::string());
      for (const auto& g : kLatinGlyphs) {
        const int code = Vector == TPDFEncodingVector::peStandard   ? g.StandardCode
                         : Vector == TPDFEncodingVector::peMacRoman ? g.MacRomanCode
                         : Vector == TPDFEncodingVector::peWinAnsi  ? g.WinAnsiCode
                                                                    : g.PDFDocCode;
        // -1 marks a glyph the encoding lacks, and the range check skips it.
        if (code >= 0 && code < 256) Names[size_t(code)] = g.Name;
      }
      for (int code = 0; code < 256; ++code) {
        std::string& name = Names[size_t(code)];
        if (!name.empty()) continue;
        if (Vector == TPDFEncodingVector::peWinAnsi) {
          // Defaults for unclaimed WinAnsi codes, for example code 160 gives "space" and code 200
          // gives "bullet".
          name = code < 33 ? ".notdef" : code == 160 ? "space" : code == 173 ? "hyphen" : "bullet";
        } else if (Vector == TPDFEncodingVector::peMacRoman && code == 202) {
          name = "space";
        } else {
          name = ".notdef";
        }
      }
      break;
    }
    case TPDFEncodingVector::peMacExpertEncoding:
      Names.fill(".notdef");
      // MacExpert starts with ".notdef" everywhere, and its glyphs overwrite their codes.
      for (const auto& g : kMacExpertGlyphs) Names[size_t(g.Code)] = g.Name;
      break;
    case TPDFEncodingVector::peSymbol:
      // Symbol codes that no glyph claims stay empty.
      Names.fill(std::string());
      for (const auto& g : kSymbolGlyphs) Names[size_t(g.Code)] = g.Name;
      break;
    default:
      Names.fill(".notdef");
      break;
  }
}

void GetSymbolUnicodeNames(TPDFEncodingVector Vector, TPDFCharsetNames& Names) {
  Names.fill(std::string());
  if (Vector != TPDFEncodingVector::peSymbol) return;
  for (const auto& g : kSymbolGlyphs) {
    char text[8];
    // "U+", four hex digits and the terminating NUL fill 7 of the 8 bytes. A uint16_t value never
    // needs more than four digits.
    std::snprintf(text, sizeof text, "U+%04X", unsigned(g.Unicode));
    Names[size_t(g.Code)] = text;
  }
}

uint16_t GlyphNameToUnicode(std::string_view Name) {
  if (Name.empty()) return 0;
  uint16_t result = 0;
  const std::string& list = GlyphList();
  const uint8_t first = uint8_t(Name[0]);
  // The list starts with 58 three-byte offsets, one for each first byte from 'A' to 'z'. 58×3
  // gives the 174-byte minimum.
  if (first >= 0x41 && first <= 0x7A && list.size() >= 174) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(list.data());
    // For example, 'C' selects slot (0x43-0x41)×3=6.
    const size_t slot = size_t(first - 0x41) * 3;
    // The offset is stored as 24 bits, little-endian.
    size_t pos = (size_t(p[slot]) | size_t(p[slot + 1]) << 8 | size_t(p[slot + 2]) << 16);
    pos = pos > 0 ? pos - 1 : 0;  // stored 1-based
    while (pos < list.size()) {
      // Each entry is a length byte, the name bytes and a two-byte little-endian value. An entry
      // that would run past the list ends the search.
      const size_t len = p[pos];
      if (pos + 1 + len + 2 > list.size()) break;
      const std::string_view name(list.data() + pos + 1, len);
      if (len == Name.size()) {
        if (name == Name) {
          result = uint16_t(p[pos + 1 + len] | p[pos + 2 + len] << 8);
          break;
        }
        // A same-length name with another first letter means this letter's group has ended.
        if (name[0] != Name[0]) break;
      }
      pos += 1 + len + 2;
    }
  }
  // The "C"-and-digits form replaces any list result: "C65" gives 65.
  if (Name.size() > 1 && Name[0] == 'C' && AllDigits(Name.substr(1))) {
    result = uint16_t(StrToIntDefA(Name.substr(1), 0));
  }
  return result;
}

std::string UnicodeToGlyphName(uint16_t Code) {
  // These are linear scans, and the Latin table wins over the Symbol table when both contain the
  // value.
  for (const auto& g : kLatinGlyphs)
    if (g.Unicode == Code) return g.Name;
  for (const auto& g : kSymbolGlyphs)
    if (g.Unicode == Code) return g.Name;
  return {};
}

void GlyphNamesToUnicode(const TPDFCharsetNames& Names, TPDFCharsetWide& Texts) {
  for (size_t code = 0; code < 256; ++code) {
    // Each code gets a one-character string, and unknown names give U+0000.
    Texts[code] = std::u16string(1, char16_t(GlyphNameToUnicode(Names[code])));
  }
}

namespace {

uint8_t WinAnsiOfUnicode(int64_t Unicode) {
  for (const auto& g : kLatinGlyphs) {
    // A glyph with no WinAnsi code (-1) gives 0, as does a value no Latin glyph has.
    if (g.Unicode == Unicode) return g.WinAnsiCode > 0 ? uint8_t(g.WinAnsiCode) : 0;
  }
  return 0;
}

}  // namespace

std::array<std::string, 256> GlyphNamesToWinAnsi(const TPDFCharsetNames& Names) {
  std::array<std::string, 256> bytes;
  for (size_t code = 0; code < 256; ++code) {
    const std::string& name = Names[code];
    uint8_t b = WinAnsiOfUnicode(GlyphNameToUnicode(name));
    // The "CID:" form is tried only when the glyph name gave no byte.
    if (b == 0 && name.compare(0, 4, "CID:") == 0) {
      // Text after "CID:" that is no number gives 0 rather than an error.
      const int32_t value = StrToIntDefA(std::string_view(name).substr(4), -1);
      if (value >= 0) b = WinAnsiOfUnicode(value);
    }
    bytes[code] = std::string(1, char(b));
  }
  return bytes;
}

// An absent name gives -1+1, which is 0.
int StandardGlyphIndex(std::string_view Name) { return LatinIndexOf(Name) + 1; }

void GetStandardFontWidths(int Font, const TPDFCharsetNames& Names, TPDFCharsetWidths& Widths) {
  if (Font >= 1 && Font <= kLatinFontCount) {
    for (size_t code = 0; code < 256; ++code) {
      const int i = LatinIndexOf(Names[code]);
      // Fonts are numbered from 1, so font 5 reads row 4.
      Widths[code] = i >= 0 ? kLatinWidths[Font - 1][i] : 750;
    }
  } else if (Font == 13) {
    for (size_t code = 0; code < 256; ++code) {
      const int i = SymbolIndexOf(Names[code]);
      Widths[code] = i >= 0 ? kSymbolGlyphs[i].Width : 750;
    }
  } else if (Font == 14) {
    // code-32 covers indexes 0 to 222, which is exactly kZapfDingbatsWidthCount. Other codes keep
    // their earlier widths.
    for (int code = 32; code <= 254; ++code) Widths[size_t(code)] = kZapfDingbatsWidths[code - 32];
  }
}

// ------------------------------------------------------------- font families

TZerpaPDFStringList& GetSystemFontFamilies(int Charset) {
  // One lock guards both the map and the first fill of a slot, so two threads asking for a new set
  // build it only once.
  static std::mutex mutex;
  static std::map<int, std::unique_ptr<TZerpaPDFStringList>> cache;
  std::lock_guard<std::mutex> lock(mutex);
  // operator[] inserts an empty slot that is filled below. Slots are never removed, so the
  // returned reference stays valid for the run.
  auto& slot = cache[Charset];
  if (!slot) {
    slot = std::make_unique<TZerpaPDFStringList>();
    std::vector<std::string> names = sysfont::SystemFontCatalog::Instance().FamiliesInCodePage(Charset);
    std::erase_if(names, [](const std::string& name) { return name.empty() || name.size() > 31 || name[0] == '@'; });
    // The installed-font layer sorts by ASCII case only; sorting again with
    // the engine's comparison lets the comparison with the name added last
    // remove every duplicate.
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string& a, const std::string& b) { return PDFCompareText(a, b) < 0; });
    // After sorting, duplicates sit next to each other, so comparing each name with the last one
    // added is enough to drop them.
    for (const std::string& name : names) {
      const int count = slot->Count();
      if (count > 0 && PDFCompareText(slot->Get(count - 1), name) == 0) continue;
      slot->Add(name);
    }
    slot->SetSorted(true);
  }
  return *slot;
}

// Each call loads the resource again and returns it by value.
std::string GetDingbatsFontProgram() { return LoadEngineResource(15903); }

}  // namespace pdf
