/*
 * Checks the page arithmetic of TPageInfo, the ordered insert and lookups of TPageList, and how
 * TExtraFile moves the folder part of a file name onto its path and how TExtraFiles picks the info
 * and help entries. The page helper sets the spread flag explicitly, because a new TPageInfo
 * starts as a double page.
 */
#include "catalog/model/page_info.h"

#include <gtest/gtest.h>

#include "catalog/model/extra_file.h"

namespace catalog {
namespace {

std::unique_ptr<TPageInfo> page(int number, bool spread) {
  auto p = std::make_unique<TPageInfo>(number);
  p->setDoppelSeite(spread);
  return p;
}

TEST(PageInfoTest, MinMaxAndIntervals) {
  const struct {
    int number;
    bool spread;
    int min, max;
  } cases[] = {{4, true, 4, 5}, {5, true, 4, 5}, {5, false, 5, 5}, {0, true, 0, 1}};
  for (const auto& c : cases) {
    const auto p = page(c.number, c.spread);
    EXPECT_EQ(p->min(), c.min) << c.number;
    EXPECT_EQ(p->max(), c.max) << c.number;
  }
  const auto spread = page(4, true);
  EXPECT_FALSE(spread->isInInterval(4, 4));
  EXPECT_TRUE(spread->isInInterval(4, 5));
  EXPECT_TRUE(spread->isInInterval(1, 9));
  EXPECT_FALSE(spread->isInInterval(5, 4));
  const auto single = page(7, false);
  EXPECT_TRUE(single->isInInterval(7, 7));
  EXPECT_FALSE(single->isInInterval(8, 7));
  // The constructor leaves the double-page flag set.
  EXPECT_EQ(TPageInfo(3).doppelSeite(), true);
}

TEST(PageListTest, SortedInsertAndLookup) {
  TPageList list;
  list.add(page(8, false));
  list.add(page(2, false));
  list.add(page(5, false));
  ASSERT_EQ(list.count(), 3);
  EXPECT_EQ(list.pageInfoFromIndex(0)->seitenNummer(), 2);
  EXPECT_EQ(list.pageInfoFromIndex(1)->seitenNummer(), 5);
  EXPECT_EQ(list.pageInfoFromIndex(2)->seitenNummer(), 8);
  EXPECT_EQ(list.pageInfoFromIndex(3), nullptr);
  EXPECT_EQ(list.pageInfoFromIndex(-1), nullptr);

  // Among equal numbers the newest comes first.
  auto newer = page(5, true);
  TPageInfo* newerPtr = newer.get();
  list.add(std::move(newer));
  EXPECT_EQ(list.pageInfoFromIndex(1), newerPtr);
  EXPECT_EQ(list.indexOf(newerPtr), 1);
  EXPECT_EQ(list.indexOf(nullptr), -1);
}

TEST(PageListTest, GetSeiteExactFindsDoublePagesByBothNumbers) {
  TPageList list;
  auto spread = page(4, true);
  auto single = page(6, false);
  TPageInfo* s4 = spread.get();
  TPageInfo* s6 = single.get();
  list.add(std::move(spread));
  list.add(std::move(single));
  EXPECT_EQ(list.getSeiteExact(4), s4);
  EXPECT_EQ(list.getSeiteExact(5), s4);
  EXPECT_EQ(list.getSeiteExact(6), s6);
  EXPECT_EQ(list.getSeiteExact(7), nullptr);
  EXPECT_EQ(list.getPageInfoForPage(5), s4);
  // The covers are held apart and never found.
  EXPECT_EQ(list.U1()->seitenNummer(), -1);
  EXPECT_EQ(list.U4()->seitenNummer(), -4);
  EXPECT_FALSE(list.U1()->doppelSeite());
  EXPECT_EQ(list.getSeiteExact(-1), nullptr);
  // A fresh list holds only its covers, so no page number is found.
  EXPECT_EQ(TPageList().getSeiteExact(1), nullptr);

  // A double page listed under an odd number is found by that number, as
  // its page number says, but not by the even one before it.
  TPageList odd;
  odd.add(page(5, true));
  EXPECT_NE(odd.getSeiteExact(5), nullptr);
  EXPECT_EQ(odd.getSeiteExact(4), nullptr);
}

TEST(ExtraFileTest, FolderPartMovesOntoThePath) {
  const struct {
    const char* path;
    const char* file;
    const char* expectedPath;
    const char* expectedFile;
  } cases[] = {{"D|/Titel", "hilfe/info.pdf", "D|/Titel/hilfe/", "info.pdf"},
               {"a\\b", "c\\d\\e.pdf", "a/b/c/d/", "e.pdf"},
               {"x/", "f.pdf", "x/", "f.pdf"},
               {"", "f.pdf", "", "f.pdf"}};
  for (const auto& c : cases) {
    const TExtraFile f(2, c.path, c.file, "Hilfe");
    EXPECT_EQ(f.path(), c.expectedPath) << c.file;
    EXPECT_EQ(f.fileName(), c.expectedFile) << c.file;
  }
  TExtraFiles files;
  EXPECT_EQ(files.altInfoFile(), nullptr);
  files.add(std::make_unique<TExtraFile>(1, "p", "a.pdf", "A"));
  files.add(std::make_unique<TExtraFile>(3, "p", "info.pdf", "Info"));
  files.add(std::make_unique<TExtraFile>(3, "p", "info2.pdf", "Info 2"));
  files.add(std::make_unique<TExtraFile>(2, "p", "help.pdf", "Hilfe"));
  // With two entries of kind 3 the earlier one is the info file; the single kind 2 entry is the
  // help file.
  EXPECT_EQ(files.altInfoFile()->fileName(), "info.pdf");
  EXPECT_EQ(files.altHelpFile()->fileName(), "help.pdf");
  // An index past the end gives null.
  EXPECT_EQ(files.getExtraFile(4), nullptr);
  EXPECT_EQ(files.getExtraFile(0)->caption(), "A");
}

}  // namespace
}  // namespace catalog
