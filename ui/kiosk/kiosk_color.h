// The three byte orders a colour of the drawing tools comes in, as types of
// their own so that one cannot be passed where another is meant:
//
//  - WinColor: the program's colour value, 0x00BBGGRR (red in the low byte),
//    or "no colour" (0x1FFFFFFF). Elements, tools and the colour selector
//    hold these.
//  - Argb32: a pixel of a page picture, 0xAARRGGBB (QImage's 32-bit formats).
//  - The colour digits of a drawing file. Rectangles, ellipses, lines and
//    text markers write the six digits of the WinColor value as they stand
//    (blue, green, red: red is "#0000FF"); pen strokes write red, green,
//    blue (red is "#FF0000"). Stored files rely on both orders.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <QColor>

namespace ui {

struct WinColor {
  static constexpr uint32_t kNoneValue = 0x1FFFFFFF;

  uint32_t value = 0;

  static constexpr WinColor none() { return WinColor{kNoneValue}; }
  static constexpr WinColor fromRgb(int r, int g, int b) {
    return WinColor{uint32_t(r & 0xFF) | uint32_t(g & 0xFF) << 8 | uint32_t(b & 0xFF) << 16};
  }
  constexpr bool isNone() const { return value == kNoneValue; }
  constexpr int red() const { return int(value & 0xFF); }
  constexpr int green() const { return int(value >> 8 & 0xFF); }
  constexpr int blue() const { return int(value >> 16 & 0xFF); }
  // 0xFFFFFF minus the low 24 bits: the colour of grips on an element.
  constexpr WinColor inverted() const { return WinColor{0xFFFFFF - (value & 0xFFFFFF)}; }
  // An opaque QColor of the low 24 bits.
  QColor toQColor() const { return QColor(red(), green(), blue()); }
  constexpr bool operator==(const WinColor&) const = default;
};

inline constexpr WinColor kBlack{0x000000};
inline constexpr WinColor kRed{0x0000FF};
inline constexpr WinColor kWhite{0xFFFFFF};
inline constexpr WinColor kMagenta{0xFF00FF};

struct Argb32 {
  uint32_t value = 0xFF000000;

  static constexpr Argb32 opaque(WinColor c) {
    return Argb32{0xFF000000u | uint32_t(c.red()) << 16 | uint32_t(c.green()) << 8 | uint32_t(c.blue())};
  }
  constexpr int red() const { return int(value >> 16 & 0xFF); }
  constexpr int green() const { return int(value >> 8 & 0xFF); }
  constexpr int blue() const { return int(value & 0xFF); }
  constexpr bool operator==(const Argb32&) const = default;
};

// File digits in the order of rectangles, ellipses, lines and text markers.
struct BgrDigits {
  std::string text;  // "#BBGGRR"
};
// File digits in the order of pen strokes.
struct RgbDigits {
  std::string text;  // "#RRGGBB"
};

// "#" and six upper-case digits of the low 24 bits.
BgrDigits toBgrDigits(WinColor color);
RgbDigits toRgbDigits(WinColor color);

// Reads the digits back ("#" optional, either case). Digits that are not
// hexadecimal give white for the BGR kinds and no colour for pen strokes.
WinColor fromBgrDigits(std::string_view text);
WinColor fromRgbDigits(std::string_view text);

// Six upper-case hexadecimal digits of the WinColor value, as the status
// bar shows colours.
std::string colorHex6(WinColor color);

}  // namespace ui
