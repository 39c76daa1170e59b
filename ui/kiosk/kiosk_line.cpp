#include "ui/kiosk/kiosk_line.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "catalog/sys/xml_node.h"
#include "ui/kiosk/kiosk_canvas.h"

namespace ui {

namespace {
constexpr double kLineWidths[3] = {0.25, 1.05, 1.04};
}  // namespace

int TKioskLine::pixelWidth() const { return pixelWidthOf(fStrokeWidth, kLineWidths); }

int TKioskLine::width() const {
  const int w = std::abs(fStartPoint.x() - fEndPoint.x());
  return w == 0 ? 1 : w;
}

int TKioskLine::height() const {
  const int h = std::abs(fStartPoint.y() - fEndPoint.y());
  return h == 0 ? 1 : h;
}

QPoint TKioskLine::leftTopPoint() const {
  return QPoint(std::min(fStartPoint.x(), fEndPoint.x()), std::min(fStartPoint.y(), fEndPoint.y()));
}

void TKioskLine::draw(KioskCanvas& canvas) {
  canvas.setPen(fBorderColor, pixelWidth(), fBorderStyle);
  canvas.line(fStartPoint.x(), fStartPoint.y(), fEndPoint.x(), fEndPoint.y());
  if (!fMarked) return;
  canvas.setPen(fBorderColor.inverted(), 1);
  canvas.setBrush(fBorderColor);
  for (const QPoint& p : {fStartPoint, fEndPoint}) canvas.rectangle(p.x() - 3, p.y() - 3, p.x() + 3, p.y() + 3);
}

bool TKioskLine::hitTest(int x, int y) const {
  const double x1 = fStartPoint.x(), y1 = fStartPoint.y(), x2 = fEndPoint.x(), y2 = fEndPoint.y();
  if (x1 == x2) return std::min(y1, y2) <= y && y <= std::max(y1, y2) && std::abs(x1 - x) <= 2;
  if (y < std::min(y1, y2) || y > std::max(y1, y2) || x < std::min(x1, x2) || x > std::max(x1, x2)) return false;
  const double m = (y1 - y2) / (x1 - x2);
  return std::abs((y1 - m * x1) - (y - m * x)) < 10;
}

THitHandleType TKioskLine::hitTestAnfasser(int x, int y) const {
  auto near = [x, y](QPoint p) { return p.x() - 5 < x && x < p.x() + 5 && p.y() - 5 < y && y < p.y() + 5; };
  if (near(fStartPoint)) return THitHandleType::hhtLinksOben;
  if (near(fEndPoint)) return THitHandleType::hhtRechtsUnten;
  return hitTest(x, y) ? THitHandleType::hhtInnen : THitHandleType::hhtNone;
}

void TKioskLine::translate(int dx, int dy) {
  fStartPoint -= QPoint(dx, dy);
  fEndPoint -= QPoint(dx, dy);
}

catalog::TRect TKioskLine::bounds() const {
  return {std::min(fStartPoint.x(), fEndPoint.x()), std::min(fStartPoint.y(), fEndPoint.y()),
          std::max(fStartPoint.x(), fEndPoint.x()) + 1, std::max(fStartPoint.y(), fEndPoint.y()) + 1};
}

std::vector<std::string> TKioskLine::asXMLText() const {
  std::string line = "<line ";
  element_xml::attr(line, "x1", toFileUnits(fStartPoint.x()));
  element_xml::attr(line, "y1", toFileUnits(fStartPoint.y()));
  element_xml::attr(line, "x2", toFileUnits(fEndPoint.x()));
  element_xml::attr(line, "y2", toFileUnits(fEndPoint.y()));
  element_xml::attr(line, "stroke", toBgrDigits(fBorderColor).text);
  element_xml::attr(line, "stroke-width", TWidgetLineWidth::toOrdString(fStrokeWidth));
  if (fZIndex != 0) element_xml::attr(line, "z-index", fZIndex);
  line.append("/>");
  return {line};
}

std::unique_ptr<TKioskLine> TKioskLine::parseTag(const catalog::TXMLNode& node, double scalingFactor,
                                                 std::optional<catalog::TXmlDamage>* loss) {
  if (node.Name != "line" || node.attrCount() == 0) return nullptr;
  const element_xml::NodeReading read(node, loss);
  read.checkNode(false);
  auto line = std::make_unique<TKioskLine>();
  line->fScaling = scalingFactor;
  for (int i = 0; i < node.attrCount(); ++i) {
    const std::string name = node.getAttibuteName(i);
    const std::string value = node.getAttibuteValue(i);
    int n = 0;
    if (name == "x1") {
      if (read.number(name, value, n)) line->fStartPoint.setX(fromFileUnits(n, scalingFactor));
    } else if (name == "y1") {
      if (read.number(name, value, n)) line->fStartPoint.setY(fromFileUnits(n, scalingFactor));
    } else if (name == "x2") {
      if (read.number(name, value, n)) line->fEndPoint.setX(fromFileUnits(n, scalingFactor));
    } else if (name == "y2") {
      if (read.number(name, value, n)) line->fEndPoint.setY(fromFileUnits(n, scalingFactor));
    } else if (name == "stroke") {
      line->fBorderColor = read.bgrColor(name, value);
    } else if (name == "stroke-width") {
      line->setStrokeWidth(read.lineWidth(name, value));
    } else if (name == "z-index") {
      if (read.number(name, value, n)) line->fZIndex = n;
    } else {
      read.unknown(name);
    }
  }
  return line;
}

// ---- The lines of a page ----------------------------------------------------

void TKioskLines::clear() {
  if (!fLines.empty()) fWasChanged = true;
  fLines.clear();
}

TKioskLine* TKioskLines::add() {
  auto line = std::make_unique<TKioskLine>();
  line->setScaling(fScaling > 0 ? 1 / fScaling : 1.0);
  fLines.push_back(std::move(line));
  fWasChanged = true;
  return fLines.back().get();
}

int TKioskLines::add(std::unique_ptr<TKioskLine> line) {
  if (line) fLines.push_back(std::move(line));
  fWasChanged = true;
  return count();
}

TKioskLine* TKioskLines::getLine(int i) const { return i >= 0 && i < count() ? fLines[i].get() : nullptr; }

void TKioskLines::setLine(int i, std::unique_ptr<TKioskLine> line) {
  if (i >= 0 && i < count() && line) fLines[i] = std::move(line);
}

void TKioskLines::unMarkAll() {
  for (auto& line : fLines) line->setMarked(false);
}

TKioskLine* TKioskLines::getMarkedLine() const {
  for (const auto& line : fLines)
    if (line->marked()) return line.get();
  return nullptr;
}

void TKioskLines::deleteMarkedLines() {
  const auto before = fLines.size();
  std::erase_if(fLines, [](const auto& line) { return line->marked(); });
  if (fLines.size() != before) fWasChanged = true;
}

int TKioskLines::markedCount() const {
  return int(std::count_if(fLines.begin(), fLines.end(), [](const auto& line) { return line->marked(); }));
}

TKioskLine* TKioskLines::hitTest(int x, int y) const {
  for (const auto& line : fLines)
    if (line->hitTest(x, y)) return line.get();
  return nullptr;
}

void TKioskLines::draw(KioskCanvas& canvas) const {
  for (const auto& line : fLines) line->draw(canvas);
}

void TKioskLines::setScaling(double scaling) {
  fScaling = scaling;
  for (auto& line : fLines) line->setScaling(scaling > 0 ? 1 / scaling : 1.0);
}

bool TKioskLines::anyChanged() const {
  return std::any_of(fLines.begin(), fLines.end(), [](const auto& line) { return line->changed(); });
}

}  // namespace ui
