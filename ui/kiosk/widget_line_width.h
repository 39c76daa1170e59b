// Line widths of the drawing tools and the rounding every conversion between
// page pixels and hundredths of a millimetre uses.
#pragma once

#include <string>
#include <string_view>

namespace ui {

enum class TWidgetLineWidthValue { wlwThinLine, wlwMediumLine, wlwThickLine };

class TWidgetLineWidth {
 public:
  // Thin 1, medium 2 x pitch, thick 3 x pitch.
  static int toPixel(TWidgetLineWidthValue width, int pitch);
  // "0", "1", "2".
  static std::string toOrdString(TWidgetLineWidthValue width);
  static int ordinal(TWidgetLineWidthValue width) { return static_cast<int>(width); }
  // 0 thin, 1 medium, anything else thick.
  static TWidgetLineWidthValue toWLineWidth(int value);
  // "0" thin, "1" medium, any other text (also an empty one) thick.
  static TWidgetLineWidthValue toWLineWidth(std::string_view text);
};

// The nearest whole number, halves to the even neighbour; values beyond the
// range of int (and NaN, as 0) are clamped, so no input is undefined.
int roundHalfEven(double value);

}  // namespace ui
