// Small bitmap and geometry helpers of the thumbnails and of the drawing
// tools of the presentation view: colour blending of a bitmap part, the
// quadrant of a point, and the rectangles a drawn line or shape covers.
//
// Coordinates are screen coordinates: y grows downwards.
#pragma once

#include <cstdint>

#include "catalog/base/graphics_types.h"
#include "catalog/sys/bitmap24.h"
#include "catalog/base/tools.h"

namespace catalog {

struct TPoint {
  int X = 0;
  int Y = 0;
  bool operator==(const TPoint&) const = default;
};

// Where a point lies relative to a reference point.
enum class TKSQuadrant { qI, qII, qIII, qIV };

// (source * percent + colour * (100 - percent)) / 100, the fraction dropped.
// A percent above 100 counts as 100.
uint8_t BlendChannel(uint8_t source, uint8_t colour, unsigned percent);

// A new bitmap holding the part rect of bitmap, each channel mixed with the
// matching channel of colour (0x00BBGGRR) by BlendChannel. Left and top below
// 0 become 0; a right edge at or beyond the width becomes width - 1 and a
// bottom edge at or beyond the height becomes height - 1 (the last column
// and row are then left out). A rectangle that is empty or inverted after
// this gives an empty bitmap.
sys::Bitmap24 BlendBitmapRect(const sys::Bitmap24& bitmap, unsigned percent, TRect rect, TColor colour);

// qI: p left of and above q; qII: not left of q and above it; qIII: neither
// left of nor above q; qIV: left of q and not above it.
TKSQuadrant PointQuadrant(TPoint p, TPoint q);

// The rectangle covering r and the points a and b (right and bottom one past
// the greatest coordinate). offset is (0, 0) unless both a.X and b.X lie
// right of r.Left and differ: then offset.X = r.Left - min(a.X, b.X); the
// same for Y with r.Top.
TRect UnionRectWithLine(TPoint a, TPoint b, TRect r, TPoint& offset);

// r with its top-left corner moved to the corner of the quadrant's shape
// between a and b; startOffset and endOffset tell where the shape's line
// starts and ends inside the rectangle:
//   qI: top-left (a.X, a.Y), start (0, 0), end (width, height)
//   qII: (b.X, a.Y), start (0, height), end (width, 0)
//   qIII: (b.X, b.Y), start (0, 0), end (width, height)
//   qIV: (a.X, b.Y), start (0, height), end (width, 0)
// with width and height those of r. The bottom-right corner stays r's.
TRect RectForQuadrant(TPoint a, TPoint b, TPoint& startOffset, TRect r, TKSQuadrant quadrant, TPoint& endOffset);

}  // namespace catalog
