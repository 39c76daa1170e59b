// An embedded ICC profile of an ICCBased colour space, converting its
// colours to sRGB through lcms2 (relative colorimetric intent with black
// point compensation, the usual intent of PDF pages).
//
// A profile that lcms2 cannot read, that is larger than kMaxProfileSize, or
// whose colour space does not have the N components the PDF declares, is
// refused (Create gives nullptr); the caller then converts by the space's
// Alternate or by N as a device space.
//
// Conversions are const and may run on several threads at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "pdf/canvas/pdf_color_manager.h"

namespace pdf {

class TPDFICCProfile {
 public:
  static constexpr size_t kMaxProfileSize = 8u << 20;

  static std::unique_ptr<TPDFICCProfile> Create(std::span<const uint8_t> Data, int N);
  ~TPDFICCProfile();
  TPDFICCProfile(const TPDFICCProfile&) = delete;
  TPDFICCProfile& operator=(const TPDFICCProfile&) = delete;

  int ComponentCount() const { return FComponents; }

  // One colour of ComponentCount values, each 0..1 (clamped; missing ones
  // read as 0), to sRGB.
  TPDFRGBColor ToRGB(std::span<const double> In) const;
  // Count pixels of 8-bit samples (ComponentCount bytes each, CMYK as ink
  // amounts: 0 no ink) to packed 8-bit RGB (3 bytes each).
  void Transform8(const uint8_t* In, uint8_t* OutRGB, size_t Count) const;

 private:
  TPDFICCProfile() = default;

  int FComponents = 0;
  void* FTransform16 = nullptr;  // cmsHTRANSFORM
  void* FTransform8 = nullptr;
};

}  // namespace pdf
