// The look of the owner-drawn chapter and extra-materials trees: per tree
// level (0 to 5) and node state (normal, selected, focused) the background,
// the borders of the four sides, the font, the minimum node height and the
// left and right indents; plus the sixteen colours that the tree control
// takes over as its colour set.
//
// Every per-level getter returns a fixed value for a level outside 0..5 and
// every per-level setter ignores such a level, so painting code may ask for
// any level.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "catalog/base/graphics_types.h"

namespace catalog {

// The sixteen colours of a tree control, addressed by index in the order of
// the control's own colour set.
class TVTColorsMutant {
 public:
  // Must match the number of Index enumerators and the length of the default table.
  static constexpr int kCount = 16;
  // An unscoped enum so the values convert to array indices in the named accessors and in preset
  // tables.
  enum Index {
    DisabledColorIndex, DropMarkColorIndex, DropTargetColorIndex, FocusedSelectionColorIndex, GridLineColorIndex,
    TreeLineColorIndex, UnfocusedSelectionColorIndex, BorderColorIndex, HotColorIndex,
    FocusedSelectionBorderColorIndex, UnfocusedSelectionBorderColorIndex, DropTargetBorderColorIndex,
    SelectionRectangleBlendColorIndex, SelectionRectangleBorderColorIndex, HeaderHotColorIndex,
    SelectionTextColorIndex
  };

  // Copies the fixed sixteen-entry default table.
  TVTColorsMutant();

  // The colour at index 0..15; clNone outside.
  TColor getColor(int index) const;
  // Ignored outside 0..15.
  void setColor(int index, TColor value);

  // The named accessors index the array with compile-time constants and need no range check.
  TColor DisabledColor() const { return fColors[DisabledColorIndex]; }
  TColor DropMarkColor() const { return fColors[DropMarkColorIndex]; }
  TColor DropTargetColor() const { return fColors[DropTargetColorIndex]; }
  TColor FocusedSelectionColor() const { return fColors[FocusedSelectionColorIndex]; }
  TColor GridLineColor() const { return fColors[GridLineColorIndex]; }
  TColor TreeLineColor() const { return fColors[TreeLineColorIndex]; }
  TColor UnfocusedSelectionColor() const { return fColors[UnfocusedSelectionColorIndex]; }
  TColor BorderColor() const { return fColors[BorderColorIndex]; }
  TColor HotColor() const { return fColors[HotColorIndex]; }
  TColor FocusedSelectionBorderColor() const { return fColors[FocusedSelectionBorderColorIndex]; }
  TColor UnfocusedSelectionBorderColor() const { return fColors[UnfocusedSelectionBorderColorIndex]; }
  TColor DropTargetBorderColor() const { return fColors[DropTargetBorderColorIndex]; }
  TColor SelectionRectangleBlendColor() const { return fColors[SelectionRectangleBlendColorIndex]; }
  TColor SelectionRectangleBorderColor() const { return fColors[SelectionRectangleBorderColorIndex]; }
  TColor HeaderHotColor() const { return fColors[HeaderHotColorIndex]; }
  TColor SelectionTextColor() const { return fColors[SelectionTextColorIndex]; }

  // Compares all sixteen colours.
  bool operator==(const TVTColorsMutant&) const = default;

 private:
  std::array<TColor, kCount> fColors;
};

// The sides of a node's border, in array order.
enum class TBorderSide { bsTop, bsRight, bsBottom, bsLeft };

// Stores each setting per level (kLevels) and, for borders, per side (kSides), in three node
// states. The constructor and applyPreset fill it, and painting code reads it with per-level
// getters.
class TTreeViewStyler {
 public:
  // Sizes every per-level array and bounds inLevels; the preset tables address levels up to 5
  // directly, so this must not drop below 6.
  static constexpr int kLevels = 6;
  // Must equal the number of TBorderSide values and of side bits used by the presets.
  static constexpr int kSides = 4;

  // Stores the name and fills the per-level arrays with defaults: minimum height 18, solid
  // borders, font "Arial" size 9 and backgrounds from the default colour set.
  explicit TTreeViewStyler(std::string_view aName);

  // The preset of the four stylers the program uses, chosen by name
  // ("Maubrecht", "Oderlin", "Tramwick", "Grundschule"); false for any other
  // name, which leaves the styler as it is.
  bool applyPreset(std::string_view presetName);

  const std::string& name() const { return fName; }
  // The styler's own colour, which preset lines with kStylerColor copy when the preset is applied;
  // later changes do not reach values already copied.
  TColor color() const { return fColor; }
  void setColor(TColor value) { fColor = value; }
  // Changing colours through this reference also changes the out-of-range fallback of the
  // background getters, but not the stored per-level backgrounds.
  TVTColorsMutant& Colors() { return fColors; }
  const TVTColorsMutant& Colors() const { return fColors; }
  void setColors(const TVTColorsMutant& value) { fColors = value; }
  int fixedMainNodeHeight() const { return fFixedMainNodeHeight; }
  void setFixedMainNodeHeight(int value) { fFixedMainNodeHeight = value; }
  // Starts at 0; neither the constructor nor applyPreset changes it.
  TColor defaultFontColor() const { return fDefaultFontColor; }
  void setDefaultFontColor(TColor value) { fDefaultFontColor = value; }
  bool roundCorners() const { return fRoundCorners; }
  void setRoundCorners(bool value) { fRoundCorners = value; }

  // 18 for a level outside 0..5, the same as the constructor's default.
  int getMinNodeHeight(int level) const;
  void setMinNodeHeight(int level, int value);

  // Backgrounds; outside 0..5 the current UnfocusedSelectionColor of Colors.
  TColor getLevelBgColor(int level) const;
  // Ignored outside 0..5, like every per-level setter.
  void setLevelBgColor(int level, TColor value);
  TColor getLevelSelectedBgColor(int level) const;
  void setLevelSelectedBgColor(int level, TColor value);
  TColor getLevelFocusedBgColor(int level) const;
  void setLevelFocusedBgColor(int level, TColor value);

  // Borders by side; outside 0..5 colour 0, style psSolid, width 0.
  TColor getLevelBorderColor(int level, TBorderSide side) const;
  void setLevelBorderColor(int level, TBorderSide side, TColor value);
  TColor getSelectedLevelBorderColor(int level, TBorderSide side) const;
  void setSelectedLevelBorderColor(int level, TBorderSide side, TColor value);
  TColor getFocusedLevelBorderColor(int level, TBorderSide side) const;
  void setFocusedLevelBorderColor(int level, TBorderSide side, TColor value);
  TPenStyle getLevelBorderStyle(int level, TBorderSide side) const;
  void setLevelBorderStyle(int level, TBorderSide side, TPenStyle value);
  // A width of 0 means no line on that side, which the BorderWidthState getters test.
  int getLevelBorderWidth(int level, TBorderSide side) const;
  void setLevelBorderWidth(int level, TBorderSide side, int value);
  int getSelectedLevelBorderWidth(int level, TBorderSide side) const;
  void setSelectedLevelBorderWidth(int level, TBorderSide side, int value);
  int getFocusedLevelBorderWidth(int level, TBorderSide side) const;
  void setFocusedLevelBorderWidth(int level, TBorderSide side, int value);

  // The same per side by name.
  TColor getLevelTopBorderColor(int level) const { return getLevelBorderColor(level, TBorderSide::bsTop); }
  TColor getLevelRightBorderColor(int level) const { return getLevelBorderColor(level, TBorderSide::bsRight); }
  TColor getLevelBottomBorderColor(int level) const { return getLevelBorderColor(level, TBorderSide::bsBottom); }
  TColor getLevelLeftBorderColor(int level) const { return getLevelBorderColor(level, TBorderSide::bsLeft); }
  void setLevelTopBorderColor(int level, TColor v) { setLevelBorderColor(level, TBorderSide::bsTop, v); }
  void setLevelRightBorderColor(int level, TColor v) { setLevelBorderColor(level, TBorderSide::bsRight, v); }
  void setLevelBottomBorderColor(int level, TColor v) { setLevelBorderColor(level, TBorderSide::bsBottom, v); }
  void setLevelLeftBorderColor(int level, TColor v) { setLevelBorderColor(level, TBorderSide::bsLeft, v); }

  TColor getSelectedLevelTopBorderColor(int level) const { return getSelectedLevelBorderColor(level, TBorderSide::bsTop); }
  TColor getSelectedLevelRightBorderColor(int level) const { return getSelectedLevelBorderColor(level, TBorderSide::bsRight); }
  TColor getSelectedLevelBottomBorderColor(int level) const { return getSelectedLevelBorderColor(level, TBorderSide::bsBottom); }
  TColor getSelectedLevelLeftBorderColor(int level) const { return getSelectedLevelBorderColor(level, TBorderSide::bsLeft); }
  void setSelectedLevelTopBorderColor(int level, TColor v) { setSelectedLevelBorderColor(level, TBorderSide::bsTop, v); }
  void setSelectedLevelRightBorderColor(int level, TColor v) { setSelectedLevelBorderColor(level, TBorderSide::bsRight, v); }
  void setSelectedLevelBottomBorderColor(int level, TColor v) { setSelectedLevelBorderColor(level, TBorderSide::bsBottom, v); }
  void setSelectedLevelLeftBorderColor(int level, TColor v) { setSelectedLevelBorderColor(level, TBorderSide::bsLeft, v); }

  TColor getFocusedLevelTopBorderColor(int level) const { return getFocusedLevelBorderColor(level, TBorderSide::bsTop); }
  TColor getFocusedLevelRightBorderColor(int level) const { return getFocusedLevelBorderColor(level, TBorderSide::bsRight); }
  TColor getFocusedLevelBottomBorderColor(int level) const { return getFocusedLevelBorderColor(level, TBorderSide::bsBottom); }
  TColor getFocusedLevelLeftBorderColor(int level) const { return getFocusedLevelBorderColor(level, TBorderSide::bsLeft); }
  void setFocusedLevelTopBorderColor(int level, TColor v) { setFocusedLevelBorderColor(level, TBorderSide::bsTop, v); }
  void setFocusedLevelRightBorderColor(int level, TColor v) { setFocusedLevelBorderColor(level, TBorderSide::bsRight, v); }
  void setFocusedLevelBottomBorderColor(int level, TColor v) { setFocusedLevelBorderColor(level, TBorderSide::bsBottom, v); }
  void setFocusedLevelLeftBorderColor(int level, TColor v) { setFocusedLevelBorderColor(level, TBorderSide::bsLeft, v); }

  TPenStyle getLevelTopBorderStyle(int level) const { return getLevelBorderStyle(level, TBorderSide::bsTop); }
  TPenStyle getLevelRightBorderStyle(int level) const { return getLevelBorderStyle(level, TBorderSide::bsRight); }
  TPenStyle getLevelBottomBorderStyle(int level) const { return getLevelBorderStyle(level, TBorderSide::bsBottom); }
  TPenStyle getLevelLeftBorderStyle(int level) const { return getLevelBorderStyle(level, TBorderSide::bsLeft); }
  void setLevelTopBorderStyle(int level, TPenStyle v) { setLevelBorderStyle(level, TBorderSide::bsTop, v); }
  void setLevelRightBorderStyle(int level, TPenStyle v) { setLevelBorderStyle(level, TBorderSide::bsRight, v); }
  void setLevelBottomBorderStyle(int level, TPenStyle v) { setLevelBorderStyle(level, TBorderSide::bsBottom, v); }
  void setLevelLeftBorderStyle(int level, TPenStyle v) { setLevelBorderStyle(level, TBorderSide::bsLeft, v); }

  int getLevelTopBorderWidth(int level) const { return getLevelBorderWidth(level, TBorderSide::bsTop); }
  int getLevelRightBorderWidth(int level) const { return getLevelBorderWidth(level, TBorderSide::bsRight); }
  int getLevelBottomBorderWidth(int level) const { return getLevelBorderWidth(level, TBorderSide::bsBottom); }
  int getLevelLeftBorderWidth(int level) const { return getLevelBorderWidth(level, TBorderSide::bsLeft); }
  void setLevelTopBorderWidth(int level, int v) { setLevelBorderWidth(level, TBorderSide::bsTop, v); }
  void setLevelRightBorderWidth(int level, int v) { setLevelBorderWidth(level, TBorderSide::bsRight, v); }
  void setLevelBottomBorderWidth(int level, int v) { setLevelBorderWidth(level, TBorderSide::bsBottom, v); }
  void setLevelLeftBorderWidth(int level, int v) { setLevelBorderWidth(level, TBorderSide::bsLeft, v); }

  int getSelectedLevelTopBorderWidth(int level) const { return getSelectedLevelBorderWidth(level, TBorderSide::bsTop); }
  int getSelectedLevelRightBorderWidth(int level) const { return getSelectedLevelBorderWidth(level, TBorderSide::bsRight); }
  int getSelectedLevelBottomBorderWidth(int level) const { return getSelectedLevelBorderWidth(level, TBorderSide::bsBottom); }
  int getSelectedLevelLeftBorderWidth(int level) const { return getSelectedLevelBorderWidth(level, TBorderSide::bsLeft); }
  void setSelectedLevelTopBorderWidth(int level, int v) { setSelectedLevelBorderWidth(level, TBorderSide::bsTop, v); }
  void setSelectedLevelRightBorderWidth(int level, int v) { setSelectedLevelBorderWidth(level, TBorderSide::bsRight, v); }
  void setSelectedLevelBottomBorderWidth(int level, int v) { setSelectedLevelBorderWidth(level, TBorderSide::bsBottom, v); }
  void setSelectedLevelLeftBorderWidth(int level, int v) { setSelectedLevelBorderWidth(level, TBorderSide::bsLeft, v); }

  int getFocusedLevelTopBorderWidth(int level) const { return getFocusedLevelBorderWidth(level, TBorderSide::bsTop); }
  int getFocusedLevelRightBorderWidth(int level) const { return getFocusedLevelBorderWidth(level, TBorderSide::bsRight); }
  int getFocusedLevelBottomBorderWidth(int level) const { return getFocusedLevelBorderWidth(level, TBorderSide::bsBottom); }
  int getFocusedLevelLeftBorderWidth(int level) const { return getFocusedLevelBorderWidth(level, TBorderSide::bsLeft); }
  void setFocusedLevelTopBorderWidth(int level, int v) { setFocusedLevelBorderWidth(level, TBorderSide::bsTop, v); }
  void setFocusedLevelRightBorderWidth(int level, int v) { setFocusedLevelBorderWidth(level, TBorderSide::bsRight, v); }
  void setFocusedLevelBottomBorderWidth(int level, int v) { setFocusedLevelBorderWidth(level, TBorderSide::bsBottom, v); }
  void setFocusedLevelLeftBorderWidth(int level, int v) { setFocusedLevelBorderWidth(level, TBorderSide::bsLeft, v); }

  // The level-0 entries of each side; the setLevel... setters write them.
  TColor topBorderColor() const { return getLevelTopBorderColor(0); }
  TColor rightBorderColor() const { return getLevelRightBorderColor(0); }
  TColor bottomBorderColor() const { return getLevelBottomBorderColor(0); }
  TColor leftBorderColor() const { return getLevelLeftBorderColor(0); }
  TPenStyle topBorderStyle() const { return getLevelTopBorderStyle(0); }
  TPenStyle rightBorderStyle() const { return getLevelRightBorderStyle(0); }
  TPenStyle bottomBorderStyle() const { return getLevelBottomBorderStyle(0); }
  TPenStyle leftBorderStyle() const { return getLevelLeftBorderStyle(0); }
  int topBorderWidth() const { return getLevelTopBorderWidth(0); }
  int rightBorderWidth() const { return getLevelRightBorderWidth(0); }
  int bottomBorderWidth() const { return getLevelBottomBorderWidth(0); }
  int leftBorderWidth() const { return getLevelLeftBorderWidth(0); }

  // Fonts; outside 0..5 "Arial", 9, colour 0, no styles, not important.
  std::string getFontName(int level) const;
  // Affects only the normal state; selected and focused names are set separately.
  void setFontName(int level, std::string_view value);
  int getFontSize(int level) const;
  void setFontSize(int level, int value);
  TColor getFontColor(int level) const;
  void setFontColor(int level, TColor value);
  TFontStyles getFontStyles(int level) const;
  void setFontStyles(int level, TFontStyles value);
  bool getFontImportant(int level) const;
  void setFontImportant(int level, bool value);

  std::string getSelectedFontName(int level) const;
  void setSelectedFontName(int level, std::string_view value);
  int getSelectedFontSize(int level) const;
  void setSelectedFontSize(int level, int value);
  TColor getSelectedFontColor(int level) const;
  void setSelectedFontColor(int level, TColor value);
  TFontStyles getSelectedFontStyles(int level) const;
  void setSelectedFontStyles(int level, TFontStyles value);
  bool getSelectedFontImportant(int level) const;
  void setSelectedFontImportant(int level, bool value);

  // The focused state has no important flag, unlike the normal and selected states.
  std::string getFocusedFontName(int level) const;
  void setFocusedFontName(int level, std::string_view value);
  int getFocusedFontSize(int level) const;
  void setFocusedFontSize(int level, int value);
  TColor getFocusedFontColor(int level) const;
  void setFocusedFontColor(int level, TColor value);
  TFontStyles getFocusedFontStyles(int level) const;
  void setFocusedFontStyles(int level, TFontStyles value);

  // The setters store one level's indent; the getters return the sum of the
  // stored values of levels 0..level (0 for a negative level; levels above 5
  // add nothing).
  void setLevelShrinkLeft(int level, int value);
  // Sum of stored indents for levels 0..level, e.g. stored 0, 5, 5 on levels 0..2 gives 10 for
  // level 2.
  int getLevelShrinkLeft(int level) const;
  void setLevelShrinkRight(int level, int value);
  int getLevelShrinkRight(int level) const;

  // Whether the level draws a border of that state: true when at least one of
  // the level's four widths of the state is non-zero; false outside 0..5.
  bool getBorderWidthState(int level) const;
  bool getSelectedBorderWidthState(int level) const;
  bool getFocusedBorderWidthState(int level) const;

 private:
  // Indexed by level 0..kLevels-1.
  template <typename T>
  using PerLevel = std::array<T, kLevels>;
  // Indexed as [level][side], the side index being the TBorderSide value.
  template <typename T>
  using PerSide = std::array<std::array<T, kSides>, kLevels>;

  std::string fName;
  // Read by applyPreset for kStylerColor, so a preset's Q::Color line changes it before the lines
  // that copy it.
  TColor fColor = clWindow;
  TVTColorsMutant fColors;
  int fFixedMainNodeHeight = 0;
  TColor fDefaultFontColor = 0;
  // Not zero-initialised; the constructor fills every level.
  PerLevel<int> fMinNodeHeight;
  bool fRoundCorners = false;
  PerSide<TColor> fBorderColors{};
  // Zero-initialised, then set to psSolid for every level and side by the constructor.
  PerSide<TPenStyle> fBorderStyles{};
  PerSide<int> fBorderWidths{};
  // Selected and focused borders are drawn with the normal border styles.
  PerSide<TColor> fSelectedBorderColors{};
  PerSide<int> fSelectedBorderWidths{};
  PerSide<TColor> fFocusedBorderColors{};
  PerSide<int> fFocusedBorderWidths{};
  // The three background arrays have no initialiser and are filled from the colour set in the
  // constructor.
  PerLevel<TColor> fBgColors;
  PerLevel<TColor> fSelectedBgColors;
  PerLevel<TColor> fFocusedBgColors;
  // Filled with "Arial" in the constructor; the size arrays are likewise filled with 9.
  PerLevel<std::string> fFontName;
  PerLevel<int> fFontSize;
  PerLevel<TColor> fFontColor{};
  PerLevel<TFontStyles> fFontStyles{};
  PerLevel<bool> fFontImportant{};
  PerLevel<std::string> fSelectedFontName;
  PerLevel<int> fSelectedFontSize;
  PerLevel<TColor> fSelectedFontColor{};
  PerLevel<TFontStyles> fSelectedFontStyles{};
  PerLevel<bool> fSelectedFontImportant{};
  PerLevel<std::string> fFocusedFontName;
  PerLevel<int> fFocusedFontSize;
  PerLevel<TColor> fFocusedFontColor{};
  PerLevel<TFontStyles> fFocusedFontStyles{};
  // Holds each level's own indent; getLevelShrinkLeft and getLevelShrinkRight return running sums
  // of these.
  PerLevel<int> fLevelShrinkLeft{};
  PerLevel<int> fLevelShrinkRight{};
};

}  // namespace catalog
