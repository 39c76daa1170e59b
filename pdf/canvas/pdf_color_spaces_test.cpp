/*
 * Tests the colour spaces of pdf_color_spaces.h (Lab, Separation, DeviceN and Indexed) by parsing
 * each one from a PDF array text with ObjectBook and checking the packed TColor it yields.
 * Indirect objects such as ICC profile streams and PostScript function streams are registered with
 * ObjectBook::Define before any array that refers to them is parsed. A TPDFSimpleColorManager is
 * passed to the Lab and Indexed lookups and to the Separation and DeviceN constructors. The R, G
 * and B helpers split a TColor into its channels, with red in the low byte.
 */
#include "pdf/canvas/pdf_color_spaces.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include "pdf/canvas/pdf_test_objects.h"

namespace pdf {
namespace {

using testing_objects::ObjectBook;

// Red is the low byte, so pure red is 0x0000FF and pure blue is 0xFF0000.
uint8_t R(TColor c) { return c & 0xFF; }
uint8_t G(TColor c) { return (c >> 8) & 0xFF; }
uint8_t B(TColor c) { return (c >> 16) & 0xFF; }

// Builds the bytes of lcms's built-in sRGB profile, so that a test stream can hold a profile that
// really parses.
std::string SRGBProfile() {
  cmsHPROFILE p = cmsCreate_sRGBProfile();
  cmsUInt32Number size = 0;
  // With a null buffer this call only reports the size, which sizes the string before the second
  // call writes into it.
  cmsSaveProfileToMem(p, nullptr, &size);
  std::string data(size, '\0');
  cmsSaveProfileToMem(p, data.data(), &size);
  cmsCloseProfile(p);
  return data;
}

TEST(LabColorSpace, WhitePointRangeAndScale) {
  ObjectBook book;
  TPDFSimpleColorManager cm;
  TPDFLabColorSpace lab;
  // Range [-50 50 -60 60] gives a the span -50..50 and b the span -60..60.
  lab.LoadFromArray(book.Array("[/Lab << /WhitePoint [0.9642 1 0.8249] /Range [-50 50 -60 60] >>]"));
  EXPECT_EQ(lab.WhitePoint()[2], 0.8249);
  // A component at the top of 0..255 lands on the a maximum 50, and 0 lands on the b minimum -60.
  EXPECT_EQ(lab.ScaleA(255, 255), 50);
  EXPECT_EQ(lab.ScaleB(0, 255), -60);
  // L 100 with neutral a and b is pure white.
  EXPECT_EQ(lab.GetColor({100, 0, 0}, cm), 0xFFFFFFu);
  EXPECT_EQ(cm.LabRange()[1], 50);  // the manager keeps the range
  TColor grey = lab.GetColor({50, 0, 0}, cm);
  // Mid lightness with no chroma should come out near 119 in every channel; only red is checked,
  // with a tolerance of 1.
  EXPECT_NEAR(R(grey), 119, 1);

  // No dictionary: a and b clamp to 0.
  TPDFLabColorSpace bare;
  bare.LoadFromArray(book.Array("[/Lab /Foo]"));
  TColor c = bare.GetColor({50, 80, 80}, cm);
  // The chroma 80, 80 is discarded, so the result equals the neutral grey of the same lightness.
  EXPECT_EQ(c, bare.GetColor({50, 0, 0}, cm));
}

TEST(SeparationColorSpace, AlternatesAndTexts) {
  ObjectBook book;
  TPDFSimpleColorManager cm;
  // Each case has the array to parse, the tint passed to GetColor, the expected colour, and the
  // expected text from ResultName.
  struct Case {
    const char* array;
    double tint;
    TColor color;
    const char* name;
  };
  // Worked example for the Grey case: tint 0.25 gives 1 + 0.25 * (0 - 1) = 0.75, and 0.75 * 255
  // rounds to 0xBF in each channel. In the Hot case, 2 clamps to 1 (red FF), -1 clamps to 0, and
  // 0.5 gives 0x80 in blue. The last case has tint -1 with N 0.5, which makes the type 2 function
  // throw.
  const Case cases[] = {
      {"[/Separation /Red /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 1 1 0] /N 1 >>]", 0.5,
       0, "0 1 1 0 (Red) findcmykcustomcolor 0.5 setcustomcolor"},
      {"[/Separation /Blue /DeviceRGB << /FunctionType 2 /Domain [0 1] /C0 [0 0.5 1] /C1 [0 0.5 1] >>]", 1,
       0xFF8000, "0 0.5 1 setrgbcolor"},
      {"[/Separation /Grey /DeviceGray << /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] >>]", 0.25, 0xBFBFBF,
       "0.75 0.75 0.75 setrgbcolor"},
      // Outputs beyond 0..1 are clamped instead of spilling into other channels.
      {"[/Separation /Hot /DeviceRGB << /FunctionType 2 /Domain [0 1] /C0 [0 0 0] /C1 [2 -1 0.5] >>]", 1, 0x8000FF,
       "1 0 0.5 setrgbcolor"},
      {"[/Separation /Over /DeviceGray << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [3] >>]", 1, 0xFFFFFF,
       "1 1 1 setrgbcolor"},
      // Output count that does not fit the alternate, no transform, arithmetic error: black.
      {"[/Separation /X /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0] /C1 [1 1 1] >>]", 1, 0, "0.5 setgray"},
      {"[/Separation /X /DeviceRGB /Identity]", 1, 0, "0.5 setgray"},
      {"[/Separation /X /DeviceGray << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 0.5 >>]", -1, 0,
       "0.5 setgray"},
  };
  // A fresh colour space per case, so no cached result from an earlier case can leak into the next
  // one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.array);
    TPDFSeparationColorSpace sep(&cm);
    sep.LoadFromArray(book.Array(c.array), "CS0");
    sep.GetColor(c.tint, false);
    // CMYK to RGB goes through an approximate conversion, so that case checks only bounds; its
    // color field is not used.
    if (std::string(c.name).find("findcmyk") != std::string::npos) {
      EXPECT_GT(R(sep.ResultColor()), 230);  // half magenta and yellow: a light red
      EXPECT_LT(G(sep.ResultColor()), 200);
    } else {
      EXPECT_EQ(sep.ResultColor(), c.color);
    }
    EXPECT_EQ(sep.ResultName(), c.name);
  }
}

TEST(SeparationColorSpace, ICCBasedAlternate) {
  ObjectBook book;
  TPDFSimpleColorManager cm;
  // Object 4 claims three components but holds no profile, object 5 has two components and no
  // data, and object 6 holds a real sRGB profile.
  book.Define(4, book.Stream("<< /N 3 >>", "not a profile"));
  book.Define(5, book.Stream("<< /N 2 >>", ""));
  book.Define(6, book.Stream("<< /N 3 >>", SRGBProfile()));
  const char* tint = "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0] /C1 [1 0.5 0] >>";
  for (int obj : {4, 5, 6}) {
    SCOPED_TRACE(obj);
    TPDFSeparationColorSpace sep(&cm);
    sep.LoadFromArray(book.Array("[/Separation /S [/ICCBased " + std::to_string(obj) + " 0 R] " + tint + "]"), "");
    // Objects 4 and 6 report DeviceRGB as the alternate and object 5 reports ICCBased, yet all
    // three must give the same colour.
    EXPECT_EQ(sep.Alternate(), obj == 5 ? "ICCBased" : "DeviceRGB");
    sep.GetColor(1, false);
    // Tint 1 selects C1 [1 0.5 0], which is 255, about 128 and 0 after scaling; the tolerance of 2
    // absorbs the profile's rounding.
    EXPECT_NEAR(R(sep.ResultColor()), 255, 2);
    EXPECT_NEAR(G(sep.ResultColor()), 128, 2);
    EXPECT_NEAR(B(sep.ResultColor()), 0, 2);
  }
}

TEST(DeviceNColorSpace, CacheByThreeDecimals) {
  ObjectBook book;
  TPDFSimpleColorManager cm;
  TPDFDeviceNColorSpace one(&cm);
  one.LoadFromArray(book.Array("[/DeviceN [/Spot] /DeviceRGB << /FunctionType 2 /Domain [0 1] /C0 [0 0 0] /C1 [1 1 1] >>]"), "");
  EXPECT_EQ(one.ComponentCount(), 1);
  EXPECT_EQ(one.ColorNames(), "[Spot]");
  one.GetColor({0.1234}, false);
  const TColor first = one.ResultColor();
  // Both inputs round to three decimals as 0.123, so the second lookup hits the cached entry and
  // the cache still holds one entry.
  one.GetColor({0.1229}, false);  // same key "0.123 "
  EXPECT_EQ(one.ResultColor(), first);
  EXPECT_EQ(one.CacheSize(), 1u);
  // 1200 distinct inputs, with the second argument set, must not grow the cache past its limit.
  for (int i = 0; i < 1200; ++i) one.GetColor({i / 1200.0}, true);
  EXPECT_LE(one.CacheSize(), TPDFDeviceNColorSpace::kMaxCacheEntries);

  TPDFDeviceNColorSpace two(&cm);
  two.LoadFromArray(book.Array("[/DeviceN [/A /B] /DeviceCMYK << /FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1 0 1] >>]"), "");
  EXPECT_EQ(two.ColorNames(), "[A,B]");
  // Type 4 needs a stream: no transform, black.
  two.GetColor({0.5, 0.5}, false);
  EXPECT_EQ(two.ResultColor(), 0u);
  // A lookup with no tint transform adds no cache entry.
  EXPECT_EQ(two.CacheSize(), 0u);

  TPDFDeviceNColorSpace grey(&cm);
  grey.LoadFromArray(book.Array("[/DeviceN [/K] /DeviceGray << /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] >>]"), "");
  // C0 [1] C1 [0] maps full ink to grey 0 (black) and no ink to grey 1 (white).
  grey.GetColor({1}, false);
  EXPECT_EQ(grey.ResultColor(), 0u);
  grey.GetColor({0}, false);
  EXPECT_EQ(grey.ResultColor(), 0xFFFFFFu);
}

TEST(IndexedColorSpace, Bases) {
  ObjectBook book;
  TPDFSimpleColorManager cm;
  TPDFIndexedColorSpace rgb;
  rgb.LoadFromArray(book.Array("[/Indexed /DeviceRGB 1 <FF000000FF00>]"));
  EXPECT_EQ(rgb.GetColor(0, cm), 0x0000FFu);
  EXPECT_EQ(rgb.GetColor(1, cm), 0x00FF00u);
  // Index 2 is above hival 1 and comes back white.
  EXPECT_EQ(rgb.GetColor(2, cm), 0xFFFFFFu);

  TPDFIndexedColorSpace cmyk;
  cmyk.LoadFromArray(book.Array("[/Indexed /DeviceCMYK 0 <00000000>]"));
  // CMYK with all components at zero is no ink, which is white.
  EXPECT_EQ(cmyk.GetColor(0, cm), 0xFFFFFFu);

  TPDFIndexedColorSpace gray;
  gray.LoadFromArray(book.Array("[/Indexed /DeviceGray 2 <00 80 FF>]"));
  EXPECT_EQ(gray.GetColor(1, cm), 0x808080u);

  // ICCBased base: through the profile, and through N when the profile is unusable.
  book.Define(8, book.Stream("<< /N 3 >>", SRGBProfile()));
  // The profile data is junk, so the three components from /N are read as RGB; both arrays must
  // yield the same blue for entry 1.
  book.Define(9, book.Stream("<< /N 3 /Alternate /DeviceRGB >>", "junk"));
  for (const char* array : {"[/Indexed [/ICCBased 8 0 R] 1 <FF0000 0000FF>]", "[/Indexed [/ICCBased 9 0 R] 1 <FF0000 0000FF>]"}) {
    SCOPED_TRACE(array);
    TPDFIndexedColorSpace icc;
    icc.LoadFromArray(book.Array(array));
    EXPECT_EQ(icc.BaseColorSpace(), "ICCBased");
    TColor c = icc.GetColor(1, cm);
    EXPECT_NEAR(B(c), 255, 2);
    EXPECT_NEAR(R(c), 0, 2);
  }

  // Short table: missing bytes read as 0; hival beyond 255 is capped.
  TPDFIndexedColorSpace shortTable;
  // hival 300 is cut to 255, and the table holds only one entry, so entry 200 reads bytes of 0 and
  // comes out black.
  shortTable.LoadFromArray(book.Array("[/Indexed /DeviceRGB 300 <FFFFFF>]"));
  EXPECT_EQ(shortTable.HiVal(), 255);
  EXPECT_EQ(shortTable.GetColor(200, cm), 0u);
  // Separation and DeviceN bases: each table byte is a tint through the
  // tint transform (here ink to grey and to red).
  TPDFIndexedColorSpace separation;
  // The table bytes FF, 00 and 80 become tints 1, 0 and about 0.502; through C0 [1] C1 [0] they
  // give grey 0, 1 and about 0.498 (red 127). Index 3 is above hival 2 and comes back white.
  separation.LoadFromArray(book.Array(
      "[/Indexed [/Separation /Black /DeviceGray << /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 1 >>] "
      "2 <FF 00 80>]"));
  EXPECT_EQ(separation.GetColor(0, cm), 0u);
  EXPECT_EQ(separation.GetColor(1, cm), 0xFFFFFFu);
  EXPECT_NEAR(R(separation.GetColor(2, cm)), 127, 1);
  EXPECT_EQ(separation.GetColor(3, cm), 0xFFFFFFu);
  // The program pops B and pushes 0 0, so the output is (A, 0, 0). Entry 1, bytes FF 00, therefore
  // gives A = 1, which is pure red.
  book.Define(10, book.Stream("<< /FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1] >>", "{ pop 0 0 }"));
  TPDFIndexedColorSpace deviceN;
  deviceN.LoadFromArray(book.Array("[/Indexed [/DeviceN [/A /B] /DeviceRGB 10 0 R] 1 <0000 FF00>]"));
  EXPECT_EQ(deviceN.GetColor(1, cm), 0x0000FFu);

  // Unknown base: white.
  TPDFIndexedColorSpace unknown;
  // A Pattern base has no table conversion and yields white.
  unknown.LoadFromArray(book.Array("[/Indexed /Pattern 1 <00>]"));
  EXPECT_EQ(unknown.GetColor(0, cm), 0xFFFFFFu);
}

}  // namespace
}  // namespace pdf
