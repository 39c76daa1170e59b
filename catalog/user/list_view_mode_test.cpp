/*
 * Checks each metric for the four modes and for the values 4 and -1, which must fall back to the
 * "no mode" row. It then checks that the thumbnail cells follow the formulas given in the header.
 */
#include "catalog/user/list_view_mode.h"

#include <gtest/gtest.h>

namespace catalog {
namespace {

TEST(ViewModeSettingTest, MetricsPerMode) {
  struct Row {
    int mode, thumbWidth, thumbHeight, thumbWidthMini, fontSize, lineHeight, colWidth, rowHeight;
  };
  const Row rows[] = {
      {0, 96, 128, 76, 8, 12, 156, 224},  {1, 144, 192, 114, 10, 15, 204, 301}, {2, 288, 384, 238, 12, 18, 348, 540},
      {3, 0, 25, 0, 10, 12, 100, 25},     {4, 0, 0, 0, 8, 12, 0, 0},            {-1, 0, 0, 0, 8, 12, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.mode);
    // The enumeration's underlying type is int, so casting 4 or -1 is defined and exercises the
    // fallback row.
    const auto m = static_cast<TViewMode>(r.mode);
    EXPECT_EQ(TViewModeSetting::thumbWidth(m), r.thumbWidth);
    EXPECT_EQ(TViewModeSetting::thumbHeight(m), r.thumbHeight);
    EXPECT_EQ(TViewModeSetting::thumbWidthMini(m), r.thumbWidthMini);
    EXPECT_EQ(TViewModeSetting::fontSize(m), r.fontSize);
    EXPECT_EQ(TViewModeSetting::lineHeight(m), r.lineHeight);
    EXPECT_EQ(TViewModeSetting::margin(m), 10);
    EXPECT_EQ(TViewModeSetting::colWidth(m), r.colWidth);
    EXPECT_EQ(TViewModeSetting::rowHeight(m), r.rowHeight);
  }
  // The thumbnail cells follow from the thumbnail size.
  const int extraRow[] = {40, 44, 82};
  const int lessMini[] = {20, 30, 50};
  // Small thumbnails: 96 + 2×10 + 40 = 156 wide, 128 + 3×12 + 2×10 + 40 = 224 high, mini width 96
  // − 20 = 76.
  for (int i = 0; i < 3; ++i) {
    const auto m = static_cast<TViewMode>(i);
    const int margin = TViewModeSetting::margin(m);
    EXPECT_EQ(TViewModeSetting::colWidth(m), TViewModeSetting::thumbWidth(m) + 2 * margin + 40);
    EXPECT_EQ(TViewModeSetting::rowHeight(m),
              TViewModeSetting::thumbHeight(m) + 3 * TViewModeSetting::lineHeight(m) + 2 * margin + extraRow[i]);
    EXPECT_EQ(TViewModeSetting::thumbWidthMini(m), TViewModeSetting::thumbWidth(m) - lessMini[i]);
  }
}

}  // namespace
}  // namespace catalog
