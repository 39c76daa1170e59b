// The canvas the page renderer and the image decoder draw on.
//
// A canvas draws in one of two models on a target bitmap:
//  - the full model (pmGDIPlus), through the flat interface of the drawing
//    layer reached by a TVZJQGDIPlus binding: antialiased paths, pens with
//    dashes, caps and joins, opacity, clipping, pattern brushes and images;
//  - the reduced model (pmGDI), the fall-back when the library is missing or
//    incomplete or the settings ask for it: aliased paths on rounded
//    coordinates, solid colours, no clip, opacity or dash.
//
// Order of calls: construct; optionally set PathCombineMode, PageHeight and
// ImagePrintMode; exactly one of UseGDIModel or UseGDIPlusModel; draw; Flush
// or destroy (both write what was drawn into the bitmap). The bitmap must
// outlive the canvas, and nothing else may touch its pixels while the canvas
// is drawing (except after Flush).
//
// Coordinates are device pixels of the bitmap. An encoded image is handed
// over as a stream positioned at the start of the image data (the position is
// left as it was), or directly as its bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <unordered_set>
#include <vector>

#include "pdf/canvas/bitmap.h"
#include "pdf/canvas/gdiplus_binding.h"
#include "pdf/canvas/generic_canvas.h"
#include "pdf/canvas/gfx/flat_api.h"
#include "pdf/canvas/pdf_matrix.h"
#include "pdf/core/gdiplus_settings.h"
#include "pdf/core/base/pdf_byte_stream.h"

namespace pdf {

class TZJQPattern;  // a tiling pattern or shading prepared for painting

enum class TPDFPicassoModel { pmUnknown, pmGDI, pmGDIPlus, pmHTML5, pmCairo, pmVJXR };

enum class TPDFFillMode { pfUnknown, pfWinding, pfAlternate };

enum class TPDFBlendMode {
  bmNormal,
  bmMultiply,
  bmScreen,
  bmOverlay,
  bmDarken,
  bmLighten,
  bmColorDodge,
  bmColorBurn,
  bmHardLight,
  bmSoftLight,
  bmDifference,
  bmExclusion,
  bmHue,
  bmSaturation,
  bmColor,
  bmLuminosity,
};

using TGPDashArray = std::vector<float>;

// Raised when a canvas is set up on a bitmap it cannot draw on: a side
// beyond 32,767 pixels or a surface beyond the memory cap.
class EPDFCanvasError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TPDFPicasso : public TPDFGenericCanvas {
 public:
  TPDFPicasso();
  ~TPDFPicasso() override;

  // ---- Set-up and drawing models
  void UseGDIModel(TBitmap& Canvas);
  void UseGDIPlusModel(TBitmap& Canvas, const TGDIPlusSettings& Settings);
  void SetGDIPlusTextMode();
  void SetGDIPlusImageMode();
  // Gives a canvas without a binding its own started binding, for stream
  // conversion; ReleasePrivateGDIPlus undoes it (the destructor does too).
  void SetupPrivateGDIPlus();
  void ReleasePrivateGDIPlus();
  // Writes what was drawn so far into the target bitmap.
  void Flush();

  TPDFPicassoModel Model() const { return FModel; }
  TVZJQGDIPlus* GDIPlus() const { return FGDIPlus.get(); }
  gfx::GpGraphics* Graphics() const { return FGraphics; }
  const TGDIPlusSettings& Settings() const { return FSettings; }
  const TGUID& BMPEncoderGUID() const { return FBMPEncoderGUID; }
  const TGUID& PNGEncoderGUID() const { return FPNGEncoderGUID; }
  double PageHeight() const { return FPageHeight; }
  void SetPageHeight(double Value) { FPageHeight = Value; }
  TVJXImagePrintMode ImagePrintMode() const { return FImagePrintMode; }
  void SetImagePrintMode(TVJXImagePrintMode Value) { FImagePrintMode = Value; }
  TVJXPathCombineMode PathCombineMode() const { return FPathCombineMode; }
  void SetPathCombineMode(TVJXPathCombineMode Value) { FPathCombineMode = Value; }

  // The path being built (nullptr when none). A caller may park it and give
  // it back later; the canvas owns every path it made and frees those still
  // held when it is destroyed. A handle the canvas did not make is ignored.
  gfx::GpPath* Path() const { return FPath; }
  void SetPath(gfx::GpPath* Value);

  // ---- Fill and stroke state
  void SetFillColor(uint32_t Color);  // 0x00BBGGRR; clears the fill pattern
  void SetStrokeColor(uint32_t Color);
  void SetFillAlpha(double NewFillAlpha) { FFillAlpha = NewFillAlpha; }
  void SetStrokeAlpha(double NewStrokeAlpha) { FStrokeAlpha = NewStrokeAlpha; }
  void SetFillPattern(TZJQPattern* Pattern) { FFillPattern = Pattern; }
  void SetStrokePattern(TZJQPattern* Pattern) { FStrokePattern = Pattern; }
  void SetFillMode(TPDFFillMode NewMode);
  void SetBlendMode(TPDFBlendMode NewBlendMode) { FBlendMode = NewBlendMode; }
  void SetLineWidth(double NewWidth);
  void SetLineCapStyle(int Style) { FLineCapStyle = Style; }
  void SetLineJoinStyle(int Style) { FLineJoinStyle = Style; }
  void SetMiterLimit(double Limit) { FMiterLimit = Limit; }
  void SetLineDash(const TGPDashArray& DashArray, double Phase);
  void SetLineDashDouble(std::span<const double> Values, double Phase);

  double LineWidth() const { return FLineWidth; }
  TZJQPattern* FillPattern() const { return FFillPattern; }
  // Paints the fill pattern through the alpha of Mask placed on the
  // parallelogram whose upper-left, upper-right and lower-left corners are
  // Points[0..2] (a stencil mask filled with a pattern). False, with
  // nothing painted, when no fill pattern that paints is set.
  bool FillMaskWithPattern(gfx::Image& Mask, const gfx::PointF* Points);
  TPDFFillMode FillMode() const { return FFillMode; }
  TPDFBlendMode BlendMode() const { return FBlendMode; }
  const TGPDashArray& LineDashArray() const { return FLineDashArray; }
  // Colours for the drawing layer: 0xAARRGGBB with alpha Round(opacity * 255).
  uint32_t GetFillARGB() const;
  uint32_t GetStrokeARGB() const;

  // ---- Paths and painting (device coordinates)
  void BeginPath() override;
  void MoveTo(double NewX, double NewY) override;
  void AddLineToPath(double EndX, double EndY) override;
  void AddBezierToPath(double CtAX, double CtAY, double CtBX, double CtBY, double EndX, double EndY) override;
  void AddQBezierToPath(double QX, double QY, double EndX, double EndY) override;
  void ClosePath() override;
  void StrokePath() override;
  void FillPath() override;
  void StrokeAndFillPath() override;
  // Fills the whole visible clip area with the current fill.
  void FillClippingPath();
  // Ends the path without painting, applying a pending clip.
  void NullPath();

  // ---- Clipping and current transform
  void SetClippingPath(TPDFFillMode FillMode);
  // A token for the current clip (a region the canvas owns; nullptr outside
  // the full model); SetClippingRegion makes it the clip again (a token the
  // canvas did not hand out is ignored).
  gfx::GpRegion* GetCurrentClipRegion();
  void SetClippingRegion(gfx::GpRegion* ClipRegion);
  void SetCurrentXForm(const TPDFXForm& NewCurrentXForm) override { FCurrentXForm = NewCurrentXForm; }
  TPDFXForm GetCurrentXForm() const override { return FCurrentXForm; }
  // No effect in the two models built (they serve other back-ends).
  void SaveState() {}
  void RestoreState() {}

  int ClipRegionCount() const { return FClipRegionCount; }
  size_t ClipRegionCapacity() const { return FClipRegions.size(); }
  bool IsClippingPath() const { return FIsClippingPath; }
  gfx::GpRegion* LastClipRegion() const { return FLastClipRegion; }

  // ---- Images
  // The whole bitmap into the rectangle.
  void DrawImage(double Left, double Top, double Width, double Height, const TBitmap& BM);
  // The encoded image (page Page of a multi-page image; 0 and 1 draw the first) into the rectangle.
  void DrawAnyImage(double Left, double Top, double Width, double Height, std::span<const uint8_t> Stream,
                    int Page, bool UseICM);
  // The encoded image onto the parallelogram of its upper-left, upper-right and lower-left corners.
  void DrawAnyImagePoints(double ULX, double ULY, double URX, double URY, double LLX, double LLY,
                          std::span<const uint8_t> Stream);
  // The same with the colours between Min and Max (0xAARRGGBB, per channel) transparent.
  void DrawAnyImagePointsChroma(double ULX, double ULY, double URX, double URY, double LLX, double LLY,
                                std::span<const uint8_t> Stream, int Width, int Height, uint32_t Min,
                                uint32_t Max);
  void DrawBitmap(const TBitmap& BM, double ULX, double ULY, double URX, double URY, double LLX,
                  double LLY) override;
  // The image of InputStream encoded with Encoder into OutputStream; false
  // (OutputStream unchanged) without a ready binding or on failure.
  bool ConvertStream(std::span<const uint8_t> InputStream, std::vector<uint8_t>& OutputStream,
                     const TGUID& Encoder);

  // The same operations on streams; ConvertStream writes at the output
  // stream's position.
  void DrawAnyImage(double Left, double Top, double Width, double Height, TStream& Stream, int Page, bool UseICM);
  void DrawAnyImagePoints(double ULX, double ULY, double URX, double URY, double LLX, double LLY, TStream& Stream);
  void DrawAnyImagePointsChroma(double ULX, double ULY, double URX, double URY, double LLX, double LLY,
                                TStream& Stream, int Width, int Height, uint32_t Min, uint32_t Max);
  bool ConvertStream(TStream& InputStream, TStream& OutputStream, const TGUID& Encoder);

 private:
  // Set-up
  void CheckTarget(const TBitmap& Canvas) const;
  void FallBackToGDI();
  void StartGDIModelContext();
  void SetQualityModes(int Smoothing, int Interpolation, int PixelOffset);
  void ApplyQualityOverrides();
  // Paths and painting
  void PreparePath();
  gfx::GpPen* CreatePen();
  gfx::GpBrush* CreateFillBrush();
  void ApplyPendingClip();
  void DeleteCurrentPath();
  // Pattern brushes: whether the pattern paints with a brush of its own
  // rather than the solid fill colour, and that brush (nullptr: none).
  bool PatternPaintsWithBrush(TZJQPattern* Pattern) const;
  gfx::GpBrush* CreatePatternBrush(TZJQPattern* Pattern);
  // Reduced model
  void GDIPaint(bool Fill, bool Stroke);
  void GDILineTo(double X, double Y);
  // Images
  void DrawImagePoints(double ULX, double ULY, double URX, double URY, double LLX, double LLY,
                       std::span<const uint8_t> Stream);

  // Current point and settings
  double FX = 0, FY = 0;
  TGDIPlusSettings FSettings;
  uint32_t FFillColor = 0, FStrokeColor = 0;
  double FLineWidth = 0;
  int FLineCapStyle = 0, FLineJoinStyle = 0;
  double FMiterLimit = 0;
  TGPDashArray FLineDashArray;
  double FLineDashPhase = 0;
  std::vector<double> FLineDashDoubleArray;
  double FLineDashDoublePhase = 0;
  TPDFPicassoModel FModel = TPDFPicassoModel::pmUnknown;
  std::unique_ptr<TVZJQGDIPlus> FGDIPlus;
  TBitmap* FCanvas = nullptr;
  double FStrokeAlpha = 1.0, FFillAlpha = 1.0;
  TPDFBlendMode FBlendMode = TPDFBlendMode::bmNormal;
  TPDFFillMode FFillMode = TPDFFillMode::pfUnknown;
  bool FIsClippingPath = false;
  bool FNeedClipRegion = true;
  gfx::GpRegion* FLastClipRegion = nullptr;
  TZJQPattern* FFillPattern = nullptr;
  TZJQPattern* FStrokePattern = nullptr;
  double FPageHeight = 0;
  TPDFXForm FCurrentXForm{};
  gfx::GpGraphics* FGraphics = nullptr;
  uintptr_t FToken = 0;
  gfx::GpPath* FPath = nullptr;
  std::vector<gfx::GpRegion*> FClipRegions;
  int FClipRegionCount = 0;
  std::unordered_set<gfx::GpRegion*> FOwnedRegions;  // the same regions, for lookup
  TGUID FBMPEncoderGUID, FPNGEncoderGUID;
  bool FGDIPlusCallStartup = false;
  gfx::GdiplusStartupOutput FGDIPlusStartupOutput;
  uintptr_t FGDIPlusThreadToken = 0;
  TVJXImagePrintMode FImagePrintMode = TVJXImagePrintMode::pmNormal;
  TVJXPathCombineMode FPathCombineMode = TVJXPathCombineMode::cmNormalPaths;

  // Paths made through the binding and not yet deleted.
  std::unordered_set<gfx::GpPath*> FOwnedPaths;
  // The binding was made by SetupPrivateGDIPlus (and started when FPrivateStartup).
  bool FPrivateBinding = false;
  bool FPrivateStartup = false;
  // The reduced model's drawing context and its path.
  std::unique_ptr<gfx::Graphics> FGDIContext;
  gfx::Path FGDIPath;
  bool FGDIPathOpen = false;
  double FGDIX = 0, FGDIY = 0;  // the reduced model's rounded current position
};

}  // namespace pdf
