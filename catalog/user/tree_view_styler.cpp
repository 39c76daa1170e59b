/*
 * Holds the drawing settings of the owner-drawn trees for each level and node state, and fills
 * them from defaults or from one of four constant presets. The constructor fills every per-level
 * array, partly from the sixteen-entry colour set. applyPreset then walks a table of PresetLine
 * records in order and writes each listed quantity over the current state. The accessor templates
 * screen the level with inLevels, so getters fall back to fixed values outside 0..5 and setters do
 * nothing there. The shrink getters instead sum the stored indents of all levels up to the one
 * asked.
 */
#include "catalog/user/tree_view_styler.h"

#include <algorithm>
#include <cstdint>
#include <span>

namespace catalog {

namespace {

// These defaults both fill the arrays in the constructor and act as the out-of-range fallback of
// the matching getters, so changing one changes both.
constexpr int kDefaultMinNodeHeight = 18;
constexpr int kDefaultFontSize = 9;
constexpr const char* kDefaultFontName = "Arial";

// The single range check used by every accessor template; applyPreset does not use it.
bool inLevels(int level) { return level >= 0 && level < TTreeViewStyler::kLevels; }
// TBorderSide values are used directly as array indices, so the enum order fixes the second index
// of every PerSide array.
int side(TBorderSide s) { return static_cast<int>(s); }

// Entries follow the order of TVTColorsMutant::Index, so entry 3 is the FocusedSelectionColor and
// entry 6 the UnfocusedSelectionColor that the constructor uses for backgrounds.
constexpr std::array<TColor, TVTColorsMutant::kCount> kDefaultTreeColors = {
    clBtnShadow, clHighlight, clHighlight, clHighlight, clBtnFace, clBtnShadow, clBtnFace, clBtnFace,
    clWindowText, clHighlight, clBtnFace, clHighlight, clHighlight, clHighlight, clBtnShadow, clHighlightText};

// One line of a preset: a quantity set to one value for a range of levels
// and, for borders, a set of sides.
enum class Q {
  Color, TreeColor, RoundCorners, FixedMainNodeHeight, MinNodeHeight, FontName, FontSize, FontColor,
  SelectedFontColor, FontStyles, SelectedFontStyles, FontImportant, SelectedFontImportant, Bg, SelectedBg,
  FocusedBg, BorderColor, SelectedBorderColor, FocusedBorderColor, BorderStyle, BorderWidth,
  SelectedBorderWidth, FocusedBorderWidth, ShrinkLeft, ShrinkRight
};

// Sides of a border line.
constexpr uint8_t T = 1, R = 2, B = 4, L = 8, ALL = T | R | B | L;
// Value standing for "the styler's colour as it is when the preset is applied".
constexpr int64_t kStylerColor = -1;
// Each style is stored at the bit position of its enumerator, the same encoding stylesFromBits
// decodes.
constexpr int64_t kBold = 1 << static_cast<int>(TFontStyle::fsBold);
constexpr int64_t kItalic = 1 << static_cast<int>(TFontStyle::fsItalic);

// The meaning of value depends on quantity: a colour (or kStylerColor), an int, a 0/1 flag, a pen
// style or a style bit mask.
struct PresetLine {
  Q quantity;
  int from = 0;  // first level, or the colour index for TreeColor
  int to = 0;    // last level
  // Border quantities use this mask; the other quantities ignore it.
  uint8_t sides = 0;
  int64_t value = 0;
  // Read only for Q::FontName; the other lines leave it null.
  const char* text = nullptr;
};

// The four presets. Every quantity not listed keeps the value of a fresh
// styler; the styler's colour comes first because later lines copy it.
constexpr PresetLine kMaubrecht[] = {
    {Q::Color, 0, 0, 0, 0x814422},
    {Q::RoundCorners, 0, 0, 0, 0},
    {Q::FixedMainNodeHeight, 0, 0, 0, 50},
    {Q::FontColor, 0, 0, 0, 0xEEEEEE},
    {Q::SelectedFontColor, 0, 0, 0, 0x111111},
    {Q::Bg, 0, 0, 0, kStylerColor},
    {Q::SelectedBg, 0, 0, 0, 0xFFFFFF},
    {Q::FocusedBg, 0, 0, 0, 0xFFFFFF},
    {Q::BorderColor, 0, 0, T, kStylerColor},
    {Q::SelectedBorderColor, 0, 0, T, 0xFFFFFF},
    {Q::FocusedBorderColor, 0, 0, T, 0xFFFFFF},
    {Q::ShrinkLeft, 0, 3, 0, 10},
    {Q::ShrinkRight, 0, 1, 0, 2},
    {Q::ShrinkRight, 2, 3, 0, 0},
};

// SelectedBorderColor and SelectedBorderWidth here cover levels 0..4 on all sides, while the
// normal border lines touch only the top of level 0.
constexpr PresetLine kOderlin[] = {
    {Q::Color, 0, 0, 0, 0xF5F5F5},
    {Q::RoundCorners, 0, 0, 0, 0},
    {Q::FixedMainNodeHeight, 0, 0, 0, 50},
    {Q::FontColor, 0, 0, 0, 0x585858},
    {Q::SelectedFontColor, 0, 0, 0, 0x404040},
    {Q::Bg, 0, 0, 0, kStylerColor},
    {Q::SelectedBg, 0, 0, 0, 0xFFFFFF},
    {Q::FocusedBg, 0, 0, 0, 0xFFFFFF},
    {Q::BorderColor, 0, 0, T, kStylerColor},
    {Q::SelectedBorderColor, 0, 4, ALL, 0x0000FF},
    {Q::FocusedBorderColor, 0, 0, T, 0x0000FF},
    {Q::BorderWidth, 0, 0, T, 0},
    {Q::SelectedBorderWidth, 0, 4, ALL, 1},
    {Q::ShrinkLeft, 0, 3, 0, 10},
    {Q::ShrinkRight, 0, 0, 0, 10},
    {Q::ShrinkRight, 1, 3, 0, 0},
};

// Several quantities are written again for a narrower range, and the later line wins; for example
// Bg sets level 0 first and then levels 1..2 and level 3 separately. ShrinkLeft and ShrinkRight
// address level 5, the highest index the arrays have.
constexpr PresetLine kTramwick[] = {
    {Q::Color, 0, 0, 0, 0x0089E6},
    {Q::RoundCorners, 0, 0, 0, 1},
    {Q::FixedMainNodeHeight, 0, 0, 0, 0},
    {Q::FontSize, 0, 0, 0, 11},
    {Q::FontColor, 0, 4, 0, 0xFFFFFF},
    {Q::SelectedFontColor, 0, 4, 0, 0},
    {Q::FontStyles, 2, 3, 0, kItalic},
    {Q::SelectedFontStyles, 0, 0, 0, kBold},
    {Q::SelectedFontStyles, 2, 3, 0, kBold},
    {Q::FontImportant, 2, 2, 0, 0},
    {Q::FontImportant, 3, 4, 0, 1},
    {Q::SelectedFontImportant, 2, 4, 0, 1},
    {Q::Bg, 0, 0, 0, 0xEAEAEA},
    {Q::Bg, 1, 2, 0, 0xFFFFFF},
    {Q::Bg, 3, 3, 0, 0xAAAAAA},
    {Q::SelectedBg, 0, 3, 0, kStylerColor},
    {Q::FocusedBg, 0, 3, 0, kStylerColor},
    {Q::BorderColor, 0, 0, ALL, 0x969696},
    {Q::BorderColor, 1, 1, ALL, 0x0089E9},
    {Q::BorderColor, 2, 2, ALL, 0xFFFFFF},
    {Q::BorderColor, 3, 3, ALL, 0},
    {Q::SelectedBorderColor, 0, 3, ALL, 0},
    {Q::FocusedBorderColor, 0, 3, ALL, 0},
    {Q::BorderWidth, 0, 0, ALL, 2},
    {Q::BorderWidth, 1, 1, ALL, 1},
    {Q::BorderWidth, 2, 3, ALL, 0},
    {Q::SelectedBorderWidth, 0, 3, ALL, 1},
    {Q::FocusedBorderWidth, 0, 3, ALL, 1},
    {Q::ShrinkLeft, 0, 0, 0, 0},
    {Q::ShrinkLeft, 1, 5, 0, 5},
    {Q::ShrinkRight, 0, 0, 0, 0},
    {Q::ShrinkRight, 1, 3, 0, 5},
    {Q::ShrinkRight, 4, 5, 0, 0},
};

// The two TreeColor lines put a colour index, not a level, in the from field; FontName, FontSize
// and the other from-0-to-0 lines change level 0 only.
constexpr PresetLine kGrundschule[] = {
    {Q::Color, 0, 0, 0, 0xFAF2E6},
    {Q::TreeColor, TVTColorsMutant::TreeLineColorIndex, 0, 0, 0xFF0000},
    {Q::TreeColor, TVTColorsMutant::FocusedSelectionColorIndex, 0, 0, 0x0000FF},
    {Q::RoundCorners, 0, 0, 0, 0},
    {Q::FixedMainNodeHeight, 0, 0, 0, 0},
    {Q::MinNodeHeight, 0, 0, 0, 30},
    {Q::FontName, 0, 0, 0, 0, "Calibri"},
    {Q::FontSize, 0, 0, 0, 10},
    {Q::FontColor, 0, 0, 0, 0x5E5E5E},
    {Q::SelectedFontColor, 0, 0, 0, 0xB78E51},
    {Q::SelectedFontStyles, 0, 0, 0, kBold},
    {Q::SelectedBg, 0, 0, 0, 0xFAF2E6},
    {Q::BorderColor, 0, 4, B, 0xB78E51},
    {Q::SelectedBorderColor, 0, 4, B, 0xB78E51},
    {Q::BorderStyle, 0, 0, B, static_cast<int64_t>(TPenStyle::psDot)},
    {Q::BorderWidth, 0, 4, B, 1},
    {Q::SelectedBorderWidth, 0, 4, B, 1},
    {Q::ShrinkLeft, 0, 0, 0, 0},
    {Q::ShrinkLeft, 1, 1, 0, 10},
    {Q::ShrinkRight, 0, 0, 0, 0},
};

struct Preset {
  std::string_view name;
  std::span<const PresetLine> lines;
};

// The names are matched exactly, including case, by applyPreset.
constexpr Preset kPresets[] = {
    {"Maubrecht", kMaubrecht}, {"Oderlin", kOderlin}, {"Tramwick", kTramwick}, {"Grundschule", kGrundschule}};

// Only bold, italic, underline and strikeout are decoded; other bits in the mask are ignored. With
// kBold | kItalic both styles are included.
TFontStyles stylesFromBits(int64_t bits) {
  TFontStyles s;
  for (auto f : {TFontStyle::fsBold, TFontStyle::fsItalic, TFontStyle::fsUnderline, TFontStyle::fsStrikeOut}) {
    if (bits & (int64_t{1} << static_cast<int>(f))) s.include(f);
  }
  return s;
}

}  // namespace

// Starts from the fixed default table; a styler's colours change only through setColor, setColors,
// the non-const Colors() or TreeColor preset lines.
TVTColorsMutant::TVTColorsMutant() : fColors(kDefaultTreeColors) {}

TColor TVTColorsMutant::getColor(int index) const {
  // Range checked, unlike the named accessors in the header, which index the array directly.
  return index >= 0 && index < kCount ? fColors[static_cast<std::size_t>(index)] : clNone;
}

void TVTColorsMutant::setColor(int index, TColor value) {
  if (index >= 0 && index < kCount) fColors[static_cast<std::size_t>(index)] = value;
}

// The body runs after all members are built, so fColors already holds the defaults when
// backgrounds are filled from it. Selected and focused backgrounds start from
// FocusedSelectionColor and normal ones from UnfocusedSelectionColor; arrays not filled here keep
// their zero initialisers from the header.
TTreeViewStyler::TTreeViewStyler(std::string_view aName) : fName(aName) {
  fMinNodeHeight.fill(kDefaultMinNodeHeight);
  for (auto& level : fBorderStyles) level.fill(TPenStyle::psSolid);
  for (auto& level : fSelectedBorderColors) level.fill(0x008080);
  fBgColors.fill(fColors.UnfocusedSelectionColor());
  fSelectedBgColors.fill(fColors.FocusedSelectionColor());
  fFocusedBgColors.fill(fColors.FocusedSelectionColor());
  fFontName.fill(kDefaultFontName);
  fFontSize.fill(kDefaultFontSize);
  fSelectedFontName.fill(kDefaultFontName);
  fSelectedFontSize.fill(kDefaultFontSize);
  fFocusedFontName.fill(kDefaultFontName);
  fFocusedFontSize.fill(kDefaultFontSize);
}

// Writes only the quantities the preset lists over the styler's current values; it resets nothing,
// so applying two presets in turn keeps whatever the second does not list.
bool TTreeViewStyler::applyPreset(std::string_view presetName) {
  const Preset* preset = nullptr;
  // Without a break the last match wins, which only matters if two presets share a name.
  for (const Preset& p : kPresets) {
    if (p.name == presetName) preset = &p;
  }
  if (!preset) return false;
  for (const PresetLine& line : preset->lines) {
    // Resolved line by line against fColor as it stands now, so a Q::Color line must come before
    // the lines that use kStylerColor. A literal colour equal to -1 cannot be given in a table.
    const TColor colorValue = line.value == kStylerColor ? fColor : static_cast<TColor>(line.value);
    // Used for heights, sizes, widths and indents; table values are small, so narrowing the 64-bit
    // value keeps them.
    const int intValue = static_cast<int>(line.value);
    const bool boolValue = line.value != 0;
    // Runs over from..to inclusive without a range check, so the tables must keep every level
    // within 0..kLevels-1.
    auto forLevels = [&](auto&& fn) {
      for (int level = line.from; level <= line.to; ++level) fn(static_cast<std::size_t>(level));
    };
    // Writes value into each side whose bit is set in line.sides, for each level of the line. For
    // example sides B over levels 0..4 writes index 2 of levels 0 to 4.
    auto forSides = [&](auto& perSide, auto value) {
      forLevels([&](std::size_t level) {
        for (int s = 0; s < kSides; ++s) {
          if (line.sides & (1 << s)) perSide[level][static_cast<std::size_t>(s)] = value;
        }
      });
    };
    switch (line.quantity) {
      case Q::Color: fColor = colorValue; break;
      // The colour index travels in line.from; setColor ignores an index outside 0..15.
      case Q::TreeColor: fColors.setColor(line.from, colorValue); break;
      case Q::RoundCorners: fRoundCorners = boolValue; break;
      case Q::FixedMainNodeHeight: fFixedMainNodeHeight = intValue; break;
      case Q::MinNodeHeight: forLevels([&](std::size_t l) { fMinNodeHeight[l] = intValue; }); break;
      // Writes the normal font name only; selected and focused names keep their values.
      case Q::FontName: forLevels([&](std::size_t l) { fFontName[l] = line.text; }); break;
      case Q::FontSize: forLevels([&](std::size_t l) { fFontSize[l] = intValue; }); break;
      case Q::FontColor: forLevels([&](std::size_t l) { fFontColor[l] = colorValue; }); break;
      case Q::SelectedFontColor: forLevels([&](std::size_t l) { fSelectedFontColor[l] = colorValue; }); break;
      case Q::FontStyles: forLevels([&](std::size_t l) { fFontStyles[l] = stylesFromBits(line.value); }); break;
      case Q::SelectedFontStyles:
        forLevels([&](std::size_t l) { fSelectedFontStyles[l] = stylesFromBits(line.value); });
        break;
      case Q::FontImportant: forLevels([&](std::size_t l) { fFontImportant[l] = boolValue; }); break;
      case Q::SelectedFontImportant: forLevels([&](std::size_t l) { fSelectedFontImportant[l] = boolValue; }); break;
      case Q::Bg: forLevels([&](std::size_t l) { fBgColors[l] = colorValue; }); break;
      case Q::SelectedBg: forLevels([&](std::size_t l) { fSelectedBgColors[l] = colorValue; }); break;
      case Q::FocusedBg: forLevels([&](std::size_t l) { fFocusedBgColors[l] = colorValue; }); break;
      // Border colours honour kStylerColor like every other colour quantity.
      case Q::BorderColor: forSides(fBorderColors, colorValue); break;
      case Q::SelectedBorderColor: forSides(fSelectedBorderColors, colorValue); break;
      case Q::FocusedBorderColor: forSides(fFocusedBorderColors, colorValue); break;
      // Only the normal border styles are written; the header notes selected and focused borders
      // are drawn with these.
      case Q::BorderStyle: forSides(fBorderStyles, static_cast<TPenStyle>(line.value)); break;
      case Q::BorderWidth: forSides(fBorderWidths, intValue); break;
      case Q::SelectedBorderWidth: forSides(fSelectedBorderWidths, intValue); break;
      case Q::FocusedBorderWidth: forSides(fFocusedBorderWidths, intValue); break;
      // Stores each level's own indent; the getter adds them up.
      case Q::ShrinkLeft: forLevels([&](std::size_t l) { fLevelShrinkLeft[l] = intValue; }); break;
      case Q::ShrinkRight: forLevels([&](std::size_t l) { fLevelShrinkRight[l] = intValue; }); break;
    }
  }
  return true;
}

namespace {

// Returns the stored cell for levels 0..5 and the given fallback otherwise.
template <typename A, typename V>
V levelOr(const A& values, int level, V outside) {
  return inLevels(level) ? values[static_cast<std::size_t>(level)] : outside;
}

template <typename A, typename V>
void setLevel(A& values, int level, V value) {
  if (inLevels(level)) values[static_cast<std::size_t>(level)] = value;
}

// The two-dimensional form for PerSide arrays, indexed by level first and side second.
template <typename A, typename V>
V sideOr(const A& values, int level, TBorderSide s, V outside) {
  return inLevels(level) ? values[static_cast<std::size_t>(level)][static_cast<std::size_t>(side(s))] : outside;
}

template <typename A, typename V>
void setSide(A& values, int level, TBorderSide s, V value) {
  if (inLevels(level)) values[static_cast<std::size_t>(level)][static_cast<std::size_t>(side(s))] = value;
}

// A level draws a border of a state when any of its four widths is non-zero. For example Oderlin's
// selected width 1 on all sides makes levels 0..4 true.
template <typename A>
bool anyWidth(const A& widths, int level) {
  if (!inLevels(level)) return false;
  const auto& w = widths[static_cast<std::size_t>(level)];
  return std::any_of(w.begin(), w.end(), [](int v) { return v != 0; });
}

// Sums levels 0..level with the upper end capped at 5, so a negative level gives 0 and levels
// above 5 give the total. For example Maubrecht's left indent of 10 on levels 0..3 yields 30 for
// level 2 and 40 for levels 3 and above.
template <typename A>
int shrinkSum(const A& values, int level) {
  int sum = 0;
  for (int l = 0; l <= std::min(level, TTreeViewStyler::kLevels - 1); ++l) sum += values[static_cast<std::size_t>(l)];
  return sum;
}

}  // namespace

int TTreeViewStyler::getMinNodeHeight(int level) const { return levelOr(fMinNodeHeight, level, kDefaultMinNodeHeight); }
void TTreeViewStyler::setMinNodeHeight(int level, int value) { setLevel(fMinNodeHeight, level, value); }

// The fallback reads the colour set at call time, so it follows later changes to Colors while the
// stored levels keep their values.
TColor TTreeViewStyler::getLevelBgColor(int level) const {
  return levelOr(fBgColors, level, fColors.UnfocusedSelectionColor());
}
void TTreeViewStyler::setLevelBgColor(int level, TColor value) { setLevel(fBgColors, level, value); }
// Outside 0..5 this also falls back to UnfocusedSelectionColor, although the constructor fills the
// stored cells from FocusedSelectionColor.
TColor TTreeViewStyler::getLevelSelectedBgColor(int level) const {
  return levelOr(fSelectedBgColors, level, fColors.UnfocusedSelectionColor());
}
void TTreeViewStyler::setLevelSelectedBgColor(int level, TColor value) { setLevel(fSelectedBgColors, level, value); }
TColor TTreeViewStyler::getLevelFocusedBgColor(int level) const {
  return levelOr(fFocusedBgColors, level, fColors.UnfocusedSelectionColor());
}
void TTreeViewStyler::setLevelFocusedBgColor(int level, TColor value) { setLevel(fFocusedBgColors, level, value); }

// Fallbacks for all border getters match the zero initialisers of the PerSide arrays, except the
// styles, which fall back to psSolid like the constructor's fill.
TColor TTreeViewStyler::getLevelBorderColor(int level, TBorderSide s) const { return sideOr(fBorderColors, level, s, TColor{0}); }
void TTreeViewStyler::setLevelBorderColor(int level, TBorderSide s, TColor v) { setSide(fBorderColors, level, s, v); }
TColor TTreeViewStyler::getSelectedLevelBorderColor(int level, TBorderSide s) const {
  return sideOr(fSelectedBorderColors, level, s, TColor{0});
}
void TTreeViewStyler::setSelectedLevelBorderColor(int level, TBorderSide s, TColor v) {
  setSide(fSelectedBorderColors, level, s, v);
}
TColor TTreeViewStyler::getFocusedLevelBorderColor(int level, TBorderSide s) const {
  return sideOr(fFocusedBorderColors, level, s, TColor{0});
}
void TTreeViewStyler::setFocusedLevelBorderColor(int level, TBorderSide s, TColor v) {
  setSide(fFocusedBorderColors, level, s, v);
}
TPenStyle TTreeViewStyler::getLevelBorderStyle(int level, TBorderSide s) const {
  return sideOr(fBorderStyles, level, s, TPenStyle::psSolid);
}
void TTreeViewStyler::setLevelBorderStyle(int level, TBorderSide s, TPenStyle v) { setSide(fBorderStyles, level, s, v); }
int TTreeViewStyler::getLevelBorderWidth(int level, TBorderSide s) const { return sideOr(fBorderWidths, level, s, 0); }
void TTreeViewStyler::setLevelBorderWidth(int level, TBorderSide s, int v) { setSide(fBorderWidths, level, s, v); }
int TTreeViewStyler::getSelectedLevelBorderWidth(int level, TBorderSide s) const {
  return sideOr(fSelectedBorderWidths, level, s, 0);
}
void TTreeViewStyler::setSelectedLevelBorderWidth(int level, TBorderSide s, int v) {
  setSide(fSelectedBorderWidths, level, s, v);
}
int TTreeViewStyler::getFocusedLevelBorderWidth(int level, TBorderSide s) const {
  return sideOr(fFocusedBorderWidths, level, s, 0);
}
void TTreeViewStyler::setFocusedLevelBorderWidth(int level, TBorderSide s, int v) {
  setSide(fFocusedBorderWidths, level, s, v);
}

// The fallback is built as a new string on each call because the getter returns by value.
std::string TTreeViewStyler::getFontName(int level) const { return levelOr(fFontName, level, std::string(kDefaultFontName)); }
// The view is copied into an owned string, so the caller's buffer need not outlive the call.
void TTreeViewStyler::setFontName(int level, std::string_view v) { setLevel(fFontName, level, std::string(v)); }
int TTreeViewStyler::getFontSize(int level) const { return levelOr(fFontSize, level, kDefaultFontSize); }
void TTreeViewStyler::setFontSize(int level, int v) { setLevel(fFontSize, level, v); }
TColor TTreeViewStyler::getFontColor(int level) const { return levelOr(fFontColor, level, TColor{0}); }
void TTreeViewStyler::setFontColor(int level, TColor v) { setLevel(fFontColor, level, v); }
TFontStyles TTreeViewStyler::getFontStyles(int level) const { return levelOr(fFontStyles, level, TFontStyles{}); }
void TTreeViewStyler::setFontStyles(int level, TFontStyles v) { setLevel(fFontStyles, level, v); }
bool TTreeViewStyler::getFontImportant(int level) const { return levelOr(fFontImportant, level, false); }
void TTreeViewStyler::setFontImportant(int level, bool v) { setLevel(fFontImportant, level, v); }

std::string TTreeViewStyler::getSelectedFontName(int level) const {
  return levelOr(fSelectedFontName, level, std::string(kDefaultFontName));
}
void TTreeViewStyler::setSelectedFontName(int level, std::string_view v) { setLevel(fSelectedFontName, level, std::string(v)); }
int TTreeViewStyler::getSelectedFontSize(int level) const { return levelOr(fSelectedFontSize, level, kDefaultFontSize); }
void TTreeViewStyler::setSelectedFontSize(int level, int v) { setLevel(fSelectedFontSize, level, v); }
TColor TTreeViewStyler::getSelectedFontColor(int level) const { return levelOr(fSelectedFontColor, level, TColor{0}); }
void TTreeViewStyler::setSelectedFontColor(int level, TColor v) { setLevel(fSelectedFontColor, level, v); }
TFontStyles TTreeViewStyler::getSelectedFontStyles(int level) const {
  return levelOr(fSelectedFontStyles, level, TFontStyles{});
}
void TTreeViewStyler::setSelectedFontStyles(int level, TFontStyles v) { setLevel(fSelectedFontStyles, level, v); }
bool TTreeViewStyler::getSelectedFontImportant(int level) const { return levelOr(fSelectedFontImportant, level, false); }
void TTreeViewStyler::setSelectedFontImportant(int level, bool v) { setLevel(fSelectedFontImportant, level, v); }

std::string TTreeViewStyler::getFocusedFontName(int level) const {
  return levelOr(fFocusedFontName, level, std::string(kDefaultFontName));
}
void TTreeViewStyler::setFocusedFontName(int level, std::string_view v) { setLevel(fFocusedFontName, level, std::string(v)); }
int TTreeViewStyler::getFocusedFontSize(int level) const { return levelOr(fFocusedFontSize, level, kDefaultFontSize); }
void TTreeViewStyler::setFocusedFontSize(int level, int v) { setLevel(fFocusedFontSize, level, v); }
TColor TTreeViewStyler::getFocusedFontColor(int level) const { return levelOr(fFocusedFontColor, level, TColor{0}); }
void TTreeViewStyler::setFocusedFontColor(int level, TColor v) { setLevel(fFocusedFontColor, level, v); }
TFontStyles TTreeViewStyler::getFocusedFontStyles(int level) const {
  return levelOr(fFocusedFontStyles, level, TFontStyles{});
}
void TTreeViewStyler::setFocusedFontStyles(int level, TFontStyles v) { setLevel(fFocusedFontStyles, level, v); }

// A level outside 0..5 is ignored, so it never counts towards a sum.
void TTreeViewStyler::setLevelShrinkLeft(int level, int value) { setLevel(fLevelShrinkLeft, level, value); }
int TTreeViewStyler::getLevelShrinkLeft(int level) const { return shrinkSum(fLevelShrinkLeft, level); }
void TTreeViewStyler::setLevelShrinkRight(int level, int value) { setLevel(fLevelShrinkRight, level, value); }
int TTreeViewStyler::getLevelShrinkRight(int level) const { return shrinkSum(fLevelShrinkRight, level); }

// Outside 0..5 anyWidth returns false, so no border is drawn there.
bool TTreeViewStyler::getBorderWidthState(int level) const { return anyWidth(fBorderWidths, level); }
bool TTreeViewStyler::getSelectedBorderWidthState(int level) const { return anyWidth(fSelectedBorderWidths, level); }
bool TTreeViewStyler::getFocusedBorderWidthState(int level) const { return anyWidth(fFocusedBorderWidths, level); }

}  // namespace catalog
