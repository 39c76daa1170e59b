// The information cache: for each title the user has opened, the range of
// school classes it is meant for, so that the title list can show the class
// levels without reading the title files. Stored in "infocache.xml" in the
// user's folder: loaded at start, saved at the end when something changed.
//
// What saveToFile writes and what reading a file keeps:
//
//   element     written                          read back
//   infocache   nothing of its own               nothing
//   book        guid: the title's GUID, only     guid, isbn as they stand;
//               when it is one; isbn: its ISBN   the entry only when its guid
//               (may be empty or of any form);   is a GUID or its isbn an
//               from, to: the class levels       ISBN; from, to only 1..13
//               (-1 or more, 0 for none)         (one gives the other)
//
// Reading notes as the file's loss whatever it holds that reading drops or
// replaces, or that saveToFile would not write back, so that such a file is
// kept like a damaged one (see TDamagedUserFile): an element other than
// book, an attribute not in the table or given twice, text, a guid that is
// no GUID, a level that is no number of -1 or more, and a book dropped for
// want of a GUID or ISBN although it holds an isbn (a damaged ISBN cannot
// be told from a title's ISBN of another form). A book with a level the
// cache cannot take (0 for "no levels", or above 13) is written that way
// and is no loss; nor is a book without guid and with an empty isbn, which
// holds nothing. A file the cache wrote itself holds none of these, unless
// a title had neither a GUID nor an ISBN of the usual form.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/user/damaged_user_file.h"

namespace catalog {

class TLogger;

class TCacheEntry {
 public:
  TCacheEntry() = default;

  const std::string& GUID() const { return fGUID; }
  void setGUID(std::string_view v) { fGUID = v; }
  const std::string& ISBN() const { return fISBN; }
  void setISBN(std::string_view v) { fISBN = v; }
  int ksMin() const { return fKSMin; }
  void setKsMin(int v) { fKSMin = v; }
  int ksMax() const { return fKSMax; }
  void setKsMax(int v) { fKSMax = v; }

  // The class levels as shown in the title list: "-" without entry; "k.A."
  // when both levels are equal and 0 or less; one number when they are
  // equal; "5/6" when the maximum is one above the minimum; else "5-10".
  static std::string klStufenAsString(const TCacheEntry* e);

 private:
  std::string fGUID;
  std::string fISBN;
  int fKSMin = -1;
  int fKSMax = -1;
};

class TProjectInfoCache {
 public:
  static constexpr const char* kFileName = "infocache.xml";

  // The cache file is "infocache.xml" in the given folder.
  explicit TProjectInfoCache(std::string_view personalQd2FolderName);

  // Where a damaged file is said to be kept (not owned; may be null).
  void setLogger(TLogger* logger) { fLogger = logger; }

  // Appends the entries of the file to those held. False when there is no
  // file, it cannot be read, it holds no element or its root is not
  // "infocache". Entries without a valid GUID or ISBN are dropped, and so are
  // levels outside 1..13. A file that did not read cleanly (damaged,
  // unreadable, or with another root) is kept beside itself before the next
  // save replaces it (see TDamagedUserFile).
  bool loadFromFile();
  // Writes the file atomically when the cache holds entries and changed since
  // it was created. False when nothing was written: nothing to write, or the
  // file could not be written, or it did not read cleanly and could not be
  // kept (the old file stays; lastError() tells why).
  bool saveToFile();
  const std::string& lastError() const { return fLastError; }
  // Where the file read was kept because it did not read cleanly; empty
  // while it was not.
  const std::string& keptDamagedFile() const { return fFile.keptAs(); }

  // Adds a title or updates its levels: looked up by GUID when lwGUID is not
  // empty, else by ISBN.
  void addEntry(std::string_view lwGUID, std::string_view lwISBN, int klassenStufeMin, int klassenStufeMax);
  // The same with a class-level text: "5-6", "7/8" or "9" (the leading digits
  // of each part count, 0 when there are none).
  void addEntry(std::string_view lwGUID, std::string_view lwISBN, std::string_view klassenStufen);

  int indexOfGUID(std::string_view lwGUID) const;
  int indexOfISBN(std::string_view lwISBN) const;
  int count() const { return static_cast<int>(fEntries.size()); }
  // nullptr outside 0 .. count-1.
  TCacheEntry* getEntry(int index) const;
  // Copies GUID, ISBN and levels of entry into the entry at index; an index
  // out of range is ignored.
  void setEntry(int index, const TCacheEntry& entry);

  // The cache file in stored form.
  const std::string& cachePathAndFileName() const { return fCachePathAndFileName; }
  bool cacheFileExists() const { return fCacheFileExists; }
  bool listChanged() const { return fListChanged; }

  // The text of the file the cache would be saved as.
  std::string asXMLText() const;

 private:
  // Appends the entries of a file's nodes (root "infocache"). With loss,
  // notes what the file holds that reading drops or replaces, or that
  // saveToFile would not write back.
  void readNodes(const TXMLNodeList& nodes, std::optional<TXmlDamage>* loss);

  std::string fCachePathAndFileName;
  bool fCacheFileExists = false;
  bool fListChanged = false;
  std::string fLastError;
  TDamagedUserFile fFile;
  TLogger* fLogger = nullptr;
  std::vector<std::unique_ptr<TCacheEntry>> fEntries;
};

}  // namespace catalog
