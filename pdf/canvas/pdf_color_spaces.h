// Colour spaces of PDF pages that need more than a device conversion: Lab,
// Separation, DeviceN, Indexed and ICCBased, and the conversion of any
// colour space object to RGB (TPDFColorConverter) that shadings, Indexed
// bases and tint-transform alternates share.
//
// Each space is created (Separation and DeviceN with the colour manager they
// convert through, not owned), given a resolver, loaded once from its
// colour-space array and then asked for colours. Bad or missing entries
// never raise: they leave the documented fall-back (black with the text
// "0.5 setgray" for Separation and DeviceN, white for Indexed). Results are
// clamped to 0..255 per channel.
//
// ResultName is the PostScript colour text of the last GetColor (unless
// Fast): numbers with 3 decimals, each followed by a blank.
//
// None of these objects is shared between threads.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "pdf/canvas/pdf_color_manager.h"
#include "pdf/canvas/pdf_function.h"
#include "pdf/canvas/pdf_icc_profile.h"
#include "pdf/core/objects/pdf_objects.h"

namespace pdf {

using TPDFDeviceNColor = std::vector<double>;

// Decrypts or re-encrypts a stream's data in place (Source, Ref).
using TPDFCryptStreamEvent = std::function<void(TPDFStream* Source, TPDFIndRef* Ref)>;

class TPDFLabColorSpace {
 public:
  // [/Lab dict]: WhitePoint (three numbers) and Range (four numbers,
  // default -100 100 -100 100). Without a dictionary the space keeps zeros.
  void LoadFromArray(TPDFArray* Source);
  // Converts through the manager; a simple manager is first given this
  // space's white point and a*/b* range (and keeps them).
  TColor GetColor(const TPDFLabColor& Input, TPDFColorManager& ColorManager) const;
  TPDFRGBColor GetRGB(const TPDFLabColor& Input, TPDFColorManager& ColorManager) const;
  // aMin + (aMax - aMin) * Input / MaxInput, and the same for b.
  double ScaleA(int Input, double MaxInput) const;
  double ScaleB(int Input, double MaxInput) const;

  const double* WhitePoint() const { return FWhitePoint; }
  const double* LabRange() const { return FLabRange; }
  TPDFFindObjectEvent OnFindObject;

 private:
  double FWhitePoint[3] = {0, 0, 0};
  double FLabRange[4] = {0, 0, 0, 0};
};

// Any colour space object to RGB: the names DeviceGray, DeviceRGB,
// DeviceCMYK (and their abbreviations G, RGB, CMYK), [/CalGray d],
// [/CalRGB d] (as their device spaces), [/Lab d], and [/ICCBased stream]:
// its profile through lcms2, or, when the profile cannot be used, its
// Alternate, else its N as a device space.
class TPDFColorConverter {
 public:
  enum class Kind { None, Gray, RGB, CMYK, Lab, ICC };

  // False (Kind None) for any other space. ICC profiles come from
  // Profiles' shared ones when it is given.
  bool Load(TPDFObject* Space, const TPDFFindObjectEvent& OnFindObject, TPDFColorManager* Profiles = nullptr);
  Kind GetKind() const { return FKind; }
  int ComponentCount() const;
  // The components (missing ones 0) to RGB, not clamped for device spaces.
  TPDFRGBColor ToRGB(std::span<const double> Components, TPDFColorManager& ColorManager) const;
  // Components given as bytes 0..255 (Lab: L over 0..100, a and b over the range).
  TPDFRGBColor BytesToRGB(std::span<const uint8_t> Components, TPDFColorManager& ColorManager) const;
  const TPDFICCProfile* Profile() const { return FProfile.get(); }

 private:
  bool LoadAt(TPDFObject* Space, const TPDFFindObjectEvent& OnFindObject, int Depth);

  Kind FKind = Kind::None;
  TPDFColorManager* FProfiles = nullptr;
  std::shared_ptr<const TPDFICCProfile> FProfile;
  TPDFLabColorSpace FLab;
};

// The alternate of a Separation or DeviceN space: its name ("ICCBased"
// replaced by the stream's Alternate name or by N) and its converter.
struct TPDFAlternateSpace {
  std::string Name;
  TPDFColorConverter Converter;
  std::unique_ptr<TPDFLabColorSpace> Lab;
};

class TPDFSeparationColorSpace {
 public:
  explicit TPDFSeparationColorSpace(TPDFColorManager* ColorManager) : FColorManager(ColorManager) {}

  // [/Separation name alternate tintTransform].
  void LoadFromArray(TPDFArray* Source, const std::string& AResName);
  // Sets ResultColor (and ResultName unless Fast): black and "0.5 setgray"
  // without a one-input tint transform or when its outputs do not fit the alternate.
  void GetColor(double Input, bool Fast);

  const std::string& Alternate() const { return FAlternate.Name; }
  const std::string& SeparationName() const { return FSeparationName; }
  const std::string& ResName() const { return FResName; }
  TColor ResultColor() const { return FResultColor; }
  const std::string& ResultName() const { return FResultName; }
  const TPDFCMYKColor& CMYKColor() const { return FCMYKColor; }
  const TPDFRGBColor& RGBColor() const { return FRGBColor; }
  TPDFFunction* TintTransform() const { return FTintTransform.get(); }

  TPDFFindObjectEvent OnFindObject;
  TPDFCryptStreamEvent OnDecrypt, OnEncrypt;

 private:
  TPDFColorManager* FColorManager;
  TPDFAlternateSpace FAlternate;
  std::string FSeparationName, FResName, FResultName = "0.5 setgray";
  std::unique_ptr<TPDFFunction> FTintTransform;
  TColor FResultColor = 0;
  TPDFCMYKColor FCMYKColor;
  TPDFRGBColor FRGBColor;
  TPDFDoubleArray FOut;
};

class TPDFDeviceNColorSpace {
 public:
  static constexpr size_t kMaxCacheEntries = 1001;

  explicit TPDFDeviceNColorSpace(TPDFColorManager* ColorManager) : FColorManager(ColorManager) {}

  // [/DeviceN names alternate tintTransform ...].
  void LoadFromArray(TPDFArray* Source, const std::string& AResName);
  // Results of inputs of at most one value are cached by their value to 3 decimals.
  void GetColor(const TPDFDeviceNColor& Input, bool Fast);

  int ComponentCount() const { return FComponentCount; }
  const std::string& Alternate() const { return FAlternate.Name; }
  const std::string& ColorNames() const { return FColorNames; }
  const std::string& ResName() const { return FResName; }
  TColor ResultColor() const { return FResultColor; }
  const std::string& ResultName() const { return FResultName; }
  size_t CacheSize() const { return FCacheInputs.size(); }

  TPDFFindObjectEvent OnFindObject;
  TPDFCryptStreamEvent OnDecrypt, OnEncrypt;

 private:
  TPDFColorManager* FColorManager;
  TPDFAlternateSpace FAlternate;
  std::string FColorNames, FResName, FResultName = "0.5 setgray";
  std::unique_ptr<TPDFFunction> FTintTransform;
  int FComponentCount = 0;
  TColor FResultColor = 0;
  std::vector<std::string> FCacheInputs, FCacheNames;
  std::vector<TColor> FCacheColors;
  TPDFDoubleArray FOut;
};

class TPDFIndexedColorSpace {
 public:
  static constexpr int kMaxHiVal = 255;

  // [/Indexed base hival lookup]: lookup as a string or a stream's decoded data.
  void LoadFromArray(TPDFArray* Source);
  // The colour of the index through the base space (a Separation or
  // DeviceN base through its tint transform, each byte a tint of 0..1);
  // white above hival or for a base that cannot be converted. Table bytes
  // beyond its end read as 0.
  TColor GetColor(uint8_t Input, TPDFColorManager& ColorManager) const;

  const std::string& BaseColorSpace() const { return FBaseColorSpace; }
  int HiVal() const { return FHiVal; }
  const std::vector<uint8_t>& ColorTable() const { return FColorTable; }
  TPDFFindObjectEvent OnFindObject;

 private:
  std::string FBaseColorSpace;
  int FHiVal = 0;
  std::vector<uint8_t> FColorTable;
  TPDFColorConverter FBase;
  // A Separation or DeviceN base: its array, and the space made from it on
  // first use (with the manager then given).
  TPDFArray* FTintBase = nullptr;
  mutable std::unique_ptr<TPDFSeparationColorSpace> FSeparation;
  mutable std::unique_ptr<TPDFDeviceNColorSpace> FDeviceN;
};

// Reads the alternate (item 2) of a Separation or DeviceN array.
void LoadAlternateSpace(TPDFObject* Item, const TPDFFindObjectEvent& OnFindObject, TPDFAlternateSpace& Out,
                        TPDFColorManager* Profiles = nullptr);
// Builds a tint transform from an array item, calling the stream callbacks
// around the construction when the stream was reached through a reference.
std::unique_ptr<TPDFFunction> LoadTintTransform(TPDFObject* Item, const TPDFFindObjectEvent& OnFindObject,
                                                const TPDFCryptStreamEvent& OnDecrypt,
                                                const TPDFCryptStreamEvent& OnEncrypt);

}  // namespace pdf
