#include "catalog/user/damaged_user_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "catalog/base/logger.h"
#include "catalog/sys/unprivileged_child_test_util.h"
#include "catalog/user/bookmark_list.h"
#include "catalog/user/project_info_cache.h"
#include "catalog/user/user_preferences.h"
#include "catalog/user/user_test_util.h"

namespace catalog {
namespace {

using testing::keptCopies;
using testing::logged;
using testing::readFileBytes;
using testing::TempFolder;

constexpr const char* kGuidA = "{3F2504E0-4F89-11D3-9A0C-0305E82C3301}";
constexpr const char* kGuidB = "{3F2504E0-4F89-11D3-9A0C-0305E82C3302}";
constexpr const char* kIsbn = "978-3-12-345670-1";
// Texts that the writers must escape, wrap or leave out so that they read
// back: a catalog's texts may hold U+FFFE and U+FFFF, which XML does not
// allow.
const std::string kOddText =
    "Mathe & \"mehr\" <b> ]]> \t zwei  Blanks\r\nZeile \xC3\xA4 \x01 &amp; \xE4 \xEF\xBF\xBE\xEF\xBF\xBF";

TEST(DamagedUserFileTest, KeepsTheBytesOnceAndNeverOverwritesAnEarlierCopy) {
  TempFolder dir;
  const std::string file = dir.write("bookmarks.xml", "<bookmarks><folder");
  const TKeptFile first = keepDamagedFile(dir.path("Bookmarks.XML"));  // found without regard to case
  ASSERT_TRUE(first.ok) << first.error;
  EXPECT_FALSE(first.keptBefore);
  EXPECT_EQ(std::filesystem::path(first.copy).filename().string().rfind("bookmarks.xml.damaged-", 0), 0u)
      << first.copy;
  EXPECT_EQ(readFileBytes(first.copy), "<bookmarks><folder");

  // The same bytes again: the copy there counts.
  const TKeptFile again = keepDamagedFile(file);
  EXPECT_TRUE(again.ok);
  EXPECT_TRUE(again.keptBefore);
  EXPECT_EQ(again.copy, first.copy);
  EXPECT_EQ(keptCopies(file).size(), 1u);

  // Other bytes of the same size, within the same second or not: a copy of
  // their own.
  dir.write("bookmarks.xml", "<bookmarks><fodler");
  const TKeptFile other = keepDamagedFile(file);
  ASSERT_TRUE(other.ok) << other.error;
  EXPECT_FALSE(other.keptBefore);
  EXPECT_NE(other.copy, first.copy);
  EXPECT_EQ(readFileBytes(other.copy), "<bookmarks><fodler");
  EXPECT_EQ(readFileBytes(first.copy), "<bookmarks><folder");
  EXPECT_EQ(keptCopies(file).size(), 2u);

  // No file, nothing to keep.
  const TKeptFile none = keepDamagedFile(dir.path("infocache.xml"));
  EXPECT_TRUE(none.ok);
  EXPECT_TRUE(none.copy.empty());
}

// One kind of user file as the program reads it at its start and writes it
// back at its end.
struct UserFile {
  virtual ~UserFile() = default;
  virtual void load() = 0;
  // Writes the file as the program does; true when it was written (or
  // removed).
  virtual bool save() = 0;
  virtual std::string keptAs() const = 0;
};

struct Kind {
  const char* name;
  const char* root;
  // The file as the program writes it.
  std::function<std::string(const TempFolder&)> written;
  std::function<std::unique_ptr<UserFile>(const TempFolder&, TLogger&)> make;
};

struct Bookmarks : UserFile {
  Bookmarks(const TempFolder& dir, TLogger& log, bool emptied) : fEmptied(emptied) {
    fList.setDataBasePath(dir.path());
    fList.setDataBaseFile("bookmarks.xml");
    fList.setLogger(&log);
  }
  void load() override { fList.loadFromFile(); }
  bool save() override {
    // The user deleted every bookmark: saving removes the file.
    if (fEmptied) fList.Clear();
    const int result = fList.saveToFile();
    return result == 0 || result == -11;
  }
  std::string keptAs() const override { return fList.keptDamagedFile(); }

  static std::string written(const TempFolder&) {
    Tqv2BookmarkList list;
    for (const char* guid : {kGuidA, kGuidB}) {
      auto folder = std::make_unique<Tqv2Bookmark>();
      folder->setTyp(TBookmarkType::bmkFolder);
      folder->setLehrwerkGUID(guid);
      folder->setTitel(kOddText);
      folder->setBemerkung(kOddText);
      list.addBookmark(std::move(folder));
      for (int page = 1; page <= 3; ++page) {
        auto b = std::make_unique<Tqv2Bookmark>();
        b->setTyp(TBookmarkType::bmkBookmark);
        b->setLehrwerkGUID(guid);
        b->setTitel(kOddText);
        b->setSeite(page);
        b->setKapitel(kOddText);
        b->setDocName(kOddText);
        b->setDocTitle(kOddText);
        b->setDocIndex(page);
        list.addBookmark(std::move(b));
      }
    }
    auto byIsbn = std::make_unique<Tqv2Bookmark>();
    byIsbn->setTyp(TBookmarkType::bmkFolder);
    byIsbn->setLehrwerkISBN(kIsbn);
    list.addBookmark(std::move(byIsbn));
    return list.asXMLText();
  }

  Tqv2BookmarkList fList;
  bool fEmptied;
};

struct Preferences : UserFile {
  Preferences(const TempFolder& dir, TLogger& log) {
    fPrefs.setDataBasePath(dir.path());
    fPrefs.setDataBaseFile("prefrences.xml");
    fPrefs.setLogger(&log);
  }
  void load() override { fPrefs.loadFromFile(); }
  bool save() override { return fPrefs.saveToFile() == 0; }
  std::string keptAs() const override { return fPrefs.keptDamagedFile(); }

  static std::string written(const TempFolder& dir) {
    TUserPrefrences prefs;
    prefs.setDataBasePath(dir.path("written"));
    prefs.setDataBaseFile("prefrences.xml");
    prefs.setMainWin({10, 20, 1210, 920});
    for (int i = 0; i < 12; ++i) prefs.searchHistory().push_back(kOddText + std::to_string(i));
    for (int i = 0; i < 3; ++i) {
      TProgramConfiguration program;
      program.setName(kOddText);
      program.setBefehlsZeile("\"C:\\Tools\\a&b.exe\" /p \"%1\"");
      program.setWorkDir(kOddText);
      program.setPathEnvVar(kOddText);
      program.extensions().push_back(".pdf");
      program.extensions().push_back(kOddText);
      prefs.addProgram(&program);
    }
    EXPECT_EQ(prefs.saveToFile(), 0);
    return readFileBytes(prefs.fileName());
  }

  TUserPrefrences fPrefs;
};

struct InfoCache : UserFile {
  InfoCache(const TempFolder& dir, TLogger& log) : fCache(dir.path()) { fCache.setLogger(&log); }
  void load() override { fCache.loadFromFile(); }
  bool save() override {
    // A title opened: the cache changed and is written at the end.
    fCache.addEntry("", "978-3-16-148410-0", std::to_string(++fOpened) + "-6");
    return fCache.saveToFile();
  }
  std::string keptAs() const override { return fCache.keptDamagedFile(); }

  static std::string written(const TempFolder& dir) {
    TProjectInfoCache cache(dir.path());
    cache.addEntry(kGuidA, kIsbn, "5-6");
    cache.addEntry(kGuidB, "", "7");
    cache.addEntry("", "978-3-12-345671-8", "1-13");
    cache.addEntry("{3F2504E0-4F89-11D3-9A0C-0305E82C3304}", std::string(kIsbn) + "\xEF\xBF\xBE\xEF\xBF\xBF", "2");
    for (int i = 0; i < 20; ++i) cache.addEntry("", "978-3-12-3456" + std::to_string(10 + i) + "-1", "3/4");
    return cache.asXMLText();
  }

  TProjectInfoCache fCache;
  int fOpened = 0;
};

const Kind kKinds[] = {
    {"bookmarks.xml", "bookmarks", &Bookmarks::written,
     [](const TempFolder& dir, TLogger& log) { return std::make_unique<Bookmarks>(dir, log, false); }},
    {"bookmarks.xml", "bookmarks", &Bookmarks::written,
     [](const TempFolder& dir, TLogger& log) { return std::make_unique<Bookmarks>(dir, log, true); }},
    {"prefrences.xml", "configuration", &Preferences::written,
     [](const TempFolder& dir, TLogger& log) { return std::make_unique<Preferences>(dir, log); }},
    {"infocache.xml", "infocache", &InfoCache::written,
     [](const TempFolder& dir, TLogger& log) { return std::make_unique<InfoCache>(dir, log); }},
};

struct Damage {
  const char* what;
  std::function<std::string(std::string, const Kind&)> apply;
};

const Damage kDamages[] = {
    {"a stray \"&\" in the declaration and a broken tag further on",
     [](std::string text, const Kind&) {
       text.insert(text.find("version"), "&");
       text.insert(text.find("\r\n", text.size() / 2) + 2, "<bookmar/\r\n");
       return text;
     }},
    {"cut short", [](std::string text, const Kind&) { return text.substr(0, text.size() * 2 / 3); }},
    {"one damaged byte in an attribute",
     [](std::string text, const Kind&) {
       text[text.find("=\"", text.size() / 2) + 1] = 'x';
       return text;
     }},
    {"zero bytes over its end, as after a power cut",
     [](std::string text, const Kind&) {
       std::fill(text.begin() + static_cast<std::ptrdiff_t>(text.size() / 2), text.end(), '\0');
       return text;
     }},
    {"another root element",
     [](std::string text, const Kind& kind) {
       const std::string root = kind.root;
       text.replace(text.find("<" + root), root.size() + 1, "<other");
       text.replace(text.rfind("</" + root + ">"), root.size() + 3, "</other>");
       return text;
     }},
};

// A damaged file read and written back by the program: its bytes stay on
// disk under the kept name, the log says where, and they are kept once.
void expectKeptOnce(const Kind& kind, const Damage& damage) {
  SCOPED_TRACE(std::string(kind.name) + ", " + damage.what);
  TempFolder dir;
  TLogger log;
  const std::string original = damage.apply(kind.written(dir), kind);
  const std::string file = dir.write(kind.name, original);
  auto userFile = kind.make(dir, log);
  userFile->load();
  ASSERT_TRUE(userFile->save());
  EXPECT_NE(readFileBytes(file), original);

  const std::string kept = userFile->keptAs();
  ASSERT_FALSE(kept.empty());
  EXPECT_EQ(readFileBytes(kept), original);
  EXPECT_EQ(keptCopies(file), std::vector<std::string>{kept});
  EXPECT_TRUE(logged(log, file)) << (log.logMessages().empty() ? "" : log.logMessages().back());
  EXPECT_TRUE(logged(log, kept)) << (log.logMessages().empty() ? "" : log.logMessages().back());

  // Saving again, and reading and saving what was written, keeps nothing
  // more.
  ASSERT_TRUE(userFile->save());
  auto next = kind.make(dir, log);
  next->load();
  ASSERT_TRUE(next->save());
  EXPECT_EQ(next->keptAs(), "");
  EXPECT_EQ(keptCopies(file), std::vector<std::string>{kept});
  EXPECT_EQ(readFileBytes(kept), original);
}

TEST(DamagedUserFileTest, ADamagedFileIsKeptBeforeItIsWrittenBack) {
  for (const Kind& kind : kKinds) {
    for (const Damage& damage : kDamages) expectKeptOnce(kind, damage);
  }
}

// The program's own files, also with texts that need escaping, read back
// cleanly: nothing is kept and nothing logged.
TEST(DamagedUserFileTest, TheProgramsOwnFilesAreNoDamage) {
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    TempFolder dir;
    TLogger log;
    const std::string file = dir.write(kind.name, kind.written(dir));
    auto userFile = kind.make(dir, log);
    userFile->load();
    ASSERT_TRUE(userFile->save());
    EXPECT_EQ(userFile->keptAs(), "");
    EXPECT_TRUE(keptCopies(file).empty());
    EXPECT_TRUE(log.logMessages().empty()) << log.logMessages().front();
  }
}

// When no copy can be made, the damaged file is neither replaced nor
// removed; the save fails, says why, and succeeds once the copy can be made.
// As on a nearly full disk, the damaged file does not fit where the smaller
// rewrite would.
TEST(DamagedUserFileTest, AFileThatCannotBeKeptIsLeftAsItIs) {
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    TempFolder dir;
    TLogger log;
    // Followed by junk that the rewrite leaves out.
    const std::string written = kind.written(dir);
    const std::string original = written + std::string(8192, 'x');
    const std::string file = dir.write(kind.name, original);
    auto userFile = kind.make(dir, log);
    userFile->load();
    {
      // Room for the rewrite (the cache's is one entry longer), not for the
      // copy; the emptied bookmarks would need none.
      testing::FileSizeLimit limit(written.size() + 4096);
      ASSERT_TRUE(limit.active());
      EXPECT_FALSE(userFile->save());
    }
    EXPECT_EQ(readFileBytes(file), original);
    EXPECT_TRUE(keptCopies(file).empty());
    EXPECT_TRUE(logged(log, "no copy of it can be kept"));

    ASSERT_TRUE(userFile->save());
    ASSERT_EQ(keptCopies(file).size(), 1u);
    EXPECT_EQ(readFileBytes(keptCopies(file)[0]), original);
  }
}

// A file the user may not read (mode 000) cannot be kept either: it is not
// "nothing to keep". The save at the program's end fails and says why, the
// file is neither replaced nor removed, and once it may be read again the
// next save keeps it and writes. Root reads every file, so the program runs
// in a child process without that right.
TEST(DamagedUserFileTest, AFileThatCannotBeReadIsLeftAsItIs) {
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    TempFolder dir;
    const std::string original = kind.written(dir);
    const std::string file = dir.write(kind.name, original);
    ASSERT_EQ(::chmod(file.c_str(), 0), 0);
    const testing::ChildRun run = testing::runUnprivileged([&](testing::ChildReport& report) {
      TLogger log;
      auto userFile = kind.make(dir, log);
      userFile->load();
      report["first save"] = userFile->save() ? "written" : "failed";
      for (const std::string& line : log.logMessages())
        if (line.find("no copy of it can be kept") != std::string::npos) report["message"] = line;
      report["copies"] = std::to_string(keptCopies(file).size());
      // The user makes the file readable again.
      ::chmod(file.c_str(), 0600);
      report["file"] = testing::fileExistsAt(file) ? readFileBytes(file) : "(removed)";
      report["second save"] = userFile->save() ? "written" : "failed";
      report["kept as"] = userFile->keptAs();
    });
    ASSERT_TRUE(run.ran) << run.error;
    testing::ChildReport report = run.report;
    EXPECT_EQ(report["first save"], "failed");
    EXPECT_EQ(report["file"], original);
    EXPECT_EQ(report["copies"], "0");
    EXPECT_NE(report["message"].find(file + " could not be read in full (it cannot be read: "), std::string::npos)
        << report["message"];
    EXPECT_NE(report["message"].find(std::strerror(EACCES)), std::string::npos) << report["message"];

    EXPECT_EQ(report["second save"], "written");
    EXPECT_EQ(keptCopies(file), std::vector<std::string>{report["kept as"]});
    EXPECT_EQ(readFileBytes(report["kept as"]), original);
  }
}

// ---- What a reader drops, replaces or would not write back counts too ----

// The title of a damaged bookmarks file as a teacher met it: a folder with
// three bookmarks.
constexpr const char* kIssueGuid = "{8A1C44D2-0B7E-4E61-9F3A-5C2D7E81A402}";
// The same id with four of its bytes overwritten, each alone and together.
const std::string kIdLess = "{8A1C<4D2-0B7E-4E61-9F3A-5C2D7E81A402}";
const std::string kIdFE = "{8A1C44D2-0B7\xFE-4E61-9F3A-5C2D7E81A402}";
const std::string kIdAmp = "{8A1C44D2-0B7E-4E6&-9F3A-5C2D7E81A402}";
const std::string kId01 = "{8A1C44D2-0B7E-4E61-9F3A-5C\x01" "D7E81A402}";
const std::string kIdAll = "{8A1C<4D2-0B7\xFE-4E6&-9F3A-5C\x01" "D7E81A402}";

std::unique_ptr<Tqv2Bookmark> folderEntry(std::string_view guid, std::string_view isbn, std::string_view title) {
  auto folder = std::make_unique<Tqv2Bookmark>();
  folder->setTyp(TBookmarkType::bmkFolder);
  folder->setLehrwerkGUID(guid);
  folder->setLehrwerkISBN(isbn);
  folder->setTitel(title);
  return folder;
}

std::unique_ptr<Tqv2Bookmark> bookmarkEntry(std::string_view guid, std::string_view isbn, std::string_view title) {
  auto b = std::make_unique<Tqv2Bookmark>();
  b->setTyp(TBookmarkType::bmkBookmark);
  b->setLehrwerkGUID(guid);
  b->setLehrwerkISBN(isbn);
  b->setTitel(title);
  b->setAddDate(1700000000);
  return b;
}

// Bookmarks as the program writes them, with every field in use.
std::string fullBookmarks(const TempFolder&) {
  Tqv2BookmarkList list;
  list.addBookmark(folderEntry(kIssueGuid, kIsbn, "Biologie 7"));
  for (int page = 12; page <= 14; ++page) {
    auto b = bookmarkEntry(kIssueGuid, kIsbn, "Seite " + std::to_string(page));
    b->setSeite(page);
    b->setFilterMode(TMatFilterMode::fmSeite);
    list.addBookmark(std::move(b));
  }
  // A title known by its ISBN, with a note; a chapter bookmark and one on a
  // material, with every text needing escapes.
  auto folder = folderEntry("", "978-3-12-345671-8", kOddText);
  folder->setBemerkung(kOddText);
  list.addBookmark(std::move(folder));
  auto chapter = bookmarkEntry("", "978-3-12-345671-8", kOddText);
  chapter->setKapitel("2.1");
  chapter->setSeite(30);
  chapter->setFilterMode(TMatFilterMode::fmKapitel);
  chapter->setBemerkung(kOddText);
  chapter->setLastVisit(1700000100);
  chapter->setModifyDate(1700000200);
  list.addBookmark(std::move(chapter));
  auto material = bookmarkEntry("", "978-3-12-345671-8", kOddText);
  material->setMatGUID(kGuidB);
  material->setTabSheet(2);
  material->setDocTitle(kOddText);
  material->setDocName(kOddText);
  material->setDocIndex(0);
  material->setKapitel(kOddText);
  material->setMatListType(TMatListType::mltSondermaterialien);
  material->setFilterMode(TMatFilterMode::fmNone);
  list.addBookmark(std::move(material));
  // The highest list type the metadata holds.
  auto neutral = bookmarkEntry("", "978-3-12-345671-8", "Neutral");
  neutral->setMatGUID(kGuidA);
  neutral->setMatListType(TMatListType::mltNeutralTyp);
  list.addBookmark(std::move(neutral));
  // A bookmark on a tab without material GUID, and a title that has neither
  // GUID nor ISBN.
  list.addBookmark(folderEntry(kGuidA, "", "Chemie"));
  auto tab = bookmarkEntry(kGuidA, "", "Arbeitsbl\xC3\xA4tter");
  tab->setTabSheet(3);
  tab->setDocIndex(7);
  tab->setMatListType(TMatListType::mltArbeitsblaetter);
  list.addBookmark(std::move(tab));
  list.addBookmark(folderEntry("", "", "Ohne Kennung"));
  list.addBookmark(bookmarkEntry("", "", ""));
  return list.asXMLText();
}

// Preferences as the program writes them, with every field in use.
std::string fullPreferences(const TempFolder& dir) {
  TUserPrefrences prefs;
  prefs.setDataBasePath(dir.path("written"));
  prefs.setDataBaseFile("prefrences.xml");
  prefs.setMainWin({-30, 20, 1210, 920});
  prefs.setMainState(1);  // minimized: written, not restored
  prefs.setViewModeBook(TViewMode::vmDetailedList);
  prefs.setViewModeTitleSelect(TViewMode::vmSmallThumbs);
  prefs.setSearchOptGanzWort(true);
  prefs.setSearchOptGrossKlein(true);
  // Words that differ in case only, an empty one, and more than are written.
  for (const std::string& word : {std::string("Rose"), std::string("rose"), std::string(), kOddText}) {
    prefs.searchHistory().push_back(word);
  }
  for (int i = 0; i < 10; ++i) prefs.searchHistory().push_back("Wort " + std::to_string(i));
  for (int i = 0; i < 2; ++i) {
    TProgramConfiguration program;
    program.setName(kOddText);
    program.setExeName("viewer.exe");
    program.setExePath("C:\\Tools\\");
    program.setBefehlsZeile("\"C:\\Tools\\a&b.exe\" /p \"%1\"");
    program.setWorkDir(kOddText);
    program.setPathEnvVar(kOddText);
    program.setShowMode(static_cast<uint32_t>(i));
    program.extensions().push_back(".pdf");
    program.extensions().push_back(".PDF");
    program.extensions().push_back(kOddText);
    prefs.addProgram(&program);
  }
  EXPECT_EQ(prefs.saveToFile(), 0);
  return readFileBytes(prefs.fileName());
}

// An information cache as the program writes it, with every field in use.
std::string fullInfoCache(const TempFolder&) {
  TProjectInfoCache cache("/nowhere");
  cache.addEntry(kGuidA, kIsbn, "5-6");
  cache.addEntry(kGuidB, "", "7/8");
  cache.addEntry("", "978-3-12-345671-8", "1-13");
  cache.addEntry("{3f2504e0-4f89-11d3-9a0c-0305e82c3303}", "978-3-12-345672-5", "");  // levels 0: none given
  cache.addEntry("", "978-3-12-345673-2", "14");  // a level the cache does not take
  cache.addEntry("not a GUID", "978-3-12-345674-9", "9");
  cache.addEntry("", "", "3");  // a title without GUID and ISBN: written, never read
  return cache.asXMLText();
}

struct InfoCacheUnchanged : InfoCache {
  using InfoCache::InfoCache;
  // No title opened: nothing is written.
  bool save() override { return fCache.saveToFile(); }
};

const Kind kBookmarksFull{"bookmarks.xml", "bookmarks", &fullBookmarks, kKinds[0].make};
const Kind kPreferencesFull{"prefrences.xml", "configuration", &fullPreferences, kKinds[2].make};
const Kind kInfoCacheFull{"infocache.xml", "infocache", &fullInfoCache, kKinds[3].make};
const Kind kInfoCacheFullUnchanged{"infocache.xml", "infocache", &fullInfoCache,
                                   [](const TempFolder& dir, TLogger& log) -> std::unique_ptr<UserFile> {
                                     return std::make_unique<InfoCacheUnchanged>(dir, log);
                                   }};

// An edit of a file the program wrote: the first `from` becomes `to`. The
// message must say `says` at the start tag that holds the first `at` of the
// edited file, or with `atByte` at that `at` itself (empty `says`: nothing is
// lost).
struct Edit {
  const char* what;
  std::string from, to;
  std::string at;
  std::string says;
  bool atByte = false;
};

std::string edited(const std::string& text, const Edit& edit) {
  const std::size_t pos = text.find(edit.from);
  EXPECT_NE(pos, std::string::npos) << edit.what << ": " << edit.from;
  if (pos == std::string::npos) return text;
  std::string out = text;
  out.replace(pos, edit.from.size(), edit.to);
  return out;
}

// The program reads the edited file at its start and writes it back at its
// end (the cache only when a title was opened): the bytes that were there
// are still on disk, as the file or as its kept copy, and the message says
// what was lost where. A second start keeps nothing more.
void expectOriginalStays(const Kind& kind, const Edit& edit) {
  SCOPED_TRACE(std::string(kind.name) + ": " + edit.what);
  TempFolder dir;
  TLogger log;
  const std::string original = edited(kind.written(dir), edit);
  const std::string file = dir.write(kind.name, original);
  auto userFile = kind.make(dir, log);
  userFile->load();
  const bool written = userFile->save();
  const std::string kept = userFile->keptAs();
  if (!written) {
    EXPECT_EQ(readFileBytes(file), original);
    EXPECT_TRUE(keptCopies(file).empty());
    return;
  }
  ASSERT_FALSE(kept.empty()) << "not kept; the file now holds:\n" << readFileBytes(file);
  EXPECT_EQ(readFileBytes(kept), original);
  EXPECT_EQ(keptCopies(file), std::vector<std::string>{kept});
  std::size_t at = original.find(edit.at);
  ASSERT_NE(at, std::string::npos) << edit.at;
  if (!edit.atByte) at = original.rfind('<', at);
  const std::string says = edit.says + " at byte " + std::to_string(at);
  EXPECT_TRUE(logged(log, says)) << "expected: " << says << "\nlogged: "
                                 << (log.logMessages().empty() ? "" : log.logMessages().back());

  auto next = kind.make(dir, log);
  next->load();
  next->save();
  EXPECT_EQ(keptCopies(file), std::vector<std::string>{kept});
}

const std::string kFolder = std::string("<folder id=\"") + kIssueGuid;
const std::string kMaterial = "<bookmark id=\"{3F2504E0-4F89-11D3-9A0C-0305E82C3302}\"";

const Edit kBookmarkLosses[] = {
    // A folder id that is neither GUID nor ISBN loses the title's three
    // bookmarks; each overwritten byte alone, and the four together.
    {"folder id with \"<\", 0xFE, \"&\" and 0x01", kIssueGuid, kIdAll, kIdAll,
     "folder id \"{8A1C<4D2-0B7\xC3\xBE-4E6&-9F3A-5C?D7E81A402}\" that is no GUID and no ISBN"},
    {"folder id with \"<\"", kIssueGuid, kIdLess, kIdLess, "that is no GUID and no ISBN"},
    {"folder id with 0xFE", kIssueGuid, kIdFE, kIdFE, "that is no GUID and no ISBN"},
    {"folder id with \"&\"", kIssueGuid, kIdAmp, kIdAmp,
     "folder id \"{8A1C44D2-0B7E-4E6&-9F3A-5C2D7E81A402}\" that is no GUID and no ISBN"},
    {"folder id with 0x01", kIssueGuid, kId01, kId01, "that is no GUID and no ISBN"},
    // In element text the scanner finds the bytes.
    {"0x01 in a title", "Seite 13", "Seite \x01" "3", "\x01", "control character 0x01", true},
    {"0xFE in a title", "Seite 13", "Seite \xFE" "3", "\xFE", "byte 0xFE that is not UTF-8", true},
    {"folder isbn that is no ISBN", "\"978-3-12-345671-8\"", "\"978-3-12-34567&-8\"", "isbn=",
     "folder isbn \"978-3-12-34567&-8\" that is no ISBN"},
    {"folder with id and isbn", kFolder + "\"", kFolder + "\" isbn=\"978-3-12-345671-8\"", kFolder,
     "folder with both an id and an isbn"},
    {"bookmark id that is no GUID", "C3302}\" added", "C330&}\" added", "C330&}", "that is no GUID"},
    {"bookmark tab that is no number", "<bookmark tab=\"3\"", "<bookmark tab=\"&3\"", "\"&3\"",
     "bookmark tab \"&3\" that is no tab"},
    {"bookmark with an id and a tab", kMaterial, kMaterial + " tab=\"2\"", kMaterial,
     "bookmark with both an id and a tab"},
    {"time that is no number", "added=\"1700000000\"", "added=\"17000&0000\"", "17000&",
     "bookmark added \"17000&0000\" that is no time"},
    {"visit time that is no number", "visited=\"1700000100\"", "visited=\"1700000100x\"", "100x",
     "bookmark visited \"1700000100x\" that is no time"},
    {"metadata mode out of range", "mode=\"2\"", "mode=\"3\"", "mode=\"3\"", "metadata mode \"3\" that is not read"},
    {"metadata page that is no number", "page=\"12\"", "page=\"1&2\"", "1&2", "metadata page \"1&2\" that is not read"},
    {"metadata page below 0", "page=\"12\"", "page=\"-12\"", "-12", "metadata page \"-12\" that is not read"},
    {"metadata list type out of range", "mt=\"7\"", "mt=\"9\"", "mt=\"9\"", "metadata mt \"9\" that is not read"},
    {"metadata didx below -1", "didx=\"7\"", "didx=\"-7\"", "-7", "metadata didx \"-7\" that is not read"},
    {"metadata of another owner", "owner=\"qv\" mode=\"1\"", "owner=\"q&\" mode=\"1\"", "q&",
     "metadata of owner \"q&\" that is not read"},
    {"metadata tab beside an id", "owner=\"qv\" mode=\"0\"", "owner=\"qv\" mode=\"0\" tab=\"2\"", "tab=\"2\"",
     "metadata tab of a bookmark with an id, which is not written back"},
    {"metadata attribute not read", "owner=\"qv\" mode=\"1\"", "owner=\"qv\" mode=\"1\" folded=\"1\"", "folded",
     "<metadata> attribute \"folded\" that is not read"},
    {"element not read inside the root", "<bookmarks version=\"1.2\">", "<bookmarks version=\"1.2\"><note>n</note>",
     "<note>", "element <note> that is not read"},
    {"root of another version", "version=\"1.2\"", "version=\"1.&\"", "1.&",
     "bookmarks version \"1.&\" that is not written back"},
    {"title before the first folder", kFolder, "<title>lost</title>" + kFolder, "<title>lost",
     "<title> before the first folder or bookmark"},
    {"second title of one entry", "<title>Biologie 7</title>", "<title>Biologie 7</title><title>Bio</title>",
     "<title>Bio<", "second <title> of one entry"},
    {"text in a folder", "<title>Biologie 7</title>", "<title>Biologie 7</title>lost", kFolder,
     "text \"lost\" in <folder> that is not read"},
    {"text in info", "<info>", "<info>lost", "<info>", "text \"lost\" in <info> that is not read"},
    {"text in the root", "<bookmarks version=\"1.2\">", "<bookmarks version=\"1.2\">lost", "<bookmarks version",
     "text \"lost\" in <bookmarks> that is not read"},
    {"folder id given twice", kFolder + "\"", kFolder + "\" id=\"" + kGuidA + "\"", kFolder,
     "<folder> attribute \"id\" given twice"},
};

const Edit kBookmarkEditsWithoutLoss[] = {
    {"a lone \"&\" in a title", "<title>Biologie 7</title>", "<title>Biologie & 7</title>", "", ""},
    {"an unknown entity in a title", "<title>Biologie 7</title>", "<title>Biologie&nbsp;7</title>", "", ""},
    {"an ISBN as folder id", kFolder, "<folder id=\"978-3-12-345670-1", "", ""},
    {"metadata numbers that read back as they were", "mt=\"7\"", "mt=\"0\" page=\"0\"", "", ""},
    {"an empty note", "<title>Biologie 7</title>", "<title>Biologie 7</title><desc/>", "", ""},
    {"an older file's root", "<bookmarks version=\"1.2\">", "<bookmarks version=\"1.0\">", "", ""},
    // Read with all its fields and written back as it was, though of no title.
    {"a bookmark before the first folder", kFolder,
     "<bookmark tab=\"1\" added=\"0\" visited=\"0\" modified=\"0\"><title>t</title></bookmark>" + kFolder, "", ""},
};

const std::string kSettings = "<usersettings>";

const Edit kPreferencesLosses[] = {
    {"window edge that is no integer", "\"-30\"", "\"-3&\"", "-3&",
     "setting \"mainWindowX\" with the value \"-3&\" that is not read"},
    {"window edge missing", "<config key=\"mainWindowB\" value=\"920\" />", "", "mainWindowX",
     "window position without all four edges"},
    {"view mode that is no integer", "\"viewmodelw\" value=\"3\"", "\"viewmodelw\" value=\"x\"", "viewmodelw",
     "setting \"viewmodelw\" with the value \"x\" that is not read"},
    {"view mode out of range", "\"viewmodets\" value=\"0\"", "\"viewmodets\" value=\"4\"", "viewmodets",
     "with the value \"4\" that is not read"},
    {"window state never written", "\"mainWindowS\" value=\"1\"", "\"mainWindowS\" value=\"3\"", "mainWindowS",
     "with the value \"3\" that is not read"},
    {"switch other than 0 and 1", "\"soww\" value=\"1\"", "\"soww\" value=\"yes\"", "soww",
     "with the value \"yes\" that is not read"},
    {"key with an overwritten byte", "\"socs\"", "\"so&s\"", "so&s", "setting \"so&s\" that is not read"},
    {"key that is not read", kSettings, kSettings + "<config key=\"fontName\" value=\"Arial\" />", "fontName",
     "setting \"fontName\" that is not read"},
    {"key read but never written", kSettings, kSettings + "<config key=\"optWindowX\" value=\"100\" />",
     "optWindowX", "setting \"optWindowX\" that is not written back"},
    {"title show mode, read but never written", kSettings,
     kSettings + "<config key=\"titleShowMode\" value=\"1\" />", "titleShowMode", "that is not written back"},
    {"empty tabs switch, read but never written", kSettings,
     kSettings + "<config key=\"showEmptyTabs\" value=\"1\" />", "showEmptyTabs", "that is not written back"},
    {"a setting given twice", kSettings, kSettings + "<config key=\"soww\" value=\"0\" />", "\"soww\" value=\"1\"",
     "second setting \"soww\""},
    {"a value without a key", kSettings, kSettings + "<config kex=\"soww\" value=\"0\" />", "kex",
     "<config> attribute \"kex\" that is not read"},
    {"a search word given twice", "\"Wort 1\"", "\"Wort 0\" ", "\"Wort 0\"  ", "search word \"Wort 0\" given twice"},
    {"an eleventh search word", "<config key=\"searchhist\" value=\"Wort 5\" />",
     "<config key=\"searchhist\" value=\"Wort 5\" /><config key=\"searchhist\" value=\"Wort 6\" />", "Wort 6",
     "after the first 10, which are not written back"},
    {"a search word with 0x01", "\"Wort 2\"", "\"Wort \x01\"", "\x01", "control character 0x01", true},
    {"a search word with \"<\"", "\"Wort 2\"", "\"Wort <\"", "<\"", "\"<\" in an attribute value", true},
    {"an unknown child of a program", "<extension value=\".pdf\" />", "<icon /><extension value=\".pdf\" />",
     "<icon", "element <icon> that is not read"},
    {"a second executable", "<extension value=\".pdf\" />", "<executable name=\"b.exe\" /><extension value=\".pdf\" />",
     "\"b.exe\"", "second <executable> of one program"},
    {"a window mode that is no number", "windowmode=\"1\"", "windowmode=\"&\"", "windowmode=\"&",
     "program windowmode \"&\" that is no window mode"},
    {"a setting before the settings", kSettings, "<config key=\"soww\" value=\"1\" />" + kSettings,
     "<config key=\"soww\" value=\"1\" /><", "element <config> that is not read"},
    {"text in the settings", kSettings, kSettings + "lost", kSettings,
     "text \"lost\" in <usersettings> that is not read"},
    {"root of another version", "version=\"1.1\"", "version=\"1.&\"", "1.&",
     "configuration version \"1.&\" that is not written back"},
    {"a value given twice, in another case", "\"soww\" value=\"1\"", "\"soww\" value=\"1\" VALUE=\"0\"", "VALUE",
     "<config> attribute \"VALUE\" given twice"},
};

const Edit kPreferencesEditsWithoutLoss[] = {
    {"a word that differs in case only", "\"Wort 1\"", "\"wort 0\"", "", ""},
    {"an attribute name in upper case", "<config key=\"soww\"", "<config KEY=\"soww\"", "", ""},
    {"a lone \"&\" in a search word", "\"Wort 2\"", "\"Wort & 2\"", "", ""},
    {"a maximized window", "\"mainWindowS\" value=\"1\"", "\"mainWindowS\" value=\"2\"", "", ""},
};

const std::string kGuidAttr = std::string("guid=\"") + kGuidA + "\"";

const Edit kInfoCacheLosses[] = {
    {"guid with an overwritten byte", kGuidAttr, "guid=\"{3F2504E0-4F89-11D3-9A0C-0305E82C330&}\"", "C330&",
     "book guid \"{3F2504E0-4F89-11D3-9A0C-0305E82C330&}\" that is no GUID"},
    {"guid with \"<\"", kGuidAttr, "guid=\"{3F2504E0<4F89-11D3-9A0C-0305E82C3301}\"", "guid=\"{3F2504E0<",
     "that is no GUID"},
    {"guid with 0xFE", kGuidAttr, "guid=\"{3F2504E0-4F89-11D3-9A0C-0305E82C33\xFE" "1}\"", "\xFE", "that is no GUID"},
    {"isbn with an overwritten byte, no guid", "\"978-3-12-345671-8\"", "\"978-3-12-3456&1-8\"", "3456&",
     "book isbn \"978-3-12-3456&1-8\" that is no ISBN, without a GUID"},
    {"from that is no number", "from=\"5\"", "from=\"&\"", "from=\"&", "book from \"&\" that is no class level"},
    {"to below -1", "to=\"6\"", "to=\"-6\"", "to=\"-6", "book to \"-6\" that is no class level"},
    {"another element", "<infocache>", "<infocache><title>t</title>", "<title>", "element <title> that is not read"},
    {"an attribute not read", kGuidAttr, kGuidAttr + " title=\"Chemie\"", "Chemie",
     "<book> attribute \"title\" that is not read"},
    {"0x01 in an isbn", "\"978-3-12-345671-8\"", "\"978-3-12-34567\x01-8\"", "\x01",
     "book isbn \"978-3-12-34567?-8\" that is no ISBN, without a GUID"},
    {"0x01 in the isbn of a book with a guid", "C3302}\" isbn=\"\"", "C3302}\" isbn=\"\x01\"", "\x01",
     "control character 0x01", true},
    {"a level given twice", kGuidAttr, kGuidAttr + " from=\"4\"", kGuidAttr, "<book> attribute \"from\" given twice"},
    {"an attribute of the root", "<infocache>", "<infocache version=\"1.0\">", "<infocache",
     "<infocache> attribute \"version\" that is not read"},
};

const Edit kInfoCacheEditsWithoutLoss[] = {
    {"levels the cache does not take", "from=\"7\" to=\"8\"", "from=\"0\" to=\"14\"", "", ""},
    {"a book without guid and isbn", "<infocache>", "<infocache><book isbn=\"\" from=\"1\" to=\"2\"/>", "", ""},
};

TEST(DamagedUserFileTest, WhatTheReadingDropsIsKeptBeforeTheFileIsWrittenBack) {
  for (const Edit& edit : kBookmarkLosses) expectOriginalStays(kBookmarksFull, edit);
  for (const Edit& edit : kPreferencesLosses) expectOriginalStays(kPreferencesFull, edit);
  for (const Edit& edit : kInfoCacheLosses) {
    expectOriginalStays(kInfoCacheFull, edit);
    expectOriginalStays(kInfoCacheFullUnchanged, edit);
  }
}

// A file read in full keeps nothing: the program's own files with every
// field in use, also after a second round, and edits that lose nothing.
void expectNothingKept(const Kind& kind, const Edit* edit) {
  SCOPED_TRACE(std::string(kind.name) + ": " + (edit ? edit->what : "as written"));
  TempFolder dir;
  TLogger log;
  const std::string written = kind.written(dir);
  const std::string file = dir.write(kind.name, edit ? edited(written, *edit) : written);
  for (int round = 0; round < 2; ++round) {
    auto userFile = kind.make(dir, log);
    userFile->load();
    const bool written = userFile->save();  // the cache's second round may change nothing
    if (round == 0) {
      ASSERT_TRUE(written);
    }
    EXPECT_EQ(userFile->keptAs(), "");
  }
  EXPECT_TRUE(keptCopies(file).empty());
  EXPECT_TRUE(log.logMessages().empty()) << log.logMessages().front();
}

TEST(DamagedUserFileTest, FilesReadInFullKeepNothing) {
  for (const Kind* kind : {&kBookmarksFull, &kPreferencesFull, &kInfoCacheFull}) expectNothingKept(*kind, nullptr);
  for (const Edit& edit : kBookmarkEditsWithoutLoss) expectNothingKept(kBookmarksFull, &edit);
  for (const Edit& edit : kPreferencesEditsWithoutLoss) expectNothingKept(kPreferencesFull, &edit);
  for (const Edit& edit : kInfoCacheEditsWithoutLoss) expectNothingKept(kInfoCacheFull, &edit);
}

}  // namespace
}  // namespace catalog
