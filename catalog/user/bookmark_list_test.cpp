/*
 * Tests for Tqv2Bookmark and Tqv2BookmarkList, run against files in a fresh temporary folder. The
 * helpers build bare entries and point a list at "Quendral 2.0/bookmarks.xml" in that folder. The
 * tests check where added entries land and that a saved file reads back to the same bytes. They
 * also cover which values reading keeps or resets, when saving removes the file or fails while
 * leaving the old one, and how the older folder's file is merged and then moved aside only after a
 * save that succeeds.
 */
#include "catalog/user/bookmark_list.h"

#include <gtest/gtest.h>

#include "catalog/sys/paths.h"
#include "catalog/sys/text.h"
#include "catalog/user/user_test_util.h"

namespace catalog {
namespace {

using testing::readFileBytes;
using testing::TempFolder;

// The three title GUIDs differ only in their last digit, so only an exact match can find one of
// them. kIsbn is used for titles that have no GUID.
constexpr const char* kGuidA = "{3F2504E0-4F89-11D3-9A0C-0305E82C3301}";
constexpr const char* kGuidB = "{3F2504E0-4F89-11D3-9A0C-0305E82C3302}";
constexpr const char* kGuidC = "{3F2504E0-4F89-11D3-9A0C-0305E82C3303}";
constexpr const char* kMatGuid = "{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}";
constexpr const char* kIsbn = "978-3-12-345670-1";

// Only the type, title GUID, ISBN and title are set; every other field keeps the default that
// FreshBookmarkAndTimes checks.
std::unique_ptr<Tqv2Bookmark> entry(TBookmarkType type, std::string guid, std::string isbn, std::string title) {
  auto b = std::make_unique<Tqv2Bookmark>();
  b->setTyp(type);
  b->setLehrwerkGUID(guid);
  b->setLehrwerkISBN(isbn);
  b->setTitel(title);
  return b;
}

// No older folder is set here, so loadFromFile reads only this file unless a test sets one.
Tqv2BookmarkList listIn(const TempFolder& dir) {
  Tqv2BookmarkList list;
  list.setDataBasePath(dir.path("Quendral 2.0"));
  list.setDataBaseFile("bookmarks.xml");
  return list;
}

// Passing "1.0" as the version marks the file as one of an earlier version; the body goes inside
// the root unchanged.
std::string bookmarksFile(std::string_view version, std::string_view body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<bookmarks version=\"" + std::string(version) + "\">\n" +
         std::string(body) + "\n</bookmarks>\n";
}

TEST(BookmarkTest, FreshBookmarkAndTimes) {
  const int64_t before = sys::localClockSecondsNow();
  const Tqv2Bookmark b;
  const int64_t after = sys::localClockSecondsNow();
  EXPECT_EQ(b.typ(), TBookmarkType::bmkUndef);
  EXPECT_EQ(b.seite(), -1);
  EXPECT_EQ(b.filterMode(), TMatFilterMode::fmSeite);
  EXPECT_EQ(b.tabSheet(), -1);
  EXPECT_EQ(b.docIndex(), -1);
  EXPECT_GE(b.addDate(), before);
  EXPECT_LE(b.addDate(), after);
  EXPECT_EQ(b.strAddDate(), std::to_string(b.addDate()));
  EXPECT_EQ(b.dateStrModify(), "-");
  EXPECT_EQ(b.dateStrVisit(), "-");
  Tqv2Bookmark dated;
  // 86400 + 3600 + 61 seconds is one day, one hour, one minute and one second after Unix time 0,
  // which the expected text shows.
  dated.setAddDate(86400 + 3600 + 61);
  EXPECT_EQ(dated.dateStrAdd(), "02.01.1970 01:01:01");

  // The day count 25569.0 is Unix time 0. So 25570.5 is 1.5 days later, and 1.5 × 86400 = 129600
  // seconds.
  EXPECT_EQ(DateTimeToUnixTime(25569.0), 0);
  EXPECT_EQ(DateTimeToUnixTime(25570.5), 129600);
  // Rounding goes to the nearest second on both sides of zero: +1.4 s gives 1 and −1.6 s gives −2.
  EXPECT_EQ(DateTimeToUnixTime(25569.0 + 1.4 / 86400), 1) << "to the nearest second";
  EXPECT_EQ(DateTimeToUnixTime(25569.0 - 1.6 / 86400), -2);
  EXPECT_DOUBLE_EQ(UnixTimeToDateTime(129600), 25570.5);
}

TEST(BookmarkListTest, NewBookmarksLandBehindTheirTitle) {
  Tqv2BookmarkList list;
  // A null entry is dropped and does not set changed.
  list.addBookmark(nullptr);
  EXPECT_EQ(list.count(), 0);
  EXPECT_FALSE(list.changed());
  for (auto [type, guid] : {std::pair{TBookmarkType::bmkFolder, kGuidA}, {TBookmarkType::bmkBookmark, kGuidA},
                            {TBookmarkType::bmkBookmark, kGuidA}, {TBookmarkType::bmkFolder, kGuidB},
                            {TBookmarkType::bmkBookmark, kGuidB}}) {
    list.addBookmark(entry(type, guid, "", "x"));
  }
  EXPECT_TRUE(list.changed());
  // The list is F(A), B(A), B(A), F(B), B(B). The new A bookmark goes behind the last A entry, at
  // index 3, which pushes the B folder to index 4.
  list.addBookmark(entry(TBookmarkType::bmkBookmark, kGuidA, "", "neu a"));
  EXPECT_EQ(list.getBookmark(3)->titel(), "neu a");
  // No entry has title C, so this one is appended at the end, at index 6, and the list holds 7
  // entries.
  list.addBookmark(entry(TBookmarkType::bmkBookmark, kGuidC, "", "neu c"));
  EXPECT_EQ(list.getBookmark(6)->titel(), "neu c");

  // A title without GUID is found by its ISBN.
  Tqv2BookmarkList byIsbn;
  byIsbn.addBookmark(entry(TBookmarkType::bmkFolder, "", kIsbn, "f"));
  byIsbn.addBookmark(entry(TBookmarkType::bmkFolder, kGuidB, "", "g"));
  // The ISBN-only bookmark follows the ISBN-only folder at index 0, ahead of the GUID-B folder.
  byIsbn.addBookmark(entry(TBookmarkType::bmkBookmark, "", kIsbn, "neu"));
  EXPECT_EQ(byIsbn.getBookmark(1)->titel(), "neu");

  EXPECT_EQ(list.indexOfGUID(kGuidB), 4);
  EXPECT_EQ(list.indexOfGUID("kein GUID"), -1);
  EXPECT_EQ(byIsbn.indexOfISBN(kIsbn), 0);
  EXPECT_EQ(byIsbn.indexOfISBN(""), -1);
  EXPECT_EQ(list.getBookmark(-1), nullptr);
  EXPECT_EQ(list.getBookmark(7), nullptr);
  // Delete(0) takes the list from 7 entries to 6; Delete(99) is out of range and changes nothing.
  list.Delete(0);
  list.Delete(99);
  EXPECT_EQ(list.count(), 6);
}

TEST(BookmarkListTest, SavedFileReadsBackByteForByte) {
  TempFolder dir;
  Tqv2BookmarkList list = listIn(dir);
  // The quotes and the & check that attribute and text escaping survive the round trip.
  auto folder = entry(TBookmarkType::bmkFolder, kGuidA, kIsbn, "Biologie \"heute\" 5/6 & mehr");
  folder->setBemerkung("Notiz zum Titel");
  list.addBookmark(std::move(folder));
  auto page = entry(TBookmarkType::bmkBookmark, kGuidA, kIsbn, "Seite 12 <Zellen>");
  page->setSeite(12);
  page->setKapitel("1.2 \"a\"&<b>");
  // CR LF, a double blank, umlauts, a tab and a trailing blank must all come back unchanged.
  page->setBemerkung("Erste Zeile\r\nzweite  Zeile mit Umlauten äöü\n\tEnde ");
  page->setTabSheet(2);
  page->setAddDate(1300000000);
  // This time needs more than 32 bits; a last visit of 0 is still written, as visited="0".
  page->setModifyDate(5000000000);
  page->setLastVisit(0);
  list.addBookmark(std::move(page));
  auto material = entry(TBookmarkType::bmkBookmark, kGuidA, kIsbn, "Arbeitsblatt");
  // A material GUID becomes the bookmark's id. The tab is left at −1, and page and chapter stay
  // unset, so the expected metadata has no tab, page or chap.
  material->setMatGUID(kMatGuid);
  material->setFilterMode(TMatFilterMode::fmKapitel);
  material->setDocName("ab_001.pdf");
  material->setDocTitle("Das <Mikroskop>\nzweite Zeile");
  material->setDocIndex(0);
  material->setMatListType(TMatListType::mltLoesungen);
  material->setAddDate(7);
  list.addBookmark(std::move(material));
  list.addBookmark(entry(TBookmarkType::bmkFolder, "", kIsbn, "Nur ISBN"));
  ASSERT_EQ(list.saveToFile(), 0) << list.lastError();
  EXPECT_FALSE(list.changed());

  const std::string file = dir.path("Quendral 2.0/bookmarks.xml");
  const std::string saved = readFileBytes(file);
  const std::string expectedBookmark =
      "    <bookmark tab=\"2\" added=\"1300000000\" visited=\"0\" modified=\"5000000000\">\r\n"
      "      <title>Seite 12 &lt;Zellen&gt;</title>\r\n";
  // The expected text shows CR LF line ends, blank lines after the root and folder start tags, and
  // a space before ">". A folder with both GUID and ISBN writes only its id.
  EXPECT_NE(saved.find("<bookmarks version=\"1.2\">\r\n\r\n  <folder id=\"" + std::string(kGuidA) + "\" >\r\n\r\n"
                       "    <title>Biologie &quot;heute&quot; 5/6 &amp; mehr</title>\r\n"
                       "    <desc>Notiz zum Titel</desc>\r\n" + expectedBookmark),
            std::string::npos)
      << saved;
  EXPECT_NE(saved.find("        <metadata owner=\"qv\" mode=\"1\" doc=\"ab_001.pdf\" didx=\"0\" mt=\"2\" "
                       "title=\"Das &lt;Mikroskop&gt;&#10;zweite Zeile\"/>\r\n"),
            std::string::npos);
  EXPECT_NE(saved.find("  </folder>\r\n\r\n  <folder isbn=\"978-3-12-345670-1\" >\r\n\r\n    <title>Nur ISBN</title>\r\n"
                       "  </folder>\r\n\r\n</bookmarks>\r\n"),
            std::string::npos);
  // xmllint is consulted only when the helper gives an answer.
  if (const auto ok = testing::xmllintAccepts(file)) {
    EXPECT_TRUE(*ok);
  }

  Tqv2BookmarkList again = listIn(dir);
  ASSERT_EQ(again.loadFromFile(), 0);
  ASSERT_EQ(again.count(), 4);
  for (int i = 0; i < 4; ++i) {
    const Tqv2Bookmark& a = *list.getBookmark(i);
    const Tqv2Bookmark& b = *again.getBookmark(i);
    SCOPED_TRACE(i);
    EXPECT_EQ(b.typ(), a.typ());
    EXPECT_EQ(b.titel(), a.titel());
    EXPECT_EQ(b.bemerkung(), a.bemerkung());
    EXPECT_EQ(b.kapitel(), a.kapitel());
    EXPECT_EQ(b.docTitle(), a.docTitle());
    EXPECT_EQ(b.matGUID(), a.matGUID());
    EXPECT_EQ(b.modifyDate(), a.modifyDate());
  }
  // The saved bookmark carries no title id of its own, so its title GUID comes from the folder
  // before it.
  EXPECT_EQ(again.getBookmark(1)->lehrwerkGUID(), kGuidA);
  EXPECT_EQ(again.getBookmark(1)->seite(), 12);
  EXPECT_EQ(again.getBookmark(2)->matListType(), TMatListType::mltLoesungen);
  EXPECT_EQ(again.getBookmark(3)->lehrwerkISBN(), kIsbn);
  // Writing the reloaded list again gives the saved bytes exactly, so reading dropped nothing that
  // writing needs.
  EXPECT_EQ(again.asXMLText(), saved);
}

TEST(BookmarkListTest, ReadingRules) {
  TempFolder dir;
  // The folded attribute, visited="x", and the out-of-range mode, tab, didx and mt are all read as
  // the header table describes. So are the bookmark id that is no GUID and the metadata of another
  // owner.
  dir.write("Quendral 2.0/bookmarks.xml",
            bookmarksFile("1.2", std::string(R"(<folder id=")") + kGuidA + R"(" folded="1"><title>A</title>
      <bookmark added="12" visited="x" modified="99999999999"><title>a1</title>
        <info><metadata owner="qv" page="7" mode="5" tab="-3" didx="-2" mt="9" chap="2.1"/></info></bookmark></folder>
    <folder isbn=")" + kIsbn + R"("><title>B</title>
      <bookmark id="kein-guid"><title>b1</title><info><metadata owner="fremd" page="3"/></info></bookmark></folder>)"));
  Tqv2BookmarkList list = listIn(dir);
  ASSERT_EQ(list.loadFromFile(), 0);
  ASSERT_EQ(list.count(), 4);
  const Tqv2Bookmark& a1 = *list.getBookmark(1);
  EXPECT_EQ(a1.lehrwerkGUID(), kGuidA);
  EXPECT_EQ(a1.addDate(), 12);
  EXPECT_EQ(a1.lastVisit(), 0);
  EXPECT_EQ(a1.modifyDate(), 99999999999);
  EXPECT_EQ(a1.seite(), 7);
  // Mode 5 is out of range and gives fmNone, not the fresh default fmSeite. Tab −3, didx −2 and mt
  // 9 fall back to −1, −1 and mltOhne.
  EXPECT_EQ(a1.filterMode(), TMatFilterMode::fmNone);
  EXPECT_EQ(a1.tabSheet(), -1);
  EXPECT_EQ(a1.docIndex(), -1);
  EXPECT_EQ(a1.matListType(), TMatListType::mltOhne);
  EXPECT_EQ(a1.kapitel(), "2.1");
  const Tqv2Bookmark& b1 = *list.getBookmark(3);
  EXPECT_EQ(b1.lehrwerkGUID(), "");
  EXPECT_EQ(b1.lehrwerkISBN(), kIsbn);
  EXPECT_EQ(b1.matGUID(), "");
  EXPECT_EQ(b1.seite(), -1) << "metadata of another owner changes nothing";
  EXPECT_FALSE(list.getBookmark(0)->version10());
  // Loading does not set changed; only addBookmark does.
  EXPECT_FALSE(list.changed());

  struct Case {
    const char* content;
    int result;
  };
  // An empty file has no element and gives −1. A file with another root gives 0 and holds nothing.
  for (const Case& c : {Case{"", -1}, Case{"<andere><folder/></andere>", 0}}) {
    TempFolder other;
    other.write("Quendral 2.0/bookmarks.xml", c.content);
    Tqv2BookmarkList l = listIn(other);
    EXPECT_EQ(l.loadFromFile(), c.result) << c.content;
    EXPECT_EQ(l.count(), 0);
  }
  TempFolder empty;
  Tqv2BookmarkList missing = listIn(empty);
  EXPECT_EQ(missing.loadFromFile(), 2);
  Tqv2BookmarkList nameless;
  EXPECT_EQ(nameless.loadFromFile(), -4);
  EXPECT_EQ(nameless.saveToFile(), -4);
}

// The list was never loaded and is empty, so saving removes the existing file with −11. A second
// save finds no file and still gives −11.
TEST(BookmarkListTest, EmptyListRemovesTheFile) {
  TempFolder dir;
  const std::string file = dir.write("Quendral 2.0/bookmarks.xml", bookmarksFile("1.2", ""));
  Tqv2BookmarkList list = listIn(dir);
  EXPECT_EQ(list.saveToFile(), -11);
  EXPECT_FALSE(testing::fileExistsAt(file));
  EXPECT_EQ(list.saveToFile(), -11) << "no file is fine too";
}

TEST(BookmarkListTest, FailedSavesAreReportedAndKeepTheOldFile) {
  TempFolder dir;
  dir.write("blocker", "file");
  Tqv2BookmarkList blocked;
  // "blocker" is a plain file, so the folder "blocker/sub" cannot exist and the write fails.
  blocked.setDataBasePath(dir.path("blocker/sub"));
  blocked.setDataBaseFile("bookmarks.xml");
  blocked.addBookmark(entry(TBookmarkType::bmkFolder, kGuidA, "", "A"));
  EXPECT_EQ(blocked.saveToFile(), -12);
  EXPECT_FALSE(blocked.lastError().empty());
  EXPECT_TRUE(blocked.changed());

  const std::string old = dir.write("Quendral 2.0/bookmarks.xml", "old");
  Tqv2BookmarkList list = listIn(dir);
  // The 200-character title makes the file larger than the 100-byte limit below.
  list.addBookmark(entry(TBookmarkType::bmkFolder, kGuidA, "", std::string(200, 'x')));
  {
    testing::FileSizeLimit limit(100);
    ASSERT_TRUE(limit.active());
    EXPECT_EQ(list.saveToFile(), -12);
  }
  // Because the write is atomic, the failed save leaves the old bytes in place; once the limit is
  // lifted, the save succeeds.
  EXPECT_EQ(readFileBytes(old), "old");
  EXPECT_EQ(list.saveToFile(), 0);
}

// The bookmarks of an earlier version in the older folder.
class OlderFileTest : public ::testing::Test {
 protected:
  // The older file holds one folder (B) and one bookmark, and the current file may be missing. The
  // load result is ignored because a missing current file gives 2 even though the older file is
  // merged.
  Tqv2BookmarkList load(std::string_view version) {
    olderFile = dir.write("Tarvello/bookmarks.xml",
                          bookmarksFile(version, std::string(R"(<folder id=")") + kGuidB +
                                                     R"("><title>Alt</title><bookmark><title>alt 1</title></bookmark></folder>)"));
    Tqv2BookmarkList list = listIn(dir);
    list.setDataBasePathEinsNull(dir.path("Tarvello"));
    EXPECT_EQ(list.dataBasePathEinsNull(), sys::PathToXMLPath(dir.path("Tarvello/")));
    list.loadFromFile();
    return list;
  }
  // The moved-aside name replaces the extension with ".~xm".
  std::string moved() const { return dir.path("Tarvello/bookmarks.~xm"); }

  TempFolder dir;
  std::string olderFile;
};

// The current file has one folder A, so the older file's two entries follow it, making 3.
TEST_F(OlderFileTest, MergedBehindTheCurrentFileAndMovedAsideAfterTheNextSave) {
  dir.write("Quendral 2.0/bookmarks.xml",
            bookmarksFile("1.2", std::string(R"(<folder id=")") + kGuidA + R"("><title>Neu</title></folder>)"));
  Tqv2BookmarkList list = load("1.0");
  ASSERT_EQ(list.count(), 3);
  EXPECT_EQ(list.getBookmark(0)->titel(), "Neu");
  EXPECT_FALSE(list.getBookmark(0)->version10());
  EXPECT_TRUE(list.getBookmark(1)->version10()) << "folders of the old file are marked";
  EXPECT_FALSE(list.getBookmark(2)->version10()) << "its bookmarks are not";
  EXPECT_FALSE(list.changed());
  EXPECT_TRUE(testing::fileExistsAt(olderFile));

  ASSERT_EQ(list.saveToFile(), 0);
  EXPECT_FALSE(testing::fileExistsAt(olderFile));
  EXPECT_TRUE(testing::fileExistsAt(moved()));
  Tqv2BookmarkList next = listIn(dir);
  next.setDataBasePathEinsNull(dir.path("Tarvello"));
  ASSERT_EQ(next.loadFromFile(), 0);
  // The older file was moved aside, so only the current file, which now holds all 3 entries, is
  // read.
  EXPECT_EQ(next.count(), 3) << "merged once, not again";
}

TEST_F(OlderFileTest, MovedAsideAlsoWhenNothingIsMarkedOrEverythingWasDeleted) {
  {
    Tqv2BookmarkList list = load("1.2");
    // A "1.2" older file is merged too, but nothing in it is marked version10.
    ASSERT_EQ(list.count(), 2) << "without a current file the older one is still merged";
    EXPECT_FALSE(list.getBookmark(0)->version10());
    ASSERT_EQ(list.saveToFile(), 0);
    EXPECT_TRUE(testing::fileExistsAt(moved()));
  }
  std::filesystem::remove(moved());
  std::filesystem::remove(dir.path("Quendral 2.0/bookmarks.xml"));
  // The list is cleared, so the save removes the file (−11). A removal counts as success and still
  // moves the older file aside.
  Tqv2BookmarkList list = load("1.0");
  list.Clear();
  EXPECT_EQ(list.saveToFile(), -11);
  EXPECT_FALSE(testing::fileExistsAt(olderFile));
  EXPECT_TRUE(testing::fileExistsAt(moved()));
}

TEST_F(OlderFileTest, StaysWhenTheSaveFails) {
  Tqv2BookmarkList list = load("1.0");
  {
    testing::FileSizeLimit limit(64);
    ASSERT_TRUE(limit.active());
    // The 64-byte limit makes the save fail, so the older file stays until a later save succeeds.
    EXPECT_EQ(list.saveToFile(), -12);
  }
  EXPECT_TRUE(testing::fileExistsAt(olderFile));
  EXPECT_EQ(list.saveToFile(), 0);
  EXPECT_FALSE(testing::fileExistsAt(olderFile));
}

TEST(BookmarkListTest, OlderFolderMustExist) {
  Tqv2BookmarkList list;
  // This folder does not exist, so the stored older path becomes empty.
  list.setDataBasePathEinsNull("/nirgends/Tarvello");
  EXPECT_EQ(list.dataBasePathEinsNull(), "");
}

}  // namespace
}  // namespace catalog
