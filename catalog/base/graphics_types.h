// Value types of the look settings that the catalog hands to the user
// interface: rectangles, pen styles, font-style sets and the system colours.
//
// Colours are TColor values (catalog/tools.h): 0x00BBGGRR, or 0xFF000000 plus
// a system-colour index for a colour that the desktop theme decides.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "catalog/base/tools.h"

namespace catalog {

// A rectangle in pixels; right and bottom lie outside it.
struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  bool operator==(const TRect&) const = default;
};

enum class TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame, psUserStyle, psAlternate };

enum class TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };

// A set of font styles.
class TFontStyles {
 public:
  constexpr TFontStyles() = default;
  constexpr TFontStyles(std::initializer_list<TFontStyle> styles) {
    for (TFontStyle s : styles) include(s);
  }
  constexpr bool contains(TFontStyle s) const { return (fBits >> static_cast<int>(s)) & 1u; }
  constexpr void include(TFontStyle s) { fBits = static_cast<uint8_t>(fBits | 1u << static_cast<int>(s)); }
  constexpr void exclude(TFontStyle s) { fBits = static_cast<uint8_t>(fBits & ~(1u << static_cast<int>(s))); }
  constexpr bool empty() const { return fBits == 0; }
  constexpr bool operator==(const TFontStyles&) const = default;

 private:
  uint8_t fBits = 0;
};

// Text alignment of a caption.
enum class TAlignment { taLeftJustify, taRightJustify, taCenter };

// System colours: 0xFF000000 plus the desktop's colour index.
constexpr TColor clSystemColor = 0xFF000000;
constexpr TColor clWindow = clSystemColor | 5;
constexpr TColor clWindowText = clSystemColor | 8;
constexpr TColor clHighlight = clSystemColor | 13;
constexpr TColor clHighlightText = clSystemColor | 14;
constexpr TColor clBtnFace = clSystemColor | 15;
constexpr TColor clBtnShadow = clSystemColor | 16;

}  // namespace catalog
