/*
 * Converts an element's pixel values to and from the drawing file's hundredths of a millimetre
 * through roundHalfEven, and derives drawn line widths from a per-kind factor table. It also holds
 * the element_xml helpers that the element writers and readers share. NodeReading wraps one parsed
 * node and a pointer to the file's optional loss record. Each of its checks notes a problem
 * through catalog::noteXmlLoss only while noted() allows it, so a node stays silent once a loss at
 * or before its offset is recorded. Element and attribute names reach messages through shown(),
 * which bounds their length.
 */
#include "ui/kiosk/user_page_widget.h"

#include <algorithm>

#include "catalog/sys/text.h"
#include "catalog/sys/xml_node.h"

namespace ui {

TUserPageWidget::~TUserPageWidget() = default;

int TUserPageWidget::toFileUnits(int pixels) const {
  // The negated test also catches NaN, because every comparison with NaN is false, so a zero,
  // negative or NaN scaling gives 0 and nothing is divided by it. Example: 250 pixels at scaling
  // 0.02 gives 12500.
  if (!(fScaling > 0)) return 0;
  return roundHalfEven(pixels / fScaling);
}

// Example: 12500 at scaling 0.02 gives 250. A product beyond int is clamped by roundHalfEven.
int TUserPageWidget::fromFileUnits(int value, double scaling) { return roundHalfEven(value * scaling); }

int TUserPageWidget::pixelWidthOf(TWidgetLineWidthValue width, const double (&k)[3]) const {
  const int ordinal = TWidgetLineWidth::ordinal(width);
  // The ordinal (0 to 2) indexes k, so k holds one millimetre factor per width. Times 100 gives
  // hundredths, and times scaling gives pixels. Example: medium with k[1] = 1.05 at scaling 0.02
  // gives 2 x 1.05 x 100 x 0.02 = 4.2, rounded to 4. The max keeps the result at least one pixel.
  return std::max(1, roundHalfEven((ordinal + 1) * k[ordinal] * 100 * fScaling));
}

namespace element_xml {

namespace {

// A name as a message shows it: a damaged file may hold names of any
// length; a long one is cut (between two characters).
std::string shown(std::string_view name) {
  constexpr std::size_t kLongest = 40;
  // Names of 40 bytes or fewer pass unchanged, without the trailing dots.
  if (name.size() <= kLongest) return std::string(name);
  // The cut steps back from byte 40 while it sits on a UTF-8 continuation byte (10xxxxxx), so no
  // multi-byte character is split. The kept prefix may be shorter than 40 bytes.
  std::size_t end = kLongest;
  while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
  return std::string(name.substr(0, end)) + "...";
}

}  // namespace

void attr(std::string& line, std::string_view name, std::string_view value) {
  // Each call leaves a trailing blank, so consecutive calls join into one attribute list.
  line.append(name).append("=\"").append(value).append("\" ");
}

void attr(std::string& line, std::string_view name, int value) { attr(line, name, std::to_string(value)); }

// On text that does not parse, value is left untouched, so a caller's default survives.
bool number(std::string_view text, int& value) {
  const auto parsed = catalog::sys::parseWholeNumber(text);
  if (!parsed) return false;
  value = *parsed;
  return true;
}

bool colorDigits(std::string_view text) {
  // The single leading '#' is optional. After it, exactly six hex digits are needed, so "#abc" and
  // "##123456" both fail.
  if (!text.empty() && text.front() == '#') text.remove_prefix(1);
  return text.size() == 6 && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
         });
}

NodeReading::NodeReading(const catalog::TXMLNode& node, std::optional<catalog::TXmlDamage>* loss)
    : fNode(node), fLoss(loss) {}

bool NodeReading::noted() const { return !fLoss || (*fLoss && (*fLoss)->offset <= fNode.Offset); }

void NodeReading::lost(std::string_view what) const {
  if (noted()) return;
  catalog::noteXmlLoss(fLoss, fNode, std::string(what) + " in <" + shown(fNode.Name) + ">");
}

void NodeReading::lostElement(std::string_view what) const {
  if (noted()) return;
  catalog::noteXmlLoss(fLoss, fNode, "element <" + shown(fNode.Name) + "> " + std::string(what));
}

void NodeReading::unknown(std::string_view name) const {
  lost("an attribute \"" + shown(name) + "\" that is not read");
}

bool NodeReading::number(std::string_view name, std::string_view value, int& n) const {
  if (element_xml::number(value, n)) return true;
  lost("a value of \"" + shown(name) + "\" that is no whole number");
  return false;
}

WinColor NodeReading::bgrColor(std::string_view name, std::string_view value) const {
  if (!colorDigits(value)) lost("a value of \"" + shown(name) + "\" that is no colour");
  // The colour is still converted and returned after a bad value is noted, so reading goes on with
  // whatever fromBgrDigits makes of the text.
  return fromBgrDigits(value);
}

WinColor NodeReading::rgbColor(std::string_view name, std::string_view value) const {
  if (!colorDigits(value)) lost("a value of \"" + shown(name) + "\" that is no colour");
  return fromRgbDigits(value);
}

TWidgetLineWidthValue NodeReading::lineWidth(std::string_view name, std::string_view value) const {
  // The comparison is exact, so " 1" or "01" is noted and, through toWLineWidth, read as thick.
  if (value != "0" && value != "1" && value != "2")
    lost("a value of \"" + shown(name) + "\" that is no line width");
  return TWidgetLineWidth::toWLineWidth(value);
}

void NodeReading::checkNode(bool holdsText) const {
  // Returning early skips gathering and sorting names when nothing would be noted anyway.
  if (noted()) return;
  if (!holdsText && !fNode.Content.empty()) lost("text");
  std::vector<std::string> names;
  names.reserve(fNode.Attr.size());
  for (int i = 0; i < fNode.attrCount(); ++i) names.push_back(fNode.getAttibuteName(i));
  // Sorting a copy puts equal names side by side, so adjacent_find finds a repeat. Only the first
  // repeated name in sorted order is reported.
  std::sort(names.begin(), names.end());
  const auto twice = std::adjacent_find(names.begin(), names.end());
  if (twice != names.end()) lost("an attribute \"" + shown(*twice) + "\" that stands twice");
}

}  // namespace element_xml

}  // namespace ui
