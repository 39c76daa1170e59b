#include "pdf/render/image_cache.h"

namespace pdf {

TPDFRenderImage* TPDFImageCache::Find(int64_t Hash) const {
  const auto found = FByHash.find(Hash);
  return found == FByHash.end() ? nullptr : found->second;
}

void TPDFImageCache::Trim() {
  FTotalSize = 0;
  for (const auto& image : FImages) FTotalSize += image->ImageDataSize();
  if (FTotalSize > kMaxBytes || FImages.size() > kMaxImages) Clear();
}

TPDFRenderImage* TPDFImageCache::Add(int64_t Hash, std::unique_ptr<TPDFRenderImage> Image) {
  Trim();
  TPDFRenderImage* added = Image.get();
  FTotalSize += added->ImageDataSize();
  FImages.push_back(std::move(Image));
  FByHash.emplace(Hash, added);
  return added;
}

void TPDFImageCache::Clear() {
  FByHash.clear();
  FImages.clear();
  FTotalSize = 0;
}

}  // namespace pdf
