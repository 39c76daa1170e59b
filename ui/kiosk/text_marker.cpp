/*
 * Implements the highlighter band. Its height comes from the stroke width through pixelWidthOf and
 * kMarkerWidths. draw blends the page under the band and records that height, which bounds then
 * uses. The hit and grip tests work around the middle row that centreY gives. asXMLText and
 * parseTag are the two sides of the band's file element: the reader applies attributes in file
 * order and notes through NodeReading whatever the writer would not write back as read.
 */
#include "ui/kiosk/text_marker.h"

#include <algorithm>
#include <cstdlib>

#include "catalog/sys/xml_node.h"
#include "ui/kiosk/kiosk_canvas.h"

namespace ui {

namespace {
// One width for each stroke width, thin to thick, as pixelWidthOf takes them; at the test's
// scaling of 0.02 the medium 2.12 gives a band 8 pixels high.
constexpr double kMarkerWidths[3] = {1.975, 2.12, 2.2};
}  // namespace

// fStrokeWidth already defaults to medium; this sets the border width from the base class to
// medium as well.
TTextMarker::TTextMarker() { fBorderWidth = TWidgetLineWidthValue::wlwMediumLine; }

int TTextMarker::pixelWidth() const { return pixelWidthOf(fStrokeWidth, kMarkerWidths); }

// The length is whichever side lies along the orientation, so switching orientation changes what
// lineLength returns without changing either field.
int TTextMarker::lineLength() const { return fOrientation == TTextMarkerOrientation::tmoHorizontal ? fWidth : fHeight; }

void TTextMarker::setLineLength(int v) {
  if (v < 0) return;
  if (fOrientation == TTextMarkerOrientation::tmoHorizontal)
    fWidth = v;
  else
    fHeight = v;
}

// Example: 150 is stored as 100 and -3 as 0.
void TTextMarker::setOpacity(int v) { fFillOpacity = std::clamp(v, 0, 100); }

void TTextMarker::draw(KioskCanvas& canvas) {
  const int h = pixelWidth();
  // The band is always fWidth wide by h high, whatever the orientation.
  canvas.blend(fLeft, fTop, fWidth, h, fFillColor, fFillOpacity, true);
  // Stored so that bounds still covers the band as last drawn after the stroke width changes; abs
  // keeps the stored height non-negative.
  fCanvasPenWidth = std::abs(h);
  if (!fMarked) return;
  canvas.setPen(kRed, 1);
  canvas.setBrush(kRed);
  const int cy = centreY();
  // Grips: one red 9 by 9 square centred on each end of the band, on the middle row.
  for (const int x : {fLeft, fLeft + fWidth}) canvas.rectangle(x - 4, cy - 4, x + 4, cy + 4);
}

bool TTextMarker::hitTest(int x, int y) const {
  if (fOrientation != TTextMarkerOrientation::tmoHorizontal) return false;
  const int cy = centreY();
  // Example with the test marker (left 50, width 100, top 40, height 8): the middle row is 44, so
  // y 40 to 48 hits and 49 does not.
  return fLeft <= x && x <= fLeft + fWidth && cy - 4 <= y && y <= cy + 4;
}

THitHandleType TTextMarker::hitTestAnfasser(int x, int y) const {
  if (fOrientation != TTextMarkerOrientation::tmoHorizontal) return THitHandleType::hhtNone;
  const int cy = centreY();
  const bool inBand = cy - 4 <= y && y <= cy + 4;
  // Inside means more than 9 pixels from both ends: for left 50 and width 100, x from 60 to 140.
  const bool inside = fLeft + 9 < x && x < fLeft + fWidth - 9 && inBand;
  // An unmarked band grips only inside; a marked one also grips at its ends, and the inside test
  // comes first.
  if (!fMarked || inside || !inBand) return inside ? THitHandleType::hhtInnen : THitHandleType::hhtNone;
  // The right grip is tested before the left, so on a band 18 pixels or shorter, where the two
  // ranges overlap, the right one wins; example: x 158 is within 141 to 159.
  if (fLeft + fWidth - 9 <= x && x <= fLeft + fWidth + 9) return THitHandleType::hhtRechts;
  if (fLeft - 9 <= x && x <= fLeft + 9) return THitHandleType::hhtLinks;
  return THitHandleType::hhtNone;
}

void TTextMarker::translate(int dx, int dy) {
  fLeft -= dx;
  fTop -= dy;
}

catalog::TRect TTextMarker::bounds() const {
  // Takes the larger of the current height and the last drawn one, so that an old band is still
  // covered after a change; the 4 and 5 pixel margins take in the grip squares.
  const int h = std::max(pixelWidth(), fCanvasPenWidth);
  return {fLeft - 4, fTop - 4, fLeft + fWidth + 5, fTop + h + 5};
}

std::vector<std::string> TTextMarker::asXMLText() const {
  std::string line = "<textmarker ";
  element_xml::attr(line, "x", toFileUnits(fLeft));
  element_xml::attr(line, "y", toFileUnits(fTop));
  element_xml::attr(line, "length", toFileUnits(lineLength()));
  element_xml::attr(line, "stroke-width", TWidgetLineWidth::toOrdString(fStrokeWidth));
  element_xml::attr(line, "fill", toBgrDigits(fFillColor).text);
  element_xml::attr(line, "fill-opacity", fFillOpacity);
  element_xml::attr(line, "orientation", fOrientation == TTextMarkerOrientation::tmoHorizontal ? "0" : "1");
  // A z-index of 0 is left out, so the reader keeps its default.
  if (fZIndex != 0) element_xml::attr(line, "z-index", fZIndex);
  line.append("/>");
  return {line};
}

std::unique_ptr<TTextMarker> TTextMarker::parseTag(const catalog::TXMLNode& node, double scalingFactor,
                                                   std::optional<catalog::TXmlDamage>* loss) {
  // Returning null lets readNodes note the element as not read.
  if (node.Name != "textmarker" || node.attrCount() == 0) return nullptr;
  const element_xml::NodeReading read(node, loss);
  read.checkNode(false);
  auto marker = std::make_unique<TTextMarker>();
  marker->fScaling = scalingFactor;
  // A length read while the band is horizontal is its width, which a
  // vertical band does not write back (it writes its height).
  bool widthRead = false;
  for (int i = 0; i < node.attrCount(); ++i) {
    const std::string name = node.getAttibuteName(i);
    const std::string value = node.getAttibuteValue(i);
    int n = 0;
    if (name == "x") {
      if (read.number(name, value, n)) marker->fLeft = fromFileUnits(n, scalingFactor);
    } else if (name == "y") {
      if (read.number(name, value, n)) marker->fTop = fromFileUnits(n, scalingFactor);
    } else if (name == "length") {
      // The writer writes a band shortened to nothing as 0, which is not
      // taken either.
      if (!read.number(name, value, n)) continue;
      // A negative length is noted; a length of 0 is skipped without a note, and in both cases the
      // default stays.
      if (n < 0) read.lost("a negative length");
      if (n <= 0) continue;
      marker->setLineLength(fromFileUnits(n, scalingFactor));
      // Stays true once any length lands while horizontal; a later length read while vertical goes
      // to the height and does not clear it.
      widthRead = widthRead || marker->fOrientation == TTextMarkerOrientation::tmoHorizontal;
    } else if (name == "stroke-width") {
      // lineWidth and bgrColor always give a value, so a bad stroke-width or fill is noted by the
      // reader but still replaces the default.
      marker->fStrokeWidth = read.lineWidth(name, value);
    } else if (name == "fill") {
      marker->fFillColor = read.bgrColor(name, value);
    } else if (name == "fill-opacity") {
      if (!read.number(name, value, n)) continue;
      // Example: 101 leaves the default 50 and is noted.
      if (n >= 0 && n <= 100)
        marker->fFillOpacity = n;
      else
        read.lost("a fill-opacity beyond 0 to 100");
    } else if (name == "orientation") {
      // Any value but "0" still turns the band vertical, after noting it.
      if (value != "0" && value != "1") read.lost("an orientation that is neither 0 nor 1");
      marker->fOrientation =
          value == "0" ? TTextMarkerOrientation::tmoHorizontal : TTextMarkerOrientation::tmoVertikal;
    } else if (name == "z-index") {
      // Only a whole number is taken; anything else keeps 0, which the writer then leaves out.
      if (read.number(name, value, n)) marker->fZIndex = n;
    } else {
      read.unknown(name);
    }
  }
  // A vertical band writes back its height: the program's own file holds
  // the default height there.
  if (widthRead && marker->fOrientation == TTextMarkerOrientation::tmoVertikal && marker->fWidth != marker->fHeight)
    read.lost("a length that a vertical marker does not write back");
  return marker;
}

}  // namespace ui
