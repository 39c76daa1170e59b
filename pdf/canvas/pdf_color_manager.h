// Colour conversion of the PDF engine: CMYK to RGB (a fixed polynomial that
// approximates printed colours, or the naive complement), CIE L*a*b* to RGB
// through XYZ, and RGB to a 24-bit colour value.
//
// A colour value (TColor) has red in bits 0-7, green in bits 8-15, blue in
// bits 16-23 and zero above. Colour records hold doubles, each component
// nominally 0..1 (Lab: L 0..100, a and b within the Lab range).
//
// One manager is shared by the colour spaces of one renderer; its white point
// and Lab range are per-instance state that Lab colour spaces set before each
// conversion, so a manager is used by one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pdf {

class TPDFICCProfile;

using TColor = uint32_t;

struct TPDFRGBColor {
  double Red = 0, Green = 0, Blue = 0;
};
struct TPDFCMYKColor {
  double Cyan = 0, Magenta = 0, Yellow = 0, Black = 0;
};
struct TPDFLabColor {
  double L = 0, a = 0, b = 0;
};
struct TPDFXYZColor {
  double X = 0, Y = 0, Z = 0;
};

class TPDFColorManager {
 public:
  virtual ~TPDFColorManager() = default;

  // C is left unchanged; the result is not clamped.
  virtual TPDFRGBColor CMYK2RGB(TPDFCMYKColor& C) = 0;
  // Clamps C in place to 0..1 (NaN becomes 0), then rounds each channel
  // (ties to even) to 0..255.
  virtual TColor RGB2Color(TPDFRGBColor& C) = 0;
  // Clamps C in place to L 0..100 and the Lab range; each result channel 0..1.
  virtual TPDFRGBColor Lab2RGB(TPDFLabColor& C) = 0;

  // On: the CMYK polynomial; off: the naive complement.
  bool FixedGamma() const { return FFixedGamma; }
  void SetFixedGamma(bool Value) { FFixedGamma = Value; }

  // The ICC profile of Data for N components (TPDFICCProfile::Create),
  // made once per manager and shared by every colour space that names the
  // same profile: making its transforms costs far more than a look-up.
  // Null when Data is no usable profile (also remembered). The last
  // kMaxICCProfiles profiles are kept.
  static constexpr size_t kMaxICCProfiles = 16;
  std::shared_ptr<const TPDFICCProfile> ICCProfile(std::string_view Data, int N);

 protected:
  bool FFixedGamma = false;

 private:
  struct TICCEntry {
    int N = 0;
    std::string Data;
    std::shared_ptr<const TPDFICCProfile> Profile;
  };
  std::vector<TICCEntry> FICCProfiles;  // most recently used last
};

class TPDFSimpleColorManager : public TPDFColorManager {
 public:
  static constexpr double kD65[3] = {0.9505, 1.0, 1.089};

  TPDFSimpleColorManager() { FFixedGamma = true; }

  TPDFRGBColor CMYK2RGB(TPDFCMYKColor& C) override;
  TColor RGB2Color(TPDFRGBColor& C) override;
  TPDFRGBColor Lab2RGB(TPDFLabColor& C) override;

  // True and the white point set when WX > 0, WY = 1 and WZ > 0; otherwise
  // false and the default (D65) restored. Lab colours are converted relative
  // to this white point and adapted to the D65 white of sRGB, so the white
  // of any white point comes out white.
  bool SetWhitePoint(double WX, double WY, double WZ);
  void SetLabRange(double aMin, double aMax, double bMin, double bMax);
  const double* WhitePoint() const { return FWhitePoint; }
  const double* LabRange() const { return FLabRange; }

  // Lab (clamped in place) to XYZ relative to the white point.
  TPDFXYZColor Lab2XYZ(TPDFLabColor& C) const;
  // XYZ (D65-relative) to sRGB, each channel clamped to 0..1.
  TPDFRGBColor XYZ2RGB(TPDFXYZColor& C) const;

 private:
  double FWhitePoint[3] = {kD65[0], kD65[1], kD65[2]};
  double FLabRange[4] = {-128, 127, -128, 127};
};

// Round(v * 255) of v clamped to 0..1 (NaN gives 0).
uint8_t ClampToByte(double v);
// The colour value of three channels, each clamped to 0..1.
TColor PackRGB(double R, double G, double B);

}  // namespace pdf
