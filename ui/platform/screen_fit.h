// Where a top-level window goes so that it can be seen whole: a remembered
// place from a larger screen (or from a screen that is gone) is moved and
// shrunk into the screen the window opens on.
#pragma once

#include <QList>
#include <QMargins>
#include <QRect>

namespace ui::platform {

// `bounds` is given and returned in the terms of Form::setBounds: left and
// top of the window frame, width and height of the client area. `frame` is
// the frame around the client area (title bar and borders; none where the
// platform draws none or does not know it yet). `areas` are the available
// areas of the screens (without panels and docks), the primary screen's
// first.
//
// The window goes to the area that holds the largest part of its frame; when
// none holds any of it, to the area nearest to it; ties go to the earlier
// area. Within that area:
// - a frame that fits stays where it is: `bounds` comes back unchanged;
// - a frame wider (taller) than the area is narrowed (lowered) to the area's
//   width (height), the client area by as much;
// - a frame that sticks out at the right or bottom moves left or up, one that
//   sticks out at the left or top moves right or down, just far enough;
// - the client area keeps at least 1 by 1 pixel; a frame that cannot fit
//   even so starts at the area's left and top, so its title bar can be
//   reached.
// A `bounds` without width or height counts as 1 pixel wide or high. Empty
// areas are ignored; without any other area `bounds` comes back unchanged.
QRect fitToScreens(const QRect& bounds, const QMargins& frame, const QList<QRect>& areas);

}  // namespace ui::platform
