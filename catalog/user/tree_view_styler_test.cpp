/*
 * Tests TTreeViewStyler: the values a new styler reports, how getters and setters treat levels
 * outside 0..5, the per-level border-width flags, the running shrink sums, and the named presets
 * loaded by applyPreset. Each preset case builds its own styler, so no case sees another's
 * changes.
 */
#include "catalog/user/tree_view_styler.h"

#include <gtest/gtest.h>

#include <functional>

namespace catalog {
namespace {

TEST(TreeViewStylerTest, FreshStylerAndLevelsOutsideTheRange) {
  TTreeViewStyler s("x");
  // The loop runs from -1 to 6, so the same fixed values are expected for the six levels and for
  // the levels on either side of them.
  for (int level = -1; level <= 6; ++level) {
    SCOPED_TRACE(level);
    EXPECT_EQ(s.getMinNodeHeight(level), 18);
    EXPECT_EQ(s.getFontName(level), "Arial");
    EXPECT_EQ(s.getFontSize(level), 9);
    EXPECT_EQ(s.getFontColor(level), 0u);
    EXPECT_TRUE(s.getFontStyles(level).empty());
    EXPECT_FALSE(s.getFontImportant(level));
    EXPECT_FALSE(s.getBorderWidthState(level));
    EXPECT_FALSE(s.getSelectedBorderWidthState(level));
    EXPECT_FALSE(s.getFocusedBorderWidthState(level));
    EXPECT_EQ(s.getLevelBgColor(level), clBtnFace);
    EXPECT_EQ(s.getLevelBottomBorderStyle(level), TPenStyle::psSolid);
  }
  // These three getters are checked only on levels 0..5.
  for (int level = 0; level <= 5; ++level) {
    EXPECT_EQ(s.getLevelSelectedBgColor(level), clHighlight);
    EXPECT_EQ(s.getLevelFocusedBgColor(level), clHighlight);
    EXPECT_EQ(s.getSelectedLevelLeftBorderColor(level), 0x008080u);
  }
  EXPECT_EQ(s.color(), clWindow);
  EXPECT_EQ(s.Colors().FocusedSelectionColor(), clHighlight);
  EXPECT_EQ(s.Colors().TreeLineColor(), clBtnShadow);
  EXPECT_EQ(s.Colors().SelectionTextColor(), clHighlightText);
  // Index 16 is expected to give clNone.
  EXPECT_EQ(s.Colors().getColor(16), clNone);

  // Setters ignore levels outside 0..5; getters there keep their fixed values.
  s.setMinNodeHeight(0, 40);
  s.setFontName(0, "Calibri");
  s.setMinNodeHeight(6, 99);
  s.setFontName(-1, "Courier");
  // Level 0 took the new values, while the calls for levels 6 and -1 left nothing behind.
  EXPECT_EQ(s.getMinNodeHeight(0), 40);
  EXPECT_EQ(s.getMinNodeHeight(6), 18);
  EXPECT_EQ(s.getFontName(-1), "Arial");
  // Outside the levels the background follows the colour set as it is now.
  s.Colors().setColor(TVTColorsMutant::UnfocusedSelectionColorIndex, 0x123456);
  EXPECT_EQ(s.getLevelBgColor(7), 0x123456u);
  // Inside 0..5 the level keeps its own background, so the change of the colour set reaches only
  // the outer levels.
  EXPECT_EQ(s.getLevelBgColor(0), clBtnFace);
}

// Each flag reports whether any width of that one level and state is set. A width on level 3 does
// not raise level 2, and normal or selected widths do not raise the focused flag.
TEST(TreeViewStylerTest, BorderWidthStateCountsOnlyTheLevelsOwnSides) {
  TTreeViewStyler s("x");
  s.setLevelTopBorderWidth(3, 1);
  s.setSelectedLevelLeftBorderWidth(3, 2);
  s.setFocusedLevelBottomBorderWidth(1, 1);
  EXPECT_FALSE(s.getBorderWidthState(2));
  EXPECT_TRUE(s.getBorderWidthState(3));
  EXPECT_FALSE(s.getSelectedBorderWidthState(2));
  EXPECT_TRUE(s.getSelectedBorderWidthState(3));
  EXPECT_TRUE(s.getFocusedBorderWidthState(1));
  EXPECT_FALSE(s.getFocusedBorderWidthState(3));
}

// Levels 0..5 get shrinks 1..6, and each getter returns the sum from level 0 up to its level.
// Level 2 gives 1+2+3 = 6, level 5 gives 21, level 9 stays at 21, and -1 gives 0. The 100 set on
// level 6 is never added.
TEST(TreeViewStylerTest, ShrinkSumsStopAtTheLastLevel) {
  TTreeViewStyler s("x");
  for (int level = 0; level < 6; ++level) s.setLevelShrinkLeft(level, level + 1);
  s.setLevelShrinkLeft(6, 100);
  EXPECT_EQ(s.getLevelShrinkLeft(-1), 0);
  EXPECT_EQ(s.getLevelShrinkLeft(0), 1);
  EXPECT_EQ(s.getLevelShrinkLeft(2), 6);
  EXPECT_EQ(s.getLevelShrinkLeft(5), 21);
  EXPECT_EQ(s.getLevelShrinkLeft(9), 21);
  EXPECT_EQ(s.getLevelShrinkRight(5), 0);
}

// The preset name is passed both to the constructor and to applyPreset. The name in `what` labels
// a failure, and `query` returns int64_t so that colours, flags and enum values all compare
// through one EXPECT_EQ.
struct PresetCase {
  const char* preset;
  const char* what;
  std::function<int64_t(const TTreeViewStyler&)> query;
  int64_t expected;
};

// Packs a style set into one bit per style, placed by the style's enum value. kBold and kItalic
// match this packing only when fsBold is 0 and fsItalic is 1.
int64_t styles(TFontStyles s) {
  int64_t bits = 0;
  for (auto f : {TFontStyle::fsBold, TFontStyle::fsItalic, TFontStyle::fsUnderline, TFontStyle::fsStrikeOut}) {
    if (s.contains(f)) bits |= 1 << static_cast<int>(f);
  }
  return bits;
}
constexpr int64_t kBold = 1, kItalic = 2;

// Some cases pair a level with its neighbour to show that a preset fills only some levels. For
// Maubrecht, background 0 equals the styler colour 0x814422 while background 1 keeps clBtnFace.
// Tramwick's shrink sums reach 15 at level 3 and 25 from level 5 on, and the 25 is still returned
// at level 9.
const PresetCase kPresetCases[] = {
    {"Maubrecht", "color", [](auto& s) { return s.color(); }, 0x814422},
    {"Maubrecht", "bg 0 is the colour", [](auto& s) { return s.getLevelBgColor(0); }, 0x814422},
    {"Maubrecht", "bg 1 as created", [](auto& s) { return s.getLevelBgColor(1); }, clBtnFace},
    {"Maubrecht", "top border 0", [](auto& s) { return s.getLevelTopBorderColor(0); }, 0x814422},
    {"Maubrecht", "fixed height", [](auto& s) { return s.fixedMainNodeHeight(); }, 50},
    {"Maubrecht", "shrink left 3", [](auto& s) { return s.getLevelShrinkLeft(3); }, 40},
    {"Maubrecht", "shrink right 5", [](auto& s) { return s.getLevelShrinkRight(5); }, 4},
    {"Maubrecht", "font colour 0", [](auto& s) { return s.getFontColor(0); }, 0xEEEEEE},
    {"Maubrecht", "selected font colour 0", [](auto& s) { return s.getSelectedFontColor(0); }, 0x111111},
    {"Oderlin", "selected widths 4", [](auto& s) { return s.getSelectedBorderWidthState(4); }, true},
    {"Oderlin", "selected widths 5", [](auto& s) { return s.getSelectedBorderWidthState(5); }, false},
    {"Oderlin", "normal widths 0", [](auto& s) { return s.getBorderWidthState(0); }, false},
    {"Oderlin", "selected border 4 left", [](auto& s) { return s.getSelectedLevelLeftBorderColor(4); }, 0x0000FF},
    {"Oderlin", "focused border 0 top", [](auto& s) { return s.getFocusedLevelTopBorderColor(0); }, 0x0000FF},
    {"Oderlin", "focused border 0 left", [](auto& s) { return s.getFocusedLevelLeftBorderColor(0); }, 0},
    {"Oderlin", "shrink right 3", [](auto& s) { return s.getLevelShrinkRight(3); }, 10},
    {"Tramwick", "round corners", [](auto& s) { return s.roundCorners(); }, true},
    {"Tramwick", "widths 1", [](auto& s) { return s.getBorderWidthState(1); }, true},
    {"Tramwick", "widths 2", [](auto& s) { return s.getBorderWidthState(2); }, false},
    {"Tramwick", "focused widths 3", [](auto& s) { return s.getFocusedBorderWidthState(3); }, true},
    {"Tramwick", "focused widths 4", [](auto& s) { return s.getFocusedBorderWidthState(4); }, false},
    {"Tramwick", "shrink left 0", [](auto& s) { return s.getLevelShrinkLeft(0); }, 0},
    {"Tramwick", "shrink left 3", [](auto& s) { return s.getLevelShrinkLeft(3); }, 15},
    {"Tramwick", "shrink left 9", [](auto& s) { return s.getLevelShrinkLeft(9); }, 25},
    {"Tramwick", "shrink right 5", [](auto& s) { return s.getLevelShrinkRight(5); }, 15},
    {"Tramwick", "bg 3", [](auto& s) { return s.getLevelBgColor(3); }, 0xAAAAAA},
    {"Tramwick", "selected bg 3 is the colour", [](auto& s) { return s.getLevelSelectedBgColor(3); }, 0x0089E6},
    {"Tramwick", "selected bg 4 as created", [](auto& s) { return s.getLevelSelectedBgColor(4); }, clHighlight},
    {"Tramwick", "border 1 right", [](auto& s) { return s.getLevelRightBorderColor(1); }, 0x0089E9},
    {"Tramwick", "font size 0", [](auto& s) { return s.getFontSize(0); }, 11},
    {"Tramwick", "font colour 4", [](auto& s) { return s.getFontColor(4); }, 0xFFFFFF},
    {"Tramwick", "font colour 5", [](auto& s) { return s.getFontColor(5); }, 0},
    {"Tramwick", "styles 3", [](auto& s) { return styles(s.getFontStyles(3)); }, kItalic},
    {"Tramwick", "selected styles 1", [](auto& s) { return styles(s.getSelectedFontStyles(1)); }, 0},
    {"Tramwick", "selected styles 2", [](auto& s) { return styles(s.getSelectedFontStyles(2)); }, kBold},
    {"Tramwick", "important 2", [](auto& s) { return s.getFontImportant(2); }, false},
    {"Tramwick", "important 4", [](auto& s) { return s.getFontImportant(4); }, true},
    {"Tramwick", "selected important 4", [](auto& s) { return s.getSelectedFontImportant(4); }, true},
    {"Grundschule", "bg 0 as created", [](auto& s) { return s.getLevelBgColor(0); }, clBtnFace},
    {"Grundschule", "bottom style 0", [](auto& s) { return static_cast<int>(s.getLevelBottomBorderStyle(0)); },
     static_cast<int>(TPenStyle::psDot)},
    {"Grundschule", "level-0 bottom style", [](auto& s) { return static_cast<int>(s.bottomBorderStyle()); },
     static_cast<int>(TPenStyle::psDot)},
    {"Grundschule", "bottom style 1", [](auto& s) { return static_cast<int>(s.getLevelBottomBorderStyle(1)); },
     static_cast<int>(TPenStyle::psSolid)},
    {"Grundschule", "tree line colour", [](auto& s) { return s.Colors().TreeLineColor(); }, 0xFF0000},
    {"Grundschule", "selected bg keeps the colour of creation",
     [](auto& s) { return s.getLevelSelectedBgColor(1); }, clHighlight},
    {"Grundschule", "font name 0", [](auto& s) { return s.getFontName(0) == "Calibri"; }, true},
    {"Grundschule", "min height 0", [](auto& s) { return s.getMinNodeHeight(0); }, 30},
    {"Grundschule", "bottom width 4", [](auto& s) { return s.getLevelBottomBorderWidth(4); }, 1},
    {"Grundschule", "top width 4", [](auto& s) { return s.getLevelTopBorderWidth(4); }, 0},
    {"Grundschule", "shrink left 5", [](auto& s) { return s.getLevelShrinkLeft(5); }, 10},
};

// ASSERT_TRUE ends the test as soon as a preset name is not recognised, since a query on an
// unchanged styler would only add noise.
TEST(TreeViewStylerTest, Presets) {
  for (const PresetCase& c : kPresetCases) {
    TTreeViewStyler s(c.preset);
    ASSERT_TRUE(s.applyPreset(c.preset));
    EXPECT_EQ(c.query(s), c.expected) << c.preset << ": " << c.what;
  }
  TTreeViewStyler other("x");
  // A name that matches no preset makes applyPreset return false.
  EXPECT_FALSE(other.applyPreset("Unbekannt"));
}

// A preset copies the styler colour into a level background when it is applied, so a later
// setColor leaves that background as it was.
TEST(TreeViewStylerTest, BackgroundsCopyTheColourWhenThePresetIsApplied) {
  TTreeViewStyler s("Maubrecht");
  s.applyPreset("Maubrecht");
  s.setColor(0x000001);
  EXPECT_EQ(s.getLevelBgColor(0), 0x814422u);
}

}  // namespace
}  // namespace catalog
