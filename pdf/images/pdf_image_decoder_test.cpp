#include "pdf/images/pdf_image_decoder.h"

#include <gtest/gtest.h>

#include "pdf/canvas/pdf_test_objects.h"
#include "pdf/canvas/picasso.h"

namespace pdf {
namespace {

using testing_objects::ObjectBook;

TEST(ImageDecoder, RawRGBImageDrawsItsPixels) {
  ObjectBook book;
  TPDFStream* s = book.Stream("<< /Width 2 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8 >>",
                              std::string("\xFF\x00\x00\x00\x00\xFF", 6));
  TPDFImageDecoder d;
  d.LoadFromPDFStream(s);
  ASSERT_TRUE(d.ValidImage());
  ASSERT_FALSE(d.LoadException());
  ASSERT_NE(d.Bitmap(), nullptr);
  EXPECT_EQ(d.Bitmap()->GetPixel(0, 0), 0x0000FFu);
  EXPECT_EQ(d.Bitmap()->GetPixel(1, 0), 0xFF0000u);

  TBitmap page(4, 2, TPixelFormat::pf24bit);
  page.Fill(0xFFFFFF);
  {
    TPDFPicasso canvas;
    TGDIPlusSettings settings;
    InitGDIPlusSettings(settings);
    canvas.UseGDIPlusModel(page, settings);
    d.Draw(canvas, TPDFXForm{4, 0, 0, 2, 0, 0}, 0);
  }
  EXPECT_EQ(page.GetPixel(0, 1), 0x0000FFu);
  EXPECT_EQ(page.GetPixel(3, 0), 0xFF0000u);
}

}  // namespace
}  // namespace pdf
