/*
 * Maps the three line widths to pixels, to their ordinal text and back, and rounds doubles to int
 * half to even with clamping. Both toWLineWidth overloads read only 0 and 1 as thin and medium and
 * send every other input to thick. toOrdString writes the ordinal that the string overload reads
 * back.
 */
#include "ui/kiosk/widget_line_width.h"

#include <climits>
#include <cmath>

namespace ui {

int TWidgetLineWidth::toPixel(TWidgetLineWidthValue width, int pitch) {
  switch (width) {
    case TWidgetLineWidthValue::wlwThinLine:
      return 1;
    case TWidgetLineWidthValue::wlwMediumLine:
      return 2 * pitch;
    case TWidgetLineWidthValue::wlwThickLine:
      return 3 * pitch;
  }
  // This covers an enum value outside the three listed, as one cast from an integer could hold.
  return 1;
}

std::string TWidgetLineWidth::toOrdString(TWidgetLineWidthValue width) { return std::to_string(ordinal(width)); }

TWidgetLineWidthValue TWidgetLineWidth::toWLineWidth(int value) {
  if (value == 0) return TWidgetLineWidthValue::wlwThinLine;
  if (value == 1) return TWidgetLineWidthValue::wlwMediumLine;
  return TWidgetLineWidthValue::wlwThickLine;
}

TWidgetLineWidthValue TWidgetLineWidth::toWLineWidth(std::string_view text) {
  if (text == "0") return TWidgetLineWidthValue::wlwThinLine;
  if (text == "1") return TWidgetLineWidthValue::wlwMediumLine;
  return TWidgetLineWidthValue::wlwThickLine;
}

int roundHalfEven(double value) {
  if (std::isnan(value)) return 0;
  // nearbyint follows the current rounding mode, which is half to even under the default mode.
  const double r = std::nearbyint(value);
  // The clamps run on the double before the cast, since casting an out-of-range double to int is
  // undefined.
  if (r >= double(INT_MAX)) return INT_MAX;
  if (r <= double(INT_MIN)) return INT_MIN;
  return static_cast<int>(r);
}

}  // namespace ui
