// canvas_colour: conversion of a page of samples (A4 at 300 DPI, 2480 x 3508
// pixels) to 8-bit RGB, in one run:
//   - CMYK samples through the colour manager's polynomial (per pixel, as
//     image decoding converts CMYK), beside lcms2 converting the same
//     samples through a CMYK profile built in code (no CMYK profile file is
//     installed): a 17^4 table sampled from the naive conversion;
//   - ICCBased RGB samples (an sRGB profile made by lcms2) through
//     TPDFICCProfile, beside lcms2 used directly with the same profile.
//
//   canvas_colour [REPEATS]    (default 3; the best time of each counts)
#include <lcms2.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <vector>

#include "pdf/canvas/pdf_color_manager.h"
#include "pdf/canvas/pdf_icc_profile.h"

namespace {

constexpr size_t kPixels = size_t{2480} * 3508;

double Best(int repeats, const std::function<void()>& run) {
  double best = 1e30;
  for (int i = 0; i < repeats; ++i) {
    const auto start = std::chrono::steady_clock::now();
    run();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

void Report(const char* name, double seconds) {
  std::printf("%-40s %8.3f s  %8.1f Mpixel/s\n", name, seconds, kPixels / seconds / 1e6);
}

std::vector<uint8_t> SaveProfile(cmsHPROFILE profile) {
  cmsUInt32Number size = 0;
  cmsSaveProfileToMem(profile, nullptr, &size);
  std::vector<uint8_t> data(size);
  cmsSaveProfileToMem(profile, data.data(), &size);
  return data;
}

}  // namespace

int main(int argc, char** argv) {
  const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  std::mt19937 rng(7);
  std::vector<uint8_t> cmyk(kPixels * 4), rgbIn(kPixels * 3), out(kPixels * 3);
  for (auto& b : cmyk) b = static_cast<uint8_t>(rng());
  for (auto& b : rgbIn) b = static_cast<uint8_t>(rng());

  pdf::TPDFSimpleColorManager cm;
  const double ours = Best(repeats, [&] {
    for (size_t i = 0; i < kPixels; ++i) {
      pdf::TPDFCMYKColor c{cmyk[4 * i] / 255.0, cmyk[4 * i + 1] / 255.0, cmyk[4 * i + 2] / 255.0, cmyk[4 * i + 3] / 255.0};
      pdf::TPDFRGBColor rgb = cm.CMYK2RGB(c);
      const pdf::TColor v = cm.RGB2Color(rgb);
      out[3 * i] = v & 0xFF;
      out[3 * i + 1] = (v >> 8) & 0xFF;
      out[3 * i + 2] = (v >> 16) & 0xFF;
    }
  });
  Report("CMYK, colour manager polynomial", ours);

  // lcms2 on the same CMYK samples through the table profile.
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
  cmsHTRANSFORM cmykTable = nullptr;
  {
    // A CMYK -> Lab table profile sampled from the naive conversion.
    cmsHPROFILE cmykProfile = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(cmykProfile, 4.3);
    cmsSetDeviceClass(cmykProfile, cmsSigInputClass);
    cmsSetColorSpace(cmykProfile, cmsSigCmykData);
    cmsSetPCS(cmykProfile, cmsSigLabData);
    cmsPipeline* pipe = cmsPipelineAlloc(nullptr, 4, 3);
    cmsStage* clut = cmsStageAllocCLut16bit(nullptr, 17, 4, 3, nullptr);
    cmsHTRANSFORM toLab = cmsCreateTransform(srgb, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
    cmsStageSampleCLut16bit(
        clut,
        [](const cmsUInt16Number in[], cmsUInt16Number outv[], void* cargo) -> cmsInt32Number {
          const double k = in[3] / 65535.0;
          double rgb[3];
          for (int i = 0; i < 3; ++i) rgb[i] = 1 - std::min(1.0, k + (1 - k) * in[i] / 65535.0);
          cmsCIELab l;
          cmsDoTransform(static_cast<cmsHTRANSFORM>(cargo), rgb, &l, 1);
          cmsFloat2LabEncoded(outv, &l);
          return 1;
        },
        toLab, 0);
    cmsPipelineInsertStage(pipe, cmsAT_BEGIN, clut);
    cmsWriteTag(cmykProfile, cmsSigAToB0Tag, pipe);
    cmsPipelineFree(pipe);
    cmsDeleteTransform(toLab);
    cmykTable = cmsCreateTransform(cmykProfile, TYPE_CMYK_8, srgb, TYPE_RGB_8, INTENT_RELATIVE_COLORIMETRIC, 0);
    cmsCloseProfile(cmykProfile);
  }
  if (cmykTable) {
    const double direct = Best(repeats, [&] { cmsDoTransform(cmykTable, cmyk.data(), out.data(), kPixels); });
    Report("CMYK, lcms2 direct (17^4 table)", direct);
    std::printf("%-40s %8.2f\n", "ratio manager / lcms2", ours / direct);
    cmsDeleteTransform(cmykTable);
  }

  const std::vector<uint8_t> profileData = SaveProfile(srgb);
  auto profile = pdf::TPDFICCProfile::Create(profileData, 3);
  if (!profile) return 1;
  const double iccOurs = Best(repeats, [&] { profile->Transform8(rgbIn.data(), out.data(), kPixels); });
  Report("ICCBased RGB, TPDFICCProfile", iccOurs);
  cmsHPROFILE src = cmsOpenProfileFromMem(profileData.data(), static_cast<cmsUInt32Number>(profileData.size()));
  cmsHTRANSFORM direct = cmsCreateTransform(src, TYPE_RGB_8, srgb, TYPE_RGB_8, INTENT_RELATIVE_COLORIMETRIC,
                                            cmsFLAGS_BLACKPOINTCOMPENSATION | cmsFLAGS_NOCACHE);
  const double iccDirect = Best(repeats, [&] { cmsDoTransform(direct, rgbIn.data(), out.data(), kPixels); });
  Report("ICCBased RGB, lcms2 direct", iccDirect);
  std::printf("%-40s %8.2f\n", "ratio ours / lcms2", iccOurs / iccDirect);
  cmsDeleteTransform(direct);
  cmsCloseProfile(src);
  cmsCloseProfile(lab);
  cmsCloseProfile(srgb);
  return 0;
}
