#include "pdf/render/image_cache.h"

#include <gtest/gtest.h>

#include "pdf/render/render_test_util.h"

namespace pdf {
namespace {

using testing::ContentRunner;

// A decoder that decodes nothing: counts its loads and draws, and reports
// the size it is told.
struct Counts {
  int loads = 0, draws = 0, inline_ = 0;
};

class CountingImage : public TPDFRenderImage {
 public:
  CountingImage(Counts& C, uint64_t Size, bool Fail, double DrawnWidth = 0)
      : FCounts(C), FSize(Size), FFail(Fail), FDrawnWidth(DrawnWidth) {}
  bool LoadFailed() const override { return FFail; }
  // Decoded for a drawn width when told one: fine enough up to that width.
  bool ResolutionSuffices(double Width, double) const override { return FDrawnWidth <= 0 || Width <= FDrawnWidth; }
  uint64_t ImageDataSize() const override { return FSize; }
  void Draw(TPDFRenderCanvas& Canvas, const TPDFXForm&, TColor) override {
    ++FCounts.draws;
    Canvas.DrawBitmap(TBitmap(), 0, 0, 0, 0, 0, 0);
  }

 private:
  Counts& FCounts;
  uint64_t FSize;
  bool FFail;
  double FDrawnWidth;
};

class CountingFactory : public TPDFRenderImageFactory {
 public:
  std::unique_ptr<TPDFRenderImage> LoadXObject(TPDFStream* Stream, TPDFIndRef*,
                                              const TPDFImageLoadContext& Context) override {
    ++counts.loads;
    drawnWidths.push_back(Context.DrawnWidth);
    const int size = Stream->Dictionary()->IntValue("Size", 1);
    const bool sized = Stream->Dictionary()->IntValue("Sized", 0) == 1;
    return std::make_unique<CountingImage>(counts, uint64_t(size), size < 0, sized ? Context.DrawnWidth : 0);
  }
  std::unique_ptr<TPDFRenderImage> LoadInline(std::string_view Content, size_t& Position, TPDFDictionary*,
                                              TPDFObjectOwner*, const TPDFImageLoadContext&) override {
    ++counts.inline_;
    SkipInlineImage(Content, Position);
    return std::make_unique<CountingImage>(counts, 1, false);
  }
  Counts counts;
  std::vector<double> drawnWidths;
};

struct ImageRunner : ContentRunner {
  ImageRunner() { Renderer.FImageFactory = factory; }
  std::shared_ptr<CountingFactory> factory = std::make_shared<CountingFactory>();
};

TEST(ImageCache, AnImageDrawnTwiceIsDecodedOnce) {
  ImageRunner r;
  r.DefineStream(5, "<< /Subtype /Image /Size 10 >>", "");
  r.Run("/Im Do q 2 0 0 2 0 0 cm /Im Do Q", "<< /XObject << /Im 5 0 R >> >>");
  EXPECT_EQ(r.factory->counts.loads, 1);
  EXPECT_EQ(r.factory->counts.draws, 2);
  EXPECT_EQ(r.Renderer.FImageCache.Count(), 1u);

  // Another renderer decodes it again.
  ImageRunner other;
  other.DefineStream(5, "<< /Subtype /Image /Size 10 >>", "");
  other.Run("/Im Do", "<< /XObject << /Im 5 0 R >> >>");
  EXPECT_EQ(other.factory->counts.loads, 1);
}

TEST(ImageCache, AnImageDecodedForASmallerSizeIsDecodedAgainWhenDrawnLarger) {
  ImageRunner r;
  r.DefineStream(5, "<< /Subtype /Image /Size 10 /Sized 1 >>", "");
  // Drawn 20, 10 (the pixels suffice), 50 (decoded again), 30.
  r.Run("q 20 0 0 20 0 0 cm /Im Do Q q 10 0 0 10 0 0 cm /Im Do Q q 50 0 0 5 0 0 cm /Im Do Q "
        "q 0 30 -30 0 0 0 cm /Im Do Q",
        "<< /XObject << /Im 5 0 R >> >>");
  EXPECT_EQ(r.factory->counts.loads, 2);
  EXPECT_EQ(r.factory->counts.draws, 4);
  EXPECT_EQ(r.Renderer.FImageCache.Count(), 1u);
  ASSERT_EQ(r.factory->drawnWidths.size(), 2u);
  EXPECT_GT(r.factory->drawnWidths[1], r.factory->drawnWidths[0] * 2);
}

TEST(ImageCache, TrimmedByCountBeforeAnAddition) {
  ImageRunner r;
  std::string content, names;
  for (int i = 0; i < 102; ++i) {
    r.DefineStream(100 + i, "<< /Subtype /Image >>", "");
    names += "/I" + std::to_string(i) + " " + std::to_string(100 + i) + " 0 R ";
  }
  for (int i = 0; i < 101; ++i) content += "/I" + std::to_string(i) + " Do ";
  r.Run(content, "<< /XObject << " + names + ">> >>");
  EXPECT_EQ(r.Renderer.FImageCache.Count(), 101u);
  TPDFDictionary* page = r.Page("/I1 Do /I101 Do /I1 Do /I0 Do", "<< /XObject << " + names + ">> >>");
  r.Renderer.RenderContentStream(r.Canvas, page, {}, nullptr);
  // The 102nd let the least recently used image (the first) go before it
  // was added; the first is decoded again and lets the next one go. The
  // second, used again, stays.
  EXPECT_EQ(r.Renderer.FImageCache.Count(), 101u);
  EXPECT_EQ(r.factory->counts.loads, 103);
  EXPECT_NE(r.Renderer.FImageCache.Find(TPDFImageCache::HashOf(101, 0)), nullptr);
  EXPECT_EQ(r.Renderer.FImageCache.Find(TPDFImageCache::HashOf(102, 0)), nullptr);
}

TEST(ImageCache, TrimmedBySize) {
  TPDFImageCache cache;
  Counts counts;
  cache.Add(1, std::make_unique<CountingImage>(counts, 60'000'000, false));
  cache.Add(2, std::make_unique<CountingImage>(counts, 60'000'000, false));
  EXPECT_EQ(cache.Count(), 2u);
  EXPECT_EQ(cache.TotalSize(), 120'000'000u);
  cache.Add(3, std::make_unique<CountingImage>(counts, 5, false));
  EXPECT_EQ(cache.Count(), 2u);
  EXPECT_EQ(cache.TotalSize(), 60'000'005u);
  EXPECT_EQ(cache.Find(1), nullptr);
  EXPECT_NE(cache.Find(2), nullptr);
  EXPECT_NE(cache.Find(3), nullptr);
  // A hash added twice is found by its first image while that one is kept.
  TPDFRenderImage* first = cache.Add(4, std::make_unique<CountingImage>(counts, 50'000'000, false));
  cache.Add(4, std::make_unique<CountingImage>(counts, 7, false));  // lets 2 go
  EXPECT_EQ(cache.Find(2), nullptr);
  EXPECT_EQ(cache.Find(4), first);
  EXPECT_EQ(cache.Count(), 3u);
  cache.Add(6, std::make_unique<CountingImage>(counts, 60'000'000, false));
  cache.Add(7, std::make_unique<CountingImage>(counts, 1, false));  // lets 3 and both images of 4 go
  EXPECT_EQ(cache.Find(4), nullptr);
  EXPECT_NE(cache.Find(6), nullptr);
  EXPECT_NE(cache.Find(7), nullptr);
  EXPECT_EQ(cache.Count(), 2u);
  EXPECT_EQ(TPDFImageCache::HashOf(7, 2), (int64_t(7) << 32) + 2);
}

TEST(ImageCache, FailedImagesAndInlineImages) {
  ImageRunner r;
  r.DefineStream(5, "<< /Subtype /Image /Size -1 >>", "");
  r.Run("/Bad Do BI /W 1 /H 1 ID x EI /OC /Off BDC BI /W 1 /H 1 ID y EI EMC",
        "<< /XObject << /Bad 5 0 R >> >>");
  EXPECT_EQ(r.Renderer.FErrorDesc, "Error rendering image");
  EXPECT_EQ(r.Renderer.FImageCache.Count(), 0u);
  EXPECT_EQ(r.factory->counts.inline_, 2);
  EXPECT_EQ(r.factory->counts.draws, 2);  // inline images are never cached
}

}  // namespace
}  // namespace pdf
