#include "ui/kiosk/user_page_widget.h"

#include <algorithm>

#include "catalog/sys/text.h"

namespace ui {

TUserPageWidget::~TUserPageWidget() = default;

int TUserPageWidget::toFileUnits(int pixels) const {
  if (!(fScaling > 0)) return 0;
  return roundHalfEven(pixels / fScaling);
}

int TUserPageWidget::fromFileUnits(int value, double scaling) { return roundHalfEven(value * scaling); }

int TUserPageWidget::pixelWidthOf(TWidgetLineWidthValue width, const double (&k)[3]) const {
  const int ordinal = TWidgetLineWidth::ordinal(width);
  return std::max(1, roundHalfEven((ordinal + 1) * k[ordinal] * 100 * fScaling));
}

namespace element_xml {

void attr(std::string& line, std::string_view name, std::string_view value) {
  line.append(name).append("=\"").append(value).append("\" ");
}

void attr(std::string& line, std::string_view name, int value) { attr(line, name, std::to_string(value)); }

bool number(std::string_view text, int& value) {
  const auto parsed = catalog::sys::parseWholeNumber(text);
  if (!parsed) return false;
  value = *parsed;
  return true;
}

}  // namespace element_xml

}  // namespace ui
