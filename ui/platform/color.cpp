/*
 * Converts between packed 0x00BBGGRR TColor values and QColor, and lightens a colour in HSL space.
 */
#include "ui/platform/color.h"

#include <algorithm>

namespace ui::platform {

QColor toQColor(TColor color) {
  // Any bit set above the low 24, as in kNoColor, yields an invalid QColor.
  if (color > 0x00FFFFFFu) return {};
  return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

TColor fromQColor(const QColor& color) {
  if (!color.isValid()) return kNoColor;
  const QColor rgb = color.toRgb();
  return TColor(rgb.red()) | (TColor(rgb.green()) << 8) | (TColor(rgb.blue()) << 16);
}

QColor lighterTint(const QColor& color, int luminance) {
  if (!color.isValid()) return color;
  float h = 0, s = 0, l = 0, a = 1;
  color.toHsl().getHslF(&h, &s, &l, &a);
  // Lightness on the 0..240 scale of the colour dialogs the values come from.
  const float raised = std::clamp(l * 240.0f + float(luminance), 0.0f, 240.0f) / 240.0f;
  QColor out;
  // Qt reports hue -1 for grey shades; 0 keeps setHslF within its range.
  out.setHslF(h < 0 ? 0 : h, s, raised, a);
  return out.toRgb();
}

}  // namespace ui::platform
