#include "ui/renderers/jpg_renderer.h"

#include <gtest/gtest.h>

#include "catalog/base/catalog_test_util.h"
#include "catalog/sys/jpeg_image.h"

namespace ui {
namespace {

constexpr uint32_t kGrey93 = 0x5D5D5D;  // the frame the page preview uses
constexpr QRgb kFrame = 0xFF5D5D5D;

QImage button(int w, int h, QRgb color) {
  QImage image(w, h, QImage::Format_ARGB32);
  image.fill(color);
  return image;
}

class JpgRendererTest : public ::testing::Test {
 protected:
  // A solid red JPEG of the given size.
  QString page(int w, int h) {
    catalog::sys::Bitmap24 bitmap(w, h);
    bitmap.fill(0x0000FF);
    return QString::fromStdString(tmp_.write("page.jpg", catalog::sys::encodeJpeg(bitmap, {.quality = 95})));
  }

  catalog::testing::TempFolder tmp_;
};

TEST(JpgRendererGeometryTest, ShrinksToFitWithFloorSizesAndNeverEnlarges) {
  struct Case {
    int sw, sh, W, H;
    QRect placed;
  };
  const Case cases[] = {
      {620, 877, 400, 297, QRect(95, 0, 209, 297)},  // height limits: 620 * 297 / 877 = 209.96
      {620, 877, 300, 450, QRect(0, 13, 300, 424)},  // width limits: 877 * 300 / 620 = 424.35
      {200, 100, 500, 400, QRect(150, 150, 200, 100)},  // smaller: centred at its own size
      {200, 100, 201, 101, QRect(0, 0, 200, 100)},      // halves of the spare pixel go left and up
      {1000, 1000, 333, 333, QRect(0, 0, 333, 333)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TJPGRenderer::placedRect(c.sw, c.sh, c.W, c.H), c.placed) << c.sw << "x" << c.sh << " in " << c.W;
}

TEST(JpgRendererGeometryTest, ButtonsStraddleTheEdgesAndStayWithinSixPixels) {
  // An image filling a 500-pixel destination: the next button would lie at
  // 480 and end at 520, beyond 506, so it moves to 466.
  EXPECT_EQ(TJPGRenderer::nextButtonLeft(QRect(0, 0, 500, 300), 40, 500), 466);
  EXPECT_EQ(TJPGRenderer::nextButtonLeft(QRect(100, 0, 300, 300), 40, 500), 380);
  // A previous button on an image whose left edge is 0 would lie at -20.
  EXPECT_EQ(TJPGRenderer::prevButtonLeft(QRect(0, 0, 500, 300), 40), -6);
  EXPECT_EQ(TJPGRenderer::prevButtonLeft(QRect(100, 0, 300, 300), 40), 80);
}

TEST_F(JpgRendererTest, CentresFramesAndReportsTheButtons) {
  TJPGRenderer renderer(page(620, 877), TResamplerType::rtMedium);
  renderer.setDestWidth(400);
  renderer.setDestHeight(297);
  renderer.setBorderColor(kGrey93);
  renderer.setBtnPrevPage(button(24, 24, 0xFF00FF00));
  renderer.setBtnNextPage(button(24, 24, 0xFF0000FF));
  const QImage image = renderer.resizedBitmap32();
  ASSERT_EQ(image.size(), QSize(400, 297));
  const QRect placed(95, 0, 209, 297);
  // Background left and right of the picture, the frame along the picture.
  EXPECT_EQ(image.pixel(50, 5), 0xFFFFFFFFu);
  EXPECT_EQ(image.pixel(350, 290), 0xFFFFFFFFu);
  EXPECT_EQ(image.pixel(150, placed.top()), kFrame);
  EXPECT_EQ(image.pixel(150, placed.bottom()), kFrame);
  EXPECT_EQ(image.pixel(placed.right(), 40), kFrame);
  // Inside: the red page (JPEG colours are close, not exact).
  EXPECT_GT(qRed(image.pixel(200, 60)), 240);
  EXPECT_LT(qGreen(image.pixel(200, 60)), 20);
  // The buttons straddle the edges, vertically centred.
  const QRect prev(95 - 12, (297 - 24) / 2, 24, 24);
  const QRect next(95 + 209 - 12, (297 - 24) / 2, 24, 24);
  EXPECT_EQ(renderer.hotRangePrev(), prev);
  EXPECT_EQ(renderer.hotRangeNext(), next);
  EXPECT_EQ(image.pixel(prev.center()), 0xFF00FF00u);
  EXPECT_EQ(image.pixel(next.center()), 0xFF0000FFu);
}

TEST_F(JpgRendererTest, EveryResamplerPlacesThePictureAlike) {
  for (const TResamplerType type : {TResamplerType::rtRough, TResamplerType::rtMedium, TResamplerType::rtMediumPlus,
                                    TResamplerType::rtHighQu}) {
    TJPGRenderer renderer(page(300, 200), type);
    renderer.setDestWidth(120);
    renderer.setDestHeight(120);
    renderer.setBgColor(0xFF000000);
    const QImage image = renderer.resizedBitmap32();
    // 120 x 80 at (0, 20): black above and below, red inside.
    EXPECT_EQ(image.pixel(60, 19), 0xFF000000u) << int(type);
    EXPECT_EQ(image.pixel(60, 100), 0xFF000000u) << int(type);
    EXPECT_GT(qRed(image.pixel(0, 20)), 240) << int(type);
    EXPECT_GT(qRed(image.pixel(119, 99)), 240) << int(type);
  }
}

TEST_F(JpgRendererTest, MissingAndBrokenFiles) {
  TJPGRenderer missing(QString::fromStdString(tmp_.path("none.jpg")), TResamplerType::rtMedium);
  missing.setBtnPrevPage(button(10, 10, 0xFF000000));
  EXPECT_TRUE(missing.resizedBitmap32().isNull());
  EXPECT_EQ(missing.hotRangePrev(), TJPGRenderer::ltrb(-1, -1, -1, -1));
  EXPECT_EQ(missing.hotRangeNext(), TJPGRenderer::ltrb(-1, -1, -1, -1));

  for (const std::string& bytes : {std::string("not a picture"), std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10)}) {
    TJPGRenderer broken(QString::fromStdString(tmp_.write("broken.jpg", bytes)), TResamplerType::rtMedium);
    EXPECT_THROW(broken.resizedBitmap32(), EJPEGError);
  }
}

}  // namespace
}  // namespace ui
