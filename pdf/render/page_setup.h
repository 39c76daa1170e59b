#pragma once
// The geometry of one page render: which box is drawn, its rotation, the
// bitmap size at a resolution and the device matrix from page space to
// bitmap pixels. Pure arithmetic, so that every rule can be tested alone.
//
// The render box is the chosen box (CropBox by default) cut to the media
// box. A width or height of 0 or less counts as 1 point. /Rotate is rounded
// and reduced to 0, 90, 180 or 270 (whole quarter turns, truncated: 45 gives
// 0, -90 gives 270). The bitmap is Round(displayed size x DPI / 72) pixels,
// halves to even, grown by one pixel where rounding would cut the page. The
// device matrix maps the box's lower-left corner to the bitmap's lower-left
// corner, y downwards in the bitmap.

#include <cstdint>
#include <stdexcept>

#include "pdf/canvas/pdf_matrix.h"
#include "pdf/core/objects/pdf_document.h"

namespace pdf {

// Raised when a page would need a bitmap beyond the renderer's limits.
class EPDFRenderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TPDFBox {
  double Left = 0, Bottom = 0, Right = 612, Top = 792;
};

struct TPDFPageSetup {
  TPDFBox RenderBox;
  int Rotation = 0;  // 0, 90, 180 or 270
  double DPI = 1;
  double DisplayedWidth = 0, DisplayedHeight = 0;  // points, after rotation
  int Width = 0, Height = 0;                       // bitmap pixels
  TPDFXForm DeviceMatrix = IdentityXForm();
};

class TPDFPageGeometry {
 public:
  // Largest bitmap side and pixel count a page may need.
  static constexpr int kMaxSide = 32767;
  static constexpr int64_t kMaxPixels = 150'000'000;

  // A resolution that is 0 or less, or not finite, counts as 1.
  static double SaneDPI(double DPI);
  // The angle of a /Rotate value: 0, 90, 180 or 270.
  static int RotationOf(double RotateValue);
  // Round(Points x DPI / 72), grown by 1 when that falls short of the exact
  // size; raises EPDFRenderError beyond kMaxSide.
  static int PixelsFor(double Points, double DPI);
  // The whole set-up. Clip: an initial clip in displayed points, measured
  // from the render box's lower-left corner (x its left edge, y its top
  // edge); the bitmap then holds only the clip. All zero for none. Raises
  // EPDFRenderError when the bitmap would be beyond the limits.
  static TPDFPageSetup Compute(const TPDFBox& Chosen, const TPDFBox& Media, double RotateValue, double DPI,
                               const TZJQFloatRect& Clip = {});
  // The set-up of a content source drawn into a box stretched onto the
  // whole bitmap (pattern cells): no rotation, no clip.
  static TPDFPageSetup ComputeSource(double Left, double Bottom, double Width, double Height, double DPI);
};

}  // namespace pdf
