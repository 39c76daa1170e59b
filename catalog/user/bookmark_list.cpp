#include "catalog/user/bookmark_list.h"

#include <unistd.h>

#include <cerrno>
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

Metadata readMetadata(const TXMLNode& node) {
  Metadata m;
  for (int i = 0; i < node.attrCount(); ++i) {
    const std::string name = node.getAttibuteName(i);
    const std::string value = node.getAttibuteValue(i);
    const auto number = sys::parseWholeNumber(value);
    if (name == "owner") {
      m.owner = value;
    } else if (name == "page") {
      m.page = number.value_or(0);
    } else if (name == "chap") {
      m.chap = value;
    } else if (name == "mode") {
      m.mode = number && *number >= 0 && *number <= 2 ? *number : 0;
    } else if (name == "doc") {
      m.doc = value;
    } else if (name == "tab") {
      m.tab = number && *number >= -1 ? *number : -1;
    } else if (name == "didx") {
      m.didx = number && *number >= 0 ? *number : -1;
    } else if (name == "mt") {
      m.mt = number && *number >= 0 && *number <= 8 ? *number : 0;
    } else if (name == "title") {
      m.title = value;
    }
  }
  return m;
}

}  // namespace

void Tqv2BookmarkList::setDataBasePath(std::string_view folder) {
  fDataBasePath = IncludeTrailingSlash(PathToXMLPath(folder));
}

void Tqv2BookmarkList::setDataBasePathEinsNull(std::string_view folder) {
  const std::string stored = PathToXMLPath(folder);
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
  if (fDataBaseFile.empty()) return -4;
  int result = 2;
  const std::string path = filePath();
  if (sys::fileExists(path)) {
    std::optional<TXmlDamage> damage;
    const auto nodes = loadUserXmlNodeList(path, &fLastError, &damage);
    result = nodes ? parseNodeList(*nodes) : -3;
    fFile.noteRead(path, userFileReadProblem(nodes, fLastError, damage, "bookmarks"));
  }
  const std::string older = olderFilePath();
  if (!older.empty() && sys::fileExists(older)) {
    if (const auto nodes = loadUserXmlNodeList(older, &fLastError)) {
      parseNodeList(*nodes);
      fOlderFileMerged = true;
    }
  }
  fDataLoaded = true;
  return result;
}

int Tqv2BookmarkList::parseNodeList(const TXMLNodeList& nodes) {
  if (nodes.empty()) return -1;
  if (nodes.front().Name != "bookmarks") return 0;
  std::string buffer;
  const std::string* version = attr(nodes.front(), "version", buffer);
  const bool oldFile = version && *version == "1.0";
  fDataValid = true;

  std::string runningGUID, runningISBN;
  Tqv2Bookmark* current = nullptr;
  for (std::size_t i = 1; i < nodes.size(); ++i) {
    const TXMLNode& node = nodes[i];
    if (node.Name == "folder") {
      auto entry = std::make_unique<Tqv2Bookmark>();
      entry->setTyp(TBookmarkType::bmkFolder);
      entry->setVersion10(oldFile);
      runningGUID.clear();
      runningISBN.clear();
      if (const std::string* id = attr(node, "id", buffer)) {
        if (IsGUID(*id)) {
          runningGUID = *id;
        } else if (TISBN13::isISBN(*id)) {
          runningISBN = *id;
        }
      }
      if (const std::string* isbn = attr(node, "isbn", buffer); isbn && TISBN13::isISBN(*isbn)) runningISBN = *isbn;
      entry->setLehrwerkGUID(runningGUID);
      entry->setLehrwerkISBN(runningISBN);
      current = entry.get();
      fItems.push_back(std::move(entry));
    } else if (node.Name == "bookmark") {
      auto entry = std::make_unique<Tqv2Bookmark>();
      entry->setTyp(TBookmarkType::bmkBookmark);
      entry->setLehrwerkGUID(runningGUID);
      entry->setLehrwerkISBN(runningISBN);
      entry->setAddDate(0);
      if (const std::string* id = attr(node, "id", buffer); id && IsGUID(*id)) entry->setMatGUID(*id);
      auto time = [&](std::string_view name) -> int64_t {
        const std::string* v = attr(node, name, buffer);
        return v ? sys::parseWholeNumber64(*v).value_or(0) : 0;
      };
      entry->setAddDate(time("added"));
      entry->setLastVisit(time("visited"));
      entry->setModifyDate(time("modified"));
      current = entry.get();
      fItems.push_back(std::move(entry));
    } else if (node.Name == "title") {
      if (current) current->setTitel(node.Content);
    } else if (node.Name == "desc") {
      if (current) current->setBemerkung(node.Content);
    } else if (node.Name == "metadata") {
      const Metadata m = readMetadata(node);
      if (m.owner == "qv" && current) {
        current->setSeite(m.page);
        current->setKapitel(m.chap);
        current->setFilterMode(static_cast<TMatFilterMode>(m.mode));
        current->setTabSheet(m.tab);
        current->setDocName(m.doc);
        current->setDocTitle(m.title);
        current->setDocIndex(m.didx);
        current->setMatListType(static_cast<TMatListType>(m.mt));
      }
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
    if (b.seite() > 0) meta += " " + userXmlAttr("page", std::to_string(b.seite()));
    if (!b.kapitel().empty()) meta += " " + userXmlAttr("chap", b.kapitel());
    if (!b.docName().empty()) meta += " " + userXmlAttr("doc", b.docName());
    if (b.docIndex() >= 0) meta += " " + userXmlAttr("didx", std::to_string(b.docIndex()));
    const int mt = static_cast<int>(b.matListType());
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
  if (fDataBaseFile.empty()) return -4;
  const std::string path = filePath();
  // The file as it was read stays on disk when the list holds only part of it.
  if (!fFile.keepBeforeReplacing(fLogger, &fLastError)) return -12;
  int result;
  if (fItems.empty()) {
    result = -11;
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
      fLastError = "cannot remove " + path + ": " + std::strerror(errno);
      result = -12;
    }
  } else {
    result = saveUserFile(path, asXMLText(), &fLastError) ? 0 : -12;
    if (result == 0) fChanged = false;
  }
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
  if (older.empty() || !sys::fileExists(older) || fDataBaseFile.size() < 3) return;
  const auto resolved = sys::resolveCaseless(older);
  if (!resolved) return;
  const std::string target = resolved->substr(0, resolved->size() - 3) + "~xm";
  if (std::rename(resolved->c_str(), target.c_str()) == 0) fOlderFileMerged = false;
}

}  // namespace catalog
