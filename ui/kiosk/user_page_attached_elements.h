// The drawing elements of the one book page the presentation view shows:
// conversion between page millimetres and the pixels of the shown picture,
// hit tests and selection over all elements, drawing, and the drawing files.
//
// Drawing files (the per-page file in the user's folder and the export files
// "*.upe" alike): UTF-8 with byte-order mark, lines ended by CR LF, the XML
// declaration, a "data" element with the page size in hundredths of a
// millimetre (an export file also names the title's GUID and the page), the
// elements by kind (rectangles, ellipses, pen strokes, text markers, notes,
// lines), each line indented by two blanks except the lines of notes.
//
// Files are written atomically: a failed write leaves the old file as it was
// and is reported to the caller. Reading parses into a new set of elements
// that replaces the current ones only when the whole file was accepted, so a
// refused import leaves the page's drawings as they were.
//
// A per-page file that does not read cleanly is kept beside itself as it is
// read, before the page's next save can replace or remove it (see
// catalog::TDamagedUserFile); the page then holds what could be read. A file
// does not read cleanly when its markup is damaged (see
// catalog::buildXMLNodeList), when it is no drawing file of the page, or when
// its reading drops or replaces something it holds that the writer never
// writes; the message names the first place of either kind. The readers
// (each element's parseTag, and the reading of the "data" element here)
// note the latter on the node (see element_xml::NodeReading):
//
//   element     written                            noted on reading
//   ----------  ---------------------------------  ----------------------------
//   data        version, width, height; an export  text inside it; a data
//               file also guid and page            element inside it
//   rect,       x, y, width, height, stroke,       a value of x ... height or
//   ellipse     stroke-width, fill (with a fill),  z-index that is no whole
//               z-index (when not 0)               number; colour digits other
//                                                  than "#" and six hex
//                                                  digits; a stroke-width
//                                                  other than 0, 1, 2
//   line        x1, y1, x2, y2, stroke,            as rect
//               stroke-width, z-index
//   polygon     points (pairs "x,y", the value     a point that is no pair of
//               broken over lines), stroke,        whole numbers; as rect
//               stroke-width, z-index
//   textmarker  x, y, length (0 or more),          a negative length; a
//               stroke-width, fill, fill-opacity   fill-opacity beyond 0 to
//               (0 to 100), orientation ("0": the  100; an orientation other
//               program makes no vertical bands),  than 0 or 1; a length read
//               z-index                            before the band turned
//                                                  vertical that is not its
//                                                  height; as rect
//   annotation  x, y, tb-width (above 30),         tb-width 30 or less,
//               tb-height (above 50); the text as  tb-height 50 or less; a
//               CDATA, each line ended by CR LF,   z-index; a control
//               "]]>" split over two sections; no  character but tab in the
//               control characters but the tab     text, a CR not before an
//                                                  LF, U+FFFE, U+FFFF, more
//                                                  than one empty line at its
//                                                  end
//   every one                                      an attribute not written
//                                                  for it; one standing
//                                                  twice; an element of
//                                                  another name; one without
//                                                  attributes (not read)
//
// So a file the program wrote reads with nothing noted. Two values it may
// write are not taken by the reading and are not noted: a text marker's
// length 0 (read as the default length) and a note's box size of 1000 or
// more (read as the default size). Not noted either, as nothing they hold
// is lost: another spelling of a value (a sign, leading blanks, lower-case
// or "#"-less colour digits), the values of version, width and height (the
// page writes its own), elements standing inside others (read as the next
// ones), comments and processing instructions, and the blanks a text
// outside CDATA loses to the scanner's normalisation.
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ui/kiosk/kiosk_line.h"
#include "ui/kiosk/kiosk_polygon.h"
#include "ui/kiosk/kiosk_rectangle.h"
#include "ui/kiosk/notiz.h"
#include "ui/kiosk/text_marker.h"

namespace catalog {
class TXMLNode;
struct TXmlDamage;
}

namespace ui {

// A drawing file that exists but cannot be read.
class EDrawingFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Results of importElements.
enum TImportResult { irRead = 0, irOtherTitle = 1, irOtherPage = 2, irNoDrawingFile = 3, irNoFile = 4 };

class TUserPageAttachedElements {
 public:
  // Written files larger than this are refused on reading.
  static constexpr std::size_t kMaxFileBytes = std::size_t{64} << 20;

  // The page size in millimetres and the screen size; the picture size starts
  // as the page at 96 dots per inch until setDocumentPixelDimentions.
  TUserPageAttachedElements(double mmWidth, double mmHeight, int displayWidth, int displayHeight);
  ~TUserPageAttachedElements();

  // The size of the page picture the elements are drawn on (after each
  // rendering). Sizes that are not positive are ignored.
  void setDocumentPixelDimentions(int width, int height);
  int bitmapWidth() const { return fBitmapWidth; }
  int bitmapHeight() const { return fBitmapHeight; }
  double pageWidthMM() const { return fPageWidthMM; }
  double pageHeightMM() const { return fPageHeightMM; }
  // Hundredths of a millimetre per pixel of the picture.
  double scaling() const;
  // Pixels per hundredth of a millimetre: the scaling of every element.
  double elementScaling() const;

  const std::string& xmlFileName() const { return fXMLFileName; }
  void setXmlFileName(const std::string& name) { fXMLFileName = name; }
  // The folder of the per-page file, with a trailing "/" added when missing.
  const std::string& xmlPath() const { return fXMLPath; }
  void setXmlPath(const std::string& path);
  int pageNo() const { return fPageNumber; }
  void setPageNo(int page) { fPageNumber = page; }
  const std::string& lwGUID() const { return fLWGUID; }
  // Only a valid GUID is taken; otherwise the old value stays.
  void setLwGUID(const std::string& guid);

  // New elements with the list's scaling, appended; the list counts as
  // changed.
  TKioskRectangle* addRectangle();
  TKioskEllipse* addEllipse();
  TTextMarker* addTextMarker();
  TKioskPolygon* addPolygon();
  TNotiz* addNotiz();
  TKioskLine* addLine();
  // Appends the element; returns the new count of its kind.
  int addRectangle(std::unique_ptr<TKioskRectangle> e);
  int addEllipse(std::unique_ptr<TKioskEllipse> e);
  int addTextMarker(std::unique_ptr<TTextMarker> e);
  int addPolygon(std::unique_ptr<TKioskPolygon> e);
  int addNotiz(std::unique_ptr<TNotiz> e);
  int addLine(std::unique_ptr<TKioskLine> e);

  // Null out of range.
  TKioskRectangle* getRectangle(int i) const;
  TKioskEllipse* getEllipse(int i) const;
  TTextMarker* getTextMarker(int i) const;
  TKioskPolygon* getPolygon(int i) const;
  TNotiz* getNotiz(int i) const;
  TKioskLine* getLine(int i) const { return fElements.lines.getLine(i); }
  // Replace an entry; indices out of range
  // and null elements are ignored.
  void setRectangle(int i, std::unique_ptr<TKioskRectangle> e);
  void setEllipse(int i, std::unique_ptr<TKioskEllipse> e);
  void setTextMarker(int i, std::unique_ptr<TTextMarker> e);
  void setPolygon(int i, std::unique_ptr<TKioskPolygon> e);
  void setNotiz(int i, std::unique_ptr<TNotiz> e);

  int rectCount() const { return int(fElements.rects.size()); }
  int ellipseCount() const { return int(fElements.ellipses.size()); }
  int polygonCount() const { return int(fElements.polygons.size()); }
  int textMarkerCount() const { return int(fElements.markers.size()); }
  int annotationCount() const { return int(fElements.notes.size()); }
  int lineCount() const { return fElements.lines.count(); }
  int totalCount() const;
  int markedCount() const;
  TKioskLines& lines() { return fElements.lines; }

  // The first element hit: rectangles, ellipses, pen strokes, text markers,
  // notes, then lines; null when none.
  TUserPageWidget* hitTest(int x, int y) const;
  // The first marked element: rectangles, pen strokes, lines, text markers,
  // ellipses, notes; null when none.
  TUserPageWidget* markedWidget() const;
  void unMarkAll();
  void deleteMarkedElements();
  void clear();
  // The list or any element changed since the list was read.
  bool changed() const;
  // Forgets every change (after the elements were saved).
  void setUnchanged();
  // Counts as changed (a save that was thought done failed).
  void markChanged() { fWasChanged = true; }

  // Rectangles, ellipses, text markers, pen strokes, notes and lines, each
  // kind in list order; `except` (may be null) is left out.
  void drawElements(KioskCanvas& canvas, const TUserPageWidget* except = nullptr) const;

  // ---- Drawing files ---------------------------------------------------------
  struct WriteResult {
    bool ok = true;
    std::string error;  // why the file could not be written or removed
  };

  // The text of a drawing file: a per-page file, or an export file (with the
  // title's GUID and the page number).
  std::string fileText(bool exportFile) const;
  // Writes (or, without elements, removes) the per-page file xmlPath +
  // xmlFileName; nothing without a file name.
  WriteResult saveToFile() const;
  // Reads the per-page file; nothing (irRead) without a file name. A file
  // that does not read cleanly is kept beside itself, and the program's log
  // (when there is a data module) and the standard error output say where;
  // EDrawingFileError when it could not be kept.
  int loadFromFile();
  // Writes the file (defaultAction: the per-page file, else an export file).
  // Without elements the per-page file is removed and an export writes
  // nothing. Writing changes no changed flag.
  WriteResult exportElements(const std::string& fileName, bool defaultAction) const;
  // Writes text atomically as the file fileName, or removes the file when
  // there is no text; a file that is not there is removed already.
  static WriteResult replaceFile(const std::string& fileName, const std::optional<std::string>& text);
  // Reads a file: irRead, irOtherTitle (the guid is no GUID or another
  // title's), irOtherPage, irNoDrawingFile (the root is not "data", or an
  // export file lacks guid or page), irNoFile. The elements are replaced
  // only on irRead. An empty name changes nothing. Throws EDrawingFileError
  // for a file that exists but cannot be read, and for a per-page file
  // (defaultAction) that did not read cleanly and could not be kept.
  int importElements(const std::string& fileName, bool defaultAction);
  // Parses drawing-file text as importElements does; with `damage`, tells
  // the first place where the text was not read in full: where it stopped
  // being well-formed markup, or the first thing its readers dropped or
  // replaced (see the table above), whichever stands earlier.
  int importText(std::string_view text, bool defaultAction, std::optional<catalog::TXmlDamage>* damage = nullptr);

  // The picture was rendered at another size: the elements are written to
  // text and read back at the new scale (the rounding of the files, nothing
  // on disk). The selection stays; keepChanged says whether the list still
  // counts as changed afterwards.
  void rescale(int width, int height, bool keepChanged);

 private:
  struct Elements {
    std::vector<std::unique_ptr<TKioskRectangle>> rects;
    std::vector<std::unique_ptr<TKioskEllipse>> ellipses;
    std::vector<std::unique_ptr<TKioskPolygon>> polygons;
    std::vector<std::unique_ptr<TTextMarker>> markers;
    std::vector<std::unique_ptr<TNotiz>> notes;
    TKioskLines lines;
  };
  template <class F>
  void forEach(F&& f) const;
  // Reads the elements of a node list (importText); with loss, notes there
  // the first thing the reading drops or replaces.
  int readNodes(const std::vector<catalog::TXMLNode>& nodes, bool defaultAction,
                std::optional<catalog::TXmlDamage>* loss);

  std::string fXMLFileName;
  std::string fXMLPath;
  int fPageNumber = 0;
  std::string fLWGUID;
  double fPageWidthMM;
  double fPageHeightMM;
  int fDisplayWidth;
  int fDisplayHeight;
  int fBitmapWidth;
  int fBitmapHeight;
  Elements fElements;
  bool fWasChanged = false;
};

// The per-page file's name part after "qv2UserElement_": the GUID, "_" and
// the page number with at least three digits, ".xml"; without a page the
// GUID and "_00000.xml". A "/" in the GUID becomes "_", so the name never
// leaves the folder.
std::string userFileNameOf(const std::string& guid, const int* pageNumber);

// A size in hundredths of a millimetre as the "data" element writes it: at
// most two decimals, no trailing zeros, "." as separator.
std::string formatDataSize(double hundredths);

}  // namespace ui
