/*
 * Checks the values a theme is created with and how the layout columns stack on top of them. Each
 * table case builds a fresh theme, applies its columns in the given order and reads one field.
 * This shows both what a column writes and what it leaves from creation or from an earlier column.
 */
#include "catalog/user/main_form_theme.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace catalog {
namespace {

using Column = TMFTheme::TThemeColumn;

// A newly built theme keeps the vendor it was given and starts with both resource offsets at zero.
// It also starts with some non-zero values, such as the go-to rectangle, the "Arial" font names
// and the 50-pixel main entry height, and with an empty set of menu font styles.
TEST(MainFormThemeTest, CreateValues) {
  const TMFTheme t(TVendorID::veOderlin);
  EXPECT_EQ(t.fVendor, TVendorID::veOderlin);
  EXPECT_EQ(t.fGrapicResourceOffset, 0);
  EXPECT_EQ(t.fStringResourceOffset, 0);
  EXPECT_EQ(t.fMFToolbarEdtGoToRect, (TRect{760, 11, 810, 31}));
  EXPECT_EQ(t.fTVFocusedSelectionWidth, 0);
  EXPECT_EQ(t.fMFToolbarBackgroundColorMirror, clNone);
  EXPECT_EQ(t.fTextGridHotColor, 0u);
  EXPECT_EQ(t.fTVNPFontName, "Arial");
  EXPECT_EQ(t.fMFTabRActiveFontName, "Arial");
  EXPECT_TRUE(t.fmfToolbarImgSucheVisible);
  EXPECT_FALSE(t.fmfImgLogoVisible);
  EXPECT_TRUE(t.fMenuSelectedItemFontStyles.empty());
  EXPECT_EQ(t.ftvFixedMainEntryHeight, 50);
}

// After applying the layouts in order, a field has the expected value.
struct LayoutCase {
  std::vector<Column> layouts;
  const char* field;
  std::function<int64_t(const TMFTheme&)> read;
  int64_t expected;
};

// For example, 2And3 then 10 gives a string offset of 0, so column 10 writes its own offset. The
// hover colour 0x2900DE from 2And3 survives column 10, which does not list it. Column 1 alone
// leaves the root selected "to" colour at its created 0xB4774D, while 2And3 sets it to clNone.
const LayoutCase kLayoutCases[] = {
    {{Column::tcLayout2And3}, "graphic offset", [](auto& t) { return t.fGrapicResourceOffset; }, 10000},
    {{Column::tcLayout5}, "string offset", [](auto& t) { return t.fStringResourceOffset; }, 20000},
    {{Column::tcLayout2And3, Column::tcLayout10}, "offset back to 0", [](auto& t) { return t.fStringResourceOffset; }, 0},
    {{Column::tcLayout2And3, Column::tcLayout10}, "text grid", [](auto& t) { return t.fTextGridSelectedColor; }, 0xE4D0B7},
    {{Column::tcLayout2And3, Column::tcLayout10}, "menu kept", [](auto& t) { return t.fMenuRootItemHoverColor; }, 0x2900DE},
    {{Column::tcLayout5, Column::tcLayout1}, "root item kept", [](auto& t) { return t.fMenuRootItemColor; }, 0xDBDBDB},
    {{Column::tcLayout5, Column::tcLayout1}, "captions kept", [](auto& t) { return t.fMFTabLUseCaptions; }, false},
    {{Column::tcLayout5, Column::tcLayout1}, "rounding kept", [](auto& t) { return t.fipRounding; }, 8},
    {{Column::tcLayout5, Column::tcLayout1}, "go-to rect", [](auto& t) { return t.fMFToolbarEdtGoToRect.Right; }, 500},
    {{Column::tcLayout5}, "bold menu", [](auto& t) { return t.fMenuSelectedItemFontStyles.contains(TFontStyle::fsBold); }, true},
    {{Column::tcLayout5}, "search rect", [](auto& t) { return t.fMFToolbarEdtSchnellSucheRect.Left; }, 515},
    {{Column::tcLayout5}, "shader rect", [](auto& t) { return t.fmfShaderRect.Bottom; }, 133},
    {{Column::tcLayout5}, "tab font size kept", [](auto& t) { return t.fmfTabRInactiveFontSize; }, 10},
    {{Column::tcLayout2And3}, "selection width", [](auto& t) { return t.fTVFocusedSelectionWidth; }, 270},
    {{Column::tcLayout2And3}, "root selected to", [](auto& t) { return t.fMenuRootItemSelectedColorTo; }, clNone},
    {{Column::tcLayout1}, "root selected to kept", [](auto& t) { return t.fMenuRootItemSelectedColorTo; }, 0xB4774D},
    {{Column::tcLayout1}, "mirror", [](auto& t) { return t.fMFToolbarBackgroundColorMirror; }, 0xF8EBE9},
    {{Column::tcLayout10}, "hierarchical", [](auto& t) { return t.ftvUseHierarchicalColorScheme; }, false},
    {{Column::tcLayout5, Column::tcLayout10}, "hierarchical off again",
     [](auto& t) { return t.ftvUseHierarchicalColorScheme; }, false},
    {{Column::tcLayout5, Column::tcLayout10}, "scroll buttons kept", [](auto& t) { return t.ftvUseScrollButtons; }, false},
    {{Column::tcLayout10}, "slider border", [](auto& t) { return t.fMFTrackBarSliderBorderColor; }, 0xA68B63},
    {{Column::tcLayout10}, "mat panel", [](auto& t) { return t.fMatPanelColor; }, 0xEBEBEB},
};

// Each case starts from its own theme, so no case sees values written by another. The label names
// the failing case, because EXPECT_EQ lets the loop go on.
TEST(MainFormThemeTest, LayoutsWriteTheirColumnAndKeepTheRest) {
  for (const LayoutCase& c : kLayoutCases) {
    TMFTheme t(TVendorID::veUnDef);
    for (Column layout : c.layouts) t.applyLayout(layout);
    EXPECT_EQ(c.read(t), c.expected) << c.field;
  }
}

}  // namespace
}  // namespace catalog
