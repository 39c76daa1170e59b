/*
 * Checks the simple colour manager and the ICC profile handling against fixed expected values.
 * CMYK cases run through both the polynomial and the naive complement, RGB2Color is checked for
 * in-place clamping and NaN, and Lab cases for greys, clamping and white-point adaptation. ICC
 * profiles are built in memory with lcms2, turned into bytes by SaveProfile and given to
 * TPDFICCProfile::Create or to the manager's cache. The cache must return one shared profile for
 * equal bytes and forget it once kMaxICCProfiles newer entries have come in.
 */
#include "pdf/canvas/pdf_color_manager.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cmath>
#include <vector>

#include "pdf/canvas/pdf_icc_profile.h"

namespace pdf {
namespace {

// Channel extractors matching the TColor layout: red in bits 0-7, green in 8-15, blue in 16-23.
uint8_t R(TColor c) { return c & 0xFF; }
uint8_t G(TColor c) { return (c >> 8) & 0xFF; }
uint8_t B(TColor c) { return (c >> 16) & 0xFF; }

TEST(ColorManager, CMYKPolynomialAndNaive) {
  TPDFSimpleColorManager cm;
  // A new simple manager starts with the polynomial on, so the first cases test it without calling
  // SetFixedGamma.
  EXPECT_TRUE(cm.FixedGamma());
  struct Case {
    TPDFCMYKColor in;
    uint8_t r, g, b;
  };
  const Case fixed[] = {{{0, 0, 0, 0}, 255, 255, 255}, {{1, 0, 0, 0}, 0, 173, 239}, {{0, 0, 0, 1}, 35, 31, 32},
                        {{1, 1, 1, 1}, 0, 0, 0}};
  for (const Case& c : fixed) {
    TPDFCMYKColor in = c.in;
    TPDFRGBColor rgb = cm.CMYK2RGB(in);
    TColor v = cm.RGB2Color(rgb);
    EXPECT_EQ(R(v), c.r);
    EXPECT_EQ(G(v), c.g);
    EXPECT_EQ(B(v), c.b);
  }
  // The unrounded K=1 result is pinned to 1e-9, beyond byte rounding; 0.1373 * 255 = 35.01 rounds
  // to 35, agreeing with the byte case above.
  TPDFCMYKColor k1{0, 0, 0, 1};
  TPDFRGBColor grey = cm.CMYK2RGB(k1);
  EXPECT_NEAR(grey.Red, 0.1373, 1e-9);
  EXPECT_NEAR(grey.Green, 0.1216, 1e-9);
  EXPECT_NEAR(grey.Blue, 0.1255, 1e-9);

  // With the complement, pure cyan must give exactly 0, 1, 1, and K=1 must give black whatever C,
  // M and Y are.
  cm.SetFixedGamma(false);
  TPDFCMYKColor c1{1, 0, 0, 0};
  TPDFRGBColor naive = cm.CMYK2RGB(c1);
  EXPECT_EQ(naive.Red, 0);
  EXPECT_EQ(naive.Green, 1);
  EXPECT_EQ(naive.Blue, 1);
  TPDFCMYKColor k{0.3, 0.7, 0.1, 1};
  TPDFRGBColor black = cm.CMYK2RGB(k);
  EXPECT_EQ(cm.RGB2Color(black), 0u);
}

TEST(ColorManager, RGBToColorClampsInPlace) {
  TPDFSimpleColorManager cm;
  // 0.5 * 255 = 127.5 is a tie and rounds to even, 128; 1.2 and -0.1 must also be written back
  // into c as 1 and 0.
  TPDFRGBColor c{1.2, -0.1, 0.5};
  TColor v = cm.RGB2Color(c);
  EXPECT_EQ(R(v), 255);
  EXPECT_EQ(G(v), 0);
  EXPECT_EQ(B(v), 128);
  EXPECT_EQ(c.Red, 1);
  EXPECT_EQ(c.Green, 0);
  // NaN clamps to 0, so the whole value is 0.
  TPDFRGBColor nan{NAN, 0, 0};
  EXPECT_EQ(cm.RGB2Color(nan), 0u);
}

TEST(ColorManager, LabToRGB) {
  TPDFSimpleColorManager cm;
  struct Case {
    TPDFLabColor in;
    uint8_t grey;
  };
  // Neutral Lab (a = b = 0) must give equal channels; L 50 expects 119, and L 150 is clamped to
  // 100 and so gives white like L 100.
  for (const Case& c : {Case{{100, 0, 0}, 255}, Case{{0, 0, 0}, 0}, Case{{50, 0, 0}, 119}, Case{{150, 0, 0}, 255}}) {
    TPDFLabColor in = c.in;
    TPDFRGBColor rgb = cm.Lab2RGB(in);
    TColor v = cm.RGB2Color(rgb);
    EXPECT_EQ(R(v), c.grey);
    EXPECT_EQ(G(v), c.grey);
    EXPECT_EQ(B(v), c.grey);
  }
  TPDFLabColor clamped{150, 0, 0};
  cm.Lab2RGB(clamped);
  EXPECT_EQ(clamped.L, 100);
}

TEST(ColorManager, WhitePointIsAdaptedToSRGBWhite) {
  TPDFSimpleColorManager cm;
  // Accepted because WY is 1; Lab white relative to D50 must still come out as full white after
  // adaptation to D65.
  EXPECT_TRUE(cm.SetWhitePoint(0.9642, 1, 0.8249));  // D50
  TPDFLabColor white{100, 0, 0};
  TPDFRGBColor rgb = cm.Lab2RGB(white);
  TColor v = cm.RGB2Color(rgb);
  EXPECT_EQ(v, 0xFFFFFFu);
  // A D50 red differs from the same numbers read as D65 (the white point is used).
  TPDFLabColor red{50, 60, 40};
  TPDFRGBColor d50 = cm.Lab2RGB(red);
  // A negative WY is refused and restores D65, so the second conversion of the same numbers runs
  // relative to D65 and the summed channel difference must exceed 0.005.
  EXPECT_FALSE(cm.SetWhitePoint(0.9642, -5, 0.8249));
  EXPECT_EQ(cm.WhitePoint()[0], 0.9505);
  TPDFLabColor red2{50, 60, 40};
  TPDFRGBColor d65 = cm.Lab2RGB(red2);
  EXPECT_GT(std::fabs(d50.Red - d65.Red) + std::fabs(d50.Green - d65.Green) + std::fabs(d50.Blue - d65.Blue), 0.005);
}

// The first call with a null buffer only reports the size, the second writes the bytes; the handle
// is closed here, so callers pass freshly created profiles.
std::vector<uint8_t> SaveProfile(cmsHPROFILE profile) {
  cmsUInt32Number size = 0;
  cmsSaveProfileToMem(profile, nullptr, &size);
  std::vector<uint8_t> data(size);
  cmsSaveProfileToMem(profile, data.data(), &size);
  cmsCloseProfile(profile);
  return data;
}

TEST(ICCProfile, SRGBProfileIsNearlyIdentity) {
  std::vector<uint8_t> srgb = SaveProfile(cmsCreate_sRGBProfile());
  auto p = TPDFICCProfile::Create(srgb, 3);
  ASSERT_TRUE(p);
  TPDFRGBColor c = p->ToRGB(std::vector<double>{1, 0.5, 0});
  EXPECT_NEAR(c.Red, 1, 0.01);
  EXPECT_NEAR(c.Green, 0.5, 0.01);
  EXPECT_NEAR(c.Blue, 0, 0.01);
  // Two packed 8-bit RGB pixels, six bytes in and six out.
  const uint8_t in[6] = {255, 0, 0, 10, 20, 30};
  uint8_t out[6];
  p->Transform8(in, out, 2);
  EXPECT_NEAR(out[0], 255, 2);
  EXPECT_NEAR(out[5], 30, 2);
  // Wrong component count, damaged and empty data: refused.
  EXPECT_FALSE(TPDFICCProfile::Create(srgb, 4));
  EXPECT_FALSE(TPDFICCProfile::Create(srgb, 2));
  // Only the first third of the saved bytes.
  std::vector<uint8_t> damaged(srgb.begin(), srgb.begin() + srgb.size() / 3);
  EXPECT_FALSE(TPDFICCProfile::Create(damaged, 3));
  EXPECT_FALSE(TPDFICCProfile::Create({}, 3));
}

TEST(ICCProfile, GrayProfile) {
  cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
  std::vector<uint8_t> grey = SaveProfile(cmsCreateGrayProfile(cmsD50_xyY(), gamma));
  cmsFreeToneCurve(gamma);
  auto p = TPDFICCProfile::Create(grey, 1);
  ASSERT_TRUE(p);
  TPDFRGBColor white = p->ToRGB(std::vector<double>{1});
  EXPECT_NEAR(white.Red, 1, 0.01);
  EXPECT_NEAR(white.Blue, 1, 0.01);
  TPDFRGBColor black = p->ToRGB(std::vector<double>{0});
  EXPECT_NEAR(black.Green, 0, 0.01);
}

TEST(ICCProfile, ManagerMakesEachProfileOnce) {
  const std::vector<uint8_t> srgb = SaveProfile(cmsCreate_sRGBProfile());
  const std::string data(srgb.begin(), srgb.end());
  TPDFSimpleColorManager cm;
  const auto first = cm.ICCProfile(data, 3);
  ASSERT_TRUE(first);
  // A separate string with equal bytes must give the same pointer, so the cache compares contents,
  // not addresses.
  EXPECT_EQ(cm.ICCProfile(std::string(data), 3), first) << "equal bytes share the profile";
  EXPECT_FALSE(cm.ICCProfile(data, 4)) << "a count the profile does not have";
  EXPECT_FALSE(cm.ICCProfile("no profile", 3));
  // Older profiles give way to newer ones; a profile asked for again is made anew.
  for (size_t i = 0; i < TPDFColorManager::kMaxICCProfiles; ++i) cm.ICCProfile("junk " + std::to_string(i), 3);
  const auto again = cm.ICCProfile(data, 3);
  ASSERT_TRUE(again);
  EXPECT_NE(again, first);
}

}  // namespace
}  // namespace pdf
