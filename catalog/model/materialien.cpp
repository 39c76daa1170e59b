/*
 * Loads one materials XML file into a TMaterialien list and settles where its material and
 * thumbnail files lie. loadFromFile resets the load state, may read a sibling "<name>i.xml" for
 * the data folder, loads the node list, checks the root element and passes everything after it to
 * walk. walk turns header elements into list fields and item elements into TMatItem objects, and
 * attaches later child elements to the item created last. applyFilter marks items and records
 * their indices for count and getMatItem. checkDataPaths and checkAuxiliaryDataPath then fix the
 * data folder and its install state.
 */
#include "catalog/model/materialien.h"

#include <algorithm>
#include <climits>

#include "catalog/model/fallback.h"
#include "catalog/sys/paths.h"
#include "catalog/sys/text.h"
#include "catalog/base/tools.h"
#include "catalog/sys/xml_node.h"

namespace catalog {

namespace {

// type is written only on a match, so callers must not read it after false.
bool rootType(std::string_view name, TMatListType& type) {
  if (name == "arbeitsblaetter") type = TMatListType::mltArbeitsblaetter;
  else if (name == "loesungen") type = TMatListType::mltLoesungen;
  else if (name == "abbildungen") type = TMatListType::mltAbbildungen;
  else if (name == "specials") type = TMatListType::mltSondermaterialien;
  else if (name == "package") type = TMatListType::mltNeutralTyp;
  else return false;
  return true;
}

// Each of these names starts a new item; other elements after it fill that item or the header.
bool isItemElement(std::string_view name) {
  return name == "ab" || name == "so" || name == "sp" || name == "pict" || name == "entry";
}

// The whole number at the start of a text (optional blanks and sign, then
// digits); 0 when the text does not start with one. Saturates at the 32-bit
// range.
int32_t leadingNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // The cap at 2^31 stops long digit runs from overflowing and still lets "-2147483648" come out
    // exact. The clamp below turns a positive 2^31 into INT32_MAX, so "99999999999" gives
    // 2147483647.
    value = std::min<int64_t>(value * 10 + (text[i] - '0'), int64_t{1} << 31);
  }
  value = negative ? -value : value;
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

bool hasBlank(std::string_view s) { return s.find(' ') != std::string_view::npos; }

}  // namespace

std::vector<std::string> splitDelimitedText(std::string_view text) {
  std::vector<std::string> out;
  // Blanks and control characters separate entries just as commas do.
  auto isSpace = [](char c) { return c != '\0' && static_cast<unsigned char>(c) <= ' '; };
  std::size_t p = 0;
  const std::size_t n = text.size();
  while (p < n && isSpace(text[p])) ++p;
  while (p < n) {
    std::string entry;
    // A quoted entry runs to its closing quote, and an unclosed quote takes the rest of the text.
    if (text[p] == '"') {
      ++p;
      while (p < n) {
        if (text[p] == '"') {
          // A doubled quote inside a quoted entry is one literal quote: "a""b" gives a"b.
          if (p + 1 < n && text[p + 1] == '"') {
            entry.push_back('"');
            p += 2;
            continue;
          }
          ++p;
          break;
        }
        entry.push_back(text[p++]);
      }
    } else {
      // An unquoted entry ends at a blank, control character or comma, so "1.1 1.2" gives two
      // entries.
      const std::size_t start = p;
      while (p < n && static_cast<unsigned char>(text[p]) > ' ' && text[p] != ',') ++p;
      entry.assign(text.substr(start, p - start));
    }
    out.push_back(std::move(entry));
    while (p < n && isSpace(text[p])) ++p;
    // Only one comma is consumed per entry. In "a,,b" the second comma starts the next pass, which
    // yields an empty entry, giving a, "" and b. A comma at the very end adds the trailing empty
    // entry here.
    if (p < n && text[p] == ',') {
      if (p + 1 == n) out.emplace_back();
      do {
        ++p;
      } while (p < n && isSpace(text[p]));
    }
  }
  return out;
}

// The filter settings always exist, because isFilterActive and the filter accessors dereference
// them without a check.
TMaterialien::TMaterialien() : fFilterSettings(std::make_unique<TMatFilterSettings>()) {}
TMaterialien::~TMaterialien() = default;

void TMaterialien::setDataBasePath(std::string_view path) {
  fDataBasePath = sys::IncludeTrailingSlash(sys::PathToXMLPath(path));
}

void TMaterialien::setDataBaseFile(std::string_view file) {
  const std::string asPath = sys::XMLPathToPath(file);
  const std::size_t sep = asPath.find_last_of('/');
  if (sep == std::string::npos) {
    // Without a separator the text is stored exactly as given.
    fDataBaseFile = file;
    return;
  }
  // The bare name is stored before the throw, so a caller that catches the exception still has
  // "list.xml" from "dir/list.xml".
  fDataBaseFile = asPath.substr(sep + 1);
  throw EMaterialException("Dateiname darf keinen Pfad-Anteil besitzen [" + std::string(file) + "]");
}

void TMaterialien::setParentDBPath(std::string_view path) { fParentDBPath = sys::PathToXMLPath(path); }

int TMaterialien::loadFromFile() {
  // The reset comes first, so any early return leaves the list marked unloaded and unfiltered.
  // Items already held are not removed.
  fFilterSettings->setFilterMode(TMatFilterMode::fmNone);
  fErrorList.clear();
  fDataLoaded = false;
  if (fDataBaseFile.empty()) return -1;
  const std::string fileName = sys::XMLPathToPath(fDataBasePath + fDataBaseFile);
  if (!sys::fileExists(fileName)) return 2;

  // A file "<name>i.xml" beside "<name>.xml" may name the folder of the
  // material files.
  const std::string fallbackName =
      fDataBaseFile.substr(0, fDataBaseFile.size() >= 4 ? fDataBaseFile.size() - 4 : 0) + "i.xml";
  if (sys::fileExists(sys::XMLPathToPath(fDataBasePath + fallbackName))) {
    TMaterialienFallback fallback;
    fallback.setDataBasePath(fDataBasePath);
    fallback.setDataBaseFile(fallbackName);
    // Only a fallback that loads and is not empty sets fDataPath, and checkDataPaths then returns
    // that folder directly.
    if (fallback.loadFromFile() == 0 && !fallback.empty()) {
      fDataPath = sys::PathToXMLPath(fallback.fallbackPath32());
      fDataInstallState = TMatListInstState::mlisFromFallback;
    }
  }

  std::string error;
  const auto nodes = LoadXMLNodeList(fileName, &error);
  // A file that cannot be read throws with the reader's message, while a file that reads as no
  // nodes only returns -1.
  if (!nodes) throw EMaterialException(error);
  if (nodes->empty()) return -1;
  TMatListType type;
  if (!rootType(nodes->front().Name, type)) return -2;
  fTyp = type;
  // The root node is not passed to walk as an element; walk starts at index 1.
  walk(*nodes);

  // Equal value and default, including both empty, count as the default layout. Otherwise the
  // file's own folder still has to be verified by checkDataPaths.
  fDataInstallState = fXMLInstPathValue == fXMLInstPathDefault ? TMatListInstState::mlisDefault
                                                               : TMatListInstState::mlisFromXMLNotVerified;
  fDataLoaded = true;
  fChanged = false;
  return 0;
}

void TMaterialien::walk(const TXMLNodeList& nodes) {
  TMatItem* last = nullptr;
  const int count = static_cast<int>(nodes.size());
  for (int i = 1; i < count; ++i) {
    const TXMLNode& node = nodes[static_cast<std::size_t>(i)];
    const std::string& name = node.Name;

    if (name == "release") {
      fRelease = TRelease::parseTag(nodes, node, i);
      continue;
    }
    if (name == "thumbpath" || name == "guid") {
      // Only the attribute named exactly "value" counts here, matched with case. A guid value that
      // IsGUID rejects leaves fGUID unchanged.
      for (int a = 0; a < node.attrCount(); ++a) {
        if (node.getAttibuteName(a) != "value") continue;
        const std::string value = node.getAttibuteValue(a);
        if (name == "thumbpath") {
          setThumbPathAbs(value);
        } else if (IsGUID(value)) {
          fGUID = value;
        }
      }
      continue;
    }
    if (name == "installdir" || name == "isbn" || name == "tabcaption") {
      for (int a = 0; a < node.attrCount(); ++a) {
        const std::string attr = sys::toLower(node.getAttibuteName(a));
        const std::string value = node.getAttibuteValue(a);
        if (name == "installdir") {
          if (attr == "value") fXMLInstPathValue = sys::IncludeTrailingSlash(value);
          if (attr == "default") fXMLInstPathDefault = sys::IncludeTrailingSlash(value);
        } else if (attr == "value") {
          (name == "isbn" ? fISBN : fTabCaption) = value;
        }
      }
      continue;
    }

    if (isItemElement(name)) {
      // The index is the item's position in fItems, so it matches itemAt as long as items are only
      // appended.
      auto item = std::make_unique<TMatItem>(static_cast<int32_t>(fItems.size()));
      item->setParentList(this);
      // Copies of ichap and page are kept for the attribute check made after the item has been
      // moved into the list.
      std::string ichap, page;
      bool hasIchap = false, hasPage = false;
      for (int a = 0; a < node.attrCount(); ++a) {
        const std::string attr = sys::toLower(node.getAttibuteName(a));
        const std::string value = node.getAttibuteValue(a);
        if (attr == "ichap") {
          item->setChapters(splitDelimitedText(value));
          ichap = value;
          hasIchap = true;
        } else if (attr == "page") {
          item->setPPageStr(value);
          page = value;
          hasPage = true;
        } else if (attr == "type") {
          // The DS number in these warnings is the item's own index, because the item is not
          // stored yet. Only a number whose low byte is below 22 sets the type; otherwise the type
          // stays as created.
          const auto number = sys::parseWholeNumber(value);
          const std::string n = std::to_string(fItems.size());
          if (!number) {
            if (fWarnings) warn("Warnung in DS " + n + " ungültige(s) Zeichen in MatItem-Typ: [" + value + "]");
          } else if (const auto low = static_cast<uint8_t>(*number); low < 22) {
            item->setTyp(static_cast<TMatType>(low));
          } else if (fWarnings) {
            warn("Warnung in DS " + n + " ungültiger Wert für MatItem-Typ: [" + value + "]");
          }
        } else if (attr == "flags") {
          // Flags take the number at the start of the text: "12abc" gives 12, and a text without a
          // number gives 0.
          item->setFlags(leadingNumber(value));
        }
      }
      last = item.get();
      fItems.push_back(std::move(item));
      // This check runs after the push, so its DS number is one higher than that of the type
      // warnings for the same item.
      if (fWarnings) checkItemAttributes(ichap, hasIchap, page, hasPage);
      continue;
    }

    // Child elements that appear before the first item have no item to go to and are skipped.
    if (!last) continue;
    if (name == "title") {
      std::string title = node.Content;
      sys::replaceAll(title, "&quot;", "\"");
      last->setTitle(title);
    } else if (name == "file") {
      last->setFileName(node.Content);
    } else if (name == "thumb") {
      last->setThumbnail(node.Content);
    } else if (name == "text") {
      std::string words = node.Content;
      // ", " is replaced first so that a comma and its blank become one blank: "a, b,c" gives "a b
      // c".
      sys::replaceAll(words, ", ", " ");
      sys::replaceAll(words, ",", " ");
      last->setKeyWords(words);
    } else if (name == "source") {
      for (int a = 0; a < node.attrCount(); ++a) {
        if (sys::toLower(node.getAttibuteName(a)) == "value") last->setSource(node.getAttibuteValue(a));
      }
    } else if (fWarnings && node.attrCount() > 0 &&
               ((name == "wspage" && fTyp == TMatListType::mltArbeitsblaetter) ||
                (name == "sopage" && fTyp == TMatListType::mltLoesungen) ||
                (name == "sppage" && fTyp == TMatListType::mltSondermaterialien))) {
      // Only the last attribute is checked, and only when it is named exactly "value".
      const int lastAttr = node.attrCount() - 1;
      if (node.getAttibuteName(lastAttr) == "value" && hasBlank(node.getAttibuteValue(lastAttr))) {
        warn("Fehler in DS " + std::to_string(fItems.size()));
      }
    }
  }
}

void TMaterialien::checkItemAttributes(std::string_view ichap, bool hasIchap, std::string_view page, bool hasPage) {
  const std::string n = std::to_string(fItems.size());
  if (hasIchap && hasBlank(ichap)) warn("Fehler in DS " + n + " iChap=\"" + std::string(ichap) + "\"");
  if (hasPage && hasBlank(page)) warn("Fehler in DS " + n + " page=\"" + std::string(page) + "\"");
  // An absent page attribute and an empty one both give this warning.
  if (page.empty()) warn("Warnung in DS " + n + " \"page\" nicht gesetzt");
}

const std::string& TMaterialien::thumbPathAbs() const {
  return fThumbPathValidated.empty() ? fThumbPathClassic : fThumbPathValidated;
}

void TMaterialien::setThumbPathAbs(std::string_view value) {
  std::string v = sys::PathToXMLPath(value);
  if (v.empty()) {
    v = fParentDBPath;
  } else {
    // A path counts as absolute when it starts with "/" or has "|" as its second character, as in
    // "c|/x". Any other path is joined to fParentDBPath with no separator added.
    if (v[0] != '/' && !(v.size() > 1 && v[1] == '|')) v = fParentDBPath + v;
    v = sys::IncludeTrailingSlash(v);
  }
  fThumbPathClassic = v;
}

bool TMaterialien::setThumbPathFallback(std::string_view parentFallBackPath) {
  if (parentFallBackPath.empty() || !sys::directoryExists(sys::XMLPathToPath(parentFallBackPath))) return false;
  fThumbPathValidated = sys::PathToXMLPath(parentFallBackPath);
  return true;
}

int TMaterialien::count() const {
  return isFilterActive() ? static_cast<int>(fFilteredIndices.size()) : totalCount();
}

TMatItem* TMaterialien::itemAt(int absIndex) const {
  if (absIndex < 0 || absIndex >= totalCount()) return nullptr;
  return fItems[static_cast<std::size_t>(absIndex)].get();
}

TMatItem* TMaterialien::getMatItem(int idx) const {
  // Without a filter only the upper bound is checked here; itemAt rejects negative indices.
  if (!isFilterActive()) return idx < count() ? itemAt(idx) : nullptr;
  if (idx < 0) return nullptr;
  // The recorded indices name the matching items in list order; when the
  // marks were changed since, count the marks instead.
  if (idx < static_cast<int>(fFilteredIndices.size())) {
    TMatItem* item = itemAt(fFilteredIndices[static_cast<std::size_t>(idx)]);
    // A recorded index is used only if its item still carries the mark.
    if (item && item->matchedFilter()) return item;
  }
  // Scans for the item with the (idx + 1)-th mark: with marks on items 0, 3 and 5, idx 1 gives
  // item 3.
  int seen = 0;
  for (const auto& item : fItems) {
    if (item->matchedFilter() && seen++ == idx) return item.get();
  }
  return nullptr;
}

void TMaterialien::setMatItem(int idx, std::unique_ptr<TMatItem> anItem) {
  // The filter check comes first, so even an out-of-range index throws while a filter is active.
  if (isFilterActive()) throw EMaterialException("setMatItem on Filter not implemented");
  if (idx < 0 || idx >= totalCount() || !anItem) return;
  fItems[static_cast<std::size_t>(idx)] = std::move(anItem);
}

void TMaterialien::addItem(std::unique_ptr<TMatItem> anItem) {
  if (anItem) fItems.push_back(std::move(anItem));
}

void TMaterialien::applyFilter() {
  fFilteredIndices.clear();
  const TMatFilterSettings& filter = *fFilterSettings;
  for (std::size_t i = 0; i < fItems.size(); ++i) {
    TMatItem& item = *fItems[i];
    // Every mark is cleared first, so items that matched an earlier filter lose it. With fmNone
    // nothing matches and the index list ends empty.
    item.setMatchedFilter(false);
    bool match = false;
    switch (filter.filterMode()) {
      case TMatFilterMode::fmKapitel:
        // A chapter filter without chapters matches nothing. Otherwise an item matches when
        // compareChapters returns 1 for any of its chapters.
        if (filter.chapters().empty()) break;
        for (const auto& chapter : item.chapters()) {
          if (filter.compareChapters(0, chapter) == 1) {
            match = true;
            break;
          }
        }
        break;
      case TMatFilterMode::fmSeite:
        // In page mode an item matches when any of its assigned pages falls in the filter's range.
        match = item.assignedPages().intersection(filter.pageRange());
        break;
      case TMatFilterMode::fmNone:
        break;
    }
    if (match) {
      item.setMatchedFilter(true);
      fFilteredIndices.push_back(static_cast<int32_t>(i));
    }
  }
}

bool TMaterialien::thumbRenderingDone() const {
  // An empty list counts as fully rendered.
  for (const auto& item : fItems) {
    if (!item->thumbRendered()) return false;
  }
  return true;
}

void TMaterialien::resetThumbPics() {
  for (const auto& item : fItems) item->setThumbRendered(false);
}

void TMaterialien::setBookmark(int absIndex) {
  if (TMatItem* item = itemAt(absIndex)) item->setBookmarked(true);
}

void TMaterialien::unsetBookmark(int absIndex) {
  if (TMatItem* item = itemAt(absIndex)) item->setBookmarked(false);
}

std::string TMaterialien::checkDataPaths(const std::vector<std::string>* directoryList) {
  if (!fDataLoaded) return {};
  // Once settled, the folder is returned unchanged, including one taken from the fallback file or
  // an auxiliary folder.
  if (!fDataPath.empty()) return fDataPath;
  if (!fXMLInstPathValue.empty() && fXMLInstPathValue != fXMLInstPathDefault &&
      sys::directoryExists(sys::XMLPathToPath(fXMLInstPathValue))) {
    fDataPath = fXMLInstPathValue;
    fDataInstallState = TMatListInstState::mlisFromXMLVerified;
    return fDataPath;
  }
  if (!directoryList) return {};
  for (const auto& entry : *directoryList) {
    // Each base folder gets a trailing "/" and then the default install folder: "d|/apps" and
    // "Mat/" give "d|/apps/Mat/". With an empty default the first existing base folder is taken.
    const std::string candidate = sys::IncludeTrailingSlash(entry) + fXMLInstPathDefault;
    if (sys::directoryExists(sys::XMLPathToPath(candidate))) {
      fDataPath = candidate;
      fDataInstallState = TMatListInstState::mlisFromList;
      return fDataPath;
    }
  }
  return {};
}

bool TMaterialien::checkAuxiliaryDataPath(std::string_view auxPathName) {
  if (auxPathName.empty() || !sys::directoryExists(sys::XMLPathToPath(auxPathName))) return false;
  // An existing auxiliary folder replaces any data folder settled before.
  fDataPath = auxPathName;
  fAuxDataPathUsed = true;
  fDataInstallState = TMatListInstState::mlisAux;
  return true;
}

int TMaterialien::checkThumbAvailability() {
  const std::string folder = sys::XMLPathToPath(thumbPathAbs());
  // When the folder is empty or missing, every item counts as missing and no item's availability
  // mark is changed.
  if (folder.empty()) return totalCount();
  const auto resolved = sys::resolveCaseless(folder);
  if (!resolved || !sys::directoryExists(*resolved)) return totalCount();
  int missing = 0;
  for (const auto& item : fItems) {
    // Thumbnail names are joined to the caselessly resolved folder, so only the file name itself
    // is matched as written.
    const bool available = sys::fileExists(sys::joinPath(*resolved, sys::XMLPathToPath(item->thumbnail())));
    item->setThumbFileAvail(available);
    if (!available) ++missing;
  }
  return missing;
}

bool TMaterialien::preCheckInstallPath(std::string_view dbPath, std::string_view xmlFileName,
                                       std::string& installDir) {
  const std::string file = sys::IncludeTrailingSlash(sys::XMLPathToPath(dbPath)) + std::string(xmlFileName);
  if (!sys::fileExists(file)) return false;
  const auto nodes = LoadXMLNodeList(file);
  TMatListType type;
  // A failed read gives false here instead of an exception.
  if (!nodes || nodes->empty() || !rootType(nodes->front().Name, type)) return false;
  for (std::size_t i = 1; i < nodes->size(); ++i) {
    const TXMLNode& node = (*nodes)[i];
    if (node.Name != "installdir") continue;
    std::string value, def;
    for (int a = 0; a < node.attrCount(); ++a) {
      // Attribute names are matched with case, and values are compared as written, with no
      // trailing "/" added as walk adds.
      if (node.getAttibuteName(a) == "value") value = node.getAttibuteValue(a);
      if (node.getAttibuteName(a) == "default") def = node.getAttibuteValue(a);
    }
    if (!value.empty() && value != def && sys::directoryExists(sys::XMLPathToPath(value))) {
      installDir = value;
      return true;
    }
    // Only the first installdir element is considered; a later one is never looked at.
    return false;
  }
  return false;
}

}  // namespace catalog
