// The drawing elements a teacher puts on a book page in the presentation
// view: the common base of rectangles, ellipses, lines, text markers, notes
// and pen strokes.
//
// Coordinates: an element holds pixels of the page picture as shown (the
// page rendered at the current zoom). Its scaling is the number of pixels per
// hundredth of a millimetre of the paper page, set by the page's element
// list. Drawing files hold hundredths of a millimetre: written as
// round(pixels / scaling), read as round(value x scaling), halves to the even
// neighbour, so drawings keep their place on the paper across zooms.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/base/graphics_types.h"
#include "ui/kiosk/kiosk_color.h"
#include "ui/kiosk/widget_line_width.h"

namespace catalog {
class TXMLNode;
struct TXmlDamage;
}

namespace ui {

class KioskCanvas;

enum class TElementKind { ekRectangle, ekEllipse, ekLine, ekTextMarker, ekNotiz, ekPolygon };

// Which part of an element a point is on: nothing, inside, or a grip.
enum class THitHandleType {
  hhtNone,
  hhtInnen,
  hhtLinksOben,
  hhtOben,
  hhtRechtsOben,
  hhtRechts,
  hhtRechtsUnten,
  hhtUnten,
  hhtLinksUnten,
  hhtLinks
};

enum class TGripType { gtNorthWest, gtNorth, gtNorthEast, gtEast, gtSouthEast, gtSouth, gtSouthWest, gtWest };

// One sizing handle of a rectangle or an ellipse: a 9 x 9 square.
struct TWidgetGrip {
  static constexpr int kSize = 9;
  TGripType gripType = TGripType::gtNorthWest;
  int left = 0;
  int top = 0;
  WinColor color = kRed;
  void setRight(int right) { left = right - kSize; }
  void setBottom(int bottom) { top = bottom - kSize; }
};

class TUserPageWidget {
 public:
  virtual ~TUserPageWidget();

  virtual TElementKind kind() const = 0;
  // The element's lines of the drawing file (without the list's indent).
  virtual std::vector<std::string> asXMLText() const = 0;
  virtual void draw(KioskCanvas& canvas) = 0;
  virtual bool hitTest(int x, int y) const = 0;
  // Which grip (or the inside) a point is on.
  virtual THitHandleType hitTestAnfasser(int x, int y) const = 0;
  // The drawn line width in pixels (not asked of notes).
  virtual int pixelWidth() const = 0;
  // Moves the element by (-dx, -dy).
  virtual void translate(int dx, int dy) = 0;
  // The box the element covers on the picture (for previews and refreshes).
  virtual catalog::TRect bounds() const = 0;

  double scaling() const { return fScaling; }
  void setScaling(double s) { fScaling = s; }
  WinColor borderColor() const { return fBorderColor; }
  void setBorderColor(WinColor c) { fBorderColor = c; }
  TWidgetLineWidthValue borderWidth() const { return fBorderWidth; }
  void setBorderWidth(TWidgetLineWidthValue w) { fBorderWidth = w; }
  Qt::PenStyle borderStyle() const { return fBorderStyle; }
  void setBorderStyle(Qt::PenStyle s) { fBorderStyle = s; }
  int zIndex() const { return fZIndex; }
  void setZIndex(int z) { fZIndex = z; }
  bool marked() const { return fMarked; }
  void setMarked(bool m) { fMarked = m; }
  bool changed() const { return fChanged; }
  void setChanged(bool c) { fChanged = c; }

  // Pixels to hundredths of a millimetre and back, by this element's scaling.
  int toFileUnits(int pixels) const;
  static int fromFileUnits(int value, double scaling);

 protected:
  // max(1, round(n x k x 100 x scaling)) with n = ordinal + 1: n x k mm.
  int pixelWidthOf(TWidgetLineWidthValue width, const double (&k)[3]) const;

  int fLeft = 0;
  int fTop = 0;
  int fWidth = 100;
  int fHeight = 100;
  WinColor fBorderColor = kBlack;
  TWidgetLineWidthValue fBorderWidth = TWidgetLineWidthValue::wlwThinLine;
  Qt::PenStyle fBorderStyle = Qt::SolidLine;
  double fScaling = 1.0;
  int fZIndex = 0;
  bool fMarked = false;
  bool fChanged = false;
};

// Helpers of the element writers and readers.
namespace element_xml {

// Appends name="value" followed by a blank.
void attr(std::string& line, std::string_view name, std::string_view value);
void attr(std::string& line, std::string_view name, int value);
// A whole decimal number, or nothing.
bool number(std::string_view text, int& value);
// Colour digits as the writers write them: "#" (which readers do without)
// and six hexadecimal digits, in either case.
bool colorDigits(std::string_view text);

// The reading of one element of a drawing file. Besides taking the values,
// a reader notes on its node what of the node it does not take as it stands
// (catalog::noteXmlLoss): a value it skips or replaces by another, an
// attribute it ignores, text it drops. Such a file counts as not read in
// full, and is kept before the page writes it back. What the element's
// writer writes is never noted. Without loss (null) nothing is noted.
class NodeReading {
 public:
  NodeReading(const catalog::TXMLNode& node, std::optional<catalog::TXmlDamage>* loss);

  // Notes "<what> in <element>".
  void lost(std::string_view what) const;
  // Notes "element <element> <what>": the element as a whole.
  void lostElement(std::string_view what) const;
  // An attribute the element's writer never writes: it is not read, or not
  // written back.
  void unknown(std::string_view name) const;
  // A whole decimal number; anything else is noted and gives false.
  bool number(std::string_view name, std::string_view value, int& n) const;
  // The colour as fromBgrDigits and fromRgbDigits read it; digits other than
  // colorDigits are noted.
  WinColor bgrColor(std::string_view name, std::string_view value) const;
  WinColor rgbColor(std::string_view name, std::string_view value) const;
  // The width as TWidgetLineWidth::toWLineWidth reads it; a value other
  // than "0", "1" or "2" is noted.
  TWidgetLineWidthValue lineWidth(std::string_view name, std::string_view value) const;
  // Notes an attribute that stands more than once (the later value replaces
  // the earlier one) and, for an element that holds no text, text inside it.
  void checkNode(bool holdsText) const;

 private:
  // Nothing is to be noted here: no loss is asked for, or one at or before
  // this node is noted already.
  bool noted() const;

  const catalog::TXMLNode& fNode;
  std::optional<catalog::TXmlDamage>* fLoss;
};

}  // namespace element_xml

}  // namespace ui
