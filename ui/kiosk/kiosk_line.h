// Straight lines, and the list that holds the straight lines of a page.
#pragma once

#include <memory>
#include <vector>

#include <QPoint>

#include "ui/kiosk/user_page_widget.h"

namespace ui {

class TKioskLine : public TUserPageWidget {
 public:
  TElementKind kind() const override { return TElementKind::ekLine; }
  std::vector<std::string> asXMLText() const override;
  void draw(KioskCanvas& canvas) override;
  // On a vertical line: within 2 pixels beside it. Otherwise inside the
  // bounding box of the ends and less than 10 pixels above or below the
  // line (so a horizontal line is hit only on its own row).
  bool hitTest(int x, int y) const override;
  // hhtLinksOben near the start, hhtRechtsUnten near the end, else inside or
  // nothing by hitTest (whether marked or not).
  THitHandleType hitTestAnfasser(int x, int y) const override;
  int pixelWidth() const override;
  void translate(int dx, int dy) override;
  catalog::TRect bounds() const override;

  // Null when the node is no line element or has no attributes. Reads x1,
  // y1, x2, y2 (whole numbers, else skipped), stroke (colour digits, blue
  // first; others read as white), stroke-width ("0" thin, "1" medium,
  // anything else thick) and z-index. With loss, notes what the writer never
  // writes (see element_xml::NodeReading): a value read as something else or
  // skipped, any other attribute, one standing twice, and text inside the
  // element.
  static std::unique_ptr<TKioskLine> parseTag(const catalog::TXMLNode& node, double scalingFactor,
                                              std::optional<catalog::TXmlDamage>* loss = nullptr);

  QPoint startPoint() const { return fStartPoint; }
  void setStartPoint(QPoint p) { fStartPoint = p; }
  QPoint endPoint() const { return fEndPoint; }
  void setEndPoint(QPoint p) { fEndPoint = p; }
  WinColor lineColor() const { return fBorderColor; }
  void setLineColor(WinColor c) { fBorderColor = c; }
  TWidgetLineWidthValue strokeWidth() const { return fStrokeWidth; }
  // Sets the stroke width and the border width.
  void setStrokeWidth(TWidgetLineWidthValue w) {
    fStrokeWidth = w;
    fBorderWidth = w;
  }
  // Kept with the line; it neither changes how the line is drawn nor is
  // it written to the drawing file.
  int opacity() const { return fFillOpacity; }
  void setOpacity(int v) { fFillOpacity = v; }
  // The x (and y) distance of the ends; 1 when they are equal.
  int width() const;
  int height() const;
  // The smaller x and the smaller y of the ends.
  QPoint leftTopPoint() const;

 private:
  QPoint fStartPoint{0, 0};
  QPoint fEndPoint{0, 0};
  WinColor fFillColor = WinColor::none();
  int fFillStyle = 0;
  int fFillOpacity = 0;
  TWidgetLineWidthValue fStrokeWidth = TWidgetLineWidthValue::wlwThinLine;
};

class TKioskLines {
 public:
  int count() const { return int(fLines.size()); }
  // Forgets all lines (a change when there were any).
  void clear();
  // A new line with the scaling of the list's lines.
  TKioskLine* add();
  // Appends a line; returns the new count.
  int add(std::unique_ptr<TKioskLine> line);
  // Null out of range.
  TKioskLine* getLine(int i) const;
  // Ignored out of range.
  void setLine(int i, std::unique_ptr<TKioskLine> line);
  void unMarkAll();
  TKioskLine* getMarkedLine() const;
  // Removes every marked line; the others keep their order.
  void deleteMarkedLines();
  int markedCount() const;
  // The first line in list order that is hit, or null.
  TKioskLine* hitTest(int x, int y) const;
  void draw(KioskCanvas& canvas) const;
  // The list's scaling is hundredths of a millimetre per pixel; each line
  // gets its reciprocal.
  void setScaling(double scaling);
  bool wasChanged() const { return fWasChanged; }
  void setWasChanged(bool c) { fWasChanged = c; }
  bool anyChanged() const;

 private:
  std::vector<std::unique_ptr<TKioskLine>> fLines;
  bool fWasChanged = false;
  double fScaling = 1.0;
};

}  // namespace ui
