// Text markers: a translucent highlighter band over the page.
#pragma once

#include <memory>

#include "ui/kiosk/user_page_widget.h"

namespace ui {

enum class TTextMarkerOrientation { tmoHorizontal, tmoVertikal };

class TTextMarker : public TUserPageWidget {
 public:
  TTextMarker();

  TElementKind kind() const override { return TElementKind::ekTextMarker; }
  std::vector<std::string> asXMLText() const override;
  // Mixes the page under the band (left, top) - (left + length, top +
  // pixelWidth) with the marker colour; fill-opacity is the share of the page
  // that shows through. The band's last column and row keep the page as it
  // is. A vertical marker is drawn like a horizontal one.
  void draw(KioskCanvas& canvas) override;
  // Horizontal markers only: along the band and within 4 pixels of its
  // middle row.
  bool hitTest(int x, int y) const override;
  THitHandleType hitTestAnfasser(int x, int y) const override;
  int pixelWidth() const override;
  void translate(int dx, int dy) override;
  catalog::TRect bounds() const override;

  // Null when the node is no textmarker element or has no attributes.
  // Applies, in the order they stand: x, y, length (only above 0: the band's
  // length in its orientation at that point), stroke-width ("0" thin, "1"
  // medium, anything else thick), fill (colour digits, blue first; others
  // read as white), fill-opacity (only 0 to 100), orientation ("0"
  // horizontal, anything else vertical) and z-index; numbers must be whole,
  // others are skipped. With loss, notes what the writer never writes (see
  // element_xml::NodeReading): a value read as something else or skipped
  // (the length 0 the writer writes for a band shortened to nothing aside),
  // a length read before the band turned vertical that differs from the
  // band's height (a vertical band writes its height back as its length;
  // the program makes no vertical bands, and one it read keeps the default
  // height), any other attribute, one standing twice, and text inside the
  // element.
  static std::unique_ptr<TTextMarker> parseTag(const catalog::TXMLNode& node, double scalingFactor,
                                               std::optional<catalog::TXmlDamage>* loss = nullptr);

  int left() const { return fLeft; }
  void setLeft(int v) { fLeft = v; }
  int top() const { return fTop; }
  void setTop(int v) { fTop = v; }
  // The band's length (width when horizontal, height when vertical); a
  // negative value is ignored.
  int lineLength() const;
  void setLineLength(int v);
  WinColor fillColor() const { return fFillColor; }
  void setFillColor(WinColor c) { fFillColor = c; }
  int opacity() const { return fFillOpacity; }
  // Clamped to 0..100.
  void setOpacity(int v);
  TWidgetLineWidthValue strokeWidth() const { return fStrokeWidth; }
  void setStrokeWidth(TWidgetLineWidthValue w) { fStrokeWidth = w; }
  TTextMarkerOrientation orientation() const { return fOrientation; }
  void setOrientation(TTextMarkerOrientation o) { fOrientation = o; }
  // The band height of the last drawing.
  int canvasPenWidth() const { return fCanvasPenWidth; }
  // The band's middle row as the hit and grip tests use it (the band height
  // is that of the last drawing, which is always the current pixel width).
  int centreY() const { return fTop + pixelWidth() / 2; }

 private:
  WinColor fFillColor = WinColor::none();
  int fFillStyle = 0;
  int fFillOpacity = 50;
  TWidgetLineWidthValue fStrokeWidth = TWidgetLineWidthValue::wlwMediumLine;
  TTextMarkerOrientation fOrientation = TTextMarkerOrientation::tmoHorizontal;
  int fCanvasPenWidth = 1;
};

}  // namespace ui
