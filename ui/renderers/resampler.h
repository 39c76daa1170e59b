// Scaling of 32-bit pictures into a rectangle of another picture, with four
// resamplers of rising quality: nearest neighbour, a fast box average
// ("draft"), bilinear, and a Lanczos windowed sinc of radius 3.
//
// The pictures are QImages of format RGB32 or ARGB32 (0xAARRGGBB per pixel).
// The whole source is drawn opaque (its alpha copied, nothing blended) into
// the target rectangle; the part of the rectangle outside the destination is
// cut off. A source the size of the rectangle is copied pixel for pixel by
// every resampler.
#pragma once

#include <QImage>
#include <QRect>

namespace ui {

enum class TResamplerType { rtRough, rtMedium, rtMediumPlus, rtHighQu };

// Draws `source` scaled into `target` of `dest` (which must be RGB32 or
// ARGB32; other formats are left alone). Empty rectangles draw nothing.
void resampleInto(const QImage& source, QImage& dest, const QRect& target, TResamplerType type);

}  // namespace ui
