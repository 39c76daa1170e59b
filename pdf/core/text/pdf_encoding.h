#pragma once
// The PDF engine's character knowledge: glyph names of the built-in
// simple-font encodings, the Unicode value of a glyph name (glyph list), the
// widths of the 14 standard fonts, installed font families per Windows
// character set, and the dingbats font used for a non-embedded ZapfDingbats.
// PDF text strings and the UTF-8/UTF-16 converters are in the base layer
// (pdf_unicode.h, included here for the callers of both).
//
// The tables are constant or built once on first use; every function may be
// called from any thread.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "pdf/core/base/pdf_unicode.h"

namespace pdf {

class TZerpaPDFStringList;

enum class TPDFEncodingVector {
  peStandard,
  peMacRoman,
  peWinAnsi,
  pePDFDoc,
  peMacExpertEncoding,
  peSymbol,
  peIdentityH
};

// The standard fonts; GetStandardFontWidths numbers them 1 to 14 in this order.
enum class TPDFStdFont {
  sfCourier = 1,
  sfCourierBold,
  sfCourierBoldOblique,
  sfCourierOblique,
  sfHelvetica,
  sfHelveticaBold,
  sfHelveticaBoldOblique,
  sfHelveticaOblique,
  sfTimesRoman,
  sfTimesBold,
  sfTimesItalic,
  sfTimesBoldItalic,
  sfSymbol,
  sfZapfDingbats
};

using TPDFCharsetNames = std::array<std::string, 256>;     // glyph name per code
using TPDFCharsetWide = std::array<std::u16string, 256>;   // text per code
using TPDFCharsetWidths = std::array<double, 256>;         // width per code, 1/1000 text space

// The 256 glyph names of a built-in encoding. Codes WinAnsi leaves free give
// ".notdef" below 33, "space" at 160, "hyphen" at 173 and "bullet" elsewhere;
// MacRoman's give "space" at 202 and ".notdef" elsewhere; Standard, PDFDoc
// and MacExpert give ".notdef"; Symbol gives empty names; IdentityH gives
// ".notdef" everywhere.
void GetEncodingGlyphNames(TPDFEncodingVector Vector, TPDFCharsetNames& Names);

// All names empty; for peSymbol each Symbol glyph's code gets "U+" and four
// upper-case hexadecimal digits of its Unicode value.
void GetSymbolUnicodeNames(TPDFEncodingVector Vector, TPDFCharsetNames& Names);

// The Unicode value of a glyph name from the glyph list (the first value of
// names that stand for several); a name "C" followed only by decimal digits
// gives that number (low 16 bits; 0 when it does not fit 32 bits). 0 for
// unknown names. Never raises.
uint16_t GlyphNameToUnicode(std::string_view Name);

// The first Latin-table name with that Unicode value, else the first Symbol
// name, else empty.
std::string UnicodeToGlyphName(uint16_t Code);

// One character per code: GlyphNameToUnicode of its name (U+0000 unknown).
void GlyphNamesToUnicode(const TPDFCharsetNames& Names, TPDFCharsetWide& Texts);

// The WinAnsi byte of each code's glyph (by its Unicode value); 0 when none.
// A name "CID:" followed by a decimal number looks that number up as a
// Unicode value; other text after "CID:" gives 0.
std::array<std::string, 256> GlyphNamesToWinAnsi(const TPDFCharsetNames& Names);

// 1-based position of the name among the 229 Latin glyph names
// (case-sensitive), 0 when absent.
int StandardGlyphIndex(std::string_view Name);

// The widths of standard font 1-14 by glyph name: fonts 1-12 and 13 (Symbol)
// set every code, 750 for names the font lacks; 14 (ZapfDingbats) sets the
// codes 32-254 by code and leaves the others; other numbers change nothing.
void GetStandardFontWidths(int Font, const TPDFCharsetNames& Names, TPDFCharsetWidths& Widths);

// The installed font families of a Windows character set (128 Japanese,
// 129 Korean, 134 simplified and 136 traditional Chinese; other sets list
// every family) as the installed-font layer lists them
// (sysfont::SystemFontCatalog::FamiliesInCodePage: the Windows names its
// configuration maps to an installed font included), in the set's Windows
// code page, at most 31 bytes each, without vertical "@" names,
// case-insensitively unique and sorted by PDFCompareText. Listed once per
// set for the run; the list is shared and must not be freed.
TZerpaPDFStringList& GetSystemFontFamilies(int Charset);

// A fresh copy of the inflated dingbats TrueType font.
std::string GetDingbatsFontProgram();

}  // namespace pdf
