// A brush of the drawing layer. Kinds: a solid colour, a linear gradient
// (start and end point, two colours or a preset blend of stops, repeating
// beyond its ends) and a texture (an image tile repeated through a
// transform). Further kinds (other gradient types) fit in beside these: a
// brush only has to produce a cairo source in device space.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "pdf/canvas/gfx/matrix.h"
#include "pdf/canvas/gfx/types.h"

namespace pdf::gfx {

class Image;

class Brush {
 public:
  enum class Kind { Solid, LinearGradient, Texture, Shading };

  // A brush of the kind in its initial state (black; see the factories).
  explicit Brush(Kind kind) : fKind(kind) {}
  ~Brush();
  Brush(const Brush&) = delete;
  Brush& operator=(const Brush&) = delete;

  static std::unique_ptr<Brush> CreateSolid(uint32_t argb);
  // InvalidParameter for non-finite points or a clamping wrap mode;
  // OutOfMemory (no brush) when both points are equal.
  static TGPStatus CreateLinear(PointF p0, PointF p1, uint32_t c0, uint32_t c1, WrapMode wrap,
                                std::unique_ptr<Brush>& out);
  // The part src (in pixels) of the image becomes the tile; the brush keeps
  // its own reference to the pixels. InvalidParameter for an empty or
  // undecodable image or a rectangle outside it.
  static TGPStatus CreateTexture(Image& image, WrapMode wrap, RectF src, std::unique_ptr<Brush>& out);
  // A brush of a cairo gradient or mesh pattern given in brush space (its
  // own matrix and extend are kept; the brush transform maps brush space to
  // device space). The brush takes a reference of its own. InvalidParameter
  // for a null pattern or one in an error state.
  static TGPStatus CreateShading(cairo_pattern_t* pattern, std::unique_ptr<Brush>& out);

  Kind GetKind() const { return fKind; }
  uint32_t Color() const { return fColor; }

  // Replaces the two colours of a gradient by stops: at least two, positions
  // finite, from exactly 0 to exactly 1.
  TGPStatus SetPresetBlend(std::span<const uint32_t> colors, std::span<const float> positions);
  const std::vector<uint32_t>& BlendColors() const { return fColors; }
  const std::vector<float>& BlendPositions() const { return fPositions; }

  // Transform from brush space to device space (gradients and textures); a
  // matrix that is not invertible is refused and the old one kept.
  TGPStatus SetTransform(const Matrix& m);
  TGPStatus MultiplyTransform(const Matrix& m, MatrixOrder order);
  TGPStatus ScaleTransform(float sx, float sy, MatrixOrder order);
  const Matrix& Transform() const { return fTransform; }

  // A new cairo source of this brush in device space (the caller destroys
  // it); nullptr when the brush cannot paint.
  cairo_pattern_t* CreateSource(cairo_filter_t filter, const Matrix& world) const;

 private:
  Kind fKind;
  uint32_t fColor = 0xFF000000u;
  PointF fP0, fP1;
  std::vector<uint32_t> fColors;  // gradient stops (two when no preset blend)
  std::vector<float> fPositions;
  WrapMode fWrap = WrapMode::Tile;
  Matrix fTransform;
  cairo_surface_t* fTile = nullptr;
  cairo_pattern_t* fShading = nullptr;
};

}  // namespace pdf::gfx
