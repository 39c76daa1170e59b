#include "pdf/render/page_setup.h"

#include <cmath>
#include <string>
#include <utility>

#include "pdf/render/render_numbers.h"

namespace pdf {
namespace {

// A size of 0 or less (or not finite) counts as 1 point.
double SaneSize(double Points) { return std::isfinite(Points) && Points > 0 ? Points : 1.0; }

TPDFXForm Translation(double X, double Y) { return TPDFXForm{1, 0, 0, 1, X, Y}; }

// Unrotated box points (width W, height H) to displayed box points.
TPDFXForm RotationMatrix(int Angle, double W, double H) {
  switch (Angle) {
    case 90: return TPDFXForm{0, -1, 1, 0, 0, W};
    case 180: return TPDFXForm{-1, 0, 0, -1, W, H};
    case 270: return TPDFXForm{0, 1, -1, 0, H, 0};
    default: return IdentityXForm();
  }
}

void CheckPixels(int Width, int Height) {
  if (int64_t(Width) * int64_t(Height) > TPDFPageGeometry::kMaxPixels)
    throw EPDFRenderError("Page bitmap too large: " + std::to_string(Width) + " x " + std::to_string(Height) +
                          " pixels");
}

}  // namespace

double TPDFPageGeometry::SaneDPI(double DPI) { return std::isfinite(DPI) && DPI > 0 ? DPI : 1.0; }

int TPDFPageGeometry::RotationOf(double RotateValue) {
  const int32_t value = SaturatingRound(RotateValue);
  int angle = (value / 90) % 4 * 90;
  if (angle < 0) angle += 360;
  return angle;
}

int TPDFPageGeometry::PixelsFor(double Points, double DPI) {
  const double exact = Points * DPI / 72;
  if (!(exact < kMaxSide)) throw EPDFRenderError("Page bitmap too large: " + std::to_string(exact) + " pixels");
  int pixels = SaturatingRound(exact);
  if (pixels < 1) pixels = 1;
  // A fraction left by the binary form of a decimal box value (595.44 pt at
  // 100 DPI is 827.0000000000001) is not a pixel column of its own.
  if (pixels < exact * (1 - 1e-12)) ++pixels;
  return pixels;
}

TPDFPageSetup TPDFPageGeometry::Compute(const TPDFBox& Chosen, const TPDFBox& Media, double RotateValue, double DPI,
                                        const TZJQFloatRect& Clip) {
  TPDFPageSetup s;
  s.DPI = SaneDPI(DPI);
  TPDFBox& b = s.RenderBox;
  b.Left = std::max(Chosen.Left, Media.Left);
  b.Bottom = std::max(Chosen.Bottom, Media.Bottom);
  b.Right = std::min(Chosen.Right, Media.Right);
  b.Top = std::min(Chosen.Top, Media.Top);
  const double w = SaneSize(b.Right - b.Left), h = SaneSize(b.Top - b.Bottom);
  s.Rotation = RotationOf(RotateValue);
  const bool turned = s.Rotation == 90 || s.Rotation == 270;
  s.DisplayedWidth = turned ? h : w;
  s.DisplayedHeight = turned ? w : h;

  TPDFXForm clipShift = IdentityXForm();
  if (Clip.w > 0 && Clip.h > 0) {
    s.Width = PixelsFor(Clip.w, s.DPI);
    s.Height = PixelsFor(Clip.h, s.DPI);
    clipShift.eDx = -SaturatingRound(Clip.x * s.DPI / 72);
    clipShift.eDy = double(SaturatingRound(Clip.y * s.DPI / 72)) - SaturatingRound(Clip.h * s.DPI / 72);
  } else {
    s.Width = PixelsFor(s.DisplayedWidth, s.DPI);
    s.Height = PixelsFor(s.DisplayedHeight, s.DPI);
  }
  CheckPixels(s.Width, s.Height);

  const TPDFXForm scale{s.DPI / 72, 0, 0, -s.DPI / 72, 0, double(s.Height)};
  TPDFXForm m = MultiplyXForm(scale, clipShift);
  m = MultiplyXForm(RotationMatrix(s.Rotation, w, h), m);
  // An origin that is not finite (a box at 1e308) leaves the box where it is.
  m = MultiplyXForm(Translation(-FiniteOr(b.Left, 0), -FiniteOr(b.Bottom, 0)), m);
  s.DeviceMatrix = m;
  return s;
}

TPDFPageSetup TPDFPageGeometry::ComputeSource(double Left, double Bottom, double Width, double Height, double DPI) {
  TPDFPageSetup s;
  s.DPI = SaneDPI(DPI);
  const double w = SaneSize(Width), h = SaneSize(Height);
  s.RenderBox = TPDFBox{Left, Bottom, Left + w, Bottom + h};
  s.DisplayedWidth = w;
  s.DisplayedHeight = h;
  s.Width = PixelsFor(w, s.DPI);
  s.Height = PixelsFor(h, s.DPI);
  CheckPixels(s.Width, s.Height);
  const TPDFXForm stretch{s.Width / w, 0, 0, -s.Height / h, 0, double(s.Height)};
  s.DeviceMatrix = MultiplyXForm(Translation(-FiniteOr(Left, 0), -FiniteOr(Bottom, 0)), stretch);
  return s;
}

}  // namespace pdf
