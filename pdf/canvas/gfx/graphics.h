// A graphics of the drawing layer: draws paths, images and clips onto a
// bitmap through cairo.
//
// The bitmap: a 32-bit bitmap without alpha is drawn on in place; any other
// is copied into a work surface when the graphics is made and written back by
// Flush and by the destructor. Nobody may touch the bitmap's pixels while a
// graphics is attached, except after Flush.
//
// Robustness: cairo stops drawing for good once a context sees a NaN, an
// infinite or out-of-range coordinate, a singular matrix or an invalid dash
// array. The graphics checks its input first and skips (or draws the
// documented fall-back of) the one offending call; should cairo still enter
// an error state, the context is rebuilt with the current clip, so every
// later call draws again. Coordinates beyond the rasterizer's fixed-point
// range are cut to a large square around the surface first.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "pdf/canvas/bitmap.h"
#include "pdf/canvas/gfx/brush.h"
#include "pdf/canvas/gfx/coverage_mask.h"
#include "pdf/canvas/gfx/image.h"
#include "pdf/canvas/gfx/matrix.h"
#include "pdf/canvas/gfx/path.h"
#include "pdf/canvas/gfx/pen.h"
#include "pdf/canvas/gfx/region.h"
#include "pdf/canvas/gfx/types.h"

namespace pdf::gfx {

// Surfaces larger than this are refused (sides in pixels, memory in bytes).
inline constexpr int kMaxSurfaceSide = 32767;
inline constexpr uint64_t kMaxSurfaceBytes = uint64_t{1} << 30;

class Graphics {
 public:
  // Attaches to the bitmap. ValueOverflow when the bitmap is beyond the
  // surface limits, OutOfMemory when the work surface cannot be made.
  static TGPStatus FromBitmap(TBitmap& target, std::unique_ptr<Graphics>& out);

  explicit Graphics(TBitmap& target);  // check Status() afterwards
  ~Graphics();
  Graphics(const Graphics&) = delete;
  Graphics& operator=(const Graphics&) = delete;

  TGPStatus Status() const { return fStatus; }
  int Width() const { return fWidth; }
  int Height() const { return fHeight; }
  TBitmap& Target() const { return fTarget; }

  // Writes a work surface back into the bitmap (nothing to do in place).
  void Flush();

  // Quality modes, in the numbering of types.h.
  void SetSmoothingMode(int mode) { fSmoothing = mode; }
  int GetSmoothingMode() const { return fSmoothing; }
  void SetInterpolationMode(int mode) { fInterpolation = mode; }
  int GetInterpolationMode() const { return fInterpolation; }
  void SetPixelOffsetMode(int mode);
  int GetPixelOffsetMode() const { return fPixelOffset; }
  void SetCompositingMode(int mode) { fCompositing = mode; }
  void SetCompositingQuality(int quality) { fCompositingQuality = quality; }
  TGPStatus SetPageUnit(Unit unit);
  // Clips are antialiased when this is on (the default) and the smoothing
  // mode antialiases; otherwise they follow pixel boundaries.
  void SetClipAntialias(bool on) { fClipAntialias = on; }

  // World transform (user space to device pixels); must be invertible.
  TGPStatus SetWorldTransform(const Matrix& m);
  const Matrix& WorldTransform() const { return fWorld; }

  TGPStatus Clear(uint32_t argb);
  TGPStatus FillPath(const Brush& brush, const Path& path);
  TGPStatus DrawPath(const Pen& pen, const Path& path);

  // Replace or Intersect; other combine modes are not supported.
  TGPStatus SetClipPath(const Path& path, CombineMode mode);
  TGPStatus SetClipRegion(const Region& region, CombineMode mode);
  void GetClip(Region& region) const { region.SetNode(fClip); }
  const std::shared_ptr<const ClipNode>& ClipChain() const { return fClip; }
  RectF VisibleClipBounds();

  // Draws the part src (pixels) of the image onto the parallelogram whose
  // upper-left, upper-right and lower-left corners are points[0..2].
  TGPStatus DrawImagePoints(Image& image, const PointF* points, int count, RectF src,
                            const ImageAttributes* attributes);
  TGPStatus DrawImageRect(Image& image, float x, float y, float width, float height);
  // Paints the brush through the alpha of the image placed on the
  // parallelogram of points[0..2] (as DrawImagePoints places it): a
  // stencil mask filled with a pattern or shading.
  TGPStatus FillImageMask(const Brush& brush, Image& mask, const PointF* points);

  // Shapes painted again and again (glyphs) as coverage masks: the mask
  // of a path filled by its fill rule exactly as FillPath would fill it at
  // the current settings, and the masks filled with a colour through the
  // clip. MaskStyle tells the settings a mask depends on (masks made at one
  // style paint like fills only at the same style); -1 when masks cannot
  // stand for fills: a world transform is set, or the clip in force is not
  // made of whole pixels (its edges would cut glyph edges inside pixels).
  int MaskStyle();
  // False when the path is not finite or its mask would be wider or taller
  // than MaxSide pixels; an empty path gives an empty mask.
  bool RasterizeMask(const Path& path, int MaxSide, CoverageMask& out) const;
  TGPStatus FillMasks(uint32_t argb, std::span<const MaskPlacement> masks);

  // Number of times cairo entered an error state and the context was
  // rebuilt (a diagnostic: the input checks should keep it at 0).
  int RecoveredErrors() const { return fRecovered; }

 private:
  bool Ready();
  void Finish();
  void SyncClip();
  void PopClip();
  Matrix DeviceMatrix() const;
  // Adds the path to the context in device space; false when it must not be
  // drawn (non-finite points) or is empty.
  bool AddPath(const Path& path, bool forFill);
  // The same on any context, through the device matrix m.
  static bool AddPathTo(cairo_t* cr, const Path& path, bool forFill, const Matrix& m);
  cairo_antialias_t Antialias() const;
  cairo_filter_t Filter() const;
  void CopyIn();

  TBitmap& fTarget;
  TGPStatus fStatus = TGPStatus::gsOk;
  int fWidth = 0, fHeight = 0;
  bool fInPlace = false;
  bool fWithAlpha = false;
  cairo_surface_t* fSurface = nullptr;
  cairo_t* fCr = nullptr;

  int fSmoothing = SmoothingMode::Default;
  int fInterpolation = InterpolationMode::Default;
  int fPixelOffset = PixelOffsetMode::Default;
  int fCompositing = CompositingMode::SourceOver;
  int fCompositingQuality = 0;
  bool fClipAntialias = true;
  Matrix fWorld;
  int fRecovered = 0;

  // A surface of coverage on which masks of up to kMaskScratchSide pixels a
  // side are rasterized, made on first use and kept.
  static constexpr int kMaskScratchSide = 256;
  mutable cairo_surface_t* fMaskScratch = nullptr;
  mutable cairo_t* fMaskCr = nullptr;
  // The last clip MaskStyle looked at, and whether it is made of whole pixels.
  std::shared_ptr<const ClipNode> fMaskClip;
  bool fMaskClipWhole = false;

  std::shared_ptr<const ClipNode> fClip;                  // the clip in force
  std::vector<std::shared_ptr<const ClipNode>> fApplied;  // the chain applied to fCr, one save each
};

}  // namespace pdf::gfx
