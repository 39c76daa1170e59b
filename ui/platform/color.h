// Colour values as the program's data carries them.
//
// The catalog, the themes and the tree stylers hold colours as 32-bit
// "TColor" values: 0x00BBGGRR, red in the lowest byte. 0x1FFFFFFF stands for
// "no colour". These helpers convert them to and from QColor.
#pragma once

#include <cstdint>

#include <QColor>

namespace ui::platform {

using TColor = std::uint32_t;

// The value that means "no colour".
inline constexpr TColor kNoColor = 0x1FFFFFFF;

// The QColor of a TColor (opaque); an invalid QColor for kNoColor and for any
// value with bits above the low 24 set.
QColor toQColor(TColor color);

// The TColor of an opaque QColor; kNoColor for an invalid one.
TColor fromQColor(const QColor& color);

// A lighter tint of a colour: its lightness raised by `luminance` steps on a
// scale of 0 to 240 (capped at full lightness), hue and saturation kept.
QColor lighterTint(const QColor& color, int luminance);

}  // namespace ui::platform
