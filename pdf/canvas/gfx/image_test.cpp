#include "pdf/canvas/gfx/image.h"

#include <gtest/gtest.h>

#include "pdf/canvas/gfx/codec_test_util.h"

namespace pdf::gfx {
namespace {

using testing::FindPngChunk;
using testing::MakeG4Tiff;
using testing::MakeJpeg;
using testing::MakePng;

std::unique_ptr<Image> Load(const std::vector<uint8_t>& bytes) {
  std::unique_ptr<Image> image;
  EXPECT_EQ(Image::Load(bytes, image), TGPStatus::gsOk);
  return image;
}

uint32_t SurfacePixel(cairo_surface_t* s, int x, int y) {
  cairo_surface_flush(s);
  const uint8_t* row = cairo_image_surface_get_data(s) + size_t(y) * size_t(cairo_image_surface_get_stride(s));
  return reinterpret_cast<const uint32_t*>(row)[x];
}

TEST(Image, EncodedImagesSavedInTheirOwnFormatPassThroughUndecoded) {
  TBitmap bm(40, 30, TPixelFormat::pf24bit);
  bm.Fill(0x3366CC);
  std::vector<uint8_t> png = MakePng(bm);
  // Damage the pixel data: the image is still handed on byte for byte, since
  // nothing needs its pixels.
  png[FindPngChunk(png, "IDAT") + 4] ^= 0xFF;
  auto image = Load(png);
  std::vector<uint8_t> out;
  EXPECT_EQ(image->Save(out, kPngEncoder), TGPStatus::gsOk);
  EXPECT_EQ(out, png);
  EXPECT_NE(image->Save(out, kBmpEncoder), TGPStatus::gsOk);  // this one must decode, and cannot

  const std::vector<uint8_t> jpeg = MakeJpeg(16, 16, [](int, int) { return 0x204080u; });
  auto photo = Load(jpeg);
  ASSERT_EQ(photo->Save(out, kJpegEncoder), TGPStatus::gsOk);
  EXPECT_EQ(out, jpeg);
  ASSERT_EQ(photo->Save(out, kPngEncoder), TGPStatus::gsOk);
  auto reloaded = Load(out);
  ASSERT_NE(reloaded->Bitmap(), nullptr);
  EXPECT_NEAR(int(reloaded->Bitmap()->GetPixel(8, 8) & 0xFF), 0x80, 4);

  // Only a JPEG passes through the JPEG encoder.
  EXPECT_EQ(Load(MakePng(bm))->Save(out, kJpegEncoder), TGPStatus::gsNotImplemented);
  EXPECT_NE(photo->Save(out, TGUID{}), TGPStatus::gsOk);
}

TEST(Image, LoadReadsOnlyTheHeaderAndRejectsUnknownData) {
  std::unique_ptr<Image> image;
  const std::vector<uint8_t> junk = {'%', 'P', 'D', 'F', '-', '1', '.', '4', 0, 0, 0, 0};
  EXPECT_EQ(Image::Load(junk, image), TGPStatus::gsUnknownImageFormat);
  EXPECT_EQ(Image::Load({}, image), TGPStatus::gsUnknownImageFormat);
  EXPECT_EQ(image, nullptr);
  const std::vector<uint8_t> png = MakePng(TBitmap(7, 3, TPixelFormat::pf24bit));
  EXPECT_EQ(Image::Load(std::vector<uint8_t>(png.begin(), png.begin() + 20), image), TGPStatus::gsInvalidParameter);
  image = Load(png);
  EXPECT_EQ(image->Width(), 7);
  EXPECT_EQ(image->Height(), 3);
  EXPECT_EQ(image->FrameCount(), 1u);
}

TEST(Image, PagesOfAMultiPageImageAreSelectedOneByOne) {
  TBitmap a(8, 4, TPixelFormat::pf1bit), b(16, 2, TPixelFormat::pf1bit);
  auto image = Load(MakeG4Tiff({a, b}));
  EXPECT_EQ(image->FrameCount(), 2u);
  EXPECT_EQ(image->Width(), 8);
  EXPECT_EQ(image->SelectActiveFrame(1), TGPStatus::gsOk);
  EXPECT_EQ(image->Width(), 16);
  ASSERT_NE(image->Bitmap(), nullptr);
  EXPECT_EQ(image->Bitmap()->Width(), 16);
  EXPECT_NE(image->SelectActiveFrame(2), TGPStatus::gsOk);
  EXPECT_EQ(image->Width(), 16);
  // A page other than the first is encoded anew, never passed through.
  std::vector<uint8_t> out;
  ASSERT_EQ(image->Save(out, kBmpEncoder), TGPStatus::gsOk);
  TBitmap bmp;
  bmp.LoadFromBytes(out);
  EXPECT_EQ(bmp.Width(), 16);
  EXPECT_EQ(bmp.PixelFormat(), TPixelFormat::pf1bit);
}

TEST(Image, SurfacesArePremultipliedAndHonourPaletteAlphaAndColourKeys) {
  TBitmap bm(3, 1, TPixelFormat::pf32bit);
  bm.SetAlphaFormat(TAlphaFormat::afDefined);
  uint8_t* p = bm.ScanLine(0);
  const uint8_t px[12] = {255, 255, 255, 255, 0, 0, 200, 128, 10, 20, 30, 0};
  std::memcpy(p, px, 12);
  cairo_surface_t* s = CreateSurfaceFromBitmap(bm);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(cairo_image_surface_get_format(s), CAIRO_FORMAT_ARGB32);
  EXPECT_EQ(SurfacePixel(s, 0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(SurfacePixel(s, 1, 0), 0x80640000u);  // red 200 at alpha 128 -> 100
  EXPECT_EQ(SurfacePixel(s, 2, 0), 0u);
  cairo_surface_destroy(s);

  TBitmap rgb(2, 1, TPixelFormat::pf24bit);
  rgb.SetPixel(0, 0, 0xFFFFFF);
  rgb.SetPixel(1, 0, 0xFEFFFF);  // blue 254: outside a key of pure white
  const uint32_t white = 0x00FFFFFF;
  s = CreateSurfaceFromBitmap(rgb, &white, &white);
  EXPECT_EQ(SurfacePixel(s, 0, 0), 0u);
  EXPECT_EQ(SurfacePixel(s, 1, 0), 0xFFFFFFFEu);
  cairo_surface_destroy(s);

  TBitmap stencil(2, 1, TPixelFormat::pf1bit);
  stencil.SetPalette({{0, 0, 0, 0}, {0, 0, 255, 255}});
  stencil.ScanLine(0)[0] = 0x40;
  s = CreateSurfaceFromBitmap(stencil);
  EXPECT_EQ(SurfacePixel(s, 0, 0), 0u);
  EXPECT_EQ(SurfacePixel(s, 1, 0), 0xFFFF0000u);
  cairo_surface_destroy(s);

  EXPECT_EQ(CreateSurfaceFromBitmap(TBitmap(40000, 1, TPixelFormat::pf1bit)), nullptr);
}

TEST(Image, EncoderListNamesBmpJpegAndPng) {
  std::vector<std::u16string_view> mimes;
  for (const ImageCodecInfo& e : ImageEncoders()) mimes.push_back(e.MimeType);
  EXPECT_EQ(mimes, (std::vector<std::u16string_view>{u"image/bmp", u"image/jpeg", u"image/png"}));
}

}  // namespace
}  // namespace pdf::gfx
