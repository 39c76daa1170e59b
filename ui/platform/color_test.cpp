/*
 * Checks the TColor conversions in both directions, the values that give invalid colours, and the
 * tint helper.
 */
#include "ui/platform/color.h"

#include <gtest/gtest.h>

namespace ui::platform {
namespace {

TEST(ColorTest, ConvertsBgrValuesBothWays) {
  struct Case {
    TColor value;
    int r, g, b;
  };
  // Each value must also round-trip. For example, 13675897 is 0xD0AD79: red 0x79=121, green
  // 0xAD=173, blue 0xD0=208.
  const Case cases[] = {
      {0x000000, 0, 0, 0},
      {0xFFFFFF, 255, 255, 255},
      {0x0000FF, 255, 0, 0},  // red lives in the low byte
      {0xFF0000, 0, 0, 255},
      {13675897, 121, 173, 208},
      {15187861, 0x95, 0xBF, 0xE7},
  };
  for (const Case& c : cases) {
    const QColor q = toQColor(c.value);
    ASSERT_TRUE(q.isValid()) << c.value;
    EXPECT_EQ(q.red(), c.r) << c.value;
    EXPECT_EQ(q.green(), c.g) << c.value;
    EXPECT_EQ(q.blue(), c.b) << c.value;
    EXPECT_EQ(fromQColor(q), c.value);
  }
}

TEST(ColorTest, NoColourAndOutOfRangeValuesAreInvalid) {
  EXPECT_FALSE(toQColor(kNoColor).isValid());
  EXPECT_FALSE(toQColor(0x01000000).isValid());
  EXPECT_EQ(fromQColor(QColor()), kNoColor);
}

TEST(ColorTest, LighterTintRaisesLightnessAndKeepsHue) {
  const QColor base = toQColor(13931857);
  const QColor tint = lighterTint(base, 25);
  EXPECT_GT(tint.lightness(), base.lightness());
  EXPECT_NEAR(tint.hslHue(), base.hslHue(), 2);
  // White already has full lightness, so the clamp at 240 leaves it unchanged.
  EXPECT_EQ(lighterTint(QColor(Qt::white), 25), QColor(Qt::white));
  // An invalid input is returned as it is.
  EXPECT_FALSE(lighterTint(QColor(), 25).isValid());
}

}  // namespace
}  // namespace ui::platform
