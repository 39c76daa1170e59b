/*
 * Answers every metric of a view mode from one row of a fixed table, indexed by the mode's integer
 * value. Values outside 0 to 3, negative ones included, fall back to the last row, so the first
 * four rows must keep the enumeration's order.
 */
#include "catalog/user/list_view_mode.h"

namespace catalog {

namespace {

struct Metrics {
  int thumbWidth, thumbHeight, thumbWidthMini, fontSize, lineHeight, colWidth, rowHeight;
};

// Small, medium and big thumbnails, the detailed list, and any other value.
constexpr Metrics kMetrics[] = {
    {96, 128, 76, 8, 12, 156, 224},
    {144, 192, 114, 10, 15, 204, 301},
    {288, 384, 238, 12, 18, 348, 540},
    {0, 25, 0, 10, 12, 100, 25},
    {0, 0, 0, 8, 12, 0, 0},
};

const Metrics& metrics(TViewMode mode) {
  const int index = static_cast<int>(mode);
  // Example: a mode cast from 4 or -1 reads kMetrics[4].
  return index >= 0 && index < 4 ? kMetrics[index] : kMetrics[4];
}

}  // namespace

int TViewModeSetting::thumbWidth(TViewMode mode) { return metrics(mode).thumbWidth; }
int TViewModeSetting::thumbHeight(TViewMode mode) { return metrics(mode).thumbHeight; }
int TViewModeSetting::thumbWidthMini(TViewMode mode) { return metrics(mode).thumbWidthMini; }
int TViewModeSetting::fontSize(TViewMode mode) { return metrics(mode).fontSize; }
int TViewModeSetting::lineHeight(TViewMode mode) { return metrics(mode).lineHeight; }
// The same for every mode, including values outside the enumeration.
int TViewModeSetting::margin(TViewMode) { return 10; }
int TViewModeSetting::colWidth(TViewMode mode) { return metrics(mode).colWidth; }
int TViewModeSetting::rowHeight(TViewMode mode) { return metrics(mode).rowHeight; }

}  // namespace catalog
