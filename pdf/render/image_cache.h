#pragma once
// The renderer's cache of decoded image XObjects, keyed by the image's
// object and generation number (object number x 2^32 + generation). Before
// each addition the least recently used images (found or added longest ago)
// are let go while the cache holds more than kMaxBytes of image data or more
// than kMaxImages images, so it holds at most kMaxImages + 1 images. Letting
// go one image at a time keeps the working set steady: a page of many
// images drawn once each reuses the memory of the images it drops.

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

  // The cached image of Hash, or null; a found image counts as used now.
  TPDFRenderImage* Find(int64_t Hash);
  // Lets go of the least recently used images while the cache is too large
  // (see above).
  void Trim();
  // Trims, then adds Image under Hash; returns it.
  TPDFRenderImage* Add(int64_t Hash, std::unique_ptr<TPDFRenderImage> Image);
  // Lets go of every image added under Hash, then adds Image under it (an
  // image decoded again, finer, for a larger size).
  TPDFRenderImage* Replace(int64_t Hash, std::unique_ptr<TPDFRenderImage> Image);
  void Clear();

  size_t Count() const { return FImages.size(); }
  // The summed data size as of the last trim or addition.
  uint64_t TotalSize() const { return FTotalSize; }

 private:
  struct TEntry {
    int64_t Hash;
    uint64_t LastUse;
    std::unique_ptr<TPDFRenderImage> Image;
  };
  std::vector<TEntry> FImages;
  std::unordered_map<int64_t, size_t> FByHash;  // index into FImages
  uint64_t FTotalSize = 0;
  uint64_t FClock = 0;
};

}  // namespace pdf
