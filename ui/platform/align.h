// Docking of child widgets to the sides of their parent, as the window
// descriptions of this program lay out their panels: controls aligned to the
// top, bottom, left or right edge take the full length of that edge in their
// child order, and one control aligned to the client area takes what is left.
// Each aligned control keeps its own margins. Controls without alignment keep
// their absolute geometry.
#pragma once

#include <QMargins>
#include <QWidget>

namespace ui::platform {

enum class Align { None, Top, Bottom, Left, Right, Client };

// Aligns `widget` inside its parent with the given outer margins and
// arranges the parent at once; the parent is arranged again whenever it is
// resized or an aligned child is shown, hidden, resized or moved to another
// parent (where it keeps its alignment).
void setAlign(QWidget* widget, Align align, const QMargins& margins = {});
Align alignOf(const QWidget* widget);
QMargins alignMarginsOf(const QWidget* widget);

// Lays out the aligned children of `parent` now: first the top-aligned ones
// from the top down, then the bottom-aligned ones from the bottom up, then
// left and right, then the client-aligned ones in the remaining rectangle.
// Hidden children take no room.
void arrangeAligned(QWidget* parent);

}  // namespace ui::platform
