/*
 * Keeps the user's bookmarks as one flat vector in file order, each folder entry followed by the
 * bookmarks of its title, and converts it to and from the bookmarks XML file. loadFromFile reads
 * the main file, then appends the entries of an older file from a second folder. parseNodeList
 * walks the flat node list, carries the last folder's GUID and ISBN into each following bookmark,
 * and notes anything that would not be written back the same. asXMLText nests the entries again;
 * saveToFile writes or removes the file, then renames the older file aside.
 */
#include "catalog/user/bookmark_list.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "catalog/base/isbn13.h"
#include "catalog/sys/paths.h"
#include "catalog/sys/text.h"
#include "catalog/base/tools.h"
#include "catalog/user/user_xml.h"

namespace catalog {

namespace {

// The value of the first attribute named `name` (exact case), or nullptr.
const std::string* attr(const TXMLNode& node, std::string_view name, std::string& buffer) {
  // The first match wins. The value is copied into buffer, so the returned pointer stays valid
  // only until the next call with the same buffer, which parseNodeList shares among all its
  // lookups.
  for (int i = 0; i < node.attrCount(); ++i) {
    if (node.getAttibuteName(i) == name) {
      buffer = node.getAttibuteValue(i);
      return &buffer;
    }
  }
  return nullptr;
}

// The metadata of a bookmark as read, before it is known to be ours.
struct Metadata {
  std::string owner;
  int page = 0;
  std::string chap;
  int mode = 0;
  std::string doc;
  int tab = -1;
  int didx = -1;
  int mt = 0;
  std::string title;
};

// Reads the metadata of node. With loss, notes the numbers that do not read
// back as written: no number, or one outside what the list writes (page 0
// or more, mode 0..2, tab -1 or more, didx -1 or more, mt 0..8).
Metadata readMetadata(const TXMLNode& node, std::optional<TXmlDamage>* loss) {
  Metadata m;
  // A repeated attribute overwrites the earlier value; names not handled here are left to the
  // caller's noteUnreadAttributes.
  for (int i = 0; i < node.attrCount(); ++i) {
    const std::string name = node.getAttibuteName(i);
    const std::string value = node.getAttibuteValue(i);
    const auto number = sys::parseWholeNumber(value);
    auto inRange = [&](int lowest, int highest) {
      const bool ok = number && *number >= lowest && *number <= highest;
      if (!ok) noteXmlLoss(loss, node, "metadata " + name + " " + quotedValue(value) + " that is not read");
      return ok;
    };
    if (name == "owner") {
      m.owner = value;
    } else if (name == "page") {
      // An out-of-range page is kept as it is (page="-5" stores -5); 0 is used only for text that
      // is no number. Either way the loss is noted.
      m.page = number.value_or(0);
      inRange(0, INT_MAX);
    } else if (name == "chap") {
      m.chap = value;
    } else if (name == "mode") {
      m.mode = inRange(0, 2) ? *number : 0;
    } else if (name == "doc") {
      m.doc = value;
    } else if (name == "tab") {
      m.tab = inRange(-1, INT_MAX) ? *number : -1;
    } else if (name == "didx") {
      // Any negative didx becomes -1, but only numbers below -1 and non-numbers are noted: "-1"
      // passes silently, "-4" becomes -1 with a note.
      m.didx = number && *number >= 0 ? *number : -1;
      inRange(-1, INT_MAX);
    } else if (name == "mt") {
      // mt="9" is noted and read as 0; asXMLText never writes 0 or 9.
      m.mt = inRange(0, 8) ? *number : 0;
    } else if (name == "title") {
      m.title = value;
    }
  }
  return m;
}

// The entry the elements after a folder or bookmark belong to, and which of
// its parts the file gave already.
struct CurrentEntry {
  // The flags start fresh for each folder or bookmark, so a part counts as repeated only within
  // one entry.
  Tqv2Bookmark* entry = nullptr;
  bool title = false;
  bool desc = false;
  bool metadata = false;
};

// Notes a title or note that replaces one given before, or that has no
// entry to belong to.
void noteTextElement(std::optional<TXmlDamage>* loss, const TXMLNode& node, const CurrentEntry& current,
                     bool given) {
  // The caller passes given as "seen before and non-empty", so an empty first title replaced by a
  // second one is not noted.
  noteUnreadAttributes(loss, node, {});
  if (!current.entry) {
    noteXmlLoss(loss, node, "<" + node.Name + "> before the first folder or bookmark");
  } else if (given) {
    noteXmlLoss(loss, node, "second <" + node.Name + "> of one entry");
  }
}

}  // namespace

void Tqv2BookmarkList::setDataBasePath(std::string_view folder) {
  fDataBasePath = IncludeTrailingSlash(PathToXMLPath(folder));
}

void Tqv2BookmarkList::setDataBasePathEinsNull(std::string_view folder) {
  const std::string stored = PathToXMLPath(folder);
  // The older-file folder is kept only if it exists when this is called; otherwise the field stays
  // empty and both loading and saving skip the older file.
  fDataBasePathEinsNull =
      !stored.empty() && sys::directoryExists(XMLPathToPath(stored)) ? IncludeTrailingSlash(stored) : std::string();
}

Tqv2Bookmark* Tqv2BookmarkList::getBookmark(int idx) const {
  return idx >= 0 && idx < count() ? fItems[static_cast<std::size_t>(idx)].get() : nullptr;
}

void Tqv2BookmarkList::addBookmark(std::unique_ptr<Tqv2Bookmark> aBookmark) {
  if (!aBookmark) return;
  std::size_t i = 0;
  const std::size_t n = fItems.size();
  auto sameTitle = [&](const Tqv2Bookmark& e) {
    return e.lehrwerkGUID().empty() ? e.lehrwerkISBN() == aBookmark->lehrwerkISBN()
                                    : e.lehrwerkGUID() == aBookmark->lehrwerkGUID();
  };
  while (i < n && !sameTitle(*fItems[i])) ++i;
  // Inserts after the run of entries sharing the new GUID, starting at the first title match. With
  // [folder g1, bookmark g1, folder g2], a new g1 bookmark goes to index 2. With no match it is
  // appended.
  if (i < n) {
    while (i < n && fItems[i]->lehrwerkGUID() == aBookmark->lehrwerkGUID()) ++i;
  }
  fItems.insert(fItems.begin() + static_cast<std::ptrdiff_t>(i), std::move(aBookmark));
  fChanged = true;
}

void Tqv2BookmarkList::Delete(int idx) {
  if (idx >= 0 && idx < count()) fItems.erase(fItems.begin() + idx);
}

int Tqv2BookmarkList::indexOfISBN(std::string_view aISBN) const {
  // An empty ISBN finds nothing, so entries without an ISBN are never matched.
  if (aISBN.empty()) return -1;
  for (int i = 0; i < count(); ++i) {
    if (fItems[static_cast<std::size_t>(i)]->lehrwerkISBN() == aISBN) return i;
  }
  return -1;
}

int Tqv2BookmarkList::indexOfGUID(std::string_view aGUID) const {
  if (!IsGUID(aGUID)) return -1;
  for (int i = 0; i < count(); ++i) {
    if (fItems[static_cast<std::size_t>(i)]->lehrwerkGUID() == aGUID) return i;
  }
  return -1;
}

std::string Tqv2BookmarkList::filePath() const { return XMLPathToPath(fDataBasePath + fDataBaseFile); }

std::string Tqv2BookmarkList::olderFilePath() const {
  return fDataBasePathEinsNull.empty() ? std::string() : XMLPathToPath(fDataBasePathEinsNull + fDataBaseFile);
}

int Tqv2BookmarkList::loadFromFile() {
  fBookmarksLoaded = false;
  // Returns -4 with no file name, 2 when the main file is absent, -3 when it cannot be read as
  // XML, otherwise parseNodeList's result (-1 for an empty node list, else 0).
  if (fDataBaseFile.empty()) return -4;
  int result = 2;
  const std::string path = filePath();
  if (sys::fileExists(path)) {
    std::optional<TXmlDamage> damage, loss;
    const auto nodes = loadUserXmlNodeList(path, &fLastError, &damage);
    result = nodes ? parseNodeList(*nodes, &loss) : -3;
    fFile.noteRead(path, userFileReadProblem(nodes, fLastError, earlierXmlDamage(damage, loss), "bookmarks"));
  }
  const std::string older = olderFilePath();
  // The older file is read without loss tracking and does not change the return value. Only a
  // successful read sets fOlderFileMerged, which makes saveToFile move the file aside.
  if (!older.empty() && sys::fileExists(older)) {
    if (const auto nodes = loadUserXmlNodeList(older, &fLastError)) {
      parseNodeList(*nodes);
      fOlderFileMerged = true;
    }
  }
  fDataLoaded = true;
  return result;
}

int Tqv2BookmarkList::parseNodeList(const TXMLNodeList& nodes, std::optional<TXmlDamage>* loss) {
  if (nodes.empty()) return -1;
  // Any other root returns 0 with nothing read and fDataValid unchanged.
  if (nodes.front().Name != "bookmarks") return 0;
  std::string buffer;
  const TXMLNode& root = nodes.front();
  const std::string* version = attr(root, "version", buffer);
  // A "1.0" file marks each of its folders as version10, which also makes saveToFile move the
  // older file aside.
  const bool oldFile = version && *version == "1.0";
  if (version && !oldFile && *version != fVersion)
    noteXmlLoss(loss, root, "bookmarks version " + quotedValue(*version) + " that is not written back");
  noteUnreadAttributes(loss, root, {"version"});
  noteUnreadText(loss, root);
  fDataValid = true;

  // Bookmarks before the first folder get an empty GUID and ISBN.
  std::string runningGUID, runningISBN;
  CurrentEntry current;
  for (std::size_t i = 1; i < nodes.size(); ++i) {
    const TXMLNode& node = nodes[i];
    if (node.Name == "folder") {
      auto entry = std::make_unique<Tqv2Bookmark>();
      entry->setTyp(TBookmarkType::bmkFolder);
      entry->setVersion10(oldFile);
      runningGUID.clear();
      runningISBN.clear();
      const std::string* id = attr(node, "id", buffer);
      const std::string idText = id ? *id : std::string();
      // The id is tried as a GUID, then as an ISBN, and an isbn attribute then overrides the ISBN.
      // A folder with both a GUID id and an isbn keeps both, but only the id is written back.
      if (IsGUID(idText)) {
        runningGUID = idText;
      } else if (TISBN13::isISBN(idText)) {
        runningISBN = idText;
      } else if (!idText.empty()) {
        noteXmlLoss(loss, node, "folder id " + quotedValue(idText) + " that is no GUID and no ISBN");
      }
      if (const std::string* isbn = attr(node, "isbn", buffer); isbn && !isbn->empty()) {
        if (!TISBN13::isISBN(*isbn)) {
          noteXmlLoss(loss, node, "folder isbn " + quotedValue(*isbn) + " that is no ISBN");
        } else if (!idText.empty()) {
          // Only one of the two is written back.
          noteXmlLoss(loss, node, "folder with both an id and an isbn");
        }
        if (TISBN13::isISBN(*isbn)) runningISBN = *isbn;
      }
      noteUnreadAttributes(loss, node, {"id", "isbn"});
      noteUnreadText(loss, node);
      entry->setLehrwerkGUID(runningGUID);
      entry->setLehrwerkISBN(runningISBN);
      current = CurrentEntry{entry.get()};
      fItems.push_back(std::move(entry));
    } else if (node.Name == "bookmark") {
      auto entry = std::make_unique<Tqv2Bookmark>();
      entry->setTyp(TBookmarkType::bmkBookmark);
      entry->setLehrwerkGUID(runningGUID);
      entry->setLehrwerkISBN(runningISBN);
      entry->setAddDate(0);
      if (const std::string* id = attr(node, "id", buffer)) {
        if (IsGUID(*id)) {
          entry->setMatGUID(*id);
        } else if (!id->empty()) {
          noteXmlLoss(loss, node, "bookmark id " + quotedValue(*id) + " that is no GUID");
        }
      }
      // The tab is read from the metadata; the one here must be one the list
      // writes: a number, and only for a bookmark without a material GUID.
      if (const std::string* tab = attr(node, "tab", buffer)) {
        const auto number = sys::parseWholeNumber(*tab);
        if (!number || *number < -1) {
          noteXmlLoss(loss, node, "bookmark tab " + quotedValue(*tab) + " that is no tab");
        } else if (!entry->matGUID().empty()) {
          noteXmlLoss(loss, node, "bookmark with both an id and a tab");
        }
      }
      // A missing time reads as 0 (never), replacing the constructor's current time; text that is
      // no whole number also gives 0, with a note.
      auto time = [&](std::string_view name) -> int64_t {
        const std::string* v = attr(node, name, buffer);
        if (!v) return 0;
        const auto seconds = sys::parseWholeNumber64(*v);
        if (!seconds)
          noteXmlLoss(loss, node, "bookmark " + std::string(name) + " " + quotedValue(*v) + " that is no time");
        return seconds.value_or(0);
      };
      entry->setAddDate(time("added"));
      entry->setLastVisit(time("visited"));
      entry->setModifyDate(time("modified"));
      noteUnreadAttributes(loss, node, {"id", "tab", "added", "visited", "modified"});
      noteUnreadText(loss, node);
      current = CurrentEntry{entry.get()};
      fItems.push_back(std::move(entry));
    } else if (node.Name == "title") {
      // A later title replaces the earlier one; one before any entry is only noted.
      noteTextElement(loss, node, current, current.title && !current.entry->titel().empty());
      if (current.entry) {
        current.entry->setTitel(node.Content);
        current.title = true;
      }
    } else if (node.Name == "desc") {
      noteTextElement(loss, node, current, current.desc && !current.entry->bemerkung().empty());
      if (current.entry) {
        current.entry->setBemerkung(node.Content);
        current.desc = true;
      }
    } else if (node.Name == "metadata") {
      const Metadata m = readMetadata(node, loss);
      noteUnreadAttributes(loss, node, {"owner", "page", "chap", "mode", "doc", "tab", "didx", "mt", "title"});
      noteUnreadText(loss, node);
      // Only the first matching reason is noted, but qv metadata with an entry is stored in every
      // case, also on a folder or as a second metadata that overwrites the first.
      if (m.owner != "qv") {
        noteXmlLoss(loss, node, "metadata of owner " + quotedValue(m.owner) + " that is not read");
      } else if (!current.entry) {
        noteXmlLoss(loss, node, "<metadata> before the first bookmark");
      } else if (current.entry->typ() != TBookmarkType::bmkBookmark) {
        noteXmlLoss(loss, node, "<metadata> of a folder, which is not written back");
      } else if (current.metadata) {
        noteXmlLoss(loss, node, "second <metadata> of one bookmark");
      } else if (!current.entry->matGUID().empty() && attr(node, "tab", buffer)) {
        noteXmlLoss(loss, node, "metadata tab of a bookmark with an id, which is not written back");
      }
      if (m.owner == "qv" && current.entry) {
        current.entry->setSeite(m.page);
        current.entry->setKapitel(m.chap);
        current.entry->setFilterMode(static_cast<TMatFilterMode>(m.mode));
        current.entry->setTabSheet(m.tab);
        current.entry->setDocName(m.doc);
        current.entry->setDocTitle(m.title);
        current.entry->setDocIndex(m.didx);
        current.entry->setMatListType(static_cast<TMatListType>(m.mt));
        current.metadata = true;
      }
    } else if (node.Name == "info") {
      // Only info's own attributes and text are checked; the metadata inside it arrives as its own
      // node in the flat list.
      noteUnreadAttributes(loss, node, {});
      noteUnreadText(loss, node);
    } else {
      noteUnreadElement(loss, node);
    }
  }
  return 0;
}

std::string Tqv2BookmarkList::asXMLText() const {
  TUserXmlWriter w;
  w.declaration();
  w.doNotEditComment();
  w.line("<bookmarks " + userXmlAttr("version", fVersion) + ">");
  w.line("");
  // A folder stays open until the next folder or the end; bookmarks before the first folder are
  // written outside any folder.
  bool folderOpen = false;
  for (const auto& item : fItems) {
    const Tqv2Bookmark& b = *item;
    if (b.typ() == TBookmarkType::bmkFolder) {
      if (folderOpen) {
        w.line("</folder>", 2);
        w.line("");
      }
      const std::string id = b.lehrwerkGUID().empty() ? userXmlAttr("isbn", b.lehrwerkISBN())
                                                      : userXmlAttr("id", b.lehrwerkGUID());
      w.line("<folder " + id + " >", 2);
      w.line("");
      w.line("<title>" + userXmlText(b.titel()) + "</title>", 4);
      if (!b.bemerkung().empty()) w.line("<desc>" + userXmlText(b.bemerkung()) + "</desc>", 4);
      folderOpen = true;
      continue;
    }
    std::string start = "<bookmark ";
    // With a material GUID the bookmark writes id and no tab; without one, the tab is written here
    // and again in the metadata.
    start += b.matGUID().empty() ? userXmlAttr("tab", std::to_string(b.tabSheet())) : userXmlAttr("id", b.matGUID());
    start += " " + userXmlAttr("added", b.strAddDate());
    start += " " + userXmlAttr("visited", b.strLastVisit());
    start += " " + userXmlAttr("modified", b.strModifyDate()) + ">";
    w.line(start, 4);
    w.line("<title>" + userXmlText(b.titel()) + "</title>", 6);
    if (!b.bemerkung().empty()) w.line("<desc>" + userXmlText(b.bemerkung()) + "</desc>", 6);
    w.line("<info>", 6);
    std::string meta = "<metadata " + userXmlAttr("owner", "qv");
    meta += " " + userXmlAttr("mode", std::to_string(static_cast<int>(b.filterMode())));
    if (b.matGUID().empty()) meta += " " + userXmlAttr("tab", std::to_string(b.tabSheet()));
    // Unset values are left out: a page of 0 or less (read back as 0) and a didx below 0 (read
    // back as -1).
    if (b.seite() > 0) meta += " " + userXmlAttr("page", std::to_string(b.seite()));
    if (!b.kapitel().empty()) meta += " " + userXmlAttr("chap", b.kapitel());
    if (!b.docName().empty()) meta += " " + userXmlAttr("doc", b.docName());
    if (b.docIndex() >= 0) meta += " " + userXmlAttr("didx", std::to_string(b.docIndex()));
    const int mt = static_cast<int>(b.matListType());
    // A missing mt is read as 0, so 9 reads back as 0.
    if (mt != 0 && mt != 9) meta += " " + userXmlAttr("mt", std::to_string(mt));
    if (!b.docTitle().empty()) meta += " " + userXmlAttr("title", b.docTitle());
    w.line(meta + "/>", 8);
    w.line("</info>", 6);
    w.line("</bookmark>", 4);
    w.line("");
  }
  if (folderOpen) {
    w.line("</folder>", 2);
    w.line("");
  }
  w.line("</bookmarks>");
  return w.data();
}

int Tqv2BookmarkList::saveToFile() {
  fLastError.clear();
  // Returns -12 with the reason in fLastError on any write or removal failure, -11 when an empty
  // list removed its file or found it absent, and 0 after a write.
  if (fDataBaseFile.empty()) return -4;
  const std::string path = filePath();
  // The file as it was read stays on disk when the list holds only part of it.
  if (!fFile.keepBeforeReplacing(fLogger, &fLastError)) return -12;
  int result;
  if (fItems.empty()) {
    result = -11;
    // An empty list removes the file rather than writing an empty one; a file already gone is no
    // error.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
      fLastError = "cannot remove " + path + ": " + std::strerror(errno);
      result = -12;
    }
  } else {
    result = saveUserFile(path, asXMLText(), &fLastError) ? 0 : -12;
    if (result == 0) fChanged = false;
  }
  // After a failure the older file stays where it is, so its entries are not lost.
  if (result == -12) return result;
  bool marked = fOlderFileMerged;
  for (const auto& item : fItems) marked = marked || item->version10();
  if (marked) moveOlderFileAside();
  return result;
}

// Renames the older file within its folder to the name whose last three
// characters are "~xm"; a failure is tried again at the next save.
void Tqv2BookmarkList::moveOlderFileAside() {
  const std::string older = olderFilePath();
  // Example: a bookmarks file "bm.xml" in the older folder becomes "bm.~xm".
  if (older.empty() || !sys::fileExists(older) || fDataBaseFile.size() < 3) return;
  const auto resolved = sys::resolveCaseless(older);
  if (!resolved) return;
  const std::string target = resolved->substr(0, resolved->size() - 3) + "~xm";
  if (std::rename(resolved->c_str(), target.c_str()) == 0) fOlderFileMerged = false;
}

}  // namespace catalog
