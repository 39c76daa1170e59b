#pragma once
// The renderer's cache of decoded image XObjects, keyed by the image's
// object and generation number (object number x 2^32 + generation). Before
// each addition the cache is emptied when it holds more than kMaxBytes of
// image data or more than kMaxImages images, so it holds at most
// kMaxImages + 1 images.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "pdf/render/render_image.h"

namespace pdf {

class TPDFImageCache {
 public:
  static constexpr uint64_t kMaxBytes = 100'000'000;
  static constexpr size_t kMaxImages = 100;

  static int64_t HashOf(int32_t ObjNum, int32_t GenNum) {
    return int64_t(uint64_t(uint32_t(ObjNum)) << 32 | uint32_t(GenNum));
  }

  // The cached image of Hash, or null.
  TPDFRenderImage* Find(int64_t Hash) const;
  // Empties the cache when it is too large (see above).
  void Trim();
  // Trims, then adds Image under Hash; returns it.
  TPDFRenderImage* Add(int64_t Hash, std::unique_ptr<TPDFRenderImage> Image);
  void Clear();

  size_t Count() const { return FImages.size(); }
  // The summed data size as of the last trim or addition.
  uint64_t TotalSize() const { return FTotalSize; }

 private:
  std::vector<std::unique_ptr<TPDFRenderImage>> FImages;
  std::unordered_map<int64_t, TPDFRenderImage*> FByHash;  // the first image of each hash
  uint64_t FTotalSize = 0;
};

}  // namespace pdf
