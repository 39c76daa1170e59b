// The user's bookmarks of all titles as one ordered list: a folder entry
// stands for a title and the bookmarks of that title follow it. Stored in
// "bookmarks.xml" (format "1.2") in the user's folder; a bookmarks file left
// by an earlier version in an older folder is merged in when the list is
// loaded and moved aside (its name ending in "~xm") after the first
// successful save that follows.
//
// What the list writes and what reading a file keeps:
//
//   element     written                         read back
//   bookmarks   version "1.2"                   "1.0" marks an older file
//   folder      id: the title's GUID, or        id: a GUID, or an ISBN;
//               isbn: its ISBN (may be empty)   isbn: an ISBN
//   title, desc the entry's text (desc only     the text of the folder or
//               when not empty)                 bookmark before them
//   bookmark    id: the material's GUID, or     id: a GUID; tab: not read;
//               tab: the tab (-1 or more);      times: whole numbers, else 0
//               added, visited, modified
//   info        nothing of its own              skipped
//   metadata    owner "qv", mode 0..2, tab      only with owner "qv": page a
//               (only without id), page (1 or   number (else 0), mode 0..2,
//               more), chap, doc, didx (0 or    tab -1 or more, didx 0 or
//               more), mt (1..8), title         more, mt 0..8 (else default)
//
// Reading a file (not the older file) notes as its loss whatever it holds
// that the list drops, replaces, or would not write back, so that such a
// file is kept like a damaged one (see TDamagedUserFile): an element or
// attribute not in the table, an attribute given twice, text in an element
// other than title and desc, a root version other than "1.0" and "1.2", a
// folder id that is neither GUID nor ISBN, a folder isbn that is no ISBN,
// a folder with both, a bookmark id that is no GUID, a tab that is no
// number of -1 or more or stands beside an id (also in the metadata), a
// time that is no number, a metadata number that is none or out of the
// range above (page 0, didx -1 and mt 0 read back as they were), metadata
// of another owner, of a folder or given twice, a title or note given
// twice, and a title, note or metadata before the first folder or bookmark
// they would belong to. (A bookmark before the first folder belongs to no
// title, but it is read with all it holds and written back as it stands.)
// A file the list wrote itself holds none of these, unless the list held a
// title GUID or ISBN of another form (a catalog's malformed one).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/user/bookmark.h"
#include "catalog/user/damaged_user_file.h"
#include "catalog/sys/xml_node.h"

namespace catalog {

class TLogger;

class Tqv2BookmarkList {
 public:
  Tqv2BookmarkList() = default;

  // The folder of the file, kept in stored form with a trailing "/".
  const std::string& dataBasePath() const { return fDataBasePath; }
  void setDataBasePath(std::string_view folder);
  const std::string& dataBaseFile() const { return fDataBaseFile; }
  void setDataBaseFile(std::string_view name) { fDataBaseFile = name; }
  // The folder of the older file; set only when the folder exists (else it
  // becomes empty).
  const std::string& dataBasePathEinsNull() const { return fDataBasePathEinsNull; }
  void setDataBasePathEinsNull(std::string_view folder);

  // Where a damaged file is said to be kept (not owned; may be null).
  void setLogger(TLogger* logger) { fLogger = logger; }

  bool bookmarksLoaded() const { return fBookmarksLoaded; }
  // Bookmarks were added since the last save.
  bool changed() const { return fChanged; }

  int count() const { return static_cast<int>(fItems.size()); }
  // nullptr outside 0 .. count-1.
  Tqv2Bookmark* getBookmark(int idx) const;
  // Inserts behind the folder and bookmarks of the same title (matched by
  // title GUID, or by ISBN for entries without GUID), else appends; nullptr
  // is ignored. Sets changed.
  void addBookmark(std::unique_ptr<Tqv2Bookmark> aBookmark);
  // Removes and frees the entry; an index out of range is ignored.
  void Delete(int idx);
  void Clear() { fItems.clear(); }

  // The first entry whose ISBN equals aISBN exactly; -1 for an empty text or
  // none.
  int indexOfISBN(std::string_view aISBN) const;
  // The first entry whose title GUID equals aGUID exactly; -1 when aGUID is
  // not a GUID or none matches.
  int indexOfGUID(std::string_view aGUID) const;

  // Reads the file and then the older file, appending their entries. 2 no
  // such file (the older file is still merged), -4 no file name, else the
  // result of reading the file: 0 read (also for a root other than
  // "bookmarks", which gives nothing), -1 no element, -3 unreadable.
  // A file that did not read cleanly (damaged, unreadable, or with another
  // root) is kept beside itself before the next save replaces or removes it
  // (see TDamagedUserFile).
  int loadFromFile();
  // Writes the list atomically. 0 written; -4 no file name; -11 the list is
  // empty and the file was removed; -12 the file could not be written or
  // removed, or it did not read cleanly and could not be kept (the old file
  // stays as it was; lastError() tells why). After a save (or removal) that
  // succeeded following a merge of the older file, the older file is moved
  // aside.
  int saveToFile();
  // Where the file read was kept because it did not read cleanly; empty
  // while it was not.
  const std::string& keptDamagedFile() const { return fFile.keptAs(); }
  const std::string& lastError() const { return fLastError; }

  // The text of the file the list would be saved as.
  std::string asXMLText() const;

 private:
  // Appends the entries of a file's nodes. With loss, notes what the file
  // holds that the list does not keep or does not write back.
  int parseNodeList(const TXMLNodeList& nodes, std::optional<TXmlDamage>* loss = nullptr);
  std::string filePath() const;
  std::string olderFilePath() const;
  void moveOlderFileAside();

  std::string fVersion = "1.2";
  bool fDataValid = false;
  std::string fDataBasePath;
  std::string fDataBaseFile;
  std::string fDataBasePathEinsNull;
  bool fBookmarksLoaded = false;
  bool fDataLoaded = false;
  bool fChanged = false;
  // The older file was merged and is still to be moved aside.
  bool fOlderFileMerged = false;
  std::string fLastError;
  TDamagedUserFile fFile;
  TLogger* fLogger = nullptr;
  std::vector<std::unique_ptr<Tqv2Bookmark>> fItems;
};

}  // namespace catalog
