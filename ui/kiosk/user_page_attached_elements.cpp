/*
 * Keeps one page's user drawings (rectangles, ellipses, polygons, text markers, notes and lines)
 * in per-kind lists, and reads and writes them as the page's XML file. The page size in
 * millimetres and the bitmap size set the scaling: the line list takes it as it is, every other
 * element its inverse. Writing builds the file text with fileText and then replaces or removes the
 * file. Reading parses nodes into a fresh Elements set, which replaces the old one only when
 * readNodes returns irRead. fWasChanged together with each element's own flag says whether the
 * page needs saving, and rescale writes the elements out and reads them back at a new bitmap size.
 */
#include "ui/kiosk/user_page_attached_elements.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "catalog/base/tools.h"
#include "catalog/sys/paths.h"
#include "catalog/sys/text.h"
#include "catalog/sys/xml_node.h"
#include "catalog/user/damaged_user_file.h"
#include "catalog/user/data_module.h"
#include "ui/kiosk/kiosk_canvas.h"

namespace ui {

namespace {

// Every file starts with these bytes before the XML declaration.
constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::string_view kEol = "\r\n";

template <class T>
T* at(const std::vector<std::unique_ptr<T>>& list, int i) {
  // Null for an index outside the list, so the generated get methods need no check from their
  // callers.
  return i >= 0 && i < int(list.size()) ? list[i].get() : nullptr;
}

template <class T>
int countMarked(const std::vector<std::unique_ptr<T>>& list) {
  return int(std::count_if(list.begin(), list.end(), [](const auto& e) { return e->marked(); }));
}

// True when at least one element was removed.
template <class T>
bool eraseMarked(std::vector<std::unique_ptr<T>>& list) {
  const auto before = list.size();
  std::erase_if(list, [](const auto& e) { return e->marked(); });
  return list.size() != before;
}

// Why a per-page file did not read cleanly; empty when it did.
std::string readProblem(int result, const std::optional<catalog::TXmlDamage>& damage) {
  // Damage found while parsing or reading takes precedence over the result code; the remaining
  // results come from readNodes rejecting a guid or page that does not match.
  if (damage) return damage->describe();
  switch (result) {
    case irRead: return {};
    case irNoDrawingFile: return "its root element is not <data>";
    default: return "it names another title or page";
  }
}

}  // namespace

std::string userFileNameOf(const std::string& guidText, const int* pageNumber) {
  // The GUID comes from the title's file: whatever it holds, the name stays
  // one file in the user's folder.
  std::string guid = guidText;
  // A slash or NUL byte would leave the folder or cut the name short, so each becomes an
  // underscore.
  for (char& c : guid)
    if (c == '/' || c == '\0') c = '_';
  // Without a page number the suffix is the fixed "_00000".
  if (!pageNumber) return guid + "_00000.xml";
  char number[16];
  // %.3d pads to at least three digits: page 7 gives "_007.xml", while page 1234 stays
  // "_1234.xml".
  std::snprintf(number, sizeof number, "%.3d", *pageNumber);
  return guid + "_" + number + ".xml";
}

std::string formatDataSize(double hundredths) {
  if (!std::isfinite(hundredths)) return "";
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", hundredths);
  std::string s = text;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  // Digits of the pattern "#.##" are optional: no "0" before the point.
  if (s == "0" || s == "-0") return "";
  if (s.rfind("0.", 0) == 0) s.erase(0, 1);
  return s;
}

// By default the bitmap is the page at 96 pixels per inch, rounded half to even: a 210 mm width
// gives 793.7, so 794 pixels. The display size is only stored.
TUserPageAttachedElements::TUserPageAttachedElements(double mmWidth, double mmHeight, int displayWidth,
                                                     int displayHeight)
    : fPageWidthMM(mmWidth),
      fPageHeightMM(mmHeight),
      fDisplayWidth(displayWidth),
      fDisplayHeight(displayHeight),
      fBitmapWidth(roundHalfEven(mmWidth / 25.4 * 96)),
      fBitmapHeight(roundHalfEven(mmHeight / 25.4 * 96)) {
  // The line list is the only kind scaled by scaling() itself; every other kind gets
  // elementScaling() when it is added or read.
  fElements.lines.setScaling(scaling());
}

TUserPageAttachedElements::~TUserPageAttachedElements() = default;

void TUserPageAttachedElements::setDocumentPixelDimentions(int width, int height) {
  // A size of zero or below is ignored, so scaling() never divides by a bitmap width of zero from
  // here.
  if (width <= 0 || height <= 0) return;
  fBitmapWidth = width;
  fBitmapHeight = height;
  fElements.lines.setScaling(scaling());
}

double TUserPageAttachedElements::scaling() const {
  // Hundredths of a millimetre per bitmap pixel, or 1.0 when either size is unusable (a NaN width
  // fails !(x > 0) too); example: 210 mm over 794 pixels gives about 26.45.
  if (fBitmapWidth <= 0 || !(fPageWidthMM > 0)) return 1.0;
  return fPageWidthMM / fBitmapWidth * 100;
}

double TUserPageAttachedElements::elementScaling() const { return 1 / scaling(); }

void TUserPageAttachedElements::setXmlPath(const std::string& path) {
  // An empty path stays empty, so saveToFile and loadFromFile use the bare file name.
  fXMLPath = path.empty() ? path : catalog::sys::IncludeTrailingSlash(path);
}

void TUserPageAttachedElements::setLwGUID(const std::string& guid) {
  // A value that is not a GUID keeps the previous one.
  if (catalog::IsGUID(guid)) fLWGUID = guid;
}

// ---- Adding and reaching elements -------------------------------------------------

#define QUENDRAL_KIOSK_ADD(Name, Type, list)                                   \
  Type* TUserPageAttachedElements::add##Name() {                               \
    auto e = std::make_unique<Type>();                                          \
    e->setScaling(elementScaling());                                            \
    fElements.list.push_back(std::move(e));                                     \
    fWasChanged = true;                                                         \
    return fElements.list.back().get();                                         \
  }                                                                             \
  int TUserPageAttachedElements::add##Name(std::unique_ptr<Type> e) {          \
    if (e) fElements.list.push_back(std::move(e));                              \
    fWasChanged = true;                                                         \
    return int(fElements.list.size());                                          \
  }                                                                             \
  Type* TUserPageAttachedElements::get##Name(int i) const { return at(fElements.list, i); } \
  void TUserPageAttachedElements::set##Name(int i, std::unique_ptr<Type> e) {   \
    if (!e || i < 0 || i >= int(fElements.list.size())) return;                \
    fElements.list[std::size_t(i)] = std::move(e);                              \
    fWasChanged = true;                                                         \
  }

// Each expansion defines, for one list, an add that makes a new element at elementScaling, an add
// that adopts one, and get and set by index. The adopting add marks the page changed even when it
// is given null, and returns the list's new size; set ignores null and indexes outside the list.
QUENDRAL_KIOSK_ADD(Rectangle, TKioskRectangle, rects)
QUENDRAL_KIOSK_ADD(Ellipse, TKioskEllipse, ellipses)
QUENDRAL_KIOSK_ADD(TextMarker, TTextMarker, markers)
QUENDRAL_KIOSK_ADD(Polygon, TKioskPolygon, polygons)
QUENDRAL_KIOSK_ADD(Notiz, TNotiz, notes)
#undef QUENDRAL_KIOSK_ADD

TKioskLine* TUserPageAttachedElements::addLine() {
  fWasChanged = true;
  return fElements.lines.add();
}

int TUserPageAttachedElements::addLine(std::unique_ptr<TKioskLine> e) {
  fWasChanged = true;
  return fElements.lines.add(std::move(e));
}

template <class F>
void TUserPageAttachedElements::forEach(F&& f) const {
  // This order (rects, ellipses, polygons, markers, notes, lines) is the order in the file and in
  // rescale's list of marks, and each reread keeps it, because readNodes appends per kind.
  for (const auto& e : fElements.rects) f(*e);
  for (const auto& e : fElements.ellipses) f(*e);
  for (const auto& e : fElements.polygons) f(*e);
  for (const auto& e : fElements.markers) f(*e);
  for (const auto& e : fElements.notes) f(*e);
  for (int i = 0; i < fElements.lines.count(); ++i) f(*fElements.lines.getLine(i));
}

int TUserPageAttachedElements::totalCount() const {
  return rectCount() + ellipseCount() + polygonCount() + textMarkerCount() + annotationCount() + lineCount();
}

int TUserPageAttachedElements::markedCount() const {
  return countMarked(fElements.rects) + countMarked(fElements.ellipses) + countMarked(fElements.polygons) +
         countMarked(fElements.markers) + countMarked(fElements.notes) + fElements.lines.markedCount();
}

TUserPageWidget* TUserPageAttachedElements::hitTest(int x, int y) const {
  TUserPageWidget* hit = nullptr;
  forEach([&](TUserPageWidget& e) {
    // The first hit in forEach order among the other kinds wins; lines are asked last, through
    // their list's own hit test, so any other element at that point comes before a line.
    if (!hit && e.kind() != TElementKind::ekLine && e.hitTest(x, y)) hit = &e;
  });
  return hit ? hit : fElements.lines.hitTest(x, y);
}

TUserPageWidget* TUserPageAttachedElements::markedWidget() const {
  auto first = [](const auto& list) -> TUserPageWidget* {
    for (const auto& e : list)
      if (e->marked()) return e.get();
    return nullptr;
  };
  // The first marked element in its own order of kinds: rects, polygons, lines, markers, ellipses,
  // notes.
  if (auto* e = first(fElements.rects)) return e;
  if (auto* e = first(fElements.polygons)) return e;
  if (auto* e = fElements.lines.getMarkedLine()) return e;
  if (auto* e = first(fElements.markers)) return e;
  if (auto* e = first(fElements.ellipses)) return e;
  return first(fElements.notes);
}

void TUserPageAttachedElements::unMarkAll() {
  forEach([](TUserPageWidget& e) { e.setMarked(false); });
}

void TUserPageAttachedElements::deleteMarkedElements() {
  bool removed = eraseMarked(fElements.rects);
  // Each erase runs before the ||, so every list loses its marked elements even after an earlier
  // list has already removed some.
  removed = eraseMarked(fElements.markers) || removed;
  removed = eraseMarked(fElements.polygons) || removed;
  removed = eraseMarked(fElements.notes) || removed;
  removed = eraseMarked(fElements.ellipses) || removed;
  const int lines = fElements.lines.count();
  fElements.lines.deleteMarkedLines();
  // The line list gives no result, so removal is judged by comparing its count before and after.
  removed = removed || lines != fElements.lines.count();
  if (removed) fWasChanged = true;
}

void TUserPageAttachedElements::clear() {
  // Clearing marks the page changed only when it held elements.
  if (totalCount() > 0) fWasChanged = true;
  fElements.rects.clear();
  fElements.ellipses.clear();
  fElements.polygons.clear();
  fElements.markers.clear();
  fElements.notes.clear();
  fElements.lines.clear();
}

bool TUserPageAttachedElements::changed() const {
  if (fWasChanged) return true;
  bool any = false;
  // Any element with its own changed flag makes the page changed, even while fWasChanged is false.
  forEach([&](const TUserPageWidget& e) { any = any || e.changed(); });
  return any;
}

void TUserPageAttachedElements::setUnchanged() {
  fWasChanged = false;
  // The line list keeps a changed flag of its own beside those of its lines, and both are reset.
  fElements.lines.setWasChanged(false);
  forEach([](TUserPageWidget& e) { e.setChanged(false); });
}

void TUserPageAttachedElements::drawElements(KioskCanvas& canvas, const TUserPageWidget* except) const {
  auto draw = [&](const auto& list) {
    for (const auto& e : list)
      if (e.get() != except) e->draw(canvas);
  };
  // The drawing order sets the stacking: later kinds paint over earlier ones, so notes and then
  // lines come out on top, and markers are drawn before polygons, unlike in forEach.
  draw(fElements.rects);
  draw(fElements.ellipses);
  draw(fElements.markers);
  draw(fElements.polygons);
  draw(fElements.notes);
  for (int i = 0; i < fElements.lines.count(); ++i)
    if (fElements.lines.getLine(i) != except) fElements.lines.getLine(i)->draw(canvas);
}

// ---- Writing -----------------------------------------------------------------------

std::string TUserPageAttachedElements::fileText(bool exportFile) const {
  // The BOM, the declaration, then <data> with the page size in hundredths of a millimetre: a 210
  // mm wide page writes width="21000".
  std::string text(kBom);
  text.append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>").append(kEol);
  text.append("<data version=\"0.0.1\" width=\"")
      .append(formatDataSize(fPageWidthMM * 100))
      .append("\" height=\"")
      .append(formatDataSize(fPageHeightMM * 100))
      .append("\"");
  // Only exported files carry guid and page; readNodes requires both when it reads a file with
  // defaultAction false.
  if (exportFile) {
    text.append(" guid=\"").append(fLWGUID).append("\"");
    text.append(" page=\"").append(std::to_string(fPageNumber)).append("\"");
  }
  text.append(" >").append(kEol);
  forEach([&](const TUserPageWidget& e) {
    // Note lines stand unindented, because leading spaces on the lines inside a note would become
    // part of its CDATA text.
    const bool indent = e.kind() != TElementKind::ekNotiz;
    for (const std::string& line : e.asXMLText()) text.append(indent ? "  " : "").append(line).append(kEol);
  });
  text.append("</data>").append(kEol);
  return text;
}

TUserPageAttachedElements::WriteResult TUserPageAttachedElements::saveToFile() const {
  // Without a file name nothing is written and the result reports no error.
  if (fXMLFileName.empty()) return {};
  return exportElements(fXMLPath + fXMLFileName, true);
}

TUserPageAttachedElements::WriteResult TUserPageAttachedElements::exportElements(const std::string& fileName,
                                                                                 bool defaultAction) const {
  if (fileName.empty()) return {};
  // An empty page removes its own file, while exporting an empty page writes nothing.
  if (totalCount() == 0) return defaultAction ? replaceFile(fileName, std::nullopt) : WriteResult{};
  // Exports (defaultAction false) get guid and page in the root.
  return replaceFile(fileName, fileText(!defaultAction));
}

TUserPageAttachedElements::WriteResult TUserPageAttachedElements::replaceFile(const std::string& fileName,
                                                                              const std::optional<std::string>& text) {
  if (!text) {
    std::error_code ec;
    // std::filesystem::remove reports no error for a missing file, so an empty page that never had
    // a file still saves without error.
    std::filesystem::remove(fileName, ec);
    if (ec) return {false, "cannot remove " + fileName + ": " + ec.message()};
    return {};
  }
  std::string error;
  if (!catalog::sys::writeFileAtomic(fileName, *text, &error)) return {false, error};
  return {};
}

// ---- Reading -----------------------------------------------------------------------

int TUserPageAttachedElements::loadFromFile() {
  if (fXMLFileName.empty()) return irRead;
  return importElements(fXMLPath + fXMLFileName, true);
}

int TUserPageAttachedElements::importElements(const std::string& fileName, bool defaultAction) {
  if (fileName.empty()) return irRead;
  // A missing file is a result code; a file that cannot be read throws.
  if (!catalog::sys::fileExists(fileName)) return irNoFile;
  std::string error;
  // kMaxFileBytes caps how much of the file is read.
  const auto bytes = catalog::sys::readWholeFile(fileName, &error, kMaxFileBytes);
  if (!bytes) throw EDrawingFileError(error);
  std::optional<catalog::TXmlDamage> damage;
  const int result = importText(*bytes, defaultAction, &damage);
  if (defaultAction) {
    // The page's next save would replace the file with what could be read:
    // the file as it is stays on disk beside it.
    catalog::TDamagedUserFile file;
    // An empty problem text means the file read cleanly.
    file.noteRead(fileName, readProblem(result, damage));
    if (!file.keepBeforeReplacing(catalog::dModule ? &catalog::dModule->logger() : nullptr, &error))
      throw EDrawingFileError(error);
  }
  return result;
}

int TUserPageAttachedElements::importText(std::string_view text, bool defaultAction,
                                          std::optional<catalog::TXmlDamage>* damage) {
  catalog::TXmlStreamParser parser;
  parser.loadFromMemory(text);
  // A note's text may stand in several CDATA sections (a "]]>" of the text
  // is written that way): the parts join without a separator.
  const catalog::TXMLNodeList nodes = catalog::buildXMLNodeList(parser, "", damage);
  std::optional<catalog::TXmlDamage> loss;
  // A separate loss is collected only when the caller asks for damage, and is then merged with the
  // parser's damage through earlierXmlDamage.
  const int result = readNodes(nodes, defaultAction, damage ? &loss : nullptr);
  if (damage) *damage = catalog::earlierXmlDamage(*damage, loss);
  return result;
}

int TUserPageAttachedElements::readNodes(const catalog::TXMLNodeList& nodes, bool defaultAction,
                                         std::optional<catalog::TXmlDamage>* loss) {
  // Parsed into a fresh set so that a rejected file leaves the current elements untouched.
  Elements parsed;
  parsed.lines.setScaling(scaling());
  // An empty document clears the page and marks it changed, so its next save removes the file.
  if (nodes.empty()) {
    fElements = std::move(parsed);
    fWasChanged = true;
    return irRead;
  }
  if (nodes.front().Name != "data") return irNoDrawingFile;
  {
    const element_xml::NodeReading read(nodes.front(), loss);
    read.checkNode(false);
    for (int a = 0; a < nodes.front().attrCount(); ++a) {
      const std::string name = nodes.front().getAttibuteName(a);
      const bool exportOnly = name == "guid" || name == "page";
      // guid and page pass without a note only in an export read; in the page's own file they are
      // noted as unknown.
      if (name != "version" && name != "width" && name != "height" && !(exportOnly && !defaultAction))
        read.unknown(name);
    }
  }
  const double s = elementScaling();
  // An element that its reader does not take is not written back.
  const auto notRead = [&](const catalog::TXMLNode& node) {
    element_xml::NodeReading(node, loss).lostElement("without attributes is not read");
  };
  // The page's own file skips the root, which was checked above; an export starts at the root, so
  // the check below looks at its guid and page.
  for (std::size_t i = defaultAction ? 1 : 0; i < nodes.size(); ++i) {
    const catalog::TXMLNode& node = nodes[i];
    if (node.Name == "data") {
      bool hasGuid = false, hasPage = false;
      for (int a = 0; a < node.attrCount(); ++a) {
        const std::string name = node.getAttibuteName(a);
        const std::string value = node.getAttibuteValue(a);
        if (name == "guid") {
          hasGuid = true;
          // The GUID is compared without regard to case; a mismatch rejects the whole file before
          // any element is kept.
          if (!catalog::IsGUID(value) || !catalog::sys::equalsCaseless(value, fLWGUID)) return irOtherTitle;
        } else if (name == "page") {
          hasPage = true;
          const auto page = catalog::sys::parseWholeNumber(value);
          if (!page || *page != fPageNumber) return irOtherPage;
        }
      }
      // A data element without both guid and page rejects the file; with defaultAction true this
      // holds only for a data element past the root.
      if (!hasGuid || !hasPage) return irNoDrawingFile;
      // A data element past the root that passes the checks is only noted.
      if (i > 0) element_xml::NodeReading(node, loss).lostElement("inside the root is not written back");
    } else if (node.Name == "rect") {
      if (auto e = TKioskRectangle::parseTag(node, s, loss))
        parsed.rects.push_back(std::move(e));
      else
        notRead(node);
    } else if (node.Name == "ellipse") {
      if (auto e = TKioskEllipse::parseTag(node, s, loss))
        parsed.ellipses.push_back(std::move(e));
      else
        notRead(node);
    } else if (node.Name == "polygon") {
      if (auto e = TKioskPolygon::parseTag(node, s, loss))
        parsed.polygons.push_back(std::move(e));
      else
        notRead(node);
    } else if (node.Name == "textmarker") {
      if (auto e = TTextMarker::parseTag(node, s, loss))
        parsed.markers.push_back(std::move(e));
      else
        notRead(node);
    } else if (node.Name == "annotation") {
      if (auto e = TNotiz::parseTag(node, s, loss))
        parsed.notes.push_back(std::move(e));
      else
        notRead(node);
    } else if (node.Name == "line") {
      if (auto e = TKioskLine::parseTag(node, s, loss))
        parsed.lines.add(std::move(e));
      else
        notRead(node);
    } else {
      // Elements of unknown names are noted and skipped.
      element_xml::NodeReading(node, loss).lostElement("is not read");
    }
  }
  // Lines added while reading count as unchanged.
  parsed.lines.setWasChanged(false);
  fElements = std::move(parsed);
  // An import from an export, or a file holding only its root, leaves the page changed and due for
  // saving; the page's own file read with its elements leaves it unchanged.
  fWasChanged = !defaultAction || nodes.size() <= 1;
  return irRead;
}

void TUserPageAttachedElements::rescale(int width, int height, bool keepChanged) {
  // Written without guid and page, to match the default-action read below.
  const std::string text = fileText(false);
  // The elements come back in the same order: the selection is kept by
  // position.
  std::vector<bool> marks;
  // Marks are recorded by position in forEach order, which the reread reproduces.
  forEach([&](const TUserPageWidget& e) { marks.push_back(e.marked()); });
  // The new bitmap size comes first, so the reread elements get the new elementScaling.
  setDocumentPixelDimentions(width, height);
  // No damage is asked for, since the text is this page's own fileText.
  importText(text, true);
  std::size_t i = 0;
  forEach([&](TUserPageWidget& e) {
    if (i < marks.size()) e.setMarked(marks[i]);
    ++i;
  });
  // The reread sets fWasChanged by its own rule; here the caller decides instead.
  fWasChanged = keepChanged;
}

}  // namespace ui
