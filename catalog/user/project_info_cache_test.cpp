/*
 * Tests for TProjectInfoCache, which keeps one entry per book (GUID, ISBN and a range of class
 * levels) and stores the list in infocache.xml inside a user folder. The tests check how a level
 * text is parsed and shown, how addEntry finds an existing entry by GUID or ISBN before appending,
 * which entries survive reading a file, and that saving happens only after a change. They also
 * check that saving writes a fixed byte layout that reads back unchanged, and that a failed save
 * reports an error, leaves the old file in place and keeps the list marked as changed.
 */
#include "catalog/user/project_info_cache.h"

#include <gtest/gtest.h>

#include "catalog/user/user_test_util.h"

namespace catalog {
namespace {

using testing::readFileBytes;
using testing::TempFolder;

// kGuidB differs from kGuidA only in letter case and its last digit; kIsbnA and kIsbnB are
// hyphenated ISBN texts used as lookup keys.
constexpr const char* kGuidA = "{3F2504E0-4F89-11D3-9A0C-0305E82C3301}";
constexpr const char* kGuidB = "{3f2504e0-4f89-11d3-9a0c-0305e82c3302}";
constexpr const char* kIsbnA = "978-3-12-345670-3";
constexpr const char* kIsbnB = "978-3-12-345678-9";

// Builds file content with LF line endings and no byte-order mark, so the reading tests show that
// loading accepts this form even though saving writes a different one.
std::string cacheFile(std::string_view books) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<infocache>\n" + std::string(books) + "\n</infocache>\n";
}

// The expected paths show that a trailing backslash is dropped, backslashes become slashes and the
// drive colon becomes '|' before the file name is appended.
TEST(ProjectInfoCacheTest, FileNameInTheUsersFolder) {
  EXPECT_EQ(TProjectInfoCache("/home/u/Quendral 2.0").cachePathAndFileName(), "/home/u/Quendral 2.0/infocache.xml");
  EXPECT_EQ(TProjectInfoCache("C:\\Daten\\").cachePathAndFileName(), "C|/Daten/infocache.xml");
}

TEST(ProjectInfoCacheTest, ClassLevelTexts) {
  struct Case {
    const char* text;
    int min, max;
    const char* shown;
  };
  // Per case: a dash between adjacent levels is shown with a slash ("5-6" gives "5/6") but a wider
  // range keeps the dash ("5-10"). Spaces are dropped (" 10 - 12" gives "10-12") and text after
  // the second number is ignored ("1-2/3" gives 1 and 2). An empty or unparsable text stores 0 and
  // 0 and shows "k.A.".
  const Case cases[] = {
      {"5-6", 5, 6, "5/6"}, {"7/8", 7, 8, "7/8"},       {"9", 9, 9, "9"},         {"", 0, 0, "k.A."},
      {"5-10", 5, 10, "5-10"}, {" 10 - 12", 10, 12, "10-12"}, {"x5", 0, 0, "k.A."}, {"1-2/3", 1, 2, "1/2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A fresh cache per case, so each case's entry is the only one, at index 0.
    TProjectInfoCache cache("/nirgends");
    cache.addEntry(kGuidA, kIsbnA, c.text);
    const TCacheEntry* e = cache.getEntry(0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->ksMin(), c.min);
    EXPECT_EQ(e->ksMax(), c.max);
    EXPECT_EQ(TCacheEntry::klStufenAsString(e), c.shown);
  }
  // A null entry shows "-", which tells a missing entry apart from an entry without levels.
  EXPECT_EQ(TCacheEntry::klStufenAsString(nullptr), "-");
  // Both a default entry (-1, -1) and a parsed empty text (0, 0) show "k.A.".
  const TCacheEntry fresh;  // -1, -1
  EXPECT_EQ(TCacheEntry::klStufenAsString(&fresh), "k.A.");
}

TEST(ProjectInfoCacheTest, LookupsAndAppends) {
  TProjectInfoCache cache("/nirgends");
  cache.addEntry(kGuidA, kIsbnA, 5, 6);
  cache.addEntry("", kIsbnB, 7, 8);
  cache.addEntry(kGuidA, "", 5, 7);  // found by GUID: levels change, ISBN stays
  cache.addEntry("", kIsbnB, 7, 8);  // found by ISBN
  // Four calls but two entries: the third call matched by GUID and the fourth by ISBN.
  ASSERT_EQ(cache.count(), 2);
  EXPECT_EQ(cache.getEntry(0)->ksMax(), 7);
  EXPECT_EQ(cache.getEntry(0)->ISBN(), kIsbnA);
  EXPECT_EQ(cache.indexOfISBN(kIsbnB), 1);
  EXPECT_EQ(cache.indexOfGUID(kGuidA), 0);
  EXPECT_EQ(cache.indexOfGUID("kein GUID"), -1);
  // kIsbnA without its hyphens is not found, so ISBN lookup compares the text as given.
  EXPECT_EQ(cache.indexOfISBN("9783123456703"), -1);

  // Without a GUID and with a text that is no ISBN, and with a GUID text
  // that is no GUID, the lookup fails and a new entry is appended each time.
  cache.addEntry("", "keine ISBN", 1, 1);
  cache.addEntry("", "keine ISBN", 1, 1);
  cache.addEntry("kein GUID", kIsbnB, 1, 1);
  // Three more entries, one per call: none of the three texts is a valid key, so no lookup
  // matches, not even for a repeated call.
  EXPECT_EQ(cache.count(), 5);

  TCacheEntry replacement;
  replacement.setGUID(kGuidB);
  cache.setEntry(4, replacement);
  // Index 5 is one past the end, so this call changes nothing and getEntry returns null for it.
  cache.setEntry(5, replacement);
  EXPECT_EQ(cache.getEntry(4)->GUID(), kGuidB);
  EXPECT_EQ(cache.getEntry(5), nullptr);
}

// Of the six elements only three become entries: the <book> whose GUID and ISBN are both invalid,
// the empty <book/> and the <other> element are skipped.
TEST(ProjectInfoCacheTest, ReadingKeepsValidEntriesAndLevels) {
  TempFolder dir;
  dir.write("infocache.xml", cacheFile(std::string(R"(<book guid=")") + kGuidA + R"(" isbn="" from="5"/>
      <book isbn=")" + kIsbnA + R"(" from="0" to="0"/>
      <book isbn=")" + kIsbnB + R"(" from="5" to="14"/>
      <book guid="kaputt" isbn="auch kaputt" from="1" to="2"/>
      <book/>
      <other guid=")" + kGuidB + R"("/>)"));
  TProjectInfoCache cache(dir.path());
  ASSERT_TRUE(cache.loadFromFile());
  EXPECT_TRUE(cache.cacheFileExists());
  // A freshly loaded list counts as unchanged, so saving right away would write nothing.
  EXPECT_FALSE(cache.listChanged());
  ASSERT_EQ(cache.count(), 3);
  EXPECT_EQ(TCacheEntry::klStufenAsString(cache.getEntry(0)), "5");
  // Stored from="0" to="0" is read back as -1 and -1, not as 0 and 0.
  EXPECT_EQ(cache.getEntry(1)->ksMin(), -1);
  EXPECT_EQ(cache.getEntry(1)->ksMax(), -1);
  EXPECT_EQ(TCacheEntry::klStufenAsString(cache.getEntry(1)), "k.A.");
  // The third book (from 5, to 14) is expected to show only "5".
  EXPECT_EQ(TCacheEntry::klStufenAsString(cache.getEntry(2)), "5");

  // An empty file, a wrong root element and a lone <book> without <infocache> each make loading
  // fail.
  for (const char* bad : {"", "<foo/>", "<book guid=\"x\"/>"}) {
    TempFolder other;
    other.write("infocache.xml", bad);
    TProjectInfoCache c(other.path());
    EXPECT_FALSE(c.loadFromFile()) << bad;
  }
  TProjectInfoCache missing(dir.path("nirgends"));
  EXPECT_FALSE(missing.loadFromFile());
}

TEST(ProjectInfoCacheTest, SavedOnlyWhenChangedAndReadsBackByteForByte) {
  TempFolder dir;
  TProjectInfoCache cache(dir.path("Quendral 2.0"));
  // An empty, unchanged list is not written, and saveToFile reports false.
  EXPECT_FALSE(cache.saveToFile()) << "empty";
  cache.addEntry(kGuidA, kIsbnA, "5-6");
  cache.addEntry("", kIsbnB, "7");
  // Neither key of this entry is valid, and the ISBN text holds the XML special characters quote,
  // ampersand and angle brackets.
  cache.addEntry("{kein-guid}", "978-3-\"12\"-&<>-9", "10-13");
  ASSERT_TRUE(cache.saveToFile()) << cache.lastError();
  const std::string file = dir.path("Quendral 2.0/infocache.xml");
  const std::string saved = readFileBytes(file);
  // The saved form starts with a UTF-8 byte-order mark, uses CRLF line ends and indents each
  // <book> by two spaces.
  EXPECT_TRUE(saved.starts_with("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<infocache>\r\n  <book guid="))
      << saved;
  EXPECT_NE(saved.find("  <book isbn=\"978-3-12-345678-9\" from=\"7\" to=\"7\"/>\r\n"), std::string::npos);
  // The xmllint check runs only when the helper returns a result.
  if (const auto ok = testing::xmllintAccepts(file)) {
    EXPECT_TRUE(*ok);
  }

  // Opening the same titles again with the same levels changes nothing, so
  // nothing is written; other levels are.
  TProjectInfoCache again(dir.path("Quendral 2.0"));
  ASSERT_TRUE(again.loadFromFile());
  EXPECT_EQ(again.count(), 2) << "the entry without valid GUID or ISBN is dropped";
  // Same levels as stored, so the entry is found but the list stays unchanged and nothing is
  // saved.
  again.addEntry(kGuidA, "", "5-6");
  EXPECT_FALSE(again.listChanged());
  EXPECT_FALSE(again.saveToFile());
  // A different upper level marks the list changed, so this save writes.
  again.addEntry(kGuidA, "", "5-7");
  EXPECT_TRUE(again.saveToFile());

  TProjectInfoCache third(dir.path("Quendral 2.0"));
  ASSERT_TRUE(third.loadFromFile());
  // Rendering the loaded list must reproduce the file byte for byte, so load and save agree on
  // every byte.
  EXPECT_EQ(third.asXMLText(), readFileBytes(file));
  EXPECT_EQ(third.getEntry(0)->ksMax(), 7);
}

TEST(ProjectInfoCacheTest, FailedSaveIsReportedAndKeepsTheOldFile) {
  TempFolder dir;
  dir.write("blocker", "file");
  // The parent "blocker" is a file, so the folder for the cache cannot be created and saving must
  // fail with a message.
  TProjectInfoCache blocked(dir.path("blocker/sub"));
  blocked.addEntry(kGuidA, kIsbnA, "5");
  EXPECT_FALSE(blocked.saveToFile());
  EXPECT_FALSE(blocked.lastError().empty());

  // write returns the full path of the created file, which is read back after the failed save.
  const std::string old = dir.write("infocache.xml", "old");
  TProjectInfoCache cache(dir.path());
  cache.addEntry(kGuidA, kIsbnA, "5");
  {
    // While the limit object lives, writes are capped at 16 bytes, which is too small for the new
    // file.
    testing::FileSizeLimit limit(16);
    ASSERT_TRUE(limit.active());
    EXPECT_FALSE(cache.saveToFile());
  }
  // The old content survives the failed save.
  EXPECT_EQ(readFileBytes(old), "old");
  EXPECT_TRUE(cache.listChanged()) << "still to be saved";
  // After the limit ends the still-changed list is saved.
  EXPECT_TRUE(cache.saveToFile());
}

}  // namespace
}  // namespace catalog
