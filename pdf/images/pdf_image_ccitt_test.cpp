#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "pdf/canvas/pdf_test_objects.h"
#include "pdf/images/ccitt/ccitt_decoder.h"
#include "pdf/images/ccitt/ccitt_test_util.h"
#include "pdf/images/pdf_image_decoder.h"

namespace pdf {
namespace {

using testing::TBilevel;
using testing_objects::ObjectBook;

std::string Str(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

std::unique_ptr<TPDFImageDecoder> Load(ObjectBook& book, const std::string& dict, const std::string& data) {
  auto d = std::make_unique<TPDFImageDecoder>();
  d->LoadFromPDFStream(book.Stream(dict, data));
  return d;
}

// The colour of every pixel in column range [x0, x1): black or white.
void ExpectPixels(const TPDFImageDecoder& d, const TBilevel& img, bool blackShowsBlack, int x1 = -1) {
  ASSERT_TRUE(d.ValidImage());
  ASSERT_NE(d.Bitmap(), nullptr);
  ASSERT_EQ(d.Bitmap()->Height(), img.Height);
  if (x1 < 0) x1 = img.Width;
  for (int y = 0; y < img.Height; ++y)
    for (int x = 0; x < x1; ++x)
      ASSERT_EQ(d.Bitmap()->GetPixel(x, y), img.Get(x, y) == blackShowsBlack ? 0u : 0xFFFFFFu) << x << "," << y;
}

// Coded black shows black; BlackIs1 or a Decode of [1 0] turns it white, both
// together black again.
TEST(ImageDecoderCCITT, PolarityOfBlackIs1AndDecode) {
  const TBilevel img = testing::ScannedImage(40, 30, 4);
  const std::string g4 = Str(testing::EncodeG4(img, false, true));
  struct TCase {
    const char* Extra;
    bool BlackShowsBlack;
  } cases[] = {{"/DecodeParms << /K -1 /Columns 40 >>", true},
               {"/DecodeParms << /K -1 /Columns 40 /BlackIs1 true >>", false},
               {"/DecodeParms << /K -1 /Columns 40 >> /Decode [1 0]", false},
               {"/DecodeParms << /K -1 /Columns 40 /BlackIs1 true >> /Decode [1 0]", true}};
  for (const auto& c : cases) {
    ObjectBook book;
    auto d = Load(book,
                  std::string("<< /Width 40 /Height 30 /ColorSpace /DeviceGray /BitsPerComponent 1 "
                              "/Filter /CCITTFaxDecode ") + c.Extra + " >>",
                  g4);
    SCOPED_TRACE(c.Extra);
    ExpectPixels(*d, img, c.BlackShowsBlack);
  }
}

// Rows are decoded /Columns wide and cut to /Width; without /Columns the
// width is 1728; BitsPerComponent does not matter.
TEST(ImageDecoderCCITT, ColumnsAndWidth) {
  const TBilevel wide = testing::ScannedImage(64, 20, 5);
  const std::string g4 = Str(testing::EncodeG4(wide, false, false));
  for (int width : {40, 64, 80}) {
    ObjectBook book;
    auto d = Load(book,
                  "<< /Width " + std::to_string(width) +
                      " /Height 20 /ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /CCITTFaxDecode "
                      "/DecodeParms << /K -1 /Columns 64 >> >>",
                  g4);
    ASSERT_EQ(d->Bitmap()->Width(), width);
    ExpectPixels(*d, wide, true, std::min(width, 64));
    for (int x = 64; x < width; ++x) EXPECT_EQ(d->Bitmap()->GetPixel(x, 3), 0xFFFFFFu);
  }
  const TBilevel fax = testing::ScannedImage(1728, 12, 6);
  ObjectBook book;
  auto d = Load(book,
                "<< /Width 1728 /Height 12 /ColorSpace /DeviceGray /BitsPerComponent 1 /Filter /CCITTFaxDecode "
                "/DecodeParms << /K -1 >> >>",
                Str(testing::EncodeG4(fax, false, false)));
  ExpectPixels(*d, fax, true);
}

TEST(ImageDecoderCCITT, IndexedAndStencil) {
  const TBilevel img = testing::ScannedImage(24, 10, 7);
  const std::string g4 = Str(testing::EncodeG4(img, false, false));
  {
    // Index 0 red, index 1 green: coded white pixels (value 1) are green.
    ObjectBook book;
    auto d = Load(book,
                  "<< /Width 24 /Height 10 /ColorSpace [/Indexed /DeviceRGB 1 <FF000000FF00>] /BitsPerComponent 1 "
                  "/Filter /CCITTFaxDecode /DecodeParms << /K -1 /Columns 24 >> >>",
                  g4);
    ASSERT_TRUE(d->ValidImage());
    for (int x = 0; x < 24; ++x) ASSERT_EQ(d->Bitmap()->GetPixel(x, 2), img.Get(x, 2) ? 0x0000FFu : 0x00FF00u);
  }
  for (const char* blackIs1 : {"false", "true"}) {
    // A stencil paints coded black (sample 0) in the fill colour; with
    // BlackIs1 the coded white pixels.
    ObjectBook book;
    auto d = Load(book,
                  std::string("<< /Width 24 /Height 10 /ImageMask true /Filter /CCITTFaxDecode "
                              "/DecodeParms << /K -1 /Columns 24 /BlackIs1 ") +
                      blackIs1 + " >> >>",
                  g4);
    TBitmap drawn;
    ASSERT_TRUE(d->GetDrawnBitmap(0x0000FF, drawn));
    const bool paintBlack = std::string(blackIs1) == "false";
    for (int x = 0; x < 24; ++x) {
      const uint8_t* p = drawn.ScanLine(4) + 4 * x;
      ASSERT_EQ(p[3], img.Get(x, 4) == paintBlack ? 255 : 0) << x;
      if (p[3]) {
        ASSERT_EQ(p[2], 255);
      }
    }
  }
}

// A fax image mask of an image: coded black pixels are opaque.
TEST(ImageDecoderCCITT, FaxMaskOfAnImage) {
  const TBilevel mask = testing::ScannedImage(16, 8, 8);
  ObjectBook book;
  book.Define(5, book.Stream("<< /Width 16 /Height 8 /ImageMask true /Filter /CCITTFaxDecode "
                             "/DecodeParms << /K -1 /Columns 16 >> >>",
                             Str(testing::EncodeG4(mask, false, false))));
  auto d = Load(book, "<< /Width 16 /Height 8 /ColorSpace /DeviceGray /BitsPerComponent 8 /Mask 5 0 R >>",
                std::string(16 * 8, '\x40'));
  TBitmap drawn;
  ASSERT_TRUE(d->GetDrawnBitmap(0, drawn));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(drawn.ScanLine(y)[4 * x + 3], mask.Get(x, y) ? 255 : 0) << x << "," << y;
}

// Data the decoder rejects: libtiff decodes it from the TIFF wrapper (a row
// cut short by an EOL), or the decoded rows stay (more rows declared than
// coded); parameters out of range leave the image undrawn.
TEST(ImageDecoderCCITT, RejectedDataAndBadParameters) {
  const TBilevel img = testing::ScannedImage(48, 20, 9);
  testing::TBitWriter w;
  for (int y = 0; y < img.Height; ++y) {
    TBilevel row(48, 1);
    std::copy(img.Row(y), img.Row(y) + 6, row.Row(0));
    std::vector<uint8_t> coded = testing::EncodeMH(row, false, false);
    w.Put(fax::kEndOfLine);
    if (y == 7) {
      w.Put("0111" "11");  // white 2, black 2, then the row breaks off
      continue;
    }
    // Append the row's bits (EncodeMH pads the last byte with 0 bits, which
    // the next EOL's leading 0 bits absorb).
    for (uint8_t b : coded)
      for (int i = 7; i >= 0; --i) w.PutBit((b >> i) & 1);
  }
  for (int i = 0; i < 6; ++i) w.Put(fax::kEndOfLine);
  {
    TZJQCCITTDecoder own(48, 20, 1, false, false);
    std::vector<uint8_t> rows;
    ASSERT_FALSE(own.DecodeT41D(rows, w.Data)) << "the case must take the TIFF fallback";
    ObjectBook book;
    auto d = Load(book,
                  "<< /Width 48 /Height 20 /ColorSpace /DeviceGray /BitsPerComponent 1 /Filter /CCITTFaxDecode "
                  "/DecodeParms << /K 0 /Columns 48 >> >>",
                  Str(w.Data));
    ASSERT_TRUE(d->ValidImage());
    for (int y = 0; y < img.Height; ++y) {
      if (y == 7) continue;
      for (int x = 0; x < 48; ++x) ASSERT_EQ(d->Bitmap()->GetPixel(x, y), img.Get(x, y) ? 0u : 0xFFFFFFu) << y;
    }
  }
  {
    ObjectBook book;
    auto d = Load(book,
                  "<< /Width 48 /Height 30 /ColorSpace /DeviceGray /BitsPerComponent 1 /Filter /CCITTFaxDecode "
                  "/DecodeParms << /K -1 /Columns 48 >> >>",
                  Str(testing::EncodeG4(img, false, true)));
    ASSERT_TRUE(d->ValidImage());
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 48; ++x)
        ASSERT_EQ(d->Bitmap()->GetPixel(x, y), y < 20 && img.Get(x, y) ? 0u : 0xFFFFFFu) << x << "," << y;
  }
  struct TCase {
    const char* Parms;
    bool LoadException;
  } cases[] = {{"/K -1 /Columns 0", false}, {"/K -1 /Columns -5", false}, {"/K -1 /Columns 2000000000", true},
               {"/K 0 /Columns 16", false}};
  const std::string zeros(4, '\0');
  for (const auto& c : cases) {
    ObjectBook book;
    auto d = Load(book,
                  std::string("<< /Width 16 /Height 4 /ColorSpace /DeviceGray /BitsPerComponent 1 "
                              "/Filter /CCITTFaxDecode /DecodeParms << ") +
                      c.Parms + " >> >>",
                  zeros);
    EXPECT_FALSE(d->ValidImage()) << c.Parms;
    EXPECT_EQ(d->LoadException(), c.LoadException) << c.Parms;
  }
}

}  // namespace
}  // namespace pdf
