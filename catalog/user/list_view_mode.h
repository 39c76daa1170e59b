// The view modes of the title list and the materials view, and the fixed
// cell and thumbnail metrics (in pixels) of each.
#pragma once

namespace catalog {

enum class TViewMode { vmSmallThumbs, vmMediumThumbs, vmBigThumbs, vmDetailedList };

// Metrics per view mode; a value outside the enumeration (as read from a
// damaged setting) gets the values of "no mode": 0, font size 8, line
// height 12.
class TViewModeSetting {
 public:
  static int thumbWidth(TViewMode mode);
  static int thumbHeight(TViewMode mode);
  // thumbWidth less 20, 30 or 50 for the three thumbnail modes.
  static int thumbWidthMini(TViewMode mode);
  // In points.
  static int fontSize(TViewMode mode);
  static int lineHeight(TViewMode mode);
  static int margin(TViewMode mode);
  // thumbWidth + 2 x margin + 40 for the thumbnail modes; 100 for the list.
  static int colWidth(TViewMode mode);
  // thumbHeight + 3 x lineHeight + 2 x margin + 40, 44 or 82 for the
  // thumbnail modes; 25 for the list.
  static int rowHeight(TViewMode mode);
};

}  // namespace catalog
