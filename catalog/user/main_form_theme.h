// The look of the main window for the layout of the open title: colours of
// the menu, tool bar, tab bars, page-preview panel, chapter tree, grids,
// page track bar and materials panel, a few positions and sizes, and the
// offsets by which the user interface picks the imprint variant of its
// bitmaps and strings.
//
// The program configuration owns the one theme and writes a layout's values
// into it (applyLayout); a layout leaves the fields it does not list as they
// were, so the theme keeps what an earlier layout wrote. The user interface
// reads the fields.
#pragma once

#include <string>

#include "catalog/base/catalog_types.h"
#include "catalog/base/graphics_types.h"

namespace catalog {

class TMFTheme {
 public:
  // The layouts that carry theme values: 1; 2 and 3; 5; 10.
  enum class TThemeColumn { tcLayout1, tcLayout2And3, tcLayout5, tcLayout10 };

  explicit TMFTheme(TVendorID aVendor);

  // Writes the values that the column lists; every other field stays.
  void applyLayout(TThemeColumn column);

  TVendorID fVendor;
  int fGrapicResourceOffset{};
  int fStringResourceOffset{};
  TColor fMenuBackgroundColor{};
  TColor fMenuBackgroundColorTo{};
  TColor fMenuIconBarColor{};
  TColor fMenuIconBarColorTo{};
  TColor fMenuRootItemColor{};
  TColor fMenuRootItemFontColor{};
  TColor fMenuRootItemHoverColor{};
  TColor fMenuRootItemHoverTextColor{};
  TColor fMenuRootItemSelectedBorderColor{};
  TColor fMenuRootItemSelectedColor{};
  TColor fMenuRootItemSelectedColorTo{};
  TColor fMenuRootItemSelectedTextColor{};
  TColor fMenuSelectedItemBorderColor{};
  TColor fMenuSelectedItemColor{};
  TColor fMenuSelectedItemFontColor{};
  TFontStyles fMenuSelectedItemFontStyles{};
  TColor fMFToolbarBackgroundColor{};
  TColor fMFToolbarBackgroundColorTo{};
  TColor fMFToolbarBackgroundColorMirror{};
  TColor fMFToolbarBackgroundColorMirrorTo{};
  bool fMFToolbarStylerUseBGImg{};
  int fMFToolbarNaviLeft{};
  TRect fMFToolbarEdtGoToRect{};
  int fMFToolbarAnsichtLeft{};
  int fMFToolbarImgLogoLeft{};
  TRect fMFToolbarEdtSchnellSucheRect{};
  int fMFToolbarImgSucheLeft{};
  bool fmfToolbarImgSucheVisible{};
  bool fmfImgLogoVisible{};
  bool fmfImgLogoTransparent{};
  TColor fmfImgLogoTransparentColor{};
  int fmfImgLogoMarginTop{};
  TColor fMFTabLBackgroundColor{};
  TColor fMFTabLActiveFontColor{};
  TColor fMFTabLInactiveFontColor{};
  std::string fmfTabLActiveFontName;
  std::string fmfTabLInactiveFontName;
  bool fMFTabLUseCaptions{};
  int fMFTabLTabOverlap{};
  int fMFTabLLowerActive{};
  int fMFTabLTabTopMagin{};
  int fMFTabLActiveFontSize{};
  int fmfTabLInactiveFontSize{};
  TColor fmfBuchTitelActiveFontColor{};
  TColor fmfBuchTitelInactiveFontColor{};
  bool fmfZungeTitelUseBGImg{};
  bool fmfZungeTitelShow{};
  TColor fmfShaderFromColor{};
  TColor fmfShaderToColor{};
  TRect fmfShaderRect{};
  TColor fMFTabRBackgroundColor{};
  TColor fMFTabRInactiveFontColor{};
  std::string fMFTabRInactiveFontName;
  int fmfTabRInactiveFontSize{};
  bool fMFTabRUseCaptions{};
  int fMFTabRTabOverlap{};
  int fMFTabRLowerActive{};
  int fMFTabRTabMaginTop{};
  int fmfTabRTabMaginLeft{};
  int fmfTabRTabMaginRight{};
  std::string fMFTabRActiveFontName;
  int fMFTabRActiveFontSize{};
  TColor fMFTabRActiveFontColor{};
  bool fmfTabRTabSplitLine{};
  TColor fmfTabRTabsheetBorderColor{};
  bool fipRoundEges{};
  int fipBorderLineWidth{};
  TColor fipBorderColor{};
  int fipRounding{};
  bool ftvShowBackground{};
  bool ftvFixedBackground{};
  bool ftvButtonTransparent{};
  int ftvFixedMainEntryHeight{};
  TColor fTVBackColor{};
  TColor fTVFocusedSelectionColor{};
  bool fTVFocusWithBorder{};
  bool fTVFocusRoundBorders{};
  int fTVFocusedSelectionWidth{};
  TColor fTVFocusedSelectionBorderTopColor{};
  TColor fTVFocusedSelectionBorderLeftColor{};
  TColor fTVFocusedSelectionBorderBottomColor{};
  TColor fTVFocusedSelectionBorderRightColor{};
  TColor fTVUnfocusedSelectionColor{};
  TColor fTVUnfocusedSelectionBorderTopColor{};
  TColor fTVUnfocusedSelectionBorderLeftColor{};
  TColor fTVUnfocusedSelectionBorderBottomColor{};
  TColor fTVUnfocusedSelectionBorderRightColor{};
  bool ftvUseScrollButtons{};
  bool ftvUseHierarchicalColorScheme{};
  std::string fTVNPFontName;
  int fTVNPFontSize{};
  TColor fTVNPTreeLineColor{};
  bool fGraphicGridBorder{};
  bool fGraphicGridGridLines{};
  TColor fGraphicGridSelectedColor{};
  TColor fGraphicGridSelectedColorTo{};
  bool fTextGridBorder{};
  TColor fTextGridSelectedColor{};
  TColor fTextGridSelectedColorTo{};
  TColor fTextGridHotColor{};
  TColor fTextGridHotColorTo{};
  TColor fMFTrackBarColor{};
  TColor fMFTrackBarColorTo{};
  bool fMFTrackBarButtons{};
  TColor fMFTrackBarSliderColor{};
  TColor fMFTrackBarSliderColorTo{};
  TColor fMFTrackBarSliderColorCompleted{};
  TColor fMFTrackBarSliderColorCompletedTo{};
  TColor fMFTrackBarSliderBorderColor{};
  bool fMFTrackBarTickmarks{};
  TColor fMatPanelColor{};
  TColor fMatPanelColorTo{};
  TColor fMatPanelColorMirror{};
  TColor fMatPanelColorMirrorTo{};

  int graphicResourceOffset() const { return fGrapicResourceOffset; }
  int stringResourceOffset() const { return fStringResourceOffset; }
};

}  // namespace catalog
