#include "catalog/user/damaged_user_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "catalog/base/logger.h"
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
// Texts that the writers must escape or wrap so that they read back.
const std::string kOddText = "Mathe & \"mehr\" <b> ]]> \t zwei  Blanks\r\nZeile \xC3\xA4 \x01 &amp; \xE4";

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

  // Other bytes, within the same second or not: a copy of their own.
  dir.write("bookmarks.xml", "<bookmarks><fol");
  const TKeptFile other = keepDamagedFile(file);
  ASSERT_TRUE(other.ok) << other.error;
  EXPECT_NE(other.copy, first.copy);
  EXPECT_EQ(readFileBytes(other.copy), "<bookmarks><fol");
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
TEST(DamagedUserFileTest, AFileThatCannotBeKeptIsLeftAsItIs) {
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    TempFolder dir;
    TLogger log;
    const std::string original = kDamages[1].apply(kind.written(dir), kind);
    const std::string file = dir.write(kind.name, original);
    auto userFile = kind.make(dir, log);
    userFile->load();
    {
      // Too small for the copy (the emptied bookmarks would need no room).
      testing::FileSizeLimit limit(original.size() / 2);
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

}  // namespace
}  // namespace catalog
