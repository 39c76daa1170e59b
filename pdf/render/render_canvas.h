#pragma once
// The drawing operations the content interpreter uses, as one interface:
// the page canvas (TPDFPicasso) behind an adapter, or a recording canvas in
// tests. Coordinates are device pixels. Clip regions are opaque handles that
// the canvas hands out (0: none captured); a handle is valid for the
// canvas's lifetime.

#include <cstdint>
#include <span>
#include <vector>

#include "pdf/canvas/generic_canvas.h"
#include "pdf/canvas/gfx/coverage_mask.h"
#include "pdf/canvas/gfx/graphics.h"
#include "pdf/canvas/gfx/path.h"
#include "pdf/canvas/picasso.h"

namespace pdf {

class TZJQPattern;

using TPDFClipHandle = uintptr_t;
using TPDFPathHandle = uintptr_t;

class TPDFRenderCanvas : public TPDFGenericCanvas {
 public:
  // Ends the current path without painting; a pending clip is applied.
  virtual void NullPath() = 0;
  // Fills the whole current clip area with the current fill.
  virtual void FillClippingPath() = 0;
  // Marks the current path as a clipping path (applied when it is next
  // painted or ended).
  virtual void SetClippingPath(TPDFFillMode FillMode) = 0;
  virtual TPDFClipHandle GetCurrentClipRegion() = 0;
  virtual void SetClippingRegion(TPDFClipHandle Region) = 0;
  // The path being built, parked and given back around text showing.
  virtual TPDFPathHandle CurrentPath() const = 0;
  virtual void SetCurrentPath(TPDFPathHandle Path) = 0;

  virtual void SetFillColor(uint32_t Color) = 0;  // 0x00BBGGRR; clears the fill pattern
  virtual void SetStrokeColor(uint32_t Color) = 0;
  virtual void SetFillPattern(TZJQPattern* Pattern) = 0;
  virtual void SetStrokePattern(TZJQPattern* Pattern) = 0;
  virtual void SetFillAlpha(double Alpha) = 0;
  virtual void SetStrokeAlpha(double Alpha) = 0;
  virtual void SetBlendMode(TPDFBlendMode Mode) = 0;
  virtual void SetFillMode(TPDFFillMode Mode) = 0;
  virtual void SetLineWidth(double Width) = 0;
  virtual void SetLineCapStyle(int Style) = 0;
  virtual void SetLineJoinStyle(int Style) = 0;
  virtual void SetMiterLimit(double Limit) = 0;
  virtual void SetLineDash(const std::vector<float>& Dashes, double Phase) = 0;

  // Glyphs painted from coverage masks (see pdf/canvas/glyph_mask_cache.h):
  // the style masks are made at on this canvas, -1 when masks cannot stand
  // for filled paths here (under the clip in force); the mask of a device-space path as FillPath
  // would fill it (false: draw the path instead); and masks filled with
  // the current fill colour, which is opaque and no pattern.
  virtual int GlyphMaskStyle() { return -1; }
  virtual bool RasterizeGlyphMask(const gfx::Path&, int, gfx::CoverageMask&) { return false; }
  virtual void FillGlyphMasks(std::span<const gfx::MaskPlacement>) {}

  // Whether tiling pattern cells are rendered into tile images for this
  // canvas (the full drawing model).
  virtual bool RendersTiles() const = 0;
  // The page canvas behind the interface, for image drawing; null for
  // canvases that only record.
  virtual TPDFPicasso* Picasso() { return nullptr; }
};

// The interface over a page canvas.
class TPDFPicassoRenderCanvas : public TPDFRenderCanvas {
 public:
  explicit TPDFPicassoRenderCanvas(TPDFPicasso& Canvas) : FCanvas(Canvas) {}

  void BeginPath() override { FCanvas.BeginPath(); }
  void MoveTo(double X, double Y) override { FCanvas.MoveTo(X, Y); }
  void AddLineToPath(double X, double Y) override { FCanvas.AddLineToPath(X, Y); }
  void AddBezierToPath(double AX, double AY, double BX, double BY, double X, double Y) override {
    FCanvas.AddBezierToPath(AX, AY, BX, BY, X, Y);
  }
  void AddQBezierToPath(double QX, double QY, double X, double Y) override { FCanvas.AddQBezierToPath(QX, QY, X, Y); }
  void ClosePath() override { FCanvas.ClosePath(); }
  void StrokePath() override { FCanvas.StrokePath(); }
  void FillPath() override { FCanvas.FillPath(); }
  void StrokeAndFillPath() override { FCanvas.StrokeAndFillPath(); }
  void DrawBitmap(const TBitmap& BM, double ULX, double ULY, double URX, double URY, double LLX,
                  double LLY) override {
    FCanvas.DrawBitmap(BM, ULX, ULY, URX, URY, LLX, LLY);
  }
  void SetCurrentXForm(const TPDFXForm& M) override { FCanvas.SetCurrentXForm(M); }
  TPDFXForm GetCurrentXForm() const override { return FCanvas.GetCurrentXForm(); }

  void NullPath() override { FCanvas.NullPath(); }
  void FillClippingPath() override { FCanvas.FillClippingPath(); }
  void SetClippingPath(TPDFFillMode Mode) override { FCanvas.SetClippingPath(Mode); }
  TPDFClipHandle GetCurrentClipRegion() override {
    return reinterpret_cast<TPDFClipHandle>(FCanvas.GetCurrentClipRegion());
  }
  void SetClippingRegion(TPDFClipHandle Region) override {
    FCanvas.SetClippingRegion(reinterpret_cast<gfx::GpRegion*>(Region));
  }
  TPDFPathHandle CurrentPath() const override { return reinterpret_cast<TPDFPathHandle>(FCanvas.Path()); }
  void SetCurrentPath(TPDFPathHandle Path) override { FCanvas.SetPath(reinterpret_cast<gfx::GpPath*>(Path)); }

  void SetFillColor(uint32_t Color) override { FCanvas.SetFillColor(Color); }
  void SetStrokeColor(uint32_t Color) override { FCanvas.SetStrokeColor(Color); }
  void SetFillPattern(TZJQPattern* Pattern) override { FCanvas.SetFillPattern(Pattern); }
  void SetStrokePattern(TZJQPattern* Pattern) override { FCanvas.SetStrokePattern(Pattern); }
  void SetFillAlpha(double Alpha) override { FCanvas.SetFillAlpha(Alpha); }
  void SetStrokeAlpha(double Alpha) override { FCanvas.SetStrokeAlpha(Alpha); }
  void SetBlendMode(TPDFBlendMode Mode) override { FCanvas.SetBlendMode(Mode); }
  void SetFillMode(TPDFFillMode Mode) override { FCanvas.SetFillMode(Mode); }
  void SetLineWidth(double Width) override { FCanvas.SetLineWidth(Width); }
  void SetLineCapStyle(int Style) override { FCanvas.SetLineCapStyle(Style); }
  void SetLineJoinStyle(int Style) override { FCanvas.SetLineJoinStyle(Style); }
  void SetMiterLimit(double Limit) override { FCanvas.SetMiterLimit(Limit); }
  void SetLineDash(const std::vector<float>& Dashes, double Phase) override { FCanvas.SetLineDash(Dashes, Phase); }

  int GlyphMaskStyle() override {
    gfx::Graphics* graphics = FCanvas.Model() == TPDFPicassoModel::pmGDIPlus ? FCanvas.Graphics() : nullptr;
    return graphics ? graphics->MaskStyle() : -1;
  }
  bool RasterizeGlyphMask(const gfx::Path& Path, int MaxSide, gfx::CoverageMask& Mask) override {
    gfx::Graphics* graphics = FCanvas.Graphics();
    return graphics && graphics->RasterizeMask(Path, MaxSide, Mask);
  }
  void FillGlyphMasks(std::span<const gfx::MaskPlacement> Masks) override {
    if (gfx::Graphics* graphics = FCanvas.Graphics()) graphics->FillMasks(FCanvas.GetFillARGB(), Masks);
  }

  bool RendersTiles() const override { return FCanvas.Model() == TPDFPicassoModel::pmGDIPlus; }
  TPDFPicasso* Picasso() override { return &FCanvas; }

 private:
  TPDFPicasso& FCanvas;
};

}  // namespace pdf
