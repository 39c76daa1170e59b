#include "ui/renderers/resampler.h"

#include <gtest/gtest.h>

namespace ui {
namespace {

constexpr TResamplerType kAll[] = {TResamplerType::rtRough, TResamplerType::rtMedium, TResamplerType::rtMediumPlus,
                                   TResamplerType::rtHighQu};

QImage filled(int w, int h, uint32_t color) {
  QImage image(w, h, QImage::Format_ARGB32);
  image.fill(color);
  return image;
}

TEST(ResamplerTest, AConstantPictureStaysConstantInEveryMode) {
  const QImage source = filled(37, 53, 0xFF3C78B4);
  for (const TResamplerType type : kAll) {
    QImage dest = filled(40, 40, 0xFFFFFFFF);
    resampleInto(source, dest, QRect(5, 6, 17, 29), type);
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) {
        const bool inside = QRect(5, 6, 17, 29).contains(x, y);
        ASSERT_EQ(dest.pixel(x, y), inside ? 0xFF3C78B4u : 0xFFFFFFFFu) << int(type) << " " << x << "," << y;
      }
  }
}

TEST(ResamplerTest, TheSameSizeIsAPlainCopyInEveryMode) {
  QImage source(8, 5, QImage::Format_ARGB32);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 8; ++x) source.setPixel(x, y, 0xFF000000u | uint32_t(x * 30) << 16 | uint32_t(y * 50));
  for (const TResamplerType type : kAll) {
    QImage dest = filled(8, 5, 0);
    resampleInto(source, dest, QRect(0, 0, 8, 5), type);
    EXPECT_EQ(dest, source) << int(type);
  }
}

TEST(ResamplerTest, NearestTakesTheCentreSampleAndBoxAveragesBlocks) {
  // Columns 0..3 of grey 0, 40, 80, 120 shrunk to two columns.
  QImage source(4, 1, QImage::Format_ARGB32);
  for (int x = 0; x < 4; ++x) source.setPixel(x, 0, qRgb(x * 40, x * 40, x * 40));
  QImage nearest = filled(2, 1, 0);
  resampleInto(source, nearest, QRect(0, 0, 2, 1), TResamplerType::rtRough);
  EXPECT_EQ(qRed(nearest.pixel(0, 0)), 40);
  EXPECT_EQ(qRed(nearest.pixel(1, 0)), 120);
  QImage box = filled(2, 1, 0);
  resampleInto(source, box, QRect(0, 0, 2, 1), TResamplerType::rtMedium);
  EXPECT_EQ(qRed(box.pixel(0, 0)), 20);
  EXPECT_EQ(qRed(box.pixel(1, 0)), 100);
}

TEST(ResamplerTest, ATargetReachingBeyondTheDestinationIsCut) {
  const QImage source = filled(10, 10, 0xFF102030);
  for (const TResamplerType type : kAll) {
    QImage dest = filled(6, 6, 0xFFFFFFFF);
    resampleInto(source, dest, QRect(-3, 2, 8, 8), type);
    EXPECT_EQ(dest.pixel(0, 2), 0xFF102030u) << int(type);
    EXPECT_EQ(dest.pixel(4, 5), 0xFF102030u) << int(type);
    EXPECT_EQ(dest.pixel(5, 5), 0xFFFFFFFFu) << int(type);  // right of the target
    EXPECT_EQ(dest.pixel(0, 1), 0xFFFFFFFFu) << int(type);  // above it
  }
}

}  // namespace
}  // namespace ui
