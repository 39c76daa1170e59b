/*
 * Implements a title entry and a list of titles that the list does not own. The path setters turn
 * paths into the stored form. Thumbnails load from the thumb folder as BMP files, or fall back to
 * a drawn placeholder. loadDetails hands the paths to a TLehrwerkDetails and reads the title file.
 * The placeholder's text painter is one process-wide slot guarded by a mutex: setTextPainter
 * writes it, and placeholderPicture copies it out under the lock before drawing.
 */
#include "catalog/model/lehrwerk.h"

#include <mutex>

#include "catalog/sys/paths.h"
#include "catalog/sys/text.h"

namespace catalog {

namespace {

std::mutex& painterMutex() {
  static std::mutex m;
  return m;
}

TTextPainter& painterSlot() {
  static TTextPainter painter;
  return painter;
}

}  // namespace

TLehrwerk::TLehrwerk(int projektIndex) : fProjektIndex(projektIndex), fDetails(std::make_unique<TLehrwerkDetails>()) {}
TLehrwerk::~TLehrwerk() = default;

void TLehrwerk::setDataBasePath(std::string_view p) { fDataBasePath = sys::IncludeTrailingSlash(sys::PathToXMLPath(p)); }
void TLehrwerk::setVirtualDBPath(std::string_view p) { fVirtualDBPath = sys::PathToXMLPath(p); }
void TLehrwerk::setVirtualDBPathRivo(std::string_view p) { fVirtualDBPathRivo = sys::PathToXMLPath(p); }
void TLehrwerk::setThumbPath(std::string_view p) { fThumbPath = sys::IncludeTrailingSlash(sys::PathToXMLPath(p)); }

void TLehrwerk::setBasicDirectories(const std::vector<std::string>* dirs) {
  if (dirs) fBasicDirectories.insert(fBasicDirectories.end(), dirs->begin(), dirs->end());
}

std::string TLehrwerk::laendername() const {
  switch (fBundeslaender.status()) {
    // An undefined list shows the state object's own name only when verbose display is on;
    // otherwise it gives an empty string.
    case TBlState::blStateUndefined: return fShowNAVerbose ? fBundeslaender.stateName() : std::string();
    case TBlState::blStateAll: return {};
    case TBlState::blStateSingle:
    case TBlState::blStateMulti: break;
  }
  // A single state or several states give the list of long names.
  return fBundeslaender.langListe();
}

std::string TLehrwerk::bestellnummer() const {
  // Drops the last two characters: "978-3-12-345678-9" becomes "978-3-12-345678", and the next
  // line keeps "345678". An ISBN shorter than two characters gives an empty string.
  std::string s = fISBN.substr(0, fISBN.size() >= 2 ? fISBN.size() - 2 : 0);
  if (s.size() > 6) s = s.substr(s.size() - 6);
  // A cut that starts inside a hyphen group loses its hyphen: "3-12-34567-8" becomes "3-12-34567",
  // then "-34567", then "34567".
  if (!s.empty() && s.front() == '-') s.erase(0, 1);
  return s;
}

// The code is stored as well as returned, so thumbLoadResultI reports the last attempt; the fields
// hold -200 until the first load.
int TLehrwerk::loadIThumb() { return fLoadResultI = loadThumb(fThumbFileName, fThumbInstalled); }
int TLehrwerk::loadUThumb() { return fLoadresultU = loadThumb(fThumbUnFileName, fThumbUnInstalled); }

int TLehrwerk::loadThumb(const std::string& fileName, sys::Bitmap24& bitmap) {
  if (fileName.empty()) return -1;
  // fThumbPath is in stored form with a trailing "/", so it is turned back into a native path
  // before the file name is appended.
  const std::string full = sys::XMLPathToPath(fThumbPath) + fileName;
  if (!sys::fileExists(full)) {
    // A missing file still gives the bitmap a picture to show, and code 2 tells the caller it is
    // the placeholder.
    bitmap = placeholderPicture();
    return 2;
  }
  // Thumbnails are small; a file far larger than any thumbnail is refused
  // before it is read.
  constexpr std::size_t kMaxThumbFileBytes = std::size_t{64} << 20;
  const auto data = sys::readWholeFile(full, nullptr, kMaxThumbFileBytes);
  // A failed read and a failed BMP decode both give 33, and the bitmap keeps what it held before.
  if (!data) return 33;
  auto picture = sys::readBmp(*data);
  if (!picture) return 33;
  bitmap = std::move(*picture);
  // An empty decoded bitmap is still stored, and 34 reports it.
  return bitmap.empty() ? 34 : 0;
}

int TLehrwerk::loadDetails() {
  // Details freed by freeDetails are created again here.
  if (!fDetails) fDetails = std::make_unique<TLehrwerkDetails>();
  fDetails->setDataBasePath(fDataBasePath);
  fDetails->setDataBaseFile(fDataBaseFile);
  fDetails->setBasicDirectories(&fBasicDirectories);
  // The title file's first include path is looked up once. A virtual store folder is handed to the
  // details only when that path exists beneath it.
  const std::string includePath = TLehrwerkDetails::preCheckInculdePath(fDataBasePath, fDataBaseFile);
  if (!fDataBaseFile.empty()) {
    if (!fVirtualDBPath.empty() && sys::directoryExists(sys::XMLPathToPath(fVirtualDBPath + includePath))) {
      fDetails->setVirtualDBPath(fVirtualDBPath);
    }
    if (!fVirtualDBPathRivo.empty() && sys::directoryExists(sys::XMLPathToPath(fVirtualDBPathRivo + includePath))) {
      fDetails->setVirtualDBPathRivo(fVirtualDBPathRivo);
    }
  }
  // An exception from any reader becomes kDetailsReadError with its text added to the debug
  // messages, and whatever was read so far stays in the details.
  try {
    const int result = fDetails->loadFromFile(fVendor);
    // loadFromFile returns 0 with dataValid false when the root is not book, and that case is
    // reported here as kDetailsNotATitleFile.
    if (result == 0 && !fDetails->dataValid()) return kDetailsNotATitleFile;
    return result;
  } catch (const std::exception& e) {
    fDetails->addDebugMessage(std::string("Fehler beim Lesen: ") + e.what());
    return kDetailsReadError;
  }
}

sys::Bitmap24 TLehrwerk::placeholderPicture() {
  constexpr uint32_t kWhite = 0xFFFFFF;
  constexpr uint32_t kRed = 0x0000FF;
  sys::Bitmap24 bitmap(200, 400);
  bitmap.fill(kWhite);
  bitmap.fillRect(5, 5, 190, 390, kWhite);
  // The four lines draw a red frame from (0,0) to (199,370) inside the 200 x 400 bitmap.
  bitmap.line(0, 0, 199, 0, kRed);
  bitmap.line(199, 0, 199, 370, kRed);
  bitmap.line(199, 370, 0, 370, kRed);
  bitmap.line(0, 370, 0, 0, kRed);
  // The painter is copied under the lock and called after the lock is released, so a slow painter
  // never holds the mutex and setTextPainter cannot swap it during a call.
  TTextPainter painter;
  {
    std::lock_guard lock(painterMutex());
    painter = painterSlot();
  }
  if (painter) painter(bitmap, 0, 20, "404 File not found", TPlaceholderTextStyle{});
  return bitmap;
}

void TLehrwerk::setTextPainter(TTextPainter painter) {
  std::lock_guard lock(painterMutex());
  painterSlot() = std::move(painter);
}

TLehrwerk* TLehrwerke::getLehrwerk(int index) const {
  // Bounds are checked against count(), so negative or past-the-end indices give null instead of
  // touching the vector.
  if (index < 0 || index >= count()) return nullptr;
  return fItems[static_cast<std::size_t>(index)];
}

// For each position i, every later title that sorts before it is swapped in, so position i ends
// with the smallest of the rest. For example, C, A, B becomes A, C, B after i=0, then A, B, C
// after i=1. Only the pointers move.
void TLehrwerke::sortByTitle() {
  const std::size_t n = fItems.size();
  if (n < 2) return;
  for (std::size_t i = 0; i + 1 < n; ++i) {
    for (std::size_t j = i + 1; j < n; ++j) {
      if (sys::compareTitleCaseless(fItems[i]->titel(), fItems[j]->titel()) > 0) std::swap(fItems[i], fItems[j]);
    }
  }
}

void TLehrwerke::unTaggAll() {
  // Every entry is dereferenced; add does not check for null, so the list must hold only real
  // titles.
  for (TLehrwerk* lw : fItems) lw->setTagged(false);
}

}  // namespace catalog
