#include "pdf/images/pdf_jpeg_image.h"

#include <gtest/gtest.h>

#include "pdf/images/image_test_util.h"
#include "pdf/images/pdf_cmyk_converter.h"

namespace pdf {
namespace {

using image_testing::MakeJpeg;

TEST(JPEGImage, CMYKPolarity) {
  // Every stored byte 255: white as read by default (inverted bytes), the
  // manager's C = M = Y = K = 1 after InvertCMYK.
  const std::string jpeg = MakeJpeg(8, 8, 4, [](int, int, int) { return uint8_t(255); }, 100);
  TPDFJPEGImage image;
  image.LoadFromBytes(jpeg);
  EXPECT_EQ(image.Width(), 8);
  EXPECT_EQ(image.Bitmap().GetPixel(4, 4), 0xFFFFFFu);
  TPDFSimpleColorManager manager;
  TPDFCMYKColor full{1, 1, 1, 1};
  TPDFRGBColor rgb = manager.CMYK2RGB(full);
  const TColor expected = manager.RGB2Color(rgb);
  image.InvertCMYK();
  const TBitmap* decoded = &image.Bitmap();
  for (int ch = 0; ch < 24; ch += 8)
    EXPECT_NEAR(int((decoded->GetPixel(4, 4) >> ch) & 0xFF), int((expected >> ch) & 0xFF), 2);
  // A second InvertCMYK decodes nothing again.
  image.InvertCMYK();
  EXPECT_EQ(&image.Bitmap(), decoded);
}

TEST(JPEGImage, GreyscaleQuantisedToAPalette) {
  const std::string jpeg = MakeJpeg(32, 8, 1, [](int x, int, int) { return uint8_t(x * 8); });
  TPDFJPEGImage image;
  image.LoadFromBytes(jpeg);
  const TBitmap& grey = image.Bitmap();
  EXPECT_EQ(grey.PixelFormat(), TPixelFormat::pf8bit);
  EXPECT_LE(grey.Palette().size(), 236u);
  const TColor first = grey.GetPixel(0, 0);
  image.InvertCMYK();
  EXPECT_EQ(image.Bitmap().GetPixel(0, 0), 0xFFFFFFu - first);
}

TEST(JPEGImage, ColourManagersAndCopies) {
  TPDFSimpleColorManager external;
  {
    TPDFJPEGImage image;
    TPDFColorManager* own = image.ColorManager();
    image.SetColorManager(nullptr);
    EXPECT_EQ(image.ColorManager(), own);
    image.SetColorManager(&external);
    EXPECT_EQ(image.ColorManager(), &external);
  }
  external.SetFixedGamma(false);  // the external manager outlives the image

  const std::string jpeg = MakeJpeg(4, 4, 3, [](int x, int y, int c) { return uint8_t(x * 60 + c * 20 + y); });
  TPDFJPEGImage a, b;
  a.LoadFromBytes(jpeg);
  b.Assign(a);
  EXPECT_TRUE(b.Equals(a));
  TMemoryStream out;
  a.SaveToStream(out);
  EXPECT_EQ(out.Bytes(), jpeg);  // a loaded image is saved unchanged
}

TEST(JPEGImage, EncodingIsBaselineWithTheResolution) {
  TBitmap bitmap(16, 16, TPixelFormat::pf24bit);
  bitmap.Fill(0x336699);
  // Encoding writes a baseline file (SOF0, never SOF2).
  TPDFJPEGImage image;
  image.LoadFromBitmap(bitmap);
  TMemoryStream out;
  image.SaveToStream(out);
  const std::string bytes(out.Bytes());
  EXPECT_NE(bytes.find("\xFF\xC0"), std::string::npos);
  EXPECT_EQ(bytes.find("\xFF\xC2"), std::string::npos);
  // JFIF: units 1 (dots per inch), 96 x 96.
  const size_t jfif = bytes.find("JFIF");
  ASSERT_NE(jfif, std::string::npos);
  EXPECT_EQ(bytes.substr(jfif + 7, 5), std::string("\x01\x00\x60\x00\x60", 5));

  TPDFJPEGImage reread;
  reread.LoadFromBytes(bytes);
  EXPECT_FALSE(reread.ProgressiveEncoding());
  EXPECT_EQ(reread.Width(), 16);
  const TColor c = reread.Bitmap().GetPixel(8, 8);
  EXPECT_NEAR(int(c & 0xFF), 0x99, 3);

  TPDFJPEGImage dpi;
  dpi.SetDPI(300);
  dpi.LoadFromBitmap(bitmap);
  TMemoryStream out300;
  dpi.SaveToStream(out300);
  const std::string b300(out300.Bytes());
  EXPECT_EQ(b300.substr(b300.find("JFIF") + 7, 5), std::string("\x01\x01\x2C\x01\x2C", 5));
}

TEST(JPEGImage, ProgressiveFilesAndErrors) {
  // A progressive file made with libjpeg's progression.
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &buffer, &size);
  c.image_width = 8;
  c.image_height = 8;
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_simple_progression(&c);
  jpeg_start_compress(&c, TRUE);
  std::vector<JSAMPLE> row(24, 128);
  while (c.next_scanline < 8) {
    JSAMPROW p = row.data();
    jpeg_write_scanlines(&c, &p, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  const std::string progressive(reinterpret_cast<char*>(buffer), size);
  free(buffer);
  TPDFJPEGImage image;
  image.LoadFromBytes(progressive);
  EXPECT_TRUE(image.ProgressiveEncoding());

  // Not a JPEG: an error, never a partial bitmap.
  TPDFJPEGImage bad;
  EXPECT_THROW(bad.LoadFromBytes("no jpeg data"), EJPEGError);
  TBitmap out;
  EXPECT_THROW(DecodeJPEG(image_testing::Bytes(progressive.substr(0, 200) + std::string(50, '\x00')), {}, out),
               EJPEGError);
  // An empty stream gives an empty image.
  TPDFJPEGImage empty;
  TMemoryStream none;
  empty.LoadFromStream(none);
  EXPECT_TRUE(empty.Empty());
  EXPECT_EQ(empty.Width(), 0);
}

}  // namespace
}  // namespace pdf
