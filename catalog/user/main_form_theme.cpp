/*
 * Sets the many look-and-feel fields of TMFTheme from tables instead of one assignment per field.
 * Each row pairs a pointer to a TMFTheme member with five values. The constructor writes column 0,
 * and applyLayout writes table column v + 1 for a TThemeColumn of value v. A row value of kKeep
 * (or nullopt for rectangles and font styles) leaves the field untouched, so a layout only
 * overrides what it names and keeps whatever the constructor or an earlier layout put there. Font
 * names are not in the tables; only the constructor sets them.
 */
#include "catalog/user/main_form_theme.h"

#include <array>
#include <climits>
#include <optional>

namespace catalog {

namespace {

// Columns of the tables: the value after construction, then the values that
// layouts 1, 2 and 3, 5 and 10 write. kKeep (and nullopt) leaves the field
// as it is.
constexpr int kColumns = 5;
// kKeep is the most negative int64_t; a row value equal to it is skipped, so it can never be
// written as a color, number or flag.
constexpr int64_t kKeep = INT64_MIN;
// Flags are stored as int64_t so they share Row with colors and numbers; applyColumn turns any
// nonzero value into true.
constexpr int64_t kNo = 0, kYes = 1;

// The field is a pointer to member, written through theme.*row.field. std::array fills missing
// initializers with 0, so a row given fewer than kColumns values writes 0 (or false) in the
// missing columns instead of keeping the field.
template <typename T>
struct Row {
  T TMFTheme::*field;
  std::array<int64_t, kColumns> values;
};

// A rectangle cannot hold the kKeep sentinel, so each value is optional and an empty one keeps the
// field; missing initializers here become nullopt and also keep.
struct RectRow {
  TRect TMFTheme::*field;
  std::array<std::optional<TRect>, kColumns> values;
};

constexpr int64_t K = kKeep;

// Example: fTextGridSelectedColor is 0xFFCCBB after construction, and a layout of value 3 reads
// column 4 and sets 0xE4D0B7. fMenuBackgroundColor has K in column 4, so the same call keeps
// 0xF8F8F8 on a fresh theme but keeps 0xFFFFFF after a layout of value 2.
constexpr Row<TColor> kColors[] = {
    {&TMFTheme::fMenuBackgroundColor, {0xF8F8F8, 0xF8F8F8, 0xF8F8F8, 0xFFFFFF, K}},
    {&TMFTheme::fMenuBackgroundColorTo, {0xF8F8F8, 0xF8F8F8, 0xF8F8F8, 0xFFFFFF, K}},
    {&TMFTheme::fMenuIconBarColor, {0x814422, 0x814422, 0xBEBEBE, 0xFFFFFF, K}},
    {&TMFTheme::fMenuIconBarColorTo, {0x814422, 0x814422, 0x888888, 0xDBDBDB, K}},
    {&TMFTheme::fMenuRootItemColor, {0x814422, K, 0xDBDBDB, 0xDBDBDB, K}},
    {&TMFTheme::fMenuRootItemFontColor, {0xFFFFFF, K, 0x000000, 0x000000, K}},
    {&TMFTheme::fMenuRootItemHoverColor, {0xB4774D, K, 0x2900DE, 0x0189E7, K}},
    {&TMFTheme::fMenuRootItemHoverTextColor, {0xFFFFFF, K, 0xFFFFFF, 0xFFFFFF, K}},
    {&TMFTheme::fMenuRootItemSelectedBorderColor, {0x947C7C, K, 0xBEBEBE, 0xBEBEBE, K}},
    {&TMFTheme::fMenuRootItemSelectedColor, {0xB4774D, K, 0x2900DE, 0x0189E7, K}},
    {&TMFTheme::fMenuRootItemSelectedColorTo, {0xB4774D, K, clNone, clNone, K}},
    {&TMFTheme::fMenuRootItemSelectedTextColor, {0xFFFFFF, K, 0xFFFFFF, 0xFFFFFF, K}},
    {&TMFTheme::fMenuSelectedItemBorderColor, {0xC8D0D4, K, 0xBEBEBE, 0x000000, K}},
    {&TMFTheme::fMenuSelectedItemColor, {0xB4774D, K, 0x2900DE, 0xBDD8F1, K}},
    {&TMFTheme::fMenuSelectedItemFontColor, {0xFFFFFF, K, 0xFFFFFF, 0x444444, K}},
    {&TMFTheme::fMFToolbarBackgroundColor, {0xFFFFFF, 0xF8EBE9, 0xDBDBDB, 0xDBDBDB, K}},
    {&TMFTheme::fMFToolbarBackgroundColorTo, {0xFFFFFF, 0xF8EBE9, 0xFFFFFF, 0xFFFFFF, K}},
    {&TMFTheme::fMFToolbarBackgroundColorMirror, {clNone, 0xF8EBE9, 0xFFFFFF, clNone, K}},
    {&TMFTheme::fMFToolbarBackgroundColorMirrorTo, {clNone, 0xF8EBE9, 0xDBDBDB, clNone, K}},
    {&TMFTheme::fmfImgLogoTransparentColor, {0xFFFFFF, K, K, K, K}},
    {&TMFTheme::fMFTabLBackgroundColor, {0xFFFFFF, 0xF8EBE9, 0xDBDBDB, 0xFFFFFF, K}},
    {&TMFTheme::fMFTabLActiveFontColor, {0x000000, 0xFFFFFF, 0x595959, 0x000000, K}},
    {&TMFTheme::fMFTabLInactiveFontColor, {0x808080, 0xE8E8E8, 0x595959, 0x000000, K}},
    {&TMFTheme::fmfBuchTitelActiveFontColor, {0x000000, 0x000000, 0x000000, 0xFFFFFF, K}},
    {&TMFTheme::fmfBuchTitelInactiveFontColor, {0xFFFFFF, 0xFFFFFF, 0x000000, 0xFFFFFF, K}},
    {&TMFTheme::fmfShaderFromColor, {0x00FFFF, 0x00FFFF, 0xF5F5F5, 0xF5F5F5, K}},
    {&TMFTheme::fmfShaderToColor, {0xF0FBFF, 0xF0FBFF, 0xF5F5F5, 0xF5F5F5, K}},
    {&TMFTheme::fMFTabRBackgroundColor, {0xFFFFFF, 0xF8EBE9, 0xDBDBDB, 0xFFFFFF, K}},
    {&TMFTheme::fMFTabRInactiveFontColor, {0x808080, 0xBA9B86, 0x595959, 0x000000, K}},
    {&TMFTheme::fMFTabRActiveFontColor, {0x000000, 0x915823, 0xFFFFFF, 0x000000, K}},
    {&TMFTheme::fmfTabRTabsheetBorderColor, {0xFFFFFF, K, K, 0xFFFFFF, K}},
    {&TMFTheme::fipBorderColor, {0xC0C0C0, K, K, 0x000000, K}},
    {&TMFTheme::fTVBackColor, {0xFFFFFF, K, K, K, K}},
    {&TMFTheme::fTVFocusedSelectionColor, {0xFF0000, K, K, K, K}},
    {&TMFTheme::fTVFocusedSelectionBorderTopColor, {0x808080, K, K, K, K}},
    {&TMFTheme::fTVFocusedSelectionBorderLeftColor, {0x808080, K, K, K, K}},
    {&TMFTheme::fTVFocusedSelectionBorderBottomColor, {0x808080, K, K, K, K}},
    {&TMFTheme::fTVFocusedSelectionBorderRightColor, {0x808080, K, K, K, K}},
    {&TMFTheme::fTVUnfocusedSelectionColor, {0xC0C0C0, K, K, K, K}},
    {&TMFTheme::fTVUnfocusedSelectionBorderTopColor, {0x808080, K, K, K, K}},
    {&TMFTheme::fTVUnfocusedSelectionBorderLeftColor, {0x808080, K, K, K, K}},
    {&TMFTheme::fTVUnfocusedSelectionBorderBottomColor, {0x808080, K, K, K, K}},
    {&TMFTheme::fTVUnfocusedSelectionBorderRightColor, {0x808080, K, K, K, K}},
    {&TMFTheme::fTVNPTreeLineColor, {0xFFFFFF, 0x00FFFF, 0x1100D6, 0x1100D6, K}},
    {&TMFTheme::fGraphicGridSelectedColor, {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, K}},
    {&TMFTheme::fGraphicGridSelectedColorTo, {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, K}},
    {&TMFTheme::fTextGridSelectedColor, {0xFFCCBB, 0xF8EBE9, 0xF5F5F5, 0xBDD8F1, 0xE4D0B7}},
    {&TMFTheme::fTextGridSelectedColorTo, {0xFFF8EE, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF}},
    {&TMFTheme::fTextGridHotColor, {0, 0xFFFFFF, 0xFFFFFF, 0xF5F5F5, 0xEBEBEB}},
    {&TMFTheme::fTextGridHotColorTo, {0, 0xFFFFFF, 0xFFFFFF, 0xF5F5F5, 0xEBEBEB}},
    {&TMFTheme::fMFTrackBarColor, {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xE4D0B7}},
    {&TMFTheme::fMFTrackBarColorTo, {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xE4D0B7}},
    {&TMFTheme::fMFTrackBarSliderColor, {0x0000FF, 0xCDB1A6, 0xFFFFFF, 0xFFFFFF, 0xE4D0B7}},
    {&TMFTheme::fMFTrackBarSliderColorTo, {0xFF0000, 0xFFFFFF, 0xDBDBDB, 0xFFFFFF, 0xE4D0B7}},
    {&TMFTheme::fMFTrackBarSliderColorCompleted, {0x00FFFF, 0xCDB1A6, 0xDBDBDB, 0xFFFFFF, 0xE4D0B7}},
    {&TMFTheme::fMFTrackBarSliderColorCompletedTo, {0x00FF00, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xE4D0B7}},
    {&TMFTheme::fMFTrackBarSliderBorderColor, {0xF0CAA6, 0x532712, 0x888888, 0xC0C0C0, 0xA68B63}},
    {&TMFTheme::fMatPanelColor, {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xEBEBEB}},
    {&TMFTheme::fMatPanelColorTo, {clNone, clNone, clNone, clNone, clNone}},
    {&TMFTheme::fMatPanelColorMirror, {clNone, clNone, clNone, clNone, clNone}},
    {&TMFTheme::fMatPanelColorMirrorTo, {clNone, clNone, clNone, clNone, clNone}},
};

// Unlike most rows, the two resource offsets are given in every column, so column 4 sets them back
// to 0 after a layout that set 10000 or 20000.
constexpr Row<int> kInts[] = {
    {&TMFTheme::fGrapicResourceOffset, {0, 0, 10000, 20000, 0}},
    {&TMFTheme::fStringResourceOffset, {0, 0, 10000, 20000, 0}},
    {&TMFTheme::fMFToolbarNaviLeft, {644, 644, 644, 335, K}},
    {&TMFTheme::fMFToolbarAnsichtLeft, {520, 520, 520, 500, K}},
    {&TMFTheme::fMFToolbarImgLogoLeft, {180, 180, 180, 860, K}},
    {&TMFTheme::fMFToolbarImgSucheLeft, {200, 200, 200, 735, K}},
    {&TMFTheme::fmfImgLogoMarginTop, {0, K, K, 11, K}},
    {&TMFTheme::fMFTabLTabOverlap, {10, K, K, 10, K}},
    {&TMFTheme::fMFTabLLowerActive, {3, K, K, K, K}},
    {&TMFTheme::fMFTabLTabTopMagin, {12, K, K, K, K}},
    {&TMFTheme::fMFTabLActiveFontSize, {11, K, K, K, K}},
    {&TMFTheme::fmfTabLInactiveFontSize, {10, K, K, K, K}},
    {&TMFTheme::fmfTabRInactiveFontSize, {10, 10, 10, K, K}},
    {&TMFTheme::fMFTabRTabOverlap, {10, 10, 10, 0, K}},
    {&TMFTheme::fMFTabRLowerActive, {3, 3, 3, 0, K}},
    {&TMFTheme::fMFTabRTabMaginTop, {12, 12, 12, 4, K}},
    {&TMFTheme::fmfTabRTabMaginLeft, {20, 20, 20, 5, K}},
    {&TMFTheme::fmfTabRTabMaginRight, {20, 20, 20, 10, K}},
    {&TMFTheme::fMFTabRActiveFontSize, {11, 11, 11, 10, K}},
    {&TMFTheme::fipBorderLineWidth, {1, K, K, 1, K}},
    {&TMFTheme::fipRounding, {2, K, K, 8, K}},
    {&TMFTheme::ftvFixedMainEntryHeight, {50, K, K, K, K}},
    {&TMFTheme::fTVFocusedSelectionWidth, {0, 0, 270, 0, K}},
    {&TMFTheme::fTVNPFontSize, {11, K, K, K, K}},
};

// kYes and kNo become true and false; K keeps the flag. Rows with values in every column, such as
// ftvShowBackground, are set again by each layout.
constexpr Row<bool> kBools[] = {
    {&TMFTheme::fMFToolbarStylerUseBGImg, {kNo, kNo, kYes, kNo, K}},
    {&TMFTheme::fmfToolbarImgSucheVisible, {kYes, K, K, kNo, K}},
    {&TMFTheme::fmfImgLogoVisible, {kNo, kNo, kNo, kYes, K}},
    {&TMFTheme::fmfImgLogoTransparent, {kYes, K, K, kYes, K}},
    {&TMFTheme::fMFTabLUseCaptions, {kYes, K, K, kNo, K}},
    {&TMFTheme::fmfZungeTitelUseBGImg, {kNo, kNo, kNo, kNo, K}},
    {&TMFTheme::fmfZungeTitelShow, {kYes, K, K, kNo, K}},
    {&TMFTheme::fMFTabRUseCaptions, {kYes, K, K, kYes, K}},
    {&TMFTheme::fmfTabRTabSplitLine, {kNo, K, K, kYes, K}},
    {&TMFTheme::fipRoundEges, {kNo, K, K, kYes, K}},
    {&TMFTheme::ftvShowBackground, {kNo, kNo, kNo, kNo, kNo}},
    {&TMFTheme::ftvFixedBackground, {kYes, K, K, kYes, kYes}},
    {&TMFTheme::ftvButtonTransparent, {kNo, kNo, kNo, kYes, kYes}},
    {&TMFTheme::fTVFocusWithBorder, {kYes, K, K, K, K}},
    {&TMFTheme::fTVFocusRoundBorders, {kNo, K, K, K, K}},
    {&TMFTheme::ftvUseScrollButtons, {kYes, kYes, kYes, kNo, K}},
    {&TMFTheme::ftvUseHierarchicalColorScheme, {kNo, kNo, kNo, kYes, kNo}},
    {&TMFTheme::fGraphicGridBorder, {kYes, K, K, K, K}},
    {&TMFTheme::fGraphicGridGridLines, {kNo, K, K, K, K}},
    {&TMFTheme::fTextGridBorder, {kYes, K, K, K, K}},
    {&TMFTheme::fMFTrackBarButtons, {kYes, kYes, kYes, kNo, kYes}},
    {&TMFTheme::fMFTrackBarTickmarks, {kNo, kNo, kNo, kNo, kNo}},
};

// An empty optional: the rectangle rows use it where the integer tables use K.
constexpr std::optional<TRect> kKeepRect;
constexpr TRect kGoToRect{336, 11, 500, 41};
constexpr TRect kSearchRect{30, 16, 310, 36};
constexpr TRect kShaderRect{12, 95, 337, 97};

const RectRow kRects[] = {
    {&TMFTheme::fMFToolbarEdtGoToRect, {TRect{760, 11, 810, 31}, kGoToRect, kGoToRect, TRect{420, 9, 470, 33}, kKeepRect}},
    {&TMFTheme::fMFToolbarEdtSchnellSucheRect,
     {TRect{240, 11, 460, 31}, kSearchRect, kSearchRect, TRect{515, 9, 765, 33}, kKeepRect}},
    {&TMFTheme::fmfShaderRect, {kShaderRect, kShaderRect, kShaderRect, TRect{12, 129, 337, 133}, kKeepRect}},
};

// Same scheme as RectRow for font style sets: a column given as nullopt keeps the field's styles.
struct StylesRow {
  TFontStyles TMFTheme::*field;
  std::array<std::optional<TFontStyles>, kColumns> values;
};

// Construction leaves the selected menu item with no style; a layout of value 2 makes it bold, and
// the other layouts keep what it has.
const StylesRow kStyles[] = {
    {&TMFTheme::fMenuSelectedItemFontStyles,
     {TFontStyles{}, std::nullopt, std::nullopt, TFontStyles{TFontStyle::fsBold}, std::nullopt}},
};

// Set to "Arial" by the constructor only; no layout column changes a font name.
std::string TMFTheme::*const kFontNames[] = {&TMFTheme::fmfTabLActiveFontName, &TMFTheme::fmfTabLInactiveFontName,
                                             &TMFTheme::fMFTabRInactiveFontName, &TMFTheme::fMFTabRActiveFontName,
                                             &TMFTheme::fTVNPFontName};

// Writes table column `column` to every field of every table, in the order colors, numbers, flags,
// rectangles, styles. column must be below kColumns, since std::array's operator[] does not check
// it.
void applyColumn(TMFTheme& theme, std::size_t column) {
  for (const auto& row : kColors) {
    if (row.values[column] != kKeep) theme.*row.field = static_cast<TColor>(row.values[column]);
  }
  for (const auto& row : kInts) {
    if (row.values[column] != kKeep) theme.*row.field = static_cast<int>(row.values[column]);
  }
  for (const auto& row : kBools) {
    if (row.values[column] != kKeep) theme.*row.field = row.values[column] != 0;
  }
  for (const auto& row : kRects) {
    if (row.values[column]) theme.*row.field = *row.values[column];
  }
  for (const auto& row : kStyles) {
    if (row.values[column]) theme.*row.field = *row.values[column];
  }
}

}  // namespace

// No row has kKeep or nullopt in column 0, so this call gives every table field a value and the
// theme starts fully set.
TMFTheme::TMFTheme(TVendorID aVendor) : fVendor(aVendor) {
  applyColumn(*this, 0);
  for (auto field : kFontNames) this->*field = "Arial";
}

// A TThemeColumn of value v reads table column v + 1, skipping the construction column; the value
// must be 0 to 3. Nothing is reset first, so applying two layouts in a row can differ from
// applying only the second.
void TMFTheme::applyLayout(TThemeColumn column) { applyColumn(*this, static_cast<std::size_t>(column) + 1); }

}  // namespace catalog
