// Rectangles and ellipses: a box with a border, an optional fill and eight
// sizing grips.
#pragma once

#include <array>
#include <memory>

#include "ui/kiosk/user_page_widget.h"

namespace ui {

class TKioskRectangle : public TUserPageWidget {
 public:
  TKioskRectangle();

  TElementKind kind() const override { return TElementKind::ekRectangle; }
  std::vector<std::string> asXMLText() const override;
  void draw(KioskCanvas& canvas) override;
  bool hitTest(int x, int y) const override;
  THitHandleType hitTestAnfasser(int x, int y) const override;
  int pixelWidth() const override;
  void translate(int dx, int dy) override;
  catalog::TRect bounds() const override;

  // Null when the node is no rect element or has no attributes. Reads x, y,
  // width, height (whole numbers, else skipped), stroke and fill (colour
  // digits, blue first; others read as white), stroke-width ("0" thin, "1"
  // medium, anything else thick) and z-index. With loss, notes what the
  // writer never writes (see element_xml::NodeReading): a value read as
  // something else or skipped, any other attribute, one standing twice, and
  // text inside the element.
  static std::unique_ptr<TKioskRectangle> parseTag(const catalog::TXMLNode& node, double scalingFactor,
                                                   std::optional<catalog::TXmlDamage>* loss = nullptr);

  int left() const { return fLeft; }
  int top() const { return fTop; }
  int width() const { return fWidth; }
  int height() const { return fHeight; }
  int right() const { return fLeft + fWidth; }
  int bottom() const { return fTop + fHeight; }
  void setLeft(int v);
  void setTop(int v);
  void setWidth(int v);
  void setHeight(int v);
  // A box whose width or height became negative is turned around.
  void normalize();
  WinColor fillColor() const { return fFillColor; }
  void setFillColor(WinColor c) { fFillColor = c; }
  const TWidgetGrip& grip(TGripType type) const { return fGrips[static_cast<int>(type)]; }

 protected:
  // The element name in the files.
  virtual const char* tagName() const { return "rect"; }
  void drawGrips(KioskCanvas& canvas) const;
  void placeGrips();
  // Applies the attributes of a rect or ellipse node.
  void readAttributes(const catalog::TXMLNode& node, double scalingFactor, std::optional<catalog::TXmlDamage>* loss);

  WinColor fFillColor = WinColor::none();
  int fFillStyle = 0;
  std::array<TWidgetGrip, 8> fGrips;
};

class TKioskEllipse : public TKioskRectangle {
 public:
  TElementKind kind() const override { return TElementKind::ekEllipse; }
  void draw(KioskCanvas& canvas) override;

  // As the rectangle's, for ellipse elements.
  static std::unique_ptr<TKioskEllipse> parseTag(const catalog::TXMLNode& node, double scalingFactor,
                                                 std::optional<catalog::TXmlDamage>* loss = nullptr);

 protected:
  const char* tagName() const override { return "ellipse"; }
};

}  // namespace ui
