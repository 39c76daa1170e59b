#include "pdf/canvas/glyph_mask_cache.h"

#include <functional>

namespace pdf {

size_t TPDFGlyphMaskCache::THash::operator()(const TKey& K) const {
  size_t h = std::hash<const void*>()(K.Font);
  auto mix = [&h](size_t v) { h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2); };
  mix(std::hash<std::string_view>()(K.Glyph));
  mix(std::hash<double>()(K.ScaleX));
  mix(std::hash<double>()(K.ScaleY));
  mix(size_t(K.Phase) << 8 | size_t(K.Style));
  return h;
}

std::optional<TPDFGlyphMaskCache::TMask> TPDFGlyphMaskCache::Find(const TKey& Key) {
  const auto it = FEntries.find(Key);
  if (it == FEntries.end()) return std::nullopt;
  FOrder.splice(FOrder.begin(), FOrder, it->second);
  return it->second->Mask;
}

TPDFGlyphMaskCache::TMask TPDFGlyphMaskCache::Add(const TKey& Key, TMask Mask) {
  if (const auto it = FEntries.find(Key); it != FEntries.end()) {
    FBytes -= it->second->Bytes;
    FOrder.erase(it->second);
    FEntries.erase(it);
  }
  TStoredKey stored{Key.Font, std::string(Key.Glyph), Key.ScaleX, Key.ScaleY, Key.Phase, Key.Style};
  const size_t bytes = (Mask ? Mask->Bytes() : 0) + sizeof(TEntry) + stored.Glyph.capacity() + 64;
  FOrder.push_front(TEntry{stored, Mask, bytes});
  FEntries.emplace(std::move(stored), FOrder.begin());
  FBytes += bytes;
  // The newest entry stays even alone over the budget.
  while (FBytes > FBudget && FOrder.size() > 1) {
    const TEntry& last = FOrder.back();
    FBytes -= last.Bytes;
    FEntries.erase(last.Key);
    FOrder.pop_back();
  }
  return Mask;
}

}  // namespace pdf
