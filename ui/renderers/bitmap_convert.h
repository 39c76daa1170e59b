// Conversions between the catalog's 24-bit bitmaps, the program's colour
// values and Qt's 32-bit pictures.
#pragma once

#include <cstdint>

#include <QColor>
#include <QImage>

#include "catalog/sys/bitmap24.h"

namespace ui {

// An opaque ARGB32 picture of a 24-bit bitmap; null for an empty one.
QImage toImage32(const catalog::sys::Bitmap24& bitmap);

// The colour of a TColor value (0x00BBGGRR).
inline QColor colorOfTColor(uint32_t color) {
  return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

}  // namespace ui
