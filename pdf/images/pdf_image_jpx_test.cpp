#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "pdf/canvas/pdf_test_objects.h"
#include "pdf/images/jpx/jpx_test_util.h"
#include "pdf/images/pdf_image_decoder.h"

namespace pdf {
namespace {

using testing::TJpxComponent;
using testing::TJpxSpec;
using testing_objects::ObjectBook;

std::unique_ptr<TPDFImageDecoder> Load(ObjectBook& book, const std::string& dict, const std::string& data) {
  auto d = std::make_unique<TPDFImageDecoder>();
  d->LoadFromPDFStream(book.Stream(dict, data));
  return d;
}

TEST(ImageDecoderJPX, ColourSpaces) {
  TJpxSpec rgb{6, 4, {{8}, {8}, {8}}, OPJ_CLRSPC_SRGB, true};
  const auto s = testing::TestSamples(rgb);
  const std::string file = testing::EncodeJpx(rgb, s);
  for (const char* space : {"/ColorSpace /DeviceRGB", ""}) {
    ObjectBook book;
    auto d = Load(book, std::string("<< /Width 6 /Height 4 /Filter /JPXDecode ") + space + " >>", file);
    ASSERT_TRUE(d->ValidImage()) << space;
    for (int i = 0; i < 24; ++i)
      ASSERT_EQ(d->Bitmap()->GetPixel(i % 6, i / 6),
                uint32_t(s[0][size_t(i)]) | uint32_t(s[1][size_t(i)]) << 8 | uint32_t(s[2][size_t(i)]) << 16);
  }
  {
    // A different /Width and /Height: the decoded image is scaled to them.
    ObjectBook book;
    auto d = Load(book, "<< /Width 12 /Height 8 /ColorSpace /DeviceRGB /Filter /JPXDecode >>", file);
    ASSERT_EQ(d->Bitmap()->Width(), 12);
    EXPECT_EQ(d->Bitmap()->GetPixel(11, 7), d->Bitmap()->GetPixel(10, 6));
  }
  {
    // CMYK through the colour manager, drawn opaque.
    TJpxSpec cmyk{5, 3, {{8}, {8}, {8}, {8}}, OPJ_CLRSPC_CMYK, true};
    const auto k = testing::TestSamples(cmyk, 3);
    ObjectBook book;
    auto d = Load(book, "<< /Width 5 /Height 3 /ColorSpace /DeviceCMYK /Filter /JPXDecode >>",
                  testing::EncodeJpx(cmyk, k));
    ASSERT_TRUE(d->ValidImage());
    TBitmap drawn;
    ASSERT_TRUE(d->GetDrawnBitmap(0, drawn));
    EXPECT_EQ(drawn.PixelFormat(), TPixelFormat::pf24bit);
    for (int i = 0; i < 15; ++i) {
      TPDFCMYKColor c{k[0][size_t(i)] / 255.0, k[1][size_t(i)] / 255.0, k[2][size_t(i)] / 255.0,
                      k[3][size_t(i)] / 255.0};
      const TPDFRGBColor expected = d->ColorManager().CMYK2RGB(c);
      const uint8_t* p = drawn.ScanLine(i / 5) + 3 * (i % 5);
      EXPECT_NEAR(p[2], expected.Red * 255, 1.01);
      EXPECT_NEAR(p[1], expected.Green * 255, 1.01);
      EXPECT_NEAR(p[0], expected.Blue * 255, 1.01);
    }
  }
}

// An 8-bit image under an Indexed colour space holds indices; those beyond
// hival take hival's colour.
TEST(ImageDecoderJPX, IndexedImage) {
  TJpxSpec grey{4, 1, {{8}}, OPJ_CLRSPC_GRAY, false};
  const std::string file = testing::EncodeJpx(grey, {{0, 1, 2, 200}});
  for (const char* bpc : {"/BitsPerComponent 8", ""}) {
    ObjectBook book;
    auto d = Load(book,
                  std::string("<< /Width 4 /Height 1 /ColorSpace [/Indexed /DeviceRGB 2 <FF0000 00FF00 0000FF>] "
                              "/Filter /JPXDecode ") +
                      bpc + " >>",
                  file);
    ASSERT_TRUE(d->ValidImage());
    EXPECT_EQ(d->Bitmap()->GetPixel(0, 0), 0x0000FFu);
    EXPECT_EQ(d->Bitmap()->GetPixel(1, 0), 0x00FF00u);
    EXPECT_EQ(d->Bitmap()->GetPixel(2, 0), 0xFF0000u);
    EXPECT_EQ(d->Bitmap()->GetPixel(3, 0), 0xFF0000u);
  }
}

// Data that are no JPEG 2000, that OpenJPEG cannot decode or that exceed the
// limits leave the image undrawn; the page goes on.
TEST(ImageDecoderJPX, BadData) {
  TJpxSpec grey{16, 16, {{8}}, OPJ_CLRSPC_GRAY, false};
  std::string huge = testing::EncodeJpx(grey, testing::TestSamples(grey));
  huge.replace(8, 4, std::string("\x00\x01\x00\x00", 4));
  for (const std::string& data : {std::string("GIF89a"), std::string("\xFF\x4F\xFF\x51\0\0\0\0\0\0", 10), huge}) {
    ObjectBook book;
    auto d = Load(book, "<< /Width 16 /Height 16 /ColorSpace /DeviceGray /Filter /JPXDecode >>", data);
    EXPECT_FALSE(d->ValidImage());
    EXPECT_FALSE(d->LoadException());
    TBitmap drawn;
    EXPECT_FALSE(d->GetDrawnBitmap(0, drawn));
  }
}

}  // namespace
}  // namespace pdf
