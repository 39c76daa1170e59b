// The record of rendering switches that the engine's facade keeps and hands,
// by value, through the page renderer to every canvas and image decoder.
#pragma once

#include <cstdint>
#include <string>

namespace pdf {

// When a canvas starts the drawing library itself.
enum class TGDIPlusDLLStartup {
  dsNever,           // never
  dsNotIfPiggyback,  // unless the library was found already loaded
  dsAlways,          // always
};

// How paths are handed to the drawing layer; this system always uses cmNormalPaths.
enum class TVJXPathCombineMode { cmNormalPaths, cmCombinePaths };

// Image handling for printer destinations; this system always uses pmNormal.
enum class TVJXImagePrintMode { pmNormal, pmOptimizeImages };

struct TGDIPlusSettings {
  // File name of the drawing library; empty means "gdiplus.dll".
  std::u16string FileName = u"gdiplus.dll";
  bool Smoothing = true;              // anti-aliased vector drawing
  bool UseGDIPlus = true;             // paint in the full model; false: the reduced model
  bool SmoothImages = false;          // smooth image scaling
  bool ProcessNullPath = true;        // a pending clip applies when a path ends unpainted
  bool DLLSuppressBackgroundThread = true;
  bool DLLAllowPiggyBack = false;
  TGDIPlusDLLStartup DLLStartup = TGDIPlusDLLStartup::dsNotIfPiggyback;
  bool RenderFormFields = true;
  bool RenderAnnotations = true;
  bool UseGammaCorrection = true;
  bool IgnoreICCProfiles = false;
  bool RenderFormFieldsOnly = false;
  bool IsPrinting = false;
  int32_t EnhanceThinLines = 0;   // when not 0, line widths of at most 1 become this value
  int32_t SmoothingMode = 0;      // when > 0, set after the built-in quality choice
  int32_t InterpolationMode = 0;  // likewise
  int32_t PixelOffsetMode = 0;    // likewise
  TVJXPathCombineMode PathCombineMode = TVJXPathCombineMode::cmNormalPaths;
  bool DirectFonts = false;
  std::uintptr_t ProgressWindow = 0;  // receiver of progress messages; 0: none
  int32_t ProgressMessage = 0;
  int32_t ProgressData = 0;
  int32_t PrintMode = 0;
  // Clips are antialiased like fills unless this is set; then they are cut
  // along pixel boundaries (pixel centres inside the clip path are kept).
  bool AliasedClips = false;
};

// Fills every field with its default (the values this system runs with).
void InitGDIPlusSettings(TGDIPlusSettings& Settings);

}  // namespace pdf
