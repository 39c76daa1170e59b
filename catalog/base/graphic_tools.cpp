/*
 * These are free helpers for 24-bit bitmaps and screen geometry. BlendBitmapRect clamps the
 * requested rectangle to the bitmap, copies that part into a new bitmap and mixes every channel
 * with a colour through BlendChannel. PointQuadrant classifies a point against a reference point,
 * with y growing downwards. The two rectangle helpers derive a bounding rectangle and the start
 * and end offsets of a line drawn inside it. Out-parameters are reset on each call.
 */
#include "catalog/base/graphic_tools.h"

#include <algorithm>

namespace catalog {

uint8_t BlendChannel(uint8_t source, uint8_t colour, unsigned percent) {
  percent = std::min(percent, 100u);
  // For example, source 200, colour 100 and 50 percent give (10000 + 5000) / 100 = 150. The
  // largest sum is 255 * 100, so the result always fits in a byte.
  return static_cast<uint8_t>((source * percent + colour * (100u - percent)) / 100u);
}

sys::Bitmap24 BlendBitmapRect(const sys::Bitmap24& bitmap, unsigned percent, TRect rect, TColor colour) {
  const int left = std::max(rect.Left, 0);
  const int top = std::max(rect.Top, 0);
  // Right and bottom are exclusive, so clamping to width - 1 leaves out the last column even when
  // the request covered it.
  const int right = rect.Right >= bitmap.width() ? bitmap.width() - 1 : rect.Right;
  const int bottom = rect.Bottom >= bitmap.height() ? bitmap.height() - 1 : rect.Bottom;
  // This check also catches a rectangle lying fully outside the bitmap, which becomes inverted
  // after clamping.
  if (right <= left || bottom <= top) return {};
  sys::Bitmap24 out(right - left, bottom - top);
  if (out.empty()) return out;
  // The colour is laid out as 0x00BBGGRR, while each pixel stores its bytes as blue, green, red.
  // That is why dst[0] is mixed with blue.
  const auto red = static_cast<uint8_t>(colour & 0xFF);
  const auto green = static_cast<uint8_t>(colour >> 8 & 0xFF);
  const auto blue = static_cast<uint8_t>(colour >> 16 & 0xFF);
  for (int y = top; y < bottom; ++y) {
    const uint8_t* src = bitmap.row(y) + left * 3;
    uint8_t* dst = out.row(y - top);
    for (int x = left; x < right; ++x, src += 3, dst += 3) {
      dst[0] = BlendChannel(src[0], blue, percent);
      dst[1] = BlendChannel(src[1], green, percent);
      dst[2] = BlendChannel(src[2], red, percent);
    }
  }
  return out;
}

TKSQuadrant PointQuadrant(TPoint p, TPoint q) {
  // A smaller Y means the point is above q, because y grows downwards.
  if (p.Y < q.Y) return p.X < q.X ? TKSQuadrant::qI : TKSQuadrant::qII;
  return p.X < q.X ? TKSQuadrant::qIV : TKSQuadrant::qIII;
}

TRect UnionRectWithLine(TPoint a, TPoint b, TRect r, TPoint& offset) {
  TRect result;
  result.Left = std::min({r.Left, b.X, a.X});
  result.Top = std::min({r.Top, b.Y, a.Y});
  result.Right = std::max({r.Right, b.X, a.X}) + 1;
  result.Bottom = std::max({r.Bottom, b.Y, a.Y}) + 1;
  offset = TPoint{};
  // For example, a = (15,25), b = (30,22) and r.Left = 10 give offset.X = 10 - 15 = -5.
  if (a.X > r.Left && b.X > r.Left && a.X != b.X) offset.X = r.Left - std::min(a.X, b.X);
  if (a.Y > r.Top && b.Y > r.Top && a.Y != b.Y) offset.Y = r.Top - std::min(a.Y, b.Y);
  return result;
}

TRect RectForQuadrant(TPoint a, TPoint b, TPoint& startOffset, TRect r, TKSQuadrant quadrant, TPoint& endOffset) {
  const int width = r.Right - r.Left;
  const int height = r.Bottom - r.Top;
  startOffset = TPoint{0, 0};
  endOffset = TPoint{width, 0};
  TRect result = r;
  switch (quadrant) {
    case TKSQuadrant::qI:
      endOffset.Y = height;
      result.Left = a.X;
      result.Top = a.Y;
      break;
    case TKSQuadrant::qII:
      startOffset.Y = height;
      result.Left = b.X;
      result.Top = a.Y;
      break;
    case TKSQuadrant::qIII:
      endOffset.Y = height;
      result.Left = b.X;
      result.Top = b.Y;
      break;
    case TKSQuadrant::qIV:
      startOffset.Y = height;
      result.Left = a.X;
      result.Top = b.Y;
      break;
  }
  return result;
}

}  // namespace catalog
