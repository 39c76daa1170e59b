// Canvas set-up, drawing models, quality modes and the private binding.
#include "pdf/canvas/picasso.h"

#include <unistd.h>

#include <string>

namespace pdf {

namespace {

// The library file loaded when the settings give no file name, and the one looked for beside the
// program when a first load reports it missing.
constexpr char16_t kDefaultLibrary[] = u"gdiplus.dll";

// The folder of the running program, with a trailing separator ("" when unknown).
std::u16string ProgramFolder() {
  std::string path(4096, '\0');
  // readlink writes no terminating NUL and returns the byte count, so the string is cut to n
  // afterwards; a result of 0 or -1 leaves the folder unknown.
  const ssize_t n = readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (n <= 0) return u"";
  path.resize(size_t(n));
  // Keeping everything up to and including the last '/' gives the folder with its separator, e.g.
  // "/opt/app/bin/viewer" becomes "/opt/app/bin/".
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return u"";
  path.resize(slash + 1);
  // File names here are ASCII in practice; other bytes are carried over one by one.
  return std::u16string(path.begin(), path.end());
}

}  // namespace

// The clip-region list starts with 100 empty slots; GetCurrentClipRegion grows it by 100 at a
// time.
TPDFPicasso::TPDFPicasso() : FClipRegions(100, nullptr) {}

// In the full model, every captured clip region, every path still owned and the graphics are
// deleted before the library is shut down. Otherwise a binding from SetupPrivateGDIPlus is
// released.
TPDFPicasso::~TPDFPicasso() {
  if (FModel == TPDFPicassoModel::pmGDIPlus && FGDIPlus) {
    // Only the first FClipRegionCount slots hold regions; the remaining slots are null.
    for (int i = 0; i < FClipRegionCount; ++i) FGDIPlus->GdipDeleteRegion(FClipRegions[size_t(i)]);
    for (gfx::GpPath* p : FOwnedPaths) FGDIPlus->GdipDeletePath(p);
    FOwnedPaths.clear();
    FPath = nullptr;
    if (FGraphics) FGDIPlus->GdipDeleteGraphics(FGraphics);  // writes the drawing into the bitmap
    // Shutdown happens only when this canvas called startup, so an instance the binding merely
    // attached to keeps running. The unhook comes first, undoing the hook made after startup.
    if (FGDIPlusCallStartup) {
      if (FSettings.DLLSuppressBackgroundThread && FGDIPlusStartupOutput.NotificationUnhook)
        FGDIPlusStartupOutput.NotificationUnhook(FGDIPlusThreadToken);
      FGDIPlus->GdiplusShutdown(FToken);
    }
    FGraphics = nullptr;
    FToken = 0;
    FGDIPlus.reset();
  } else if (FPrivateBinding) {
    ReleasePrivateGDIPlus();
  }
  FGDIContext.reset();  // the reduced model writes its drawing back here
}

// Throws EPDFCanvasError before any state changes. The area test runs in 64-bit arithmetic at 4
// bytes per pixel, so it cannot overflow. For example, 30000 x 30000 passes the side test but
// needs 3,600,000,000 bytes.
void TPDFPicasso::CheckTarget(const TBitmap& Canvas) const {
  if (Canvas.Width() > gfx::kMaxSurfaceSide || Canvas.Height() > gfx::kMaxSurfaceSide)
    throw EPDFCanvasError("Zeichenfläche zu groß: " + std::to_string(Canvas.Width()) + " x " +
                          std::to_string(Canvas.Height()) + " Pixel (höchstens " +
                          std::to_string(gfx::kMaxSurfaceSide) + " je Seite)");
  if (uint64_t(Canvas.Width()) * uint64_t(Canvas.Height()) * 4 > gfx::kMaxSurfaceBytes)
    throw EPDFCanvasError("Zeichenfläche zu groß: " + std::to_string(Canvas.Width()) + " x " +
                          std::to_string(Canvas.Height()) + " Pixel überschreiten den Speicherrahmen");
}

// Any old context is dropped first, so a missing canvas or a failed creation leaves none; the
// reduced model then draws nothing, because its users check FGDIContext.
void TPDFPicasso::StartGDIModelContext() {
  FGDIContext.reset();
  if (!FCanvas) return;
  std::unique_ptr<gfx::Graphics> context;
  if (gfx::Graphics::FromBitmap(*FCanvas, context) != TGPStatus::gsOk) return;
  // Plain device-context drawing: aliased, pixel centres on integer coordinates.
  context->SetSmoothingMode(gfx::SmoothingMode::None);
  context->SetPixelOffsetMode(gfx::PixelOffsetMode::None);
  context->SetInterpolationMode(gfx::InterpolationMode::NearestNeighbor);
  FGDIContext = std::move(context);
}

void TPDFPicasso::UseGDIModel(TBitmap& Canvas) {
  // The size check comes before the target is stored, so an oversized bitmap leaves the canvas as
  // it was.
  CheckTarget(Canvas);
  FCanvas = &Canvas;
  FModel = TPDFPicassoModel::pmGDI;
  StartGDIModelContext();
}

// Switches to the reduced model on the same FCanvas. It clears the token without calling shutdown,
// so a caller that started the library must shut it down first, as the failure paths below do.
void TPDFPicasso::FallBackToGDI() {
  FGraphics = nullptr;
  FToken = 0;
  FModel = TPDFPicassoModel::pmGDI;
  FGDIPlus.reset();
  StartGDIModelContext();
}

// Once the size check passes, every failure in loading, startup or graphics creation ends in
// FallBackToGDI, so the canvas finishes in the full model or the reduced model on Canvas.
void TPDFPicasso::UseGDIPlusModel(TBitmap& Canvas, const TGDIPlusSettings& Settings) {
  CheckTarget(Canvas);
  FGDIContext.reset();
  // 1. Fresh binding.
  FToken = 0;
  FGraphics = nullptr;
  FSettings = Settings;
  FGDIPlusCallStartup = false;
  // An earlier binding is freed before the new one replaces it.
  if (FGDIPlus) FGDIPlus->GDIPlusFree();
  FGDIPlus = std::make_unique<TVZJQGDIPlus>();
  FPrivateBinding = false;
  FPrivateStartup = false;
  FCanvas = &Canvas;
  FModel = TPDFPicassoModel::pmGDIPlus;

  // 2.-4. Load the library, else the one beside the program.
  const std::u16string name = Settings.FileName.empty() ? std::u16string(kDefaultLibrary) : Settings.FileName;
  TGDIPlusStatus status = FGDIPlus->GDIPlusLoad(name.c_str(), Settings.DLLAllowPiggyBack);
  // Only a missing library triggers the second try beside the program; any other status that is
  // not ready falls straight back.
  if (status == TGDIPlusStatus::gpMissing) {
    const std::u16string beside = ProgramFolder() + kDefaultLibrary;
    status = FGDIPlus->GDIPlusLoad(beside.c_str(), Settings.DLLAllowPiggyBack);
  }
  if (status != TGDIPlusStatus::gpReady) {
    FallBackToGDI();
    return;
  }

  // 5. Start the library ourselves, unless told not to and it already runs.
  bool start = true;
  // dsNever skips startup, and dsNotIfPiggyback skips it only when the binding attached to a
  // running instance; every other value starts the library.
  switch (Settings.DLLStartup) {
    case TGDIPlusDLLStartup::dsNever: start = false; break;
    case TGDIPlusDLLStartup::dsNotIfPiggyback: start = !FGDIPlus->PiggyBack(); break;
    default: start = true; break;
  }
  // Even when startup is to be skipped, an instance that cannot yet report a BMP encoder is
  // started anyway.
  if (!start && !FGDIPlus->GetEncoderClsid(u"image/bmp", FBMPEncoderGUID)) start = true;
  FGDIPlusCallStartup = start;

  // 6. Start-up.
  if (start) {
    gfx::GdiplusStartupInput input;
    input.GdiplusVersion = 1;
    input.SuppressBackgroundThread = Settings.DLLSuppressBackgroundThread;
    TGPStatus s;
    // With the background thread suppressed, the startup output's hook must exist and succeed. A
    // missing hook counts as a generic error, and the library just started is shut down again
    // before the fall-back.
    if (Settings.DLLSuppressBackgroundThread) {
      s = FGDIPlus->GdiplusStartup(&FToken, &input, &FGDIPlusStartupOutput);
      if (s == TGPStatus::gsOk) {
        s = FGDIPlusStartupOutput.NotificationHook ? FGDIPlusStartupOutput.NotificationHook(&FGDIPlusThreadToken)
                                                   : TGPStatus::gsGenericError;
        if (s != TGPStatus::gsOk) FGDIPlus->GdiplusShutdown(FToken);
      }
    } else {
      s = FGDIPlus->GdiplusStartup(&FToken, &input, nullptr);
    }
    // FGDIPlusCallStartup is cleared so that nothing later shuts down a library this canvas did
    // not leave started.
    if (s != TGPStatus::gsOk) {
      FGDIPlusCallStartup = false;
      FallBackToGDI();
      return;
    }
  }

  // 7. Encoder ids.
  if (!FGDIPlus->GetEncoderClsid(u"image/bmp", FBMPEncoderGUID)) FBMPEncoderGUID = TGUID{};
  if (!FGDIPlus->GetEncoderClsid(u"image/png", FPNGEncoderGUID)) FPNGEncoderGUID = TGUID{};

  // 8. The graphics on the bitmap.
  if (FGDIPlus->GdipCreateFromHDC(&Canvas, &FGraphics) != TGPStatus::gsOk || !FGraphics) {
    if (FGDIPlusCallStartup) {
      if (Settings.DLLSuppressBackgroundThread && FGDIPlusStartupOutput.NotificationUnhook)
        FGDIPlusStartupOutput.NotificationUnhook(FGDIPlusThreadToken);
      FGDIPlus->GdiplusShutdown(FToken);
      FGDIPlusCallStartup = false;
    }
    FallBackToGDI();
    return;
  }
  // Clip edges are antialiased unless the settings ask for aliased clips.
  FGraphics->SetClipAntialias(!Settings.AliasedClips);
  SetGDIPlusTextMode();
  // With the pixel page unit, drawing coordinates are device pixels of the bitmap.
  FGDIPlus->GdipSetPageUnit(FGraphics, gfx::Unit::Pixel);
  FPath = nullptr;
}

// Hands the three values to the library unchanged. Callers check first that a binding and graphics
// exist.
void TPDFPicasso::SetQualityModes(int Smoothing, int Interpolation, int PixelOffset) {
  FGDIPlus->GdipSetSmoothingMode(FGraphics, Smoothing);
  FGDIPlus->GdipSetInterpolationMode(FGraphics, Interpolation);
  FGDIPlus->GdipSetPixelOffsetMode(FGraphics, PixelOffset);
}

// When printing, the overrides are ignored. Otherwise each positive setting replaces the value
// just set, and 0 or below keeps it: SmoothingMode 0 with InterpolationMode 7 changes only
// interpolation.
void TPDFPicasso::ApplyQualityOverrides() {
  if (FSettings.IsPrinting) return;
  if (FSettings.SmoothingMode > 0) FGDIPlus->GdipSetSmoothingMode(FGraphics, FSettings.SmoothingMode);
  if (FSettings.InterpolationMode > 0) FGDIPlus->GdipSetInterpolationMode(FGraphics, FSettings.InterpolationMode);
  if (FSettings.PixelOffsetMode > 0) FGDIPlus->GdipSetPixelOffsetMode(FGraphics, FSettings.PixelOffsetMode);
}

// Chooses a preset by IsPrinting first, then Smoothing. DrawImagePoints calls it after each image
// to restore these modes for paths and text.
void TPDFPicasso::SetGDIPlusTextMode() {
  if (FModel != TPDFPicassoModel::pmGDIPlus || !FGraphics) return;
  if (FSettings.IsPrinting)
    SetQualityModes(2, 2, 2);
  else if (FSettings.Smoothing)
    SetQualityModes(4, 4, 4);
  else
    SetQualityModes(3, 5, 4);
  ApplyQualityOverrides();
}

void TPDFPicasso::SetGDIPlusImageMode() {
  // When printing, nothing changes here, so the printing preset from SetGDIPlusTextMode stays in
  // force for images. SmoothImages takes precedence over Smoothing.
  if (FModel != TPDFPicassoModel::pmGDIPlus || !FGraphics || FSettings.IsPrinting) return;
  if (FSettings.SmoothImages)
    SetQualityModes(2, 6, 2);
  else if (FSettings.Smoothing)
    SetQualityModes(3, 5, 4);
  else
    SetQualityModes(2, 4, 2);
  ApplyQualityOverrides();
}

// Does nothing when any binding exists. FPrivateBinding is set before loading, so even a failed
// load leaves a binding that ReleasePrivateGDIPlus or the destructor frees. ConvertStream refuses
// it unless the binding is ready.
void TPDFPicasso::SetupPrivateGDIPlus() {
  if (FGDIPlus) return;
  FGDIPlus = std::make_unique<TVZJQGDIPlus>();
  FPrivateBinding = true;
  FPrivateStartup = false;
  if (FGDIPlus->GDIPlusLoad(kDefaultLibrary, true) != TGDIPlusStatus::gpReady) return;
  gfx::GdiplusStartupInput input;
  input.GdiplusVersion = 1;
  // FPrivateStartup records whether startup succeeded, so ReleasePrivateGDIPlus calls shutdown
  // only in that case.
  FPrivateStartup = FGDIPlus->GdiplusStartup(&FToken, &input, nullptr) == TGPStatus::gsOk;
  // A binding that cannot report a BMP encoder is released again at once.
  if (!FGDIPlus->GetEncoderClsid(u"image/bmp", FBMPEncoderGUID)) {
    FBMPEncoderGUID = TGUID{};
    ReleasePrivateGDIPlus();
  }
}

void TPDFPicasso::ReleasePrivateGDIPlus() {
  // A binding made by UseGDIPlusModel is left alone here.
  if (!FGDIPlus || !FPrivateBinding) return;
  // Shutdown also needs the binding's shutdown entry to be present.
  if (FPrivateStartup && FGDIPlus->GdiplusShutdown) FGDIPlus->GdiplusShutdown(FToken);
  FPrivateStartup = false;
  FPrivateBinding = false;
  FToken = 0;
  FGDIPlus.reset();
}

void TPDFPicasso::Flush() {
  // Flushes whichever context exists.
  if (FGraphics) FGraphics->Flush();
  if (FGDIContext) FGDIContext->Flush();
}

}  // namespace pdf
