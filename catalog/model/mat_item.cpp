/*
 * Looks up icons from file names, copies thumbnails, turns types into captions and clones
 * materials; all captions come from one table indexed by the numeric TMatType value.
 */
#include "catalog/model/mat_item.h"

#include <array>
#include <new>

#include "catalog/base/known_extensions.h"
#include "catalog/model/materialien.h"
#include "catalog/base/tools.h"

namespace catalog {

namespace {

// Entry i is the caption of the TMatType with value i, so the order must follow the enum;
// mtKopierVorlage through mtHTML5 share "nicht spezifiziert" and mtFoundSearchItem gets "NICHT
// BENUTZEN!".
constexpr std::array<const char*, kMatTypeCount> kCaptions = {
    "nicht spezifiziert", "Vorlage", "Information", "Arbeitsblatt", "Spiel", "Praktikum", "Projekt", "Rätsel",
    "Lösung", "Abbildung Schülerband", "Abbildung Arbeitsmaterialien", "Pinwand", "Methode", "Zusatzmaterial",
    "Video", "Audio", "Folie", "Internet-Link", "Abbildung Lösungen", "nicht spezifiziert", "nicht spezifiziert",
    "nicht spezifiziert", "nicht spezifiziert", "NICHT BENUTZEN!"};

// The extension of a file name with its ".", from the last "." after the
// last folder separator; empty when there is none.
std::string_view fileExtension(std::string_view name) {
  // A separator found last means any dot belongs to a folder name: "a.b/readme" gives empty,
  // "a/b.pdf" gives ".pdf".
  const std::size_t pos = name.find_last_of("./\\:");
  if (pos == std::string_view::npos || name[pos] != '.') return {};
  return name.substr(pos);
}

}  // namespace

TMatItem::TMatItem(int32_t itemIndex) : fItemIndex(itemIndex) {}

void TMatItem::setFileName(std::string_view name) {
  fFileName = name;
  fIconIndex = -1;
  fIconIndex = TKnownExtensions::getIconIndex(IsURL(name) ? std::string_view(".html") : fileExtension(name));
}

void TMatItem::setBmp(const sys::Bitmap24* B) {
  if (!B) return;
  fDebugMessage = "setBitmap";
  // A failed copy is noted in the debug message instead of leaving the method by exception.
  try {
    fThumbBMP = *B;
  } catch (const std::bad_alloc&) {
    fDebugMessage = "setBitmap-> assign failed!";
  }
  // The rendered flag is only set here, never cleared.
  if (!fThumbBMP.empty() && fThumbBMP.width() > 0 && fThumbBMP.height() > 0) fThumbRendered = true;
}

std::string TMatItem::matTypeToStr(TMatType t) {
  const auto i = static_cast<std::size_t>(t);
  // Values outside the table give an empty caption.
  return i < kCaptions.size() ? kCaptions[i] : std::string();
}

std::string TMatItem::allMatTypes() {
  std::string out;
  for (std::size_t i = 0; i < kCaptions.size(); ++i) {
    if (i > 0) out.push_back(',');
    out.append("\"").append(kCaptions[i]).append("\"");
  }
  return out;
}

std::unique_ptr<TMatItem> TMatItem::clone(const TMatItem& source) {
  const int32_t index = source.fParentList ? source.fParentList->totalCount() : 0;
  auto item = std::make_unique<TMatItem>(index);
  // Only the list pointer is copied; the clone is not added to that list here.
  item->fParentList = source.fParentList;
  item->fAssignedChapters = source.fAssignedChapters;
  item->fAssignedPages = source.fAssignedPages;
  item->fTyp = source.fTyp;
  item->fTitle = source.fTitle;
  item->fThumbName = source.fThumbName;
  item->fThumbFileAvail = source.fThumbFileAvail;
  item->fThumbBMP = source.fThumbBMP;
  item->fFileName = source.fFileName;
  item->fSuchText = source.fSuchText;
  item->fIconIndex = source.fIconIndex;
  return item;
}

}  // namespace catalog
