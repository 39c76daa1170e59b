#include "pdf/core/gdiplus_settings.h"

#include <gtest/gtest.h>

namespace pdf {
namespace {

TEST(GDIPlusSettings, InitFillsTheDefaultsOverAnyEarlierValues) {
  TGDIPlusSettings s;
  s.FileName = u"other.dll";
  s.Smoothing = false;
  s.UseGDIPlus = false;
  s.SmoothImages = true;
  s.ProcessNullPath = false;
  s.DLLSuppressBackgroundThread = false;
  s.DLLAllowPiggyBack = true;
  s.DLLStartup = TGDIPlusDLLStartup::dsAlways;
  s.RenderFormFields = false;
  s.RenderAnnotations = false;
  s.UseGammaCorrection = false;
  s.IgnoreICCProfiles = true;
  s.RenderFormFieldsOnly = true;
  s.IsPrinting = true;
  s.EnhanceThinLines = 2;
  s.SmoothingMode = 3;
  s.InterpolationMode = 5;
  s.PixelOffsetMode = 4;
  s.PathCombineMode = TVJXPathCombineMode::cmCombinePaths;
  s.DirectFonts = true;
  s.ProgressWindow = 9;
  s.ProgressMessage = 9;
  s.ProgressData = 9;
  s.PrintMode = 1;
  s.AliasedClips = true;

  InitGDIPlusSettings(s);

  EXPECT_EQ(s.FileName, u"gdiplus.dll");
  for (bool on : {s.Smoothing, s.UseGDIPlus, s.ProcessNullPath,
                  s.DLLSuppressBackgroundThread, s.RenderFormFields, s.RenderAnnotations,
                  s.UseGammaCorrection})
    EXPECT_TRUE(on);
  for (bool off : {s.SmoothImages, s.DLLAllowPiggyBack, s.IgnoreICCProfiles,
                   s.RenderFormFieldsOnly, s.IsPrinting, s.DirectFonts, s.AliasedClips})
    EXPECT_FALSE(off);
  EXPECT_EQ(s.DLLStartup, TGDIPlusDLLStartup::dsNotIfPiggyback);
  EXPECT_EQ(s.PathCombineMode, TVJXPathCombineMode::cmNormalPaths);
  for (int64_t zero : {int64_t{s.EnhanceThinLines}, int64_t{s.SmoothingMode},
                       int64_t{s.InterpolationMode}, int64_t{s.PixelOffsetMode},
                       static_cast<int64_t>(s.ProgressWindow), int64_t{s.ProgressMessage},
                       int64_t{s.ProgressData}, int64_t{s.PrintMode}})
    EXPECT_EQ(zero, 0);
}

}  // namespace
}  // namespace pdf
