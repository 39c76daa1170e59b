// Fuzz target: decodes arbitrary bytes as an image file (BMP, PNG, JPEG,
// TIFF), every page of it up to a few, and encodes the result again.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "pdf/canvas/gfx/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace pdf::gfx;
  std::unique_ptr<Image> image;
  if (Image::Load(std::span<const uint8_t>(data, size), image) != pdf::TGPStatus::gsOk) return 0;
  const unsigned frames = image->FrameCount() < 3 ? image->FrameCount() : 3;
  for (unsigned f = 0; f < frames; ++f) {
    if (image->SelectActiveFrame(f) != pdf::TGPStatus::gsOk) continue;
    // Images of legal but huge size only cost time here; their sizes are
    // checked by the codecs' own tests.
    if (uint64_t(image->Width()) * uint64_t(image->Height()) > (uint64_t{1} << 22)) continue;
    image->Surface();
    std::vector<uint8_t> out;
    image->Save(out, kPngEncoder);
    image->Save(out, kBmpEncoder);
  }
  return 0;
}
