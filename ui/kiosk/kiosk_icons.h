// The pictures of the presentation view's tool bars, drawn in code.
#pragma once

#include <QIcon>

#include "ui/kiosk/kiosk_color.h"

namespace ui::kiosk_icons {

enum class Icon {
  Move,
  Select,
  Rectangle,
  Ellipse,
  Marker,
  Line,
  Pen,
  Note,
  Delete,
  DeleteAll,
  Export,
  Import,
  PrevPage,
  NextPage,
  Close,
};

// A picture of the given size in pixels.
QIcon icon(Icon which, int size = 28);
// A selector item: the tool's shape drawn with the item's width (tags 1-3,
// 11-13, 21-23, 31-33, 41-43) or filled (4, 14).
QIcon itemIcon(int tag, int size = 28);
// A colour field for the colour selector.
QIcon colorIcon(WinColor color, int size = 28);

}  // namespace ui::kiosk_icons
