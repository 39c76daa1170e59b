// JBIG2Decode images through the image decoder: pixels and palette by colour
// space and Decode, stencils, globals, and undecodable data.
#include <gtest/gtest.h>

#include "pdf/canvas/pdf_test_objects.h"
#include "pdf/images/jbig2/jbig2_test_encoder.h"
#include "pdf/images/pdf_image_decoder.h"

namespace pdf {
namespace {

using testing_objects::ObjectBook;

// A 16 x 4 page: column 0 black, the rest white.
std::string Stream() {
  testing::TBilevelPicture p(16, 4);
  for (int y = 0; y < 4; ++y) p.Set(0, y);
  return testing::GenericPageStream(p, {});
}

TEST(ImageDecoderJbig2, ColourSpacesDecodeArraysAndStencils) {
  struct TCase {
    const char* Dict;
    uint32_t Black, White;  // colours of JBIG2 black and white pixels
  };
  const TCase cases[] = {
      {"<< /Width 16 /Height 4 /ColorSpace /DeviceGray /BitsPerComponent 1 /Filter /JBIG2Decode >>", 0x000000,
       0xFFFFFF},
      {"<< /Width 16 /Height 4 /ColorSpace /DeviceGray /BitsPerComponent 1 /Decode [1 0] /Filter /JBIG2Decode >>",
       0xFFFFFF, 0x000000},
      {"<< /Width 16 /Height 4 /ColorSpace [/Indexed /DeviceRGB 1 <FF000000FF00>] /BitsPerComponent 1 "
       "/Filter /JBIG2Decode >>",
       0x0000FF, 0x00FF00},
  };
  for (const TCase& c : cases) {
    ObjectBook book;
    TPDFImageDecoder d;
    d.LoadFromPDFStream(book.Stream(c.Dict, Stream()));
    ASSERT_TRUE(d.ValidImage()) << c.Dict;
    ASSERT_NE(d.Bitmap(), nullptr);
    EXPECT_EQ(d.Bitmap()->Width(), 16);
    EXPECT_EQ(d.Bitmap()->GetPixel(0, 2), c.Black) << c.Dict;
    EXPECT_EQ(d.Bitmap()->GetPixel(5, 2), c.White) << c.Dict;
  }
  // A stencil paints its black pixels in the fill colour.
  ObjectBook book;
  TPDFImageDecoder d;
  d.LoadFromPDFStream(book.Stream("<< /Width 16 /Height 4 /ImageMask true /Filter /JBIG2Decode >>", Stream()));
  ASSERT_TRUE(d.ValidImage());
  TBitmap drawn;
  ASSERT_TRUE(d.GetDrawnBitmap(0x0000FF, drawn));
  EXPECT_EQ(drawn.GetPixel(0, 1) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(drawn.ScanLine(1)[4 * 0 + 3], 255);
  EXPECT_EQ(drawn.ScanLine(1)[4 * 5 + 3], 0);
}

TEST(ImageDecoderJbig2, GlobalsAndBadData) {
  // The page information segment in the globals, the region in the image.
  const std::string all = Stream();
  const size_t split = testing::SegmentHeader(0, 48, 0).size() + testing::PageInformation(16, 4).size();
  ObjectBook book;
  book.Define(7, book.Stream("<< >>", all.substr(0, split)));
  TPDFImageDecoder d;
  d.LoadFromPDFStream(book.Stream(
      "<< /Width 16 /Height 4 /ColorSpace /DeviceGray /BitsPerComponent 1 /Filter /JBIG2Decode "
      "/DecodeParms << /JBIG2Globals 7 0 R >> >>",
      all.substr(split)));
  ASSERT_TRUE(d.ValidImage());
  EXPECT_EQ(d.Bitmap()->GetPixel(0, 3), 0x000000u);
  // Data without a page: invalid, nothing drawn, no load error.
  TPDFImageDecoder bad;
  bad.LoadFromPDFStream(book.Stream(
      "<< /Width 16 /Height 4 /ColorSpace /DeviceGray /BitsPerComponent 1 /Filter /JBIG2Decode >>", "garbage"));
  EXPECT_FALSE(bad.ValidImage());
  EXPECT_FALSE(bad.LoadException());
}

}  // namespace
}  // namespace pdf
