/*
 * Checks the materials filter through its public methods only: mode changes clearing interval and
 * chapters, interval growth step by step, chapter matching by levels, copying through assign and
 * when the filter is active.
 */
#include "catalog/model/mat_filter_settings.h"

#include <gtest/gtest.h>

namespace catalog {
namespace {

TEST(MatFilterSettingsTest, CreateAndModeSetterClear) {
  TMatFilterSettings f;
  EXPECT_EQ(f.filterMode(), TMatFilterMode::fmNone);
  EXPECT_EQ(f.pageRange(), (TPageInterval{-1, -1}));
  f.setFilterMode(TMatFilterMode::fmSeite);
  f.addPageInterval({3, 4});
  f.chapters().push_back("1");
  // Setting the mode it already has still clears the interval and the chapter added above.
  f.setFilterMode(TMatFilterMode::fmSeite);
  EXPECT_EQ(f.pageRange(), (TPageInterval{-1, -1}));
  EXPECT_TRUE(f.chapters().empty());
}

TEST(MatFilterSettingsTest, AddPageIntervalWidensAtTheEnds) {
  // Each step applies to the interval the previous one left.
  const struct {
    TPageInterval add, expected;
  } steps[] = {{{12, 13}, {12, 13}}, {{14, 20}, {12, 20}}, {{5, 11}, {5, 20}},
               {{30, 40}, {5, 20}},  {{1, 50}, {5, 20}},   {{18, 25}, {5, 25}}};
  TMatFilterSettings f;
  f.setFilterMode(TMatFilterMode::fmSeite);
  // Traced: 14 follows 13, giving 12..20; 11 + 1 meets 12, giving 5..20; 30..40 lies apart and
  // 1..50 encloses both ends, so neither changes it; 18..25 overlaps the upper end, giving 5..25.
  for (const auto& s : steps) {
    f.addPageInterval(s.add);
    EXPECT_EQ(f.pageRange(), s.expected) << s.add[0] << ".." << s.add[1];
  }

  const struct {
    TPageInterval start, add, expected;
  } fromStart[] = {{{300, 310}, {305, 400}, {300, 400}},
                   {{300, 310}, {250, 300}, {250, 310}},
                   {{0, 9}, {20, 21}, {20, 21}}};
  // A stored first page of 0 counts as no interval, so 20..21 replaces 0..9.
  for (const auto& c : fromStart) {
    TMatFilterSettings g;
    g.addPageInterval(c.start);
    g.addPageInterval(c.add);
    EXPECT_EQ(g.pageRange(), c.expected);
  }
}

TEST(MatFilterSettingsTest, CompareChaptersByLevels) {
  const struct {
    const char* filter;
    const char* chapter;
    int expected;
  } cases[] = {
      {"3.2", "3.2", 1},     {"3.2", "3.2.1", 1}, {"3.2", "3.2.4.5", 1}, {"3.2", "3.21", 0},
      {"3.2", "3", 0},       {"3.2", "3.1", 0},   {"3.", "3.", 1},       {"3.", "3..1", 1},
      {"3.", "3.1", 0},      {"3.2", "", 0},      {"a.b", "A.b", 0},
      // Only six levels count; the rest of a longer text is ignored.
      {"1.2.3.4.5.6.7", "1.2.3.4.5.6.8", 1},
  };
  // "3." splits into "3" and an empty level, which "3..1" matches and "3.1" does not; "3.21" fails
  // because levels compare as whole texts.
  for (const auto& c : cases) {
    TMatFilterSettings f;
    f.setFilterMode(TMatFilterMode::fmKapitel);
    f.chapters().push_back(c.filter);
    EXPECT_EQ(f.compareChapters(0, c.chapter), c.expected) << c.filter << " vs " << c.chapter;
  }
  TMatFilterSettings f;
  f.chapters().push_back("3");
  // An index outside the chapter list gives 0.
  EXPECT_EQ(f.compareChapters(1, "3"), 0);
  EXPECT_EQ(f.compareChapters(-1, "3"), 0);
}

TEST(MatFilterSettingsTest, AssignCopiesModeIntervalAndChapters) {
  TMatFilterSettings source;
  source.setFilterMode(TMatFilterMode::fmKapitel);
  source.chapters() = {"2.1", "2.3"};
  TMatFilterSettings copy;
  copy.setFilterMode(TMatFilterMode::fmSeite);
  copy.addPageInterval({4, 5});
  copy.assign(&source);
  EXPECT_EQ(copy.filterMode(), TMatFilterMode::fmKapitel);
  EXPECT_EQ(copy.chapters(), (std::vector<std::string>{"2.1", "2.3"}));
  // setFilterMode inside assign clears 4..5, then the source's -1, -1 is taken over because no
  // interval is set.
  EXPECT_EQ(copy.pageRange(), (TPageInterval{-1, -1}));
  copy.assign(nullptr);
  EXPECT_EQ(copy.chapters().size(), 2u);
}

TEST(MatFilterSettingsTest, ActiveOnlyWithChaptersOrAPositiveInterval) {
  TMatFilterSettings f;
  EXPECT_FALSE(f.isActive());
  f.setFilterMode(TMatFilterMode::fmKapitel);
  EXPECT_FALSE(f.isActive());
  f.chapters().push_back("1");
  EXPECT_TRUE(f.isActive());
  f.setFilterMode(TMatFilterMode::fmSeite);
  // 0..5 is stored since no interval is set, but a first page of 0 keeps the filter inactive.
  f.addPageInterval({0, 5});
  EXPECT_FALSE(f.isActive());
  f.setFilterMode(TMatFilterMode::fmSeite);
  f.addPageInterval({1, 5});
  EXPECT_TRUE(f.isActive());
}

}  // namespace
}  // namespace catalog
