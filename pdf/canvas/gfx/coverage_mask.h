// A shape's coverage of whole device pixels, kept to be painted again at
// other places: 8 bits a pixel (255 covered, 0 free), rows top-down Stride
// bytes apart. Left and Top place the mask's top-left pixel relative to the
// pixel the shape was drawn at (see Graphics::RasterizeMask and FillMasks).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pdf::gfx {

struct CoverageMask {
  int Left = 0, Top = 0;
  int Width = 0, Height = 0, Stride = 0;
  std::vector<uint8_t> Coverage;

  bool Empty() const { return Width == 0 || Height == 0; }
  // Memory held, for the budgets of caches.
  size_t Bytes() const { return sizeof(CoverageMask) + Coverage.capacity(); }
};

// A mask placed with its pixel (0, 0) on device pixel (X + Left, Y + Top).
struct MaskPlacement {
  const CoverageMask* Mask = nullptr;
  int X = 0, Y = 0;
};

}  // namespace pdf::gfx
