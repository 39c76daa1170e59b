#include "pdf/canvas/pdf_icc_profile.h"

#include <lcms2.h>

#include <algorithm>
#include <cmath>

namespace pdf {

namespace {

struct ProfileCloser {
  void operator()(void* p) const { cmsCloseProfile(static_cast<cmsHPROFILE>(p)); }
};
using ProfilePtr = std::unique_ptr<void, ProfileCloser>;

}  // namespace

std::unique_ptr<TPDFICCProfile> TPDFICCProfile::Create(std::span<const uint8_t> Data, int N) {
  if (Data.empty() || Data.size() > kMaxProfileSize) return nullptr;
  cmsUInt32Number in16, in8;
  cmsColorSpaceSignature expected;
  switch (N) {
    case 1: in16 = TYPE_GRAY_16; in8 = TYPE_GRAY_8; expected = cmsSigGrayData; break;
    case 3: in16 = TYPE_RGB_16; in8 = TYPE_RGB_8; expected = cmsSigRgbData; break;
    case 4: in16 = TYPE_CMYK_16; in8 = TYPE_CMYK_8; expected = cmsSigCmykData; break;
    default: return nullptr;
  }
  ProfilePtr src(cmsOpenProfileFromMem(Data.data(), static_cast<cmsUInt32Number>(Data.size())));
  if (!src) return nullptr;
  const cmsColorSpaceSignature space = cmsGetColorSpace(src.get());
  // Three-component profiles of other spaces (Lab, XYZ) convert through their own channels.
  if (space != expected && !(N == 3 && cmsChannelsOf(space) == 3)) return nullptr;
  if (space != expected) {
    in16 = COLORSPACE_SH(_cmsLCMScolorSpace(space)) | CHANNELS_SH(3) | BYTES_SH(2);
    in8 = COLORSPACE_SH(_cmsLCMScolorSpace(space)) | CHANNELS_SH(3) | BYTES_SH(1);
  }
  ProfilePtr srgb(cmsCreate_sRGBProfile());
  if (!srgb) return nullptr;
  const cmsUInt32Number flags = cmsFLAGS_BLACKPOINTCOMPENSATION | cmsFLAGS_NOCACHE;
  std::unique_ptr<TPDFICCProfile> p(new TPDFICCProfile);
  p->FComponents = N;
  p->FTransform16 = cmsCreateTransform(src.get(), in16, srgb.get(), TYPE_RGB_16, INTENT_RELATIVE_COLORIMETRIC, flags);
  p->FTransform8 = cmsCreateTransform(src.get(), in8, srgb.get(), TYPE_RGB_8, INTENT_RELATIVE_COLORIMETRIC, flags);
  if (!p->FTransform16 || !p->FTransform8) return nullptr;
  return p;
}

std::shared_ptr<const TPDFICCProfile> TPDFColorManager::ICCProfile(std::string_view Data, int N) {
  for (auto it = FICCProfiles.begin(); it != FICCProfiles.end(); ++it) {
    if (it->N != N || it->Data != Data) continue;
    std::shared_ptr<const TPDFICCProfile> found = it->Profile;
    if (it + 1 != FICCProfiles.end()) std::rotate(it, it + 1, FICCProfiles.end());
    return found;
  }
  std::shared_ptr<const TPDFICCProfile> made =
      TPDFICCProfile::Create(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(Data.data()), Data.size()), N);
  if (FICCProfiles.size() >= kMaxICCProfiles) FICCProfiles.erase(FICCProfiles.begin());
  FICCProfiles.push_back({N, std::string(Data), made});
  return made;
}

TPDFICCProfile::~TPDFICCProfile() {
  if (FTransform16) cmsDeleteTransform(static_cast<cmsHTRANSFORM>(FTransform16));
  if (FTransform8) cmsDeleteTransform(static_cast<cmsHTRANSFORM>(FTransform8));
}

TPDFRGBColor TPDFICCProfile::ToRGB(std::span<const double> In) const {
  cmsUInt16Number in[4] = {0, 0, 0, 0}, out[3] = {0, 0, 0};
  for (int i = 0; i < FComponents; ++i) {
    double v = static_cast<size_t>(i) < In.size() ? In[i] : 0.0;
    if (!(v >= 0)) v = 0;
    if (v > 1) v = 1;
    in[i] = static_cast<cmsUInt16Number>(std::nearbyint(v * 65535));
  }
  cmsDoTransform(static_cast<cmsHTRANSFORM>(FTransform16), in, out, 1);
  return {out[0] / 65535.0, out[1] / 65535.0, out[2] / 65535.0};
}

void TPDFICCProfile::Transform8(const uint8_t* In, uint8_t* OutRGB, size_t Count) const {
  // lcms2 counts pixels in 32 bits.
  constexpr size_t kChunk = size_t{1} << 24;
  while (Count > 0) {
    const size_t n = std::min(Count, kChunk);
    cmsDoTransform(static_cast<cmsHTRANSFORM>(FTransform8), In, OutRGB, static_cast<cmsUInt32Number>(n));
    In += n * static_cast<size_t>(FComponents);
    OutRGB += n * 3;
    Count -= n;
  }
}

}  // namespace pdf
