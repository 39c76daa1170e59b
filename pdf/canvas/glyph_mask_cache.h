// Coverage masks of the glyphs of one document, so that each glyph is
// rasterized once per font, size, sub-pixel phase and mask style and is
// painted from its mask wherever it appears again (see
// gfx::Graphics::RasterizeMask and FillMasks).
//
// A key names the font (an address the document keeps for its lifetime),
// the glyph, the device scales of the glyph matrix, the phase of the
// glyph's origin within its pixel in quarter pixels, and the canvas's mask
// style. A key may also be kept without a mask: the glyph is drawn as a
// path (too large for a mask), which is remembered so that the glyph is
// not tried again.
//
// Memory: the masks of a cache stay within its byte budget; the least
// recently used are dropped first. A mask handed out lives on while its
// holder keeps it, after the cache dropped it.
//
// One thread at a time.
#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "pdf/canvas/gfx/coverage_mask.h"

namespace pdf {

class TPDFGlyphMaskCache {
 public:
  static constexpr size_t kDefaultBudget = size_t{16} << 20;

  struct TKey {
    const void* Font = nullptr;
    std::string_view Glyph;
    double ScaleX = 0, ScaleY = 0;
    int Phase = 0;
    int Style = 0;
  };
  using TMask = std::shared_ptr<const gfx::CoverageMask>;

  explicit TPDFGlyphMaskCache(size_t Budget = kDefaultBudget) : FBudget(Budget) {}
  TPDFGlyphMaskCache(const TPDFGlyphMaskCache&) = delete;
  TPDFGlyphMaskCache& operator=(const TPDFGlyphMaskCache&) = delete;

  // What is kept for the key: nothing (nullopt), a mask, or null for a
  // glyph drawn as a path. A key found becomes the most recently used.
  std::optional<TMask> Find(const TKey& Key);
  // Keeps Mask (null: draw as a path) under the key and gives it back;
  // then drops the least recently used while the budget is exceeded.
  TMask Add(const TKey& Key, TMask Mask);

  size_t Bytes() const { return FBytes; }
  size_t Count() const { return FEntries.size(); }

 private:
  struct TStoredKey {
    const void* Font;
    std::string Glyph;
    double ScaleX, ScaleY;
    int Phase, Style;
  };
  struct TEntry {
    TStoredKey Key;
    TMask Mask;
    size_t Bytes;
  };
  using TList = std::list<TEntry>;
  struct THash {
    using is_transparent = void;
    size_t operator()(const TKey& K) const;
    size_t operator()(const TStoredKey& K) const {
      return (*this)(TKey{K.Font, K.Glyph, K.ScaleX, K.ScaleY, K.Phase, K.Style});
    }
  };
  struct TEqual {
    using is_transparent = void;
    static TKey View(const TKey& K) { return K; }
    static TKey View(const TStoredKey& K) { return TKey{K.Font, K.Glyph, K.ScaleX, K.ScaleY, K.Phase, K.Style}; }
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
      const TKey x = View(a), y = View(b);
      return x.Font == y.Font && x.Glyph == y.Glyph && x.ScaleX == y.ScaleX && x.ScaleY == y.ScaleY &&
             x.Phase == y.Phase && x.Style == y.Style;
    }
  };

  size_t FBudget;
  size_t FBytes = 0;
  TList FOrder;  // most recently used first
  std::unordered_map<TStoredKey, TList::iterator, THash, TEqual> FEntries;
};

}  // namespace pdf
