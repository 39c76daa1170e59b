#include "ui/kiosk/kiosk_color.h"

#include <cstdio>

#include "catalog/base/tools.h"

namespace ui {

std::string colorHex6(WinColor color) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "%06X", unsigned(color.value & 0xFFFFFF));
  return digits;
}

BgrDigits toBgrDigits(WinColor color) { return BgrDigits{"#" + colorHex6(color)}; }

RgbDigits toRgbDigits(WinColor color) { return RgbDigits{"#" + colorHex6(WinColor{catalog::RGBToBGR(color.value)})}; }

WinColor fromBgrDigits(std::string_view text) {
  // Read as red, green, blue, then swapped; the "no colour" value of bad
  // digits comes out of the swap as white.
  return WinColor{catalog::RGBToBGR(catalog::HtmlColorToColor(text))};
}

WinColor fromRgbDigits(std::string_view text) { return WinColor{catalog::HtmlColorToColor(text)}; }

}  // namespace ui
