// How fonts that a document names without embedding them are drawn with
// installed fonts: the 14 standard fonts with their alias names, substitute
// names and metrics; the choice of an installed family and style for a PDF
// font name (SubstituteSystemFont); and, for Chinese, Japanese and Korean
// fonts, the character set and code page of a CMap (SelectCJKCharset) and
// the installed family (the preferred-family tables and SelectCJKFont).
//
// Family names are compared as the Windows code page of their character set
// spells them (Shift_JIS for Japanese, ...), as the tables give them and as
// GetSystemFontFamilies lists the installed ones; the requests handed to the
// installed-font layer carry UTF-8 names.
//
// Every function may be called from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/sysfont/system_fonts.h"

namespace pdf {

// One row of the standard-font table; rows are numbered 1 to 14 in the
// order of TPDFStdFont.
struct TPDFStandardFontRow {
  const char* Aliases;     // "Name*Name*...*"
  const char* Substitute;  // "Arial,Bold", ...
  int32_t Ascent;
  int32_t Descent;
};
extern const TPDFStandardFontRow kStandardFontRows[14];

// The row number (1..14) whose alias list contains Name + "*"; the last
// matching row wins; 0 when none does. Name is compared as it is.
int32_t StandardFontRow(std::string_view Name);

// The standard-font number of a BaseFont: a trailing "MT" and the first
// "MT-" are removed first; 0 when it is no standard font.
int32_t StandardFontNumber(std::string_view BaseFont);

// A family name from a character set's code page to UTF-8 (names the
// installed-font layer understands); the bytes unchanged when they do not
// convert.
std::string FamilyToUtf8(std::string_view Family, int32_t Charset);

// The installed font for a PDF font name and the descriptor's Flags
// (FixedPitch 1, Serif 2, Italic 64): family (UTF-8), bold and italic. The
// request's charset is Charset.
sysfont::FontRequest SubstituteSystemFont(std::string_view FontName, int32_t Flags,
                                          int32_t Charset = sysfont::kDefaultCharset);

// The row (1..12) of the Latin standard font a simple font's name gives,
// under any of its alias names, with a subset prefix or "MT" endings; 0 for
// other names, Symbol and ZapfDingbats.
int32_t LatinStandardFontRow(std::string_view FontName);

// The installed font of a simple font: as SubstituteSystemFont, except that
// a Latin standard font (LatinStandardFontRow) asks for the family of its
// own design, "Courier", "Helvetica" or "Times", which the font
// configuration maps to a metric clone of that design.
sysfont::FontRequest SubstituteSimpleFont(std::string_view FontName, int32_t Flags);

// The Windows character set of a CJK CMap (128 Japanese, 134 simplified
// Chinese, 129 Korean, 136 traditional Chinese; 0 none) and its code page
// (932, 936, 949, 950; 0 none).
struct TPDFCJKCharset {
  int32_t Charset = 0;
  int32_t CodePage = 0;
};
TPDFCJKCharset SelectCJKCharset(std::string_view CMapName, std::string_view CIDSystemInfo);

// The preferred family of a non-embedded TrueType or CIDFontType2 font with
// a CMap; ForcedCharset receives 128 for the "MS-Mincho" row, else it is
// left as it is.
std::string PreferredCJKFamilyTrueType(std::string_view FontName, int32_t Flags, std::string_view Panose,
                                       int32_t* ForcedCharset);
// The same for a non-embedded Type 1 or CIDFontType0 font.
std::string PreferredCJKFamilyType1(std::string_view FontName, int32_t Flags, std::string_view Panose);

// The installed font of a CJK font: the preferred family when installed for
// the character set, else its native (code page) name, else what
// SubstituteSystemFont chooses for FontName; the style from FontName's
// ending (",Bold", ",Italic", ",BoldItalic").
sysfont::FontRequest SelectCJKFont(std::string_view PreferredFamily, int32_t Charset, std::string_view FontName,
                                   int32_t Flags);

}  // namespace pdf
