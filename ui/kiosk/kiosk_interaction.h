// The drawing tools of the presentation view and what the mouse does on the
// page picture, without any widget: the view forwards presses, moves and
// releases in picture coordinates, and the controller changes the elements
// of the page and the shown picture and tells its host what to update.
//
// Pictures: the clean picture is the page as rendered; the shown picture is
// the clean one with the drawings on it. Previews while the mouse is held
// (rubber bands, the outline of a moved element) only refresh the area they
// cover, from a base picture made once when the drag starts.
#pragma once

#include <memory>

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

#include "ui/kiosk/kiosk_color.h"
#include "ui/kiosk/user_page_widget.h"
#include "ui/kiosk/widget_line_width.h"

namespace ui {

class TKioskPolygon;
class TNotiz;
class TUserPageAttachedElements;

enum class TWerkzeug { wzNone, wzMove, wzSelect, wzDelete, wzRect, wzEllipse, wzAnnotation, wzMarker, wzPen, wzLine };
enum class TKDragMode { kdmNothing, kdmPageDragging, kdmElementDragging, kdmSizing, kdmSpanning };

// Cursors of the page picture. Grab and Grabbing are the program's cursors
// 10 (open hand) and 11 (closed hand).
enum class KioskCursor { Arrow, Cross, IBeam, SizeAll, SizeFDiag, SizeBDiag, SizeVer, SizeHor, Grab, Grabbing };

class KioskInteractionHost {
 public:
  virtual ~KioskInteractionHost();
  // The shown picture changed inside this area (picture coordinates).
  virtual void pictureChanged(const QRect& area) = 0;
  virtual void setPictureCursor(KioskCursor cursor) = 0;
  // Panels 0 to 3 of the status bar.
  virtual void setStatusText(int panel, const QString& text) = 0;
  // Where the picture lies in its panel, and the panel's size.
  virtual QPoint picturePos() const = 0;
  virtual void setPicturePos(QPoint pos) = 0;
  virtual QSize panelSize() const = 0;
  virtual void setDeleteEnabled(bool on) = 0;
  // Elements were added: delete all, select and export become available.
  virtual void elementsAdded() = 0;
  // A selected element's look went into the tools: the colour selector
  // shows `color` (unless it is none), the selector of the element's kind
  // the item `tag`.
  virtual void lookTaken(int tag, WinColor color) = 0;
  virtual void openNoteEditor(TNotiz& note) = 0;
  // The controller chose a tool itself (the select tool after a new note or
  // a restyle): the host presses the matching button.
  virtual void toolChosen(TWerkzeug tool) = 0;
  // A resize ended: the page's drawing file is to be written now.
  virtual void saveElements() = 0;
  // The position of the opacity control (the share of the page shown
  // through a new marker is 100 minus it).
  virtual int opacityPosition() const { return 50; }
};

class KioskInteraction {
 public:
  // Spans shorter than this many pixels create nothing.
  static constexpr int kMinSpan = 10;

  explicit KioskInteraction(KioskInteractionHost& host);
  ~KioskInteraction();
  KioskInteraction(const KioskInteraction&) = delete;
  KioskInteraction& operator=(const KioskInteraction&) = delete;

  // The element list of the shown page (not owned); null while the page has
  // none, and then the mouse does nothing. A drag in progress ends.
  void setElements(TUserPageAttachedElements* elements);
  TUserPageAttachedElements* elements() const { return elements_; }
  // The page as rendered (opaque); the shown picture becomes this picture.
  void setPicture(QImage clean);
  const QImage& cleanPicture() const { return clean_; }
  const QImage& shownPicture() const { return shown_; }
  // The shown picture becomes the clean one with every element drawn on it
  // (nothing happens without an element list).
  void redraw();

  // ---- Tools ----------------------------------------------------------------
  TWerkzeug tool() const { return tool_; }
  void setTool(TWerkzeug tool) { tool_ = tool; }
  TWidgetLineWidthValue strokeWidth() const { return strokeWidth_; }
  void setStrokeWidth(TWidgetLineWidthValue width) { strokeWidth_ = width; }
  WinColor lineColor() const { return lineColor_; }
  void setLineColor(WinColor color) { lineColor_ = color; }
  WinColor fillColor() const { return fillColor_; }
  void setFillColor(WinColor color) { fillColor_ = color; }
  KioskCursor cursorType() const { return cursorType_; }
  void setCursorType(KioskCursor cursor) { cursorType_ = cursor; }

  // A selector item: tags 1-3 (rectangle thin, medium, thick), 4 (filled),
  // 11-14 (ellipse), 21-23 (marker), 31-33 (pen), 41-43 (line). Sets tool,
  // width, fill and cursor, then restyles a selected element of that kind
  // (a selected element of another kind is unselected). False for a tag
  // that names no item.
  bool selectItem(int tag);
  // A colour of the colour selector: the line colour, and the fill unless
  // there is none; a selected element takes it.
  void selectColor(WinColor color);
  // The look of a selected element goes into the tools.
  void takeLook(const TUserPageWidget& element);
  // The selector item that shows an element's look (0 for a note).
  static int itemTagOf(const TUserPageWidget& element);
  // Panel 3 of the status bar: the tool, its width and colours.
  QString toolStatusText() const;
  // Unmarks every element.
  void unMarkAll();

  // ---- Mouse on the page picture ----------------------------------------------
  void press(int x, int y, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
  void move(int x, int y, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
  void release(int x, int y, Qt::MouseButton button);
  // The pointer left the picture: a page drag ends there.
  void leave();

  TKDragMode dragMode() const { return dragMode_; }
  QPoint startPressPoint() const { return startPressPoint_; }
  // The pen stroke being drawn (outside the list until the release).
  const TKioskPolygon* paintingPolygon() const { return paintingPolygon_.get(); }

 private:
  struct Preview;

  void endDrag();
  void startSpanning(int x, int y);
  void pressSelect(int x, int y);
  void moveWithoutDrag(int x, int y);
  void movePage(int x, int y);
  void previewElementDrag(int x, int y);
  void previewSizing(int x, int y);
  void previewSpanning(int x, int y, Qt::KeyboardModifiers modifiers);
  void releaseSizing(int x, int y);
  void releaseSpanning(int x, int y);
  void restyleMarked(bool colourChoice);
  // The base of the previews of this drag: the clean picture, or with
  // every element but `except` (null: all) drawn on it.
  void beginPreview(const TUserPageWidget* except, bool clean = false);
  // Restores the last preview's area and the given one from the base, then
  // paints into the shown picture; the painting stays inside `area`.
  template <class Paint>
  void showPreview(const QRect& area, Paint&& paint);
  // The clean picture copied into target, reusing its buffer when it fits.
  void composeInto(QImage& target) const;
  // Paints into the shown picture without restoring anything (a stroke
  // that only grows); the area joins the preview's.
  template <class Paint>
  void growPreview(const QRect& area, Paint&& paint);
  void reportPreview(const QRect& area);
  void setStatusCorners(const QRect& box);
  // The pixel width an element of the current tool and width would have.
  int currentPixelWidth() const;
  QRect pictureRect() const { return QRect(0, 0, shown_.width(), shown_.height()); }

  KioskInteractionHost& host_;
  TUserPageAttachedElements* elements_ = nullptr;
  QImage clean_;
  QImage shown_;
  // The buffer of the last composition, kept for the next page.
  QImage spare_;

  TWerkzeug tool_ = TWerkzeug::wzNone;
  TWidgetLineWidthValue strokeWidth_ = TWidgetLineWidthValue::wlwThinLine;
  WinColor lineColor_ = kRed;
  WinColor fillColor_ = WinColor::none();
  KioskCursor cursorType_ = KioskCursor::Arrow;

  TKDragMode dragMode_ = TKDragMode::kdmNothing;
  TUserPageWidget* draggingElement_ = nullptr;
  TUserPageWidget* sizingElement_ = nullptr;
  THitHandleType sizingHandle_ = THitHandleType::hhtNone;
  std::unique_ptr<TKioskPolygon> paintingPolygon_;
  QPoint startPressPoint_{-1, -1};
  QPoint movePoint_;
  QPoint startBitmapPoint_;
  int mouseOffsetX_ = 0;
  int mouseOffsetY_ = 0;
  std::unique_ptr<Preview> preview_;
};

}  // namespace ui
