/*
 * Exercises the material list loader. Each test writes an XML file into a temporary folder, points
 * a TMaterialien at it, then checks the load result code, the header values and items parsed, the
 * install and thumbnail folder checks, the filtered view, bookmarks, warnings and the chapter list
 * splitter. loadText is the shared entry point: it sets the parent, data folder and file name
 * before calling loadFromFile, so relative folders named in the XML resolve below one temporary
 * root. Most cases build a fresh list so an earlier load cannot leak into the next, except where
 * appending on reload or the filter reset is what is checked.
 */
#include "catalog/model/materialien.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "catalog/base/catalog_test_util.h"
#include "catalog/sys/unprivileged_child_test_util.h"

namespace catalog {
namespace {

using testing::TempFolder;

// Loads `content` written as "tab/ab.xml" below tmp into list.
int loadText(TempFolder& tmp, TMaterialien& list, const std::string& content, const std::string& name = "ab.xml") {
  // The file goes into a tab subfolder while the parent path is the temporary root, so a relative
  // thumbpath such as thumbs/ab/ is expected as tmp.path("thumbs/ab/").
  tmp.write("tab/" + name, content);
  list.setParentDBPath(tmp.path());
  list.setDataBasePath(tmp.path("tab"));
  list.setDataBaseFile(name);
  // The code from loadFromFile is passed back unchanged; callers compare it with 0, -1, -2 or 2.
  return list.loadFromFile();
}

TEST(MaterialienTest, ResultCodes) {
  TempFolder tmp;
  {
    TMaterialien list;
    // With no file name set at all the result is -1, the same code an empty file gives.
    EXPECT_EQ(list.loadFromFile(), -1);
  }
  {
    TMaterialien list;
    list.setDataBasePath(tmp.path());
    list.setDataBaseFile("missing.xml");
    // A named file that does not exist gives 2, unlike the -1 for no name.
    EXPECT_EQ(list.loadFromFile(), 2);
  }
  // Each content is a whole file: -1 when it holds no element at all (only a comment counts as
  // none), -2 when the root is not one of the five list roots, and 0 for any accepted root even
  // without items.
  const struct {
    const char* content;
    int expected;
  } cases[] = {{"", -1},
               {"<?xml version=\"1.0\"?><!-- only a comment -->", -1},
               {"<ab><title>Item, not root</title></ab>", -2},
               {"<foo/>", -2},
               {"<arbeitsblaetter/>", 0},
               {"<loesungen/>", 0},
               {"<abbildungen/>", 0},
               {"<specials/>", 0},
               {"<package/>", 0}};
  for (const auto& c : cases) {
    TMaterialien list;
    EXPECT_EQ(loadText(tmp, list, c.content), c.expected) << c.content;
    // dataLoaded must follow the result exactly, and a failed load must leave no items behind.
    EXPECT_EQ(list.dataLoaded(), c.expected == 0);
    if (c.expected != 0) {
      EXPECT_EQ(list.totalCount(), 0);
    }
  }
  TMaterialien list;
  loadText(tmp, list, "<specials/>");
  // The root element selects the list type; specials gives the special-materials type.
  EXPECT_EQ(list.typ(), TMatListType::mltSondermaterialien);
}

TEST(MaterialienTest, HeaderAndItems) {
  TempFolder tmp;
  TMaterialien list;
  const int result = loadText(tmp, list, R"(<?xml version="1.0" encoding="UTF-8"?>
<arbeitsblaetter>
  <title>before any item</title>
  <release><version value="2.1"/><patchlevel value="3"/><state value="final"/></release>
  <guid value="{3F2504E0-4F89-11D3-9A0C-0305E82C3301}"/>
  <TabCaption value="wrong case element"/>
  <tabcaption VALUE="Arbeitsblätter"/>
  <isbn value="978-3-12-345670-3"/>
  <thumbpath value="thumbs/ab/"/>
  <ab ichap="1.1,1.2 &quot;2 3&quot;" page="6..7,9" type="3" flags="12x">
    <title>Das &amp;quot;Mikroskop&amp;quot;</title><file>ab_001.PDF</file><thumb>ab_001.jpg</thumb>
    <text>Bruch, Zahl,Kreis</text><source value="Archiv"/>
  </ab>
  <so type="270" flags="x"><title>Video</title></so>
  <sp type="22"/><pict type="-1"/><entry type="21"/><entry type="5"/><entry type="x"/>
  <title>after the items</title>
</arbeitsblaetter>)");
  // The file mixes good and malformed values on purpose, so each expectation below shows how one
  // kind of input is treated.
  ASSERT_EQ(result, 0);
  EXPECT_EQ(list.GUID(), "{3F2504E0-4F89-11D3-9A0C-0305E82C3301}");
  // The expected caption is the lowercase tabcaption element with its upper-case VALUE attribute,
  // not the earlier TabCaption element.
  EXPECT_EQ(list.tabCaption(), "Arbeitsblätter");
  EXPECT_EQ(list.ISBN(), "978-3-12-345670-3");
  ASSERT_NE(list.release(), nullptr);
  EXPECT_EQ(list.release()->version(), "2.1");
  EXPECT_EQ(list.release()->patchLevel(), 3);
  // thumbpath is relative, so it is joined to the parent path set by loadText.
  EXPECT_EQ(list.thumbPathAbs(), tmp.path("thumbs/ab/"));
  // Seven items: one ab, one so, one sp, one pict and three entry elements; titles and header
  // elements add none.
  ASSERT_EQ(list.totalCount(), 7);

  const TMatItem& ab = *list.itemAt(0);
  EXPECT_EQ(ab.itemIndex(), 0);
  EXPECT_EQ(ab.parentList(), &list);
  // After the XML entities are read the attribute is 1.1,1.2 "2 3": commas and blanks separate,
  // and the quoted part keeps its blank as one chapter.
  EXPECT_EQ(ab.chapters(), (std::vector<std::string>{"1.1", "1.2", "2 3"}));
  // The range 6..7 is expanded into its pages, giving 6,7,9.
  EXPECT_EQ(ab.pPageStr(), "6,7,9");
  EXPECT_EQ(ab.typ(), TMatType::mtArbeitsblatt);
  // flags="12x" yields the leading 12, while flags="x" on the so item yields 0.
  EXPECT_EQ(ab.flags(), 12);
  // The XML parser turns &amp;quot; into &quot;, and the expected title shows this decoded once
  // more into a plain quote.
  EXPECT_EQ(ab.title(), "Das \"Mikroskop\"");
  EXPECT_EQ(ab.fileName(), "ab_001.PDF");
  EXPECT_NE(ab.iconIndex(), -1);
  EXPECT_EQ(ab.thumbnail(), "ab_001.jpg");
  // Commas become separators without doubling blanks: "Bruch, Zahl,Kreis" gives "Bruch Zahl
  // Kreis".
  EXPECT_EQ(ab.keyWords(), "Bruch Zahl Kreis");
  EXPECT_EQ(ab.source(), "Archiv");

  // Indexes 2, 3 and 6 (the sp item, pict with type -1, entry with type x) are all expected as
  // mtOhne.
  const TMatType types[] = {TMatType::mtArbeitsblatt, TMatType::mtVideo, TMatType::mtOhne,   TMatType::mtOhne,
                            TMatType::mtZoomify,      TMatType::mtPraktikum, TMatType::mtOhne};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(list.itemAt(i)->typ(), types[i]) << i;
  EXPECT_EQ(list.itemAt(1)->flags(), 0);
  // A title after several items changes only the last one.
  EXPECT_EQ(list.itemAt(1)->title(), "Video");
  EXPECT_EQ(list.itemAt(6)->title(), "after the items");
}

TEST(MaterialienTest, GuidMustBeBracedAndLoadingTwiceAppends) {
  TempFolder tmp;
  TMaterialien list;
  const std::string text = "<package><guid value=\"3F2504E0-4F89-11D3-9A0C-0305E82C3301\"/><entry/><entry/></package>";
  ASSERT_EQ(loadText(tmp, list, text), 0);
  // The guid lacks braces, so it is dropped and GUID stays empty.
  EXPECT_EQ(list.GUID(), "");
  // A second load on the same list appends another copy of the two entries instead of replacing
  // them, and the new items go on counting their index, 2 and 3.
  ASSERT_EQ(list.loadFromFile(), 0);
  EXPECT_EQ(list.totalCount(), 4);
  EXPECT_EQ(list.itemAt(3)->itemIndex(), 3);
}

TEST(MaterialienTest, InstallFoldersAndDataPaths) {
  TempFolder tmp;
  tmp.mkdir("base1");
  tmp.mkdir("Base2/Maubrecht/Bio/AB");
  const std::string absolute = tmp.mkdir("installed/ab");

  TMaterialien same;
  ASSERT_EQ(loadText(tmp, same, "<arbeitsblaetter><installdir value=\"mat\" default=\"mat/\"/></arbeitsblaetter>"), 0);
  // When the installdir value equals its default the state is the default one, and the default is
  // kept as written, with its slash.
  EXPECT_EQ(same.dataInstallState(), TMatListInstState::mlisDefault);
  EXPECT_EQ(same.debugInstDirValue(), "mat/");

  TMaterialien other;
  ASSERT_EQ(loadText(tmp, other, "<arbeitsblaetter><installdir value=\"D|/mat/\" default=\"mat/\"/></arbeitsblaetter>"),
            0);
  // A value that differs from the default stays unverified until checkDataPaths runs; here no such
  // folder exists, so the check returns empty.
  EXPECT_EQ(other.dataInstallState(), TMatListInstState::mlisFromXMLNotVerified);
  EXPECT_EQ(other.checkDataPaths(nullptr), "");

  TMaterialien verified;
  ASSERT_EQ(loadText(tmp, verified,
                     "<arbeitsblaetter><installdir value=\"" + absolute + "\" default=\"maubrecht/bio/ab/\"/></arbeitsblaetter>"),
            0);
  // An existing absolute folder is returned as is and marks the state verified.
  EXPECT_EQ(verified.checkDataPaths(nullptr), absolute);
  EXPECT_EQ(verified.dataInstallState(), TMatListInstState::mlisFromXMLVerified);

  // The default folder is looked for below each base folder in turn,
  // without regard to case.
  TMaterialien fromList;
  ASSERT_EQ(loadText(tmp, fromList,
                     "<arbeitsblaetter><installdir value=\"maubrecht/bio/ab/\" default=\"maubrecht/bio/ab/\"/></arbeitsblaetter>"),
            0);
  const std::vector<std::string> bases = {tmp.path("base1"), tmp.path("base2/")};
  // The result uses the spelling of the base and the default rather than the one on disk
  // (Base2/Maubrecht/Bio/AB), and the state records that it came from the base list.
  EXPECT_EQ(fromList.checkDataPaths(&bases), tmp.path("base2/maubrecht/bio/ab/"));
  EXPECT_EQ(fromList.dataInstallState(), TMatListInstState::mlisFromList);
  // Once settled the folder stays.
  EXPECT_EQ(fromList.checkDataPaths(nullptr), tmp.path("base2/maubrecht/bio/ab/"));

  TMaterialien none;
  ASSERT_EQ(loadText(tmp, none, "<arbeitsblaetter><installdir value=\"x/\" default=\"x/\"/></arbeitsblaetter>"), 0);
  // No base holds x/, so the list has no data path until an auxiliary folder is given: a missing
  // one is refused, an existing one becomes dataPath and sets the aux state.
  EXPECT_EQ(none.checkDataPaths(&bases), "");
  EXPECT_FALSE(none.checkAuxiliaryDataPath(tmp.path("nope")));
  EXPECT_TRUE(none.checkAuxiliaryDataPath(absolute));
  EXPECT_EQ(none.dataPath(), absolute);
  EXPECT_EQ(none.dataInstallState(), TMatListInstState::mlisAux);
  EXPECT_TRUE(none.auxDataPathUsed());

  TMaterialien notLoaded;
  // A list that was never loaded yields an empty path even when bases are given.
  EXPECT_EQ(notLoaded.checkDataPaths(&bases), "");
}

TEST(MaterialienTest, InstallFallbackFileGivesTheDataPath) {
  TempFolder tmp;
  const std::string target = tmp.mkdir("elsewhere/ab");
  // The fallback file is written beside ab.xml in the tab folder; its fd element names the folder
  // expected as dataPath right after loading.
  tmp.write("tab/abi.xml", "<mfallback><fd path=\"" + target + "\"/></mfallback>");
  TMaterialien list;
  ASSERT_EQ(loadText(tmp, list, "<arbeitsblaetter><installdir value=\"a/\" default=\"a/\"/></arbeitsblaetter>"), 0);
  EXPECT_EQ(list.dataPath(), target);
  // The file's own install folders decide the state after the walk.
  EXPECT_EQ(list.dataInstallState(), TMatListInstState::mlisDefault);
  // A later check without bases keeps that folder.
  EXPECT_EQ(list.checkDataPaths(nullptr), target);
}

TEST(MaterialienTest, ThumbnailPathsAndAvailability) {
  TempFolder tmp;
  tmp.write("Thumbs/AB/T1.JPG", "x");
  TMaterialien list;
  ASSERT_EQ(loadText(tmp, list,
                     "<arbeitsblaetter><thumbpath value=\"thumbs/ab\"/><ab><thumb>t1.jpg</thumb></ab>"
                     "<ab><thumb>t2.jpg</thumb></ab></arbeitsblaetter>"),
            0);
  // The trailing slash missing from thumbpath is added.
  EXPECT_EQ(list.thumbPathAbs(), tmp.path("thumbs/ab/"));
  // The disk spelling (Thumbs/AB/T1.JPG) differs in case from the XML, yet t1.jpg counts as
  // present; the return is the number of missing thumbs, here 1 for t2.jpg.
  EXPECT_EQ(list.checkThumbAvailability(), 1);
  EXPECT_TRUE(list.itemAt(0)->thumbFileAvail());
  EXPECT_FALSE(list.itemAt(1)->thumbFileAvail());

  // A missing folder: every item counts as missing and nothing changes.
  list.setThumbPathAbs("/no/such/folder/");
  EXPECT_EQ(list.checkThumbAvailability(), 2);
  EXPECT_TRUE(list.itemAt(0)->thumbFileAvail());

  list.setThumbPathAbs("");
  // An empty thumb path falls back to the parent path.
  EXPECT_EQ(list.thumbPathAbs(), tmp.path());
  list.setThumbPathAbs("C:\\thumbs");
  // Backslashes become slashes, the drive colon becomes |, and a trailing slash is added.
  EXPECT_EQ(list.thumbPathAbs(), "C|/thumbs/");
  // Only an existing folder is taken as fallback; an empty or missing one is refused and leaves
  // the path alone.
  EXPECT_FALSE(list.setThumbPathFallback(""));
  EXPECT_FALSE(list.setThumbPathFallback(tmp.path("nope/")));
  EXPECT_TRUE(list.setThumbPathFallback(tmp.path("thumbs/")));
  EXPECT_EQ(list.thumbPathAbs(), tmp.path("thumbs/"));
}

TEST(MaterialienTest, Filters) {
  TempFolder tmp;
  TMaterialien list;
  ASSERT_EQ(loadText(tmp, list,
                     "<arbeitsblaetter><ab ichap=\"1.1\" page=\"6\"/><ab ichap=\"2,1.2.3\" page=\"9..10\"/>"
                     "<ab ichap=\"1.21\" page=\"12\"/></arbeitsblaetter>"),
            0);
  TMatFilterSettings& filter = list.filterSettings();

  filter.setFilterMode(TMatFilterMode::fmKapitel);
  filter.chapters() = {"1.2", "1.1"};  // only the first filter chapter counts
  // With filter chapter 1.2 only the second item matches, since its 1.2.3 lies below 1.2, while
  // 1.21 and 1.1 do not.
  list.applyFilter();
  // count and getMatItem work on the filtered view, while itemAt addresses the full list.
  ASSERT_EQ(list.count(), 1);
  EXPECT_EQ(list.getMatItem(0), list.itemAt(1));
  EXPECT_EQ(list.getMatItem(1), nullptr);
  EXPECT_EQ(list.getMatItem(-1), nullptr);
  EXPECT_TRUE(list.itemAt(1)->matchedFilter());
  // While a filter is active setMatItem throws rather than replacing an item.
  EXPECT_THROW(list.setMatItem(0, std::make_unique<TMatItem>(0)), EMaterialException);

  filter.setFilterMode(TMatFilterMode::fmSeite);
  filter.addPageInterval({7, 10});
  // The interval 7 to 10 takes the item on pages 9 and 10 but neither page 6 nor page 12.
  list.applyFilter();
  EXPECT_EQ(list.count(), 1);
  EXPECT_EQ(list.getMatItem(0), list.itemAt(1));
  EXPECT_FALSE(list.itemAt(0)->matchedFilter());

  // An interval starting at 0 is no filter: every item counts, although
  // the filter recorded matches.
  filter.setFilterMode(TMatFilterMode::fmSeite);
  filter.addPageInterval({0, 6});
  list.applyFilter();
  EXPECT_FALSE(list.isFilterActive());
  EXPECT_EQ(list.count(), 3);
  EXPECT_EQ(list.getMatItem(2), list.itemAt(2));

  filter.setFilterMode(TMatFilterMode::fmNone);
  list.applyFilter();
  list.releaseFilter();
  EXPECT_EQ(list.count(), 3);
  // Without a filter setMatItem replaces the item at a valid index; an index past the end changes
  // nothing and does not grow the list.
  list.setMatItem(2, std::make_unique<TMatItem>(9));
  EXPECT_EQ(list.itemAt(2)->itemIndex(), 9);
  list.setMatItem(5, std::make_unique<TMatItem>(9));
  EXPECT_EQ(list.totalCount(), 3);

  // Loading again resets the filter.
  filter.setFilterMode(TMatFilterMode::fmKapitel);
  filter.chapters() = {"1"};
  ASSERT_EQ(list.loadFromFile(), 0);
  EXPECT_EQ(filter.filterMode(), TMatFilterMode::fmNone);
}

TEST(MaterialienTest, BookmarksAndThumbStates) {
  TMaterialien list;
  // An empty list counts as done rendering.
  EXPECT_TRUE(list.thumbRenderingDone());
  list.addItem(std::make_unique<TMatItem>(0));
  list.setBookmark(0);
  // An index with no item is expected to be ignored.
  list.setBookmark(5);
  EXPECT_TRUE(list.itemAt(0)->bookmarked());
  list.unsetBookmark(0);
  EXPECT_FALSE(list.itemAt(0)->bookmarked());
  EXPECT_FALSE(list.thumbRenderingDone());
  list.itemAt(0)->setThumbRendered(true);
  EXPECT_TRUE(list.thumbRenderingDone());
  // resetThumbPics clears the rendered mark again.
  list.resetThumbPics();
  EXPECT_FALSE(list.thumbRenderingDone());
}

TEST(MaterialienTest, FileNameWithFolderIsRefused) {
  TMaterialien list;
  try {
    list.setDataBaseFile("sub\\ab.xml");
    FAIL() << "no exception";
  } catch (const EMaterialException& e) {
    EXPECT_STREQ(e.what(), "Dateiname darf keinen Pfad-Anteil besitzen [sub\\ab.xml]");
  }
  // The refused name leaves the name the list started with, ab.xml.
  EXPECT_EQ(list.dataBaseFile(), "ab.xml");
}

TEST(MaterialienTest, FolderOrUnreadableFile) {
  TempFolder tmp;
  tmp.mkdir("tab/ab.xml");  // a folder where the file should be
  TMaterialien list;
  list.setDataBasePath(tmp.path("tab"));
  list.setDataBaseFile("ab.xml");
  // A folder with the file's name is reported like a missing file, code 2.
  EXPECT_EQ(list.loadFromFile(), 2);

  // A file the user may not read, loaded where the modes bind (root too).
  const std::string locked = tmp.write("tab/locked.xml", "<arbeitsblaetter/>");
  // Mode 0 removes all read rights; the load runs in an unprivileged child because root could read
  // the file anyway.
  ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
  const testing::ChildRun run = testing::runUnprivileged([&](testing::ChildReport& report) {
    list.setDataBaseFile("locked.xml");
    try {
      report["result"] = "returned " + std::to_string(list.loadFromFile());
    } catch (const EMaterialException& e) {
      report["result"] = "refused";
      report["reason"] = e.what();
    }
  });
  ASSERT_TRUE(run.ran) << run.error;
  testing::ChildReport report = run.report;
  // The title loader catches this and leaves the tab out.
  EXPECT_EQ(report["result"], "refused");
  // The open failure is thrown, not returned, and the message carries the path and the system text
  // for EACCES.
  EXPECT_EQ(report["reason"], "cannot open \"" + locked + "\": " + std::strerror(EACCES));
}

TEST(MaterialienTest, Warnings) {
  TempFolder tmp;
  TMaterialien list;
  list.setWarning(true);
  ASSERT_EQ(loadText(tmp, list,
                     "<arbeitsblaetter><ab type=\"x\" ichap=\"1 2\" page=\"3, 4\"/><ab type=\"99\"/>"
                     "<wspage value=\"a b\"/></arbeitsblaetter>"),
            0);
  const std::vector<std::string> expected = {
      "Warnung in DS 0 ungültige(s) Zeichen in MatItem-Typ: [x]",
      "Fehler in DS 1 iChap=\"1 2\"",
      "Fehler in DS 1 page=\"3, 4\"",
      "Warnung in DS 1 ungültiger Wert für MatItem-Typ: [99]",
      "Warnung in DS 2 \"page\" nicht gesetzt",
      "Fehler in DS 2",
  };
  // Messages come in file order, tagged with the data-set number after DS; the wspage element
  // accounts for both DS 2 entries.
  EXPECT_EQ(list.errorList(), expected);
}

TEST(MaterialienTest, PreCheckInstallPath) {
  TempFolder tmp;
  const std::string target = tmp.mkdir("vs/inst");
  tmp.write("vs/ab.xml", "<arbeitsblaetter><installdir value=\"" + target +
                             "\" default=\"mat/\"/><installdir value=\"/\" default=\"x\"/></arbeitsblaetter>");
  tmp.write("vs/same.xml", "<arbeitsblaetter><installdir value=\"mat/\" default=\"mat/\"/></arbeitsblaetter>");
  tmp.write("vs/foo.xml", "<foo><installdir value=\"" + target + "\"/></foo>");
  std::string dir;
  // True, with the folder, when the first installdir value differs from its default; the later
  // installdir is not taken.
  EXPECT_TRUE(TMaterialien::preCheckInstallPath(tmp.path("vs"), "ab.xml", dir));
  EXPECT_EQ(dir, target);
  dir.clear();
  // Equal value and default, a root other than a list root, or a missing file give false and leave
  // dir empty.
  EXPECT_FALSE(TMaterialien::preCheckInstallPath(tmp.path("vs"), "same.xml", dir));
  EXPECT_FALSE(TMaterialien::preCheckInstallPath(tmp.path("vs"), "foo.xml", dir));
  EXPECT_FALSE(TMaterialien::preCheckInstallPath(tmp.path("vs"), "missing.xml", dir));
  EXPECT_EQ(dir, "");
}

TEST(MaterialienTest, DelimitedChapterLists) {
  const struct {
    const char* text;
    std::vector<std::string> expected;
  } cases[] = {
      {"1.1,1.2", {"1.1", "1.2"}},
      {" 1.1 , 1.2 ", {"1.1", "1.2"}},
      {"1.1 1.2", {"1.1", "1.2"}},
      {"1,,2", {"1", "", "2"}},
      {"1,", {"1", ""}},
      {"\"a, b\",c", {"a, b", "c"}},
      {"\"say \"\"x\"\"\"", {"say \"x\""}},
      {"", {}},
      {"\"open", {"open"}},
  };
  // Commas and blanks separate; empty fields between or after commas are kept, an empty text gives
  // none, a doubled quote inside quotes is one quote, and an unclosed quote runs to the end.
  for (const auto& c : cases) EXPECT_EQ(splitDelimitedText(c.text), c.expected) << c.text;
}

}  // namespace
}  // namespace catalog
