#include "pdf/render/image_cache.h"

#include <algorithm>

namespace pdf {

TPDFRenderImage* TPDFImageCache::Find(int64_t Hash) {
  const auto found = FByHash.find(Hash);
  if (found == FByHash.end()) return nullptr;
  TEntry& entry = FImages[found->second];
  entry.LastUse = ++FClock;
  return entry.Image.get();
}

void TPDFImageCache::Trim() {
  FTotalSize = 0;
  for (const TEntry& entry : FImages) FTotalSize += entry.Image->ImageDataSize();
  while (!FImages.empty() && (FTotalSize > kMaxBytes || FImages.size() > kMaxImages)) {
    const auto oldest = std::min_element(FImages.begin(), FImages.end(),
                                         [](const TEntry& a, const TEntry& b) { return a.LastUse < b.LastUse; });
    FTotalSize -= std::min(FTotalSize, oldest->Image->ImageDataSize());
    const size_t index = size_t(oldest - FImages.begin()), last = FImages.size() - 1;
    // A hash added twice is found by its first image only.
    if (const auto it = FByHash.find(oldest->Hash); it != FByHash.end() && it->second == index) FByHash.erase(it);
    // The last entry takes the place of the one let go.
    if (index != last) {
      *oldest = std::move(FImages.back());
      if (const auto it = FByHash.find(oldest->Hash); it != FByHash.end() && it->second == last) it->second = index;
    }
    FImages.pop_back();
  }
}

TPDFRenderImage* TPDFImageCache::Add(int64_t Hash, std::unique_ptr<TPDFRenderImage> Image) {
  Trim();
  TPDFRenderImage* added = Image.get();
  FTotalSize += added->ImageDataSize();
  if (FByHash.count(Hash) == 0) FByHash.emplace(Hash, FImages.size());
  FImages.push_back(TEntry{Hash, ++FClock, std::move(Image)});
  return added;
}

TPDFRenderImage* TPDFImageCache::Replace(int64_t Hash, std::unique_ptr<TPDFRenderImage> Image) {
  for (size_t i = FImages.size(); i-- > 0;) {
    if (FImages[i].Hash != Hash) continue;
    FImages[i] = std::move(FImages.back());
    FImages.pop_back();
  }
  FByHash.clear();
  for (size_t i = 0; i < FImages.size(); ++i) FByHash.emplace(FImages[i].Hash, i);
  return Add(Hash, std::move(Image));
}

void TPDFImageCache::Clear() {
  FByHash.clear();
  FImages.clear();
  FTotalSize = 0;
}

}  // namespace pdf
