#pragma once
// The engine's built-in character tables, generated into pdf_encoding_data.cpp
// by tools/gen-pdf-encodings: the PDF Latin character set with its codes in
// the four Latin encodings, the widths of the 14 standard fonts, the Symbol
// font's encoding and the MacExpert codes. The PDFDocEncoding table is in the
// base layer (pdf/core/base/pdf_doc_encoding_data.h).

#include <cstdint>

namespace pdf::encoding_data {

// One glyph of the Latin character set; a code of -1 means the encoding
// lacks the glyph.
struct TLatinGlyph {
  const char* Name;
  uint16_t Unicode;
  int16_t StandardCode;
  int16_t MacRomanCode;
  int16_t WinAnsiCode;
  int16_t PDFDocCode;
};

struct TSymbolGlyph {
  const char* Name;
  int16_t Code;
  int16_t Width;
  uint16_t Unicode;
};

struct TMacExpertGlyph {
  const char* Name;
  int16_t Code;
};

inline constexpr int kLatinGlyphCount = 229;
inline constexpr int kLatinFontCount = 12;
inline constexpr int kSymbolGlyphCount = 189;
inline constexpr int kMacExpertGlyphCount = 93;
inline constexpr int kZapfDingbatsWidthCount = 223;  // codes 32..254

// Sorted by name in byte order.
extern const TLatinGlyph kLatinGlyphs[kLatinGlyphCount];
// Rows: Courier, Courier-Bold, Courier-BoldOblique, Courier-Oblique,
// Helvetica, Helvetica-Bold, Helvetica-BoldOblique, Helvetica-Oblique,
// Times-Roman, Times-Bold, Times-Italic, Times-BoldItalic; columns in the
// order of kLatinGlyphs.
extern const uint16_t kLatinWidths[kLatinFontCount][kLatinGlyphCount];
// Sorted by name in byte order.
extern const TSymbolGlyph kSymbolGlyphs[kSymbolGlyphCount];
extern const TMacExpertGlyph kMacExpertGlyphs[kMacExpertGlyphCount];
extern const uint16_t kZapfDingbatsWidths[kZapfDingbatsWidthCount];

}  // namespace pdf::encoding_data
