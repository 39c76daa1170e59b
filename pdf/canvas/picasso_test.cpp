#include "pdf/canvas/picasso.h"

#include <gtest/gtest.h>

#include "pdf/canvas/picasso_test_util.h"

namespace pdf {
namespace {

using testing::CanvasPage;
using testing::DefaultSettings;
using testing::Spy;
using testing::SpySettings;

using Modes = std::vector<std::pair<std::string, int>>;

TEST(PicassoSetup, DefaultSettingsStartTheLibraryAndSetTheVectorModes) {
  const TGDIPlusSettings settings = SpySettings();
  const int startupsBefore = gfx::GdiplusStartupCount();
  {
    CanvasPage page(settings);
    TPDFPicasso& c = page.canvas;
    EXPECT_EQ(c.Model(), TPDFPicassoModel::pmGDIPlus);
    ASSERT_NE(c.GDIPlus(), nullptr);
    EXPECT_FALSE(c.GDIPlus()->PiggyBack());
    EXPECT_NE(c.Graphics(), nullptr);
    EXPECT_EQ(Spy().startups, 1);
    EXPECT_EQ(c.BMPEncoderGUID(), gfx::kBmpEncoder);
    EXPECT_EQ(c.PNGEncoderGUID(), gfx::kPngEncoder);
    EXPECT_EQ(Spy().modes, (Modes{{"smoothing", 4}, {"interpolation", 4}, {"offset", 4}}));
    EXPECT_EQ(gfx::GdiplusStartupCount(), startupsBefore + 1);
  }
  EXPECT_EQ(Spy().shutdowns, 1);
  EXPECT_EQ(gfx::GdiplusStartupCount(), startupsBefore);
}

TEST(PicassoSetup, ReducedModelLoadsNoLibrary) {
  TBitmap bm(10, 10, TPixelFormat::pf24bit);
  TPDFPicasso c;
  EXPECT_EQ(c.Model(), TPDFPicassoModel::pmUnknown);
  c.UseGDIModel(bm);
  EXPECT_EQ(c.Model(), TPDFPicassoModel::pmGDI);
  EXPECT_EQ(c.GDIPlus(), nullptr);
  EXPECT_FALSE(IsGDIPlusLibraryLoaded(u"gdiplus.dll"));
}

TEST(PicassoSetup, MissingLibraryIsLookedForBesideTheProgram) {
  TGDIPlusSettings settings = DefaultSettings();
  settings.FileName = u"missing-library.dll";
  CanvasPage page(settings);
  EXPECT_EQ(page.canvas.Model(), TPDFPicassoModel::pmGDIPlus);
  EXPECT_TRUE(IsGDIPlusLibraryLoaded(u"gdiplus.dll"));
}

TEST(PicassoSetup, IncompleteOrUnstartableLibrariesFallBackToTheReducedModel) {
  gfx::TGdiplusLibrary partial = gfx::BuiltinGdiplusLibrary();
  partial.erase("GdipDrawDriverString");
  RegisterGDIPlusLibrary(u"partial.dll", partial);
  gfx::TGdiplusLibrary broken = gfx::BuiltinGdiplusLibrary();
  broken["GdiplusStartup"] = reinterpret_cast<gfx::TGdiplusProc>(
      +[](uintptr_t*, const gfx::GdiplusStartupInput*, gfx::GdiplusStartupOutput*) {
        return TGPStatus::gsWin32Error;
      });
  RegisterGDIPlusLibrary(u"broken.dll", broken);
  for (const char16_t* name : {u"partial.dll", u"broken.dll"}) {
    TGDIPlusSettings settings = DefaultSettings();
    settings.FileName = name;
    CanvasPage page(settings);
    EXPECT_EQ(page.canvas.Model(), TPDFPicassoModel::pmGDI);
    EXPECT_EQ(page.canvas.GDIPlus(), nullptr);
    EXPECT_EQ(page.canvas.Graphics(), nullptr);
    // The reduced model still paints.
    page.canvas.SetFillColor(0x0000FF);
    page.canvas.BeginPath();
    page.Rect(10, 10, 30, 30);
    page.canvas.FillPath();
    EXPECT_EQ(page.At(20, 20), 0x0000FFu);
  }
  UnregisterGDIPlusLibrary(u"partial.dll");
  UnregisterGDIPlusLibrary(u"broken.dll");
}

TEST(PicassoSetup, StartupDecisions) {
  // dsNever while the library is not running: the probe fails, so the canvas starts it.
  {
    TGDIPlusSettings settings = SpySettings();
    settings.DLLStartup = TGDIPlusDLLStartup::dsNever;
    { CanvasPage page(settings); }
    EXPECT_EQ(Spy().startups, 1);
    EXPECT_EQ(Spy().shutdowns, 1);
  }
  // Piggy-back on a library the host loaded and started: no start-up, no shut-down.
  {
    TGDIPlusSettings settings = SpySettings();
    TVZJQGDIPlus host;
    ASSERT_EQ(host.GDIPlusLoad(u"spy.dll", false), TGDIPlusStatus::gpReady);
    uintptr_t token = 0;
    gfx::GdiplusStartupInput input;
    host.GdiplusStartup(&token, &input, nullptr);
    Spy().Clear();
    settings.DLLAllowPiggyBack = true;
    {
      CanvasPage page(settings);
      EXPECT_TRUE(page.canvas.GDIPlus()->PiggyBack());
      EXPECT_EQ(page.canvas.BMPEncoderGUID(), gfx::kBmpEncoder);
    }
    EXPECT_EQ(Spy().startups, 0);
    EXPECT_EQ(Spy().shutdowns, 0);
    EXPECT_TRUE(IsGDIPlusLibraryLoaded(u"spy.dll"));
    host.GdiplusShutdown(token);
  }
}

TEST(PicassoSetup, QualityModes) {
  const struct {
    const char* what;
    void (*adjust)(TGDIPlusSettings&);
    bool imageMode;
    Modes want;
  } cases[] = {
      {"smoothing override", [](TGDIPlusSettings& s) { s.SmoothingMode = 3; }, false,
       {{"smoothing", 4}, {"interpolation", 4}, {"offset", 4}, {"smoothing", 3}}},
      {"no smoothing", [](TGDIPlusSettings& s) { s.Smoothing = false; }, false,
       {{"smoothing", 3}, {"interpolation", 5}, {"offset", 4}}},
      {"printing", [](TGDIPlusSettings& s) { s.IsPrinting = true; s.SmoothingMode = 3; }, false,
       {{"smoothing", 2}, {"interpolation", 2}, {"offset", 2}}},
      {"images by default", [](TGDIPlusSettings&) {}, true, {{"smoothing", 3}, {"interpolation", 5}, {"offset", 4}}},
      {"smooth images", [](TGDIPlusSettings& s) { s.SmoothImages = true; }, true,
       {{"smoothing", 2}, {"interpolation", 6}, {"offset", 2}}},
      {"images without smoothing", [](TGDIPlusSettings& s) { s.Smoothing = false; }, true,
       {{"smoothing", 2}, {"interpolation", 4}, {"offset", 2}}},
      {"images when printing", [](TGDIPlusSettings& s) { s.IsPrinting = true; }, true, {}},
  };
  for (const auto& c : cases) {
    TGDIPlusSettings settings = SpySettings();
    c.adjust(settings);
    CanvasPage page(settings);
    Spy().modes.clear();
    if (c.imageMode)
      page.canvas.SetGDIPlusImageMode();
    else
      page.canvas.SetGDIPlusTextMode();
    EXPECT_EQ(Spy().modes, c.want) << c.what;
  }
}

TEST(PicassoSetup, PrivateBindingForStreamConversion) {
  TPDFPicasso c;
  c.SetupPrivateGDIPlus();
  ASSERT_NE(c.GDIPlus(), nullptr);
  EXPECT_EQ(c.Model(), TPDFPicassoModel::pmUnknown);
  EXPECT_EQ(c.BMPEncoderGUID(), gfx::kBmpEncoder);
  TBitmap bm(3, 3, TPixelFormat::pf1bit);
  std::vector<uint8_t> out;
  EXPECT_TRUE(c.ConvertStream(bm.SaveToBytes(), out, c.BMPEncoderGUID()));
  TVZJQGDIPlus* binding = c.GDIPlus();
  c.SetupPrivateGDIPlus();
  EXPECT_EQ(c.GDIPlus(), binding);
  c.ReleasePrivateGDIPlus();
  EXPECT_EQ(c.GDIPlus(), nullptr);
  EXPECT_FALSE(c.ConvertStream(bm.SaveToBytes(), out, gfx::kBmpEncoder));

  // On a canvas in the full model the binding is not private: nothing changes.
  CanvasPage page(DefaultSettings());
  binding = page.canvas.GDIPlus();
  page.canvas.SetupPrivateGDIPlus();
  page.canvas.ReleasePrivateGDIPlus();
  EXPECT_EQ(page.canvas.GDIPlus(), binding);
}

TEST(PicassoSetup, OversizedPagesAreRefusedWithAnError) {
  TBitmap wide(40000, 10, TPixelFormat::pf1bit);
  TBitmap huge(20000, 20000, TPixelFormat::pf1bit);
  for (TBitmap* bm : {&wide, &huge}) {
    TPDFPicasso c;
    EXPECT_THROW(c.UseGDIPlusModel(*bm, DefaultSettings()), EPDFCanvasError);
    EXPECT_THROW(c.UseGDIModel(*bm), EPDFCanvasError);
    EXPECT_EQ(c.Model(), TPDFPicassoModel::pmUnknown);
  }
}

}  // namespace
}  // namespace pdf
