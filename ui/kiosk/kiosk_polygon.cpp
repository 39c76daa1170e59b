#include "ui/kiosk/kiosk_polygon.h"

#include <algorithm>

#include "catalog/sys/xml_node.h"
#include "ui/kiosk/kiosk_canvas.h"

namespace ui {

namespace {
constexpr double kPenWidths[3] = {0.25, 0.65, 0.63};
constexpr std::size_t kPointsLineLength = 100;
}  // namespace

int TKioskPolygon::pixelWidth() const { return pixelWidthOf(fStrokeWidth, kPenWidths); }

int TKioskPolygon::left() const {
  if (fPolyPoints.empty()) return -1;
  return std::min_element(fPolyPoints.begin(), fPolyPoints.end(), [](QPoint a, QPoint b) { return a.x() < b.x(); })->x();
}
int TKioskPolygon::right() const {
  if (fPolyPoints.empty()) return -1;
  return std::max_element(fPolyPoints.begin(), fPolyPoints.end(), [](QPoint a, QPoint b) { return a.x() < b.x(); })->x();
}
int TKioskPolygon::top() const {
  if (fPolyPoints.empty()) return -1;
  return std::min_element(fPolyPoints.begin(), fPolyPoints.end(), [](QPoint a, QPoint b) { return a.y() < b.y(); })->y();
}
int TKioskPolygon::bottom() const {
  if (fPolyPoints.empty()) return -1;
  return std::max_element(fPolyPoints.begin(), fPolyPoints.end(), [](QPoint a, QPoint b) { return a.y() < b.y(); })->y();
}

void TKioskPolygon::reducePoints() {
  if (fPolyPoints.size() < 2) return;
  const QPoint first = fPolyPoints.front(), last = fPolyPoints.back();
  if (fDirection == TPolygonDirection::pdHorizontal)
    fPolyPoints = {first, QPoint(last.x(), first.y())};
  else if (fDirection == TPolygonDirection::pdVertical)
    fPolyPoints = {first, QPoint(first.x(), last.y())};
}

void TKioskPolygon::draw(KioskCanvas& canvas) {
  if (fPolyPoints.empty()) return;
  const int penWidth = pixelWidth();
  canvas.setPen(fBorderColor, penWidth, fBorderStyle);
  canvas.polyline(fPolyPoints);
  if (!fMarked) return;
  canvas.setPen(kMagenta, 1);
  const int l = left(), t = top(), r = right(), b = bottom();
  for (int d = penWidth / 2 + 1; d <= penWidth / 2 + 2; ++d) {
    canvas.line(l - d, t - d, r + d, t - d);
    canvas.line(r + d, t - d, r + d, b + d);
    canvas.line(r + d, b + d, l - d, b + d);
    canvas.line(l - d, b + d, l - d, t - d);
  }
}

bool TKioskPolygon::hitTest(int x, int y) const {
  if (fPolyPoints.empty()) return false;
  return left() <= x && x <= right() && top() <= y && y <= bottom();
}

THitHandleType TKioskPolygon::hitTestAnfasser(int x, int y) const {
  return hitTest(x, y) ? THitHandleType::hhtInnen : THitHandleType::hhtNone;
}

void TKioskPolygon::translate(int dx, int dy) {
  for (QPoint& p : fPolyPoints) p -= QPoint(dx, dy);
}

catalog::TRect TKioskPolygon::bounds() const {
  if (fPolyPoints.empty()) return {};
  const int d = pixelWidth() / 2 + 3;
  return {left() - d, top() - d, right() + d + 1, bottom() + d + 1};
}

std::vector<std::string> TKioskPolygon::asXMLText() const {
  std::vector<std::string> lines{"<polygon "};
  std::string line = "points=\"";
  for (const QPoint& p : fPolyPoints) {
    if (line.size() > kPointsLineLength) {
      line.pop_back();  // the blank after the last pair
      lines.push_back(std::move(line));
      line = " ";
    }
    line.append(std::to_string(toFileUnits(p.x()))).append(",").append(std::to_string(toFileUnits(p.y()))).append(" ");
  }
  if (line.back() == ' ') line.pop_back();
  line.append("\"");
  lines.push_back(std::move(line));
  std::string style = " ";
  element_xml::attr(style, "stroke", toRgbDigits(fBorderColor).text);
  element_xml::attr(style, "stroke-width", TWidgetLineWidth::toOrdString(fStrokeWidth));
  if (fZIndex != 0) element_xml::attr(style, "z-index", fZIndex);
  style.append("/>");
  lines.push_back(std::move(style));
  return lines;
}

std::unique_ptr<TKioskPolygon> TKioskPolygon::parseTag(const catalog::TXMLNode& node, double scalingFactor,
                                                       std::optional<catalog::TXmlDamage>* loss) {
  if (node.Name != "polygon" || node.attrCount() == 0) return nullptr;
  const element_xml::NodeReading read(node, loss);
  read.checkNode(false);
  auto polygon = std::make_unique<TKioskPolygon>();
  polygon->fScaling = scalingFactor;
  for (int i = 0; i < node.attrCount(); ++i) {
    const std::string name = node.getAttibuteName(i);
    const std::string value = node.getAttibuteValue(i);
    int n = 0;
    if (name == "points") {
      std::size_t pos = 0;
      while (pos < value.size()) {
        const std::size_t start = value.find_first_not_of(" \t\r\n", pos);
        if (start == std::string::npos) break;
        std::size_t end = value.find_first_of(" \t\r\n", start);
        if (end == std::string::npos) end = value.size();
        const std::string_view pair(value.data() + start, end - start);
        pos = end;
        const std::size_t comma = pair.find(',');
        int x = 0, y = 0;
        if (comma == std::string_view::npos || !element_xml::number(pair.substr(0, comma), x) ||
            !element_xml::number(pair.substr(comma + 1), y)) {
          read.lost("a point that is no number pair");
          continue;
        }
        polygon->addPoint(fromFileUnits(x, scalingFactor), fromFileUnits(y, scalingFactor));
      }
    } else if (name == "stroke") {
      polygon->fBorderColor = read.rgbColor(name, value);
    } else if (name == "stroke-width") {
      polygon->fStrokeWidth = read.lineWidth(name, value);
    } else if (name == "z-index") {
      if (read.number(name, value, n)) polygon->fZIndex = n;
    } else {
      read.unknown(name);
    }
  }
  return polygon;
}

}  // namespace ui
