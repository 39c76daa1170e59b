#include "ui/kiosk/kiosk_rectangle.h"

#include <cstdlib>

#include "catalog/sys/xml_node.h"
#include "ui/kiosk/kiosk_canvas.h"

namespace ui {

namespace {
constexpr double kBoxWidths[3] = {0.25, 1.05, 1.04};
}  // namespace

TKioskRectangle::TKioskRectangle() {
  for (int i = 0; i < 8; ++i) fGrips[i].gripType = static_cast<TGripType>(i);
  placeGrips();
}

void TKioskRectangle::setLeft(int v) {
  fLeft = v;
  placeGrips();
}
void TKioskRectangle::setTop(int v) {
  fTop = v;
  placeGrips();
}
void TKioskRectangle::setWidth(int v) {
  fWidth = v;
  placeGrips();
}
void TKioskRectangle::setHeight(int v) {
  fHeight = v;
  placeGrips();
}

void TKioskRectangle::normalize() {
  if (fWidth < 0) {
    fLeft += fWidth;
    fWidth = -fWidth;
  }
  if (fHeight < 0) {
    fTop += fHeight;
    fHeight = -fHeight;
  }
  placeGrips();
}

void TKioskRectangle::placeGrips() {
  const int midX = fLeft + fWidth / 2, midY = fTop + fHeight / 2;
  auto place = [this](TGripType t, int left, int top) {
    fGrips[static_cast<int>(t)].left = left;
    fGrips[static_cast<int>(t)].top = top;
  };
  place(TGripType::gtNorthWest, fLeft, fTop);
  place(TGripType::gtNorth, midX, fTop);
  place(TGripType::gtNorthEast, right() - TWidgetGrip::kSize, fTop);
  place(TGripType::gtEast, right() - TWidgetGrip::kSize, midY);
  place(TGripType::gtSouthEast, right() - TWidgetGrip::kSize, bottom() - TWidgetGrip::kSize);
  place(TGripType::gtSouth, midX, bottom() - TWidgetGrip::kSize);
  place(TGripType::gtSouthWest, fLeft, bottom() - TWidgetGrip::kSize);
  place(TGripType::gtWest, fLeft, midY);
}

int TKioskRectangle::pixelWidth() const { return pixelWidthOf(fBorderWidth, kBoxWidths); }

void TKioskRectangle::draw(KioskCanvas& canvas) {
  canvas.setPen(fBorderColor, pixelWidth(), fBorderStyle);
  canvas.setBrush(fFillColor);
  canvas.rectangle(fLeft, fTop, right(), bottom());
  if (fMarked) drawGrips(canvas);
}

void TKioskRectangle::drawGrips(KioskCanvas& canvas) const {
  const int midX = fLeft + fWidth / 2, midY = fTop + fHeight / 2;
  const int r = right() - 1, b = bottom() - 1;
  const int centres[8][2] = {{fLeft, fTop}, {midX, fTop}, {r, fTop}, {r, midY},
                             {r, b},        {midX, b},    {fLeft, b}, {fLeft, midY}};
  for (int i = 0; i < 8; ++i) {
    canvas.setPen(fBorderColor.inverted(), 1);
    canvas.setBrush(fGrips[i].color);
    canvas.rectangle(centres[i][0] - 4, centres[i][1] - 4, centres[i][0] + 5, centres[i][1] + 5);
  }
}

bool TKioskRectangle::hitTest(int x, int y) const {
  return fLeft <= x && x <= right() && fTop <= y && y <= bottom();
}

THitHandleType TKioskRectangle::hitTestAnfasser(int x, int y) const {
  const int L = fLeft, T = fTop, R = right(), B = bottom();
  const int midX = L + fWidth / 2, midY = T + fHeight / 2;
  const bool inside = L + 9 < x && x < R - 18 && T + 9 < y && y < B - 9;
  if (inside) return THitHandleType::hhtInnen;
  if (!fMarked) return THitHandleType::hhtNone;
  if (L <= x && x <= L + 9) {
    if (T <= y && y <= T + 9) return THitHandleType::hhtLinksOben;
    if (B - 9 <= y && y <= B) return THitHandleType::hhtLinksUnten;
    if (midY - 9 <= y && y <= midY + 9) return THitHandleType::hhtLinks;
  }
  if (R - 9 <= x && x <= R + 9) {
    if (T - 9 <= y && y <= T + 9) return THitHandleType::hhtRechtsOben;
    if (B - 9 <= y && y <= B + 9) return THitHandleType::hhtRechtsUnten;
    if (midY - 9 <= y && y <= midY + 9) return THitHandleType::hhtRechts;
  }
  if (T - 9 <= y && y <= T + 9 && midX - 9 <= x && x <= midX + 9) return THitHandleType::hhtOben;
  if (B - 9 <= y && y <= B + 9 && midX - 9 <= x && x <= midX + 9) return THitHandleType::hhtUnten;
  return THitHandleType::hhtNone;
}

void TKioskRectangle::translate(int dx, int dy) {
  fLeft -= dx;
  fTop -= dy;
  placeGrips();
}

catalog::TRect TKioskRectangle::bounds() const { return {fLeft, fTop, right(), bottom()}; }

std::vector<std::string> TKioskRectangle::asXMLText() const {
  std::string line = "<";
  line.append(tagName()).append(" ");
  element_xml::attr(line, "x", toFileUnits(fLeft));
  element_xml::attr(line, "y", toFileUnits(fTop));
  element_xml::attr(line, "width", toFileUnits(fWidth));
  element_xml::attr(line, "height", toFileUnits(fHeight));
  element_xml::attr(line, "stroke", toBgrDigits(fBorderColor).text);
  element_xml::attr(line, "stroke-width", TWidgetLineWidth::toOrdString(fBorderWidth));
  if (!fFillColor.isNone()) element_xml::attr(line, "fill", toBgrDigits(fFillColor).text);
  if (fZIndex != 0) element_xml::attr(line, "z-index", fZIndex);
  line.append("/>");
  return {line};
}

void TKioskRectangle::readAttributes(const catalog::TXMLNode& node, double scalingFactor,
                                     std::optional<catalog::TXmlDamage>* loss) {
  const element_xml::NodeReading read(node, loss);
  read.checkNode(false);
  fScaling = scalingFactor;
  for (int i = 0; i < node.attrCount(); ++i) {
    const std::string name = node.getAttibuteName(i);
    const std::string value = node.getAttibuteValue(i);
    int n = 0;
    if (name == "x") {
      if (read.number(name, value, n)) fLeft = fromFileUnits(n, scalingFactor);
    } else if (name == "y") {
      if (read.number(name, value, n)) fTop = fromFileUnits(n, scalingFactor);
    } else if (name == "width") {
      if (read.number(name, value, n)) fWidth = fromFileUnits(n, scalingFactor);
    } else if (name == "height") {
      if (read.number(name, value, n)) fHeight = fromFileUnits(n, scalingFactor);
    } else if (name == "stroke") {
      fBorderColor = read.bgrColor(name, value);
    } else if (name == "stroke-width") {
      fBorderWidth = read.lineWidth(name, value);
    } else if (name == "fill") {
      fFillColor = read.bgrColor(name, value);
    } else if (name == "z-index") {
      if (read.number(name, value, n)) fZIndex = n;
    } else {
      read.unknown(name);
    }
  }
  placeGrips();
}

std::unique_ptr<TKioskRectangle> TKioskRectangle::parseTag(const catalog::TXMLNode& node, double scalingFactor,
                                                           std::optional<catalog::TXmlDamage>* loss) {
  if (node.Name != "rect" || node.attrCount() == 0) return nullptr;
  auto element = std::make_unique<TKioskRectangle>();
  element->readAttributes(node, scalingFactor, loss);
  return element;
}

void TKioskEllipse::draw(KioskCanvas& canvas) {
  canvas.setPen(fBorderColor, pixelWidth(), fBorderStyle);
  canvas.setBrush(fFillColor);
  canvas.ellipse(fLeft, fTop, right(), bottom());
  if (!fMarked) return;
  canvas.setPen(fBorderColor.inverted(), 1, Qt::DashDotLine);
  canvas.line(fLeft, fTop, right(), fTop);
  canvas.line(right(), fTop, right(), bottom());
  canvas.line(right(), bottom(), fLeft, bottom());
  canvas.line(fLeft, bottom(), fLeft, fTop);
  drawGrips(canvas);
}

std::unique_ptr<TKioskEllipse> TKioskEllipse::parseTag(const catalog::TXMLNode& node, double scalingFactor,
                                                       std::optional<catalog::TXmlDamage>* loss) {
  if (node.Name != "ellipse" || node.attrCount() == 0) return nullptr;
  auto element = std::make_unique<TKioskEllipse>();
  element->readAttributes(node, scalingFactor, loss);
  return element;
}

}  // namespace ui
