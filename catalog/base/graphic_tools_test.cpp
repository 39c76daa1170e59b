#include "catalog/base/graphic_tools.h"

#include <gtest/gtest.h>

namespace catalog {
namespace {

TEST(GraphicToolsTest, BlendChannel) {
  const struct {
    uint8_t source, colour;
    unsigned percent;
    uint8_t expected;
  } cases[] = {
      {200, 100, 100, 200}, {200, 100, 0, 100}, {200, 100, 50, 150}, {255, 0, 33, 84},  // 84.15
      {1, 2, 50, 1},                                                                    // 1.5 drops to 1
      {255, 255, 77, 255}, {200, 100, 250, 200},  // above 100 counts as 100
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BlendChannel(c.source, c.colour, c.percent), c.expected)
        << int{c.source} << " " << int{c.colour} << " " << c.percent;
  }
}

sys::Bitmap24 numbered(int w, int h) {
  sys::Bitmap24 b(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) b.setPixel(x, y, static_cast<uint32_t>(x * 10 | (y * 10) << 8 | 0x80 << 16));
  }
  return b;
}

TEST(GraphicToolsTest, BlendBitmapRectCopiesMixesAndClamps) {
  const sys::Bitmap24 src = numbered(10, 8);
  // Percent 100 copies the part.
  sys::Bitmap24 copy = BlendBitmapRect(src, 100, TRect{2, 3, 6, 5}, 0x123456);
  ASSERT_EQ(copy.width(), 4);
  ASSERT_EQ(copy.height(), 2);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 4; ++x) EXPECT_EQ(copy.pixel(x, y), src.pixel(x + 2, y + 3));
  }
  // Percent 0 gives a plain area of the colour, each channel in its place.
  sys::Bitmap24 plain = BlendBitmapRect(src, 0, TRect{0, 0, 3, 3}, 0x0000FF);
  ASSERT_EQ(plain.width(), 3);
  EXPECT_EQ(plain.pixel(2, 2), 0x0000FFu);
  // Half and half.
  sys::Bitmap24 half = BlendBitmapRect(src, 50, TRect{5, 4, 6, 5}, 0x00FF00);
  ASSERT_EQ(half.width(), 1);
  EXPECT_EQ(half.pixel(0, 0), static_cast<uint32_t>(25 | ((40 + 255) / 2) << 8 | 64 << 16));

  const struct {
    TRect rect;
    int w, h;
  } clamps[] = {
      {{-5, -5, 100, 100}, 9, 7},  // width - 1 and height - 1: the last column and row stay out
      {{0, 0, 10, 8}, 9, 7},
      {{0, 0, 9, 7}, 9, 7},
      {{4, 4, 4, 6}, 0, 0},        // empty
      {{6, 2, 3, 5}, 0, 0},        // inverted
      {{12, 0, 20, 5}, 0, 0},      // right of the bitmap: inverted after clamping
      {{-9, -9, -2, -2}, 0, 0},
  };
  for (const auto& c : clamps) {
    sys::Bitmap24 out = BlendBitmapRect(src, 40, c.rect, 0);
    EXPECT_EQ(out.width(), c.w) << c.rect.Left << "," << c.rect.Top << "," << c.rect.Right << "," << c.rect.Bottom;
    EXPECT_EQ(out.height(), c.h);
  }
  EXPECT_TRUE(BlendBitmapRect(sys::Bitmap24(), 50, TRect{0, 0, 5, 5}, 0).empty());
}

TEST(GraphicToolsTest, PointQuadrant) {
  const TPoint q{10, 10};
  const struct {
    TPoint p;
    TKSQuadrant expected;
  } cases[] = {
      {{5, 5}, TKSQuadrant::qI},    {{10, 5}, TKSQuadrant::qII},  // same x, smaller y
      {{15, 5}, TKSQuadrant::qII},  {{10, 10}, TKSQuadrant::qIII}, {{15, 15}, TKSQuadrant::qIII},
      {{5, 10}, TKSQuadrant::qIV},  {{5, 15}, TKSQuadrant::qIV},
  };
  for (const auto& c : cases) EXPECT_EQ(PointQuadrant(c.p, q), c.expected) << c.p.X << "," << c.p.Y;
}

TEST(GraphicToolsTest, UnionRectWithLine) {
  const struct {
    TPoint a, b;
    TRect r;
    TRect expected;
    TPoint offset;
  } cases[] = {
      // Both points inside, different: offset to the nearer point.
      {{15, 25}, {30, 22}, {10, 20, 40, 50}, {10, 20, 41, 51}, {-5, -2}},
      // Points outside grow the rectangle; a point on the left edge gives no x offset.
      {{10, 5}, {60, 70}, {10, 20, 40, 50}, {10, 5, 61, 71}, {0, 0}},
      // Equal coordinates give no offset in that direction.
      {{15, 30}, {15, 40}, {10, 20, 40, 50}, {10, 20, 41, 51}, {0, -10}},
      {{-3, 25}, {12, 30}, {0, 0, 0, 0}, {-3, 0, 13, 31}, {0, -25}},
  };
  for (const auto& c : cases) {
    TPoint offset{99, 99};
    EXPECT_EQ(UnionRectWithLine(c.a, c.b, c.r, offset), c.expected);
    EXPECT_EQ(offset, c.offset);
  }
}

TEST(GraphicToolsTest, RectForQuadrant) {
  const TPoint a{10, 20}, b{50, 80};
  const TRect r{5, 6, 45, 36};  // 40 x 30
  const struct {
    TKSQuadrant q;
    TPoint topLeft, start, end;
  } cases[] = {
      {TKSQuadrant::qI, {10, 20}, {0, 0}, {40, 30}},
      {TKSQuadrant::qII, {50, 20}, {0, 30}, {40, 0}},
      {TKSQuadrant::qIII, {50, 80}, {0, 0}, {40, 30}},
      {TKSQuadrant::qIV, {10, 80}, {0, 30}, {40, 0}},
  };
  for (const auto& c : cases) {
    TPoint start{-1, -1}, end{-1, -1};
    const TRect out = RectForQuadrant(a, b, start, r, c.q, end);
    EXPECT_EQ(out, (TRect{c.topLeft.X, c.topLeft.Y, 45, 36})) << static_cast<int>(c.q);
    EXPECT_EQ(start, c.start);
    EXPECT_EQ(end, c.end);
  }
}

}  // namespace
}  // namespace catalog
