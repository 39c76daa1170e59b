#include "pdf/canvas/glyph_mask_cache.h"

#include <gtest/gtest.h>

#include <string>

namespace pdf {
namespace {

TPDFGlyphMaskCache::TMask Mask(int bytes) {
  auto m = std::make_shared<gfx::CoverageMask>();
  m->Width = m->Stride = bytes;
  m->Height = 1;
  m->Coverage.assign(size_t(bytes), 7);
  return m;
}

TEST(GlyphMaskCache, EachPartOfTheKeyTellsMasksApart) {
  int fontA = 0, fontB = 0;
  const TPDFGlyphMaskCache::TKey key{&fontA, "a", 0.02, -0.02, 1, 0};
  TPDFGlyphMaskCache::TKey others[] = {key, key, key, key, key, key};
  others[0].Font = &fontB;
  others[1].Glyph = "GID:97";
  others[2].ScaleX = 0.021;
  others[3].ScaleY = 0.02;
  others[4].Phase = 2;
  others[5].Style = 1;
  TPDFGlyphMaskCache cache;
  const auto kept = cache.Add(key, Mask(10));
  for (const auto& other : others) EXPECT_FALSE(cache.Find(other).has_value());
  // The glyph name is copied: the caller's text may go away.
  std::string name = "a";
  const auto found = cache.Find(TPDFGlyphMaskCache::TKey{&fontA, name, 0.02, -0.02, 1, 0});
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->get(), kept.get());
  // A glyph kept without a mask is found as such.
  cache.Add(others[1], nullptr);
  const auto path = cache.Find(others[1]);
  ASSERT_TRUE(path.has_value());
  EXPECT_EQ(*path, nullptr);
  EXPECT_EQ(cache.Count(), 2u);
}

TEST(GlyphMaskCache, LeastRecentlyUsedGoFirstAndHeldMasksLiveOn) {
  int font = 0;
  const std::string names[] = {"a", "b", "c", "d"};
  auto key = [&](int i) { return TPDFGlyphMaskCache::TKey{&font, names[i], 1, 1, 0, 0}; };
  // Room for three masks of 1000 bytes and what the cache spends on each.
  TPDFGlyphMaskCache cache(4000);
  const auto held = cache.Add(key(0), Mask(1000));
  cache.Add(key(1), Mask(1000));
  cache.Add(key(2), Mask(1000));
  ASSERT_TRUE(cache.Find(key(0)).has_value());  // "a" used again: "b" is now the oldest
  cache.Add(key(3), Mask(1000));
  EXPECT_LE(cache.Bytes(), 4000u);
  EXPECT_TRUE(cache.Find(key(0)).has_value());
  EXPECT_FALSE(cache.Find(key(1)).has_value());
  EXPECT_TRUE(cache.Find(key(3)).has_value());
  // A mask larger than the whole budget is kept alone; what was kept goes.
  cache.Add(key(1), Mask(10000));
  EXPECT_EQ(cache.Count(), 1u);
  EXPECT_FALSE(cache.Find(key(0)).has_value());
  EXPECT_EQ(held->Coverage[999], 7);  // still whole for its holder
  // Adding a key again replaces its mask and its bytes.
  const size_t before = cache.Bytes();
  cache.Add(key(1), Mask(10));
  EXPECT_LT(cache.Bytes(), before);
  EXPECT_EQ(cache.Count(), 1u);
}

}  // namespace
}  // namespace pdf
