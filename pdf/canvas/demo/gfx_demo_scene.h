// The fixed test scene of the gfx-demo program, drawn through the canvas:
// even-odd and winding stars, pens with every cap and join and a dash
// pattern, nested clips, a linear gradient brush, a texture brush, and a
// scaled and a rotated image.
#pragma once

#include "pdf/canvas/bitmap.h"

namespace pdf::demo {

inline constexpr int kSceneWidth = 800;
inline constexpr int kSceneHeight = 600;

// The 4 x 4 image the scene draws scaled and rotated: pixel (x, y) has
// red 60 * x + 30, green 60 * y + 30 and blue 200 (as 0x00BBGGRR).
uint32_t DemoImagePixel(int X, int Y);

// Placement of the rotated image: centre, side length and angle in degrees
// (clockwise on the page).
inline constexpr double kRotatedCentreX = 690, kRotatedCentreY = 500, kRotatedSide = 100, kRotatedAngle = 30;

// Draws the scene onto a white 24-bit bitmap of kSceneWidth x kSceneHeight.
TBitmap DrawDemoScene();

}  // namespace pdf::demo
