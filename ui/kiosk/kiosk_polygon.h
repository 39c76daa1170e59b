// Pen strokes: a free-hand polyline, or a horizontal or vertical stroke
// drawn with Shift held.
#pragma once

#include <memory>
#include <vector>

#include <QPoint>

#include "ui/kiosk/user_page_widget.h"

namespace ui {

enum class TPolygonDirection { pdUndefined, pdFreeStyle, pdHorizontal, pdVertical };

class TKioskPolygon : public TUserPageWidget {
 public:
  TElementKind kind() const override { return TElementKind::ekPolygon; }
  // "<polygon ", the points over as many lines as needed (a line is ended
  // once it grows beyond 100 characters), then the colour (red, green, blue)
  // and the width.
  std::vector<std::string> asXMLText() const override;
  void draw(KioskCanvas& canvas) override;
  // Inside the bounding box of the points.
  bool hitTest(int x, int y) const override;
  THitHandleType hitTestAnfasser(int x, int y) const override;
  int pixelWidth() const override;
  void translate(int dx, int dy) override;
  catalog::TRect bounds() const override;

  // Null when the node is no polygon element or has no attributes. Reads
  // points (pairs "x,y" apart by blanks or line breaks; a pair without a
  // comma or with a value that is no whole number is skipped), stroke (colour
  // digits, red first; others read as no colour), stroke-width ("0" thin, "1"
  // medium, anything else thick) and z-index. With loss, notes what the
  // writer never writes (see element_xml::NodeReading): a point skipped, a
  // value read as something else or skipped, any other attribute (fill and
  // fill-opacity too), one standing twice, and text inside the element.
  static std::unique_ptr<TKioskPolygon> parseTag(const catalog::TXMLNode& node, double scalingFactor,
                                                 std::optional<catalog::TXmlDamage>* loss = nullptr);

  void addPoint(int x, int y) { fPolyPoints.emplace_back(x, y); }
  const std::vector<QPoint>& points() const { return fPolyPoints; }
  int pointCount() const { return int(fPolyPoints.size()); }
  // With at least two points: a horizontal stroke becomes its first point
  // and (last x, first y), a vertical one its first point and (first x, last
  // y); free strokes keep their points.
  void reducePoints();

  // Smallest and largest x and y of the points; -1 without points.
  int left() const;
  int right() const;
  int top() const;
  int bottom() const;
  int width() const { return right() - left(); }
  int height() const { return bottom() - top(); }

  WinColor lineColor() const { return fBorderColor; }
  void setLineColor(WinColor c) { fBorderColor = c; }
  TWidgetLineWidthValue strokeWidth() const { return fStrokeWidth; }
  void setStrokeWidth(TWidgetLineWidthValue w) { fStrokeWidth = w; }
  TPolygonDirection direction() const { return fDirection; }
  void setDirection(TPolygonDirection d) { fDirection = d; }

 private:
  TWidgetLineWidthValue fStrokeWidth = TWidgetLineWidthValue::wlwThinLine;
  std::vector<QPoint> fPolyPoints;
  TPolygonDirection fDirection = TPolygonDirection::pdFreeStyle;
};

}  // namespace ui
