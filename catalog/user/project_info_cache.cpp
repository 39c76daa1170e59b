/*
 * Keeps, for each title, the lowest and highest school class level, keyed by GUID or ISBN, and
 * reads and writes them as the infocache file. addEntry looks a title up and either appends it or
 * updates its levels, setting fListChanged only when something differs; saveToFile writes only
 * when that flag is set. loadFromFile parses the file, reads book nodes through readNodes and
 * records any damage or loss in fFile. saveToFile then asks fFile to keep the old file before
 * replacing it.
 */
#include "catalog/user/project_info_cache.h"

#include <climits>

#include "catalog/base/isbn13.h"
#include "catalog/sys/paths.h"
#include "catalog/sys/text.h"
#include "catalog/base/tools.h"
#include "catalog/user/user_xml.h"
#include "catalog/sys/xml_node.h"
#include "catalog/user/user_xml.h"

namespace catalog {

namespace {

// These are the class levels a book node may set; other numbers leave the level at -1.
constexpr int kLowestLevel = 1;
constexpr int kHighestLevel = 13;

// The value of the leading decimal digits after leading blanks; 0 when there
// are none; capped at INT_MAX.
int leadingNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // Stopping as soon as the value passes INT_MAX keeps value * 10 + 9 within int64_t; "  12a"
    // gives 12, "99999999999" gives INT_MAX.
    if (value > INT_MAX) return INT_MAX;
  }
  return static_cast<int>(value);
}

}  // namespace

std::string TCacheEntry::klStufenAsString(const TCacheEntry* e) {
  if (!e) return "-";
  if (e->fKSMin == e->fKSMax) return e->fKSMin <= 0 ? "k.A." : std::to_string(e->fKSMin);
  // The difference is taken in int64_t so extreme levels cannot overflow int; levels 5 and 6 give
  // "5/6", 5 and 10 give "5-10".
  const char* separator = static_cast<int64_t>(e->fKSMax) - e->fKSMin == 1 ? "/" : "-";
  return std::to_string(e->fKSMin) + separator + std::to_string(e->fKSMax);
}

TProjectInfoCache::TProjectInfoCache(std::string_view personalQd2FolderName)
    : fCachePathAndFileName(PathToXMLPath(IncludeTrailingSlash(XMLPathToPath(personalQd2FolderName))) + kFileName) {}

int TProjectInfoCache::indexOfGUID(std::string_view lwGUID) const {
  // A text that is no GUID is never searched for, so an empty or malformed GUID always gives -1.
  if (!IsGUID(lwGUID)) return -1;
  for (int i = 0; i < count(); ++i) {
    if (fEntries[static_cast<std::size_t>(i)]->GUID() == lwGUID) return i;
  }
  return -1;
}

int TProjectInfoCache::indexOfISBN(std::string_view lwISBN) const {
  if (!TISBN13::isISBN(lwISBN)) return -1;
  for (int i = 0; i < count(); ++i) {
    if (fEntries[static_cast<std::size_t>(i)]->ISBN() == lwISBN) return i;
  }
  return -1;
}

TCacheEntry* TProjectInfoCache::getEntry(int index) const {
  return index >= 0 && index < count() ? fEntries[static_cast<std::size_t>(index)].get() : nullptr;
}

void TProjectInfoCache::setEntry(int index, const TCacheEntry& entry) {
  if (TCacheEntry* e = getEntry(index)) *e = entry;
}

void TProjectInfoCache::addEntry(std::string_view lwGUID, std::string_view lwISBN, int klassenStufeMin,
                                 int klassenStufeMax) {
  int index = -1;
  // Lookup is by GUID whenever one is given, even a malformed one, which then finds nothing, so a
  // new entry is appended.
  if (!fEntries.empty()) index = lwGUID.empty() ? indexOfISBN(lwISBN) : indexOfGUID(lwGUID);
  if (index < 0) {
    auto entry = std::make_unique<TCacheEntry>();
    entry->setGUID(lwGUID);
    entry->setISBN(lwISBN);
    entry->setKsMin(klassenStufeMin);
    entry->setKsMax(klassenStufeMax);
    fEntries.push_back(std::move(entry));
    fListChanged = true;
    return;
  }
  TCacheEntry& e = *fEntries[static_cast<std::size_t>(index)];
  // A found entry keeps its GUID and ISBN; only differing levels are replaced and mark the list
  // changed.
  if (e.ksMin() != klassenStufeMin || e.ksMax() != klassenStufeMax) {
    e.setKsMin(klassenStufeMin);
    e.setKsMax(klassenStufeMax);
    fListChanged = true;
  }
}

void TProjectInfoCache::addEntry(std::string_view lwGUID, std::string_view lwISBN, std::string_view klassenStufen) {
  // A "-" is looked for first, then "/"; "7/8" gives 7 and 8, "9" gives 9 for both, and "k.A."
  // gives 0 for both.
  std::size_t cut = klassenStufen.find('-');
  if (cut == std::string_view::npos) cut = klassenStufen.find('/');
  const std::string_view minText = cut == std::string_view::npos ? klassenStufen : klassenStufen.substr(0, cut);
  const std::string_view maxText = cut == std::string_view::npos ? klassenStufen : klassenStufen.substr(cut + 1);
  addEntry(lwGUID, lwISBN, leadingNumber(minText), leadingNumber(maxText));
}

bool TProjectInfoCache::loadFromFile() {
  const std::string path = XMLPathToPath(fCachePathAndFileName);
  if (!sys::fileExists(path)) return false;
  std::optional<TXmlDamage> damage, loss;
  const auto nodes = LoadXMLNodeList(path, &fLastError, &damage);
  const bool read = nodes && !nodes->empty() && nodes->front().Name == "infocache";
  if (read) readNodes(*nodes, &loss);
  // The read problem is recorded even when reading fails, so a damaged or foreign file is kept
  // before the next save replaces it.
  fFile.noteRead(path, userFileReadProblem(nodes, fLastError, earlierXmlDamage(damage, loss), "infocache"));
  if (!read) return false;
  fCacheFileExists = true;
  return true;
}

void TProjectInfoCache::readNodes(const TXMLNodeList& nodes, std::optional<TXmlDamage>* loss) {
  // The empty list notes every attribute of the root as loss.
  noteUnreadAttributes(loss, nodes.front(), {});
  noteUnreadText(loss, nodes.front());
  for (std::size_t i = 1; i < nodes.size(); ++i) {
    const TXMLNode& node = nodes[i];
    if (node.Name != "book") {
      noteUnreadElement(loss, node);
      continue;
    }
    noteUnreadAttributes(loss, node, {"guid", "isbn", "from", "to"});
    noteUnreadText(loss, node);
    // A book without attributes is skipped, and this counts as no loss.
    if (node.attrCount() == 0) continue;
    auto entry = std::make_unique<TCacheEntry>();
    for (int a = 0; a < node.attrCount(); ++a) {
      const std::string name = node.getAttibuteName(a);
      const std::string value = node.getAttibuteValue(a);
      const auto level = sys::parseWholeNumber(value);
      const bool validLevel = level && *level >= kLowestLevel && *level <= kHighestLevel;
      if (name == "guid") entry->setGUID(value);
      if (name == "isbn") entry->setISBN(value);
      // A level outside 1..13, or a non-number, leaves the entry's default of -1.
      if (name == "from" && validLevel) entry->setKsMin(*level);
      if (name == "to" && validLevel) entry->setKsMax(*level);
      // The cache writes a guid only when it is one, and levels of -1 and
      // more (a level it cannot take reads back as none).
      if (name == "guid" && !value.empty() && !IsGUID(value))
        noteXmlLoss(loss, node, "book guid " + quotedValue(value) + " that is no GUID");
      if ((name == "from" || name == "to") && (!level || *level < -1))
        noteXmlLoss(loss, node, "book " + name + " " + quotedValue(value) + " that is no class level");
    }
    if (!IsGUID(entry->GUID()) && !TISBN13::isISBN(entry->ISBN())) {
      // Dropped: a title's entry whose GUID or ISBN was damaged is lost.
      if (!entry->ISBN().empty())
        noteXmlLoss(loss, node, "book isbn " + quotedValue(entry->ISBN()) + " that is no ISBN, without a GUID");
      continue;
    }
    // A single valid level stands for both: from=5 alone gives 5 and 5; with neither, both stay
    // -1.
    if (entry->ksMin() == -1) entry->setKsMin(entry->ksMax());
    if (entry->ksMax() == -1) entry->setKsMax(entry->ksMin());
    fEntries.push_back(std::move(entry));
  }
}

std::string TProjectInfoCache::asXMLText() const {
  TUserXmlWriter w;
  w.declaration();
  w.line("<infocache>");
  for (const auto& e : fEntries) {
    std::string line = "<book ";
    // An ISBN is written even when empty, but a guid only when it is a valid GUID.
    if (IsGUID(e->GUID())) line += userXmlAttr("guid", e->GUID()) + " ";
    line += userXmlAttr("isbn", e->ISBN()) + " ";
    line += userXmlAttr("from", std::to_string(e->ksMin())) + " " + userXmlAttr("to", std::to_string(e->ksMax())) + "/>";
    w.line(line, 2);
  }
  w.line("</infocache>");
  return w.data();
}

bool TProjectInfoCache::saveToFile() {
  fLastError.clear();
  // fLastError is cleared first so it only tells about this call; nothing is written when the
  // cache is empty or unchanged.
  if (fEntries.empty() || !fListChanged) return false;
  // The file as it was read stays on disk when the cache holds only part of it.
  if (!fFile.keepBeforeReplacing(fLogger, &fLastError)) return false;
  if (!saveUserFile(XMLPathToPath(fCachePathAndFileName), asXMLText(), &fLastError)) return false;
  // The flag is reset only after a successful write, so a failed save is tried again next time.
  fListChanged = false;
  return true;
}

}  // namespace catalog
