#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "pdf/canvas/pdf_test_objects.h"
#include "pdf/images/image_test_util.h"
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

// Indexed samples of other precisions are indices as they are, not
// samples scaled to 0..255.
TEST(ImageDecoderJPX, IndexedImageOfOtherPrecisions) {
  for (int prec : {1, 2, 4, 7, 12}) {
    SCOPED_TRACE(prec);
    TJpxSpec grey{4, 1, {{prec}}, OPJ_CLRSPC_GRAY, true};
    ObjectBook book;
    auto d = Load(book,
                  "<< /Width 4 /Height 1 /ColorSpace [/Indexed /DeviceRGB 2 <FF0000 00FF00 0000FF>] "
                  "/Filter /JPXDecode >>",
                  testing::EncodeJpx(grey, {{0, 1, prec > 1 ? 2 : 1, prec > 1 ? 3 : 0}}));
    ASSERT_TRUE(d->ValidImage());
    EXPECT_EQ(d->Bitmap()->GetPixel(0, 0), 0x0000FFu);
    EXPECT_EQ(d->Bitmap()->GetPixel(1, 0), 0x00FF00u);
    EXPECT_EQ(d->Bitmap()->GetPixel(2, 0), prec > 1 ? 0xFF0000u : 0x00FF00u);
    EXPECT_EQ(d->Bitmap()->GetPixel(3, 0), prec > 1 ? 0xFF0000u : 0x0000FFu);
  }
}

// An opacity channel of the codestream becomes the image's soft mask: one
// the JP2 channel definitions mark, or, with /SMaskInData, a component
// beyond the colour components. Grey, RGB and CMYK images each.
TEST(ImageDecoderJPX, OpacityChannels) {
  struct Case {
    const char* name;
    std::vector<TJpxComponent> comps;
    OPJ_COLOR_SPACE space;
    bool jp2;
    const char* entries;
    bool masked;
  } cases[] = {
      {"grey with a marked opacity", {{8}, {8, false, 1, 1, true}}, OPJ_CLRSPC_GRAY, true, "", true},
      {"RGB with a marked opacity", {{8}, {8}, {8}, {8, false, 1, 1, true}}, OPJ_CLRSPC_SRGB, true, "", true},
      {"grey codestream, SMaskInData", {{8}, {8}}, OPJ_CLRSPC_GRAY, false, "/SMaskInData 1", true},
      {"RGB codestream, SMaskInData", {{8}, {8}, {8}, {8}}, OPJ_CLRSPC_SRGB, false, "/SMaskInData 1", true},
      {"CMYK codestream, SMaskInData", {{8}, {8}, {8}, {8}, {8}}, OPJ_CLRSPC_CMYK, false,
       "/ColorSpace /DeviceCMYK /SMaskInData 1", true},
      {"grey codestream, no SMaskInData", {{8}, {8}}, OPJ_CLRSPC_GRAY, false, "", false},
      {"marked opacity under a mask of the dictionary", {{8}, {8, false, 1, 1, true}}, OPJ_CLRSPC_GRAY, true,
       "/Mask [0 0]", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TJpxSpec spec{4, 2, c.comps, c.space, c.jp2};
    // Colour: every sample 200; opacity: 0 on the left half, 255 on the right.
    std::vector<std::vector<int32_t>> samples(c.comps.size(), std::vector<int32_t>(8, 200));
    samples.back() = {0, 0, 255, 255, 0, 0, 255, 255};
    ObjectBook book;
    auto d = Load(book, std::string("<< /Width 4 /Height 2 /Filter /JPXDecode ") + c.entries + " >>",
                  testing::EncodeJpx(spec, samples));
    ASSERT_TRUE(d->ValidImage());
    TBitmap drawn;
    ASSERT_TRUE(d->GetDrawnBitmap(0, drawn));
    if (!c.masked) {
      EXPECT_NE(d->MaskType(), TPDFMaskType::mtSoft);
      continue;
    }
    ASSERT_EQ(d->MaskType(), TPDFMaskType::mtSoft);
    ASSERT_EQ(drawn.PixelFormat(), TPixelFormat::pf32bit);
    EXPECT_EQ(drawn.ScanLine(1)[3], 0);
    EXPECT_EQ(drawn.ScanLine(1)[4 * 3 + 3], 255);
    // The colour comes from the colour components alone.
    const uint8_t* p = drawn.ScanLine(0) + 4 * 3;
    if (c.comps.size() <= 4 && c.space != OPJ_CLRSPC_CMYK) {
      EXPECT_EQ(p[0], 200);
      EXPECT_EQ(p[2], 200);
    } else {
      TPDFCMYKColor ink{200 / 255.0, 200 / 255.0, 200 / 255.0, 200 / 255.0};
      const TPDFRGBColor rgb = d->ColorManager().CMYK2RGB(ink);
      EXPECT_NEAR(p[2], rgb.Red * 255, 1.01);
      EXPECT_NEAR(p[0], rgb.Blue * 255, 1.01);
    }
  }
}

// Files of grey and RGB samples with opacity written by opj_compress (from
// PAM files): its components carry no channel definitions, so the opacity is
// the image's soft mask with /SMaskInData only.
TEST(ImageDecoderJPX, OpacityOfFilesFromOpjCompress) {
  if (!image_testing::HaveTool("opj_compress")) GTEST_SKIP() << "opj_compress missing";
  image_testing::ScratchDir scratch;
  struct Case {
    const char* tuple;
    int depth;
    bool smaskInData;
  } cases[] = {{"GRAYSCALE_ALPHA", 2, true}, {"RGB_ALPHA", 4, true}, {"GRAYSCALE_ALPHA", 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tuple) + (c.smaskInData ? " with SMaskInData" : ""));
    // 8 x 4 pixels: colour 60 (red 200 for RGB); opacity 0 on the left half.
    std::string pam = "P7\nWIDTH 8\nHEIGHT 4\nDEPTH " + std::to_string(c.depth) + "\nMAXVAL 255\nTUPLTYPE " + c.tuple +
                      "\nENDHDR\n";
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 8; ++x) {
        if (c.depth == 2) pam += char(60);
        if (c.depth == 4) pam += {char(200), char(30), char(30)};
        pam += char(x < 4 ? 0 : 255);
      }
    image_testing::WriteFile(scratch.File("in.pam"), pam);
    int status = -1;
    image_testing::RunCommand("opj_compress -n 2 -i " + scratch.File("in.pam") + " -o " + scratch.File("out.jp2") +
                                  " >/dev/null 2>&1",
                              &status);
    ASSERT_EQ(status, 0);
    ObjectBook book;
    auto d = Load(book,
                  std::string("<< /Width 8 /Height 4 /Filter /JPXDecode") + (c.smaskInData ? " /SMaskInData 1" : "") +
                      " >>",
                  image_testing::ReadFile(scratch.File("out.jp2")));
    ASSERT_TRUE(d->ValidImage());
    TBitmap drawn;
    ASSERT_TRUE(d->GetDrawnBitmap(0, drawn));
    if (!c.smaskInData) {
      EXPECT_EQ(drawn.PixelFormat(), TPixelFormat::pf24bit);  // drawn opaque, as pdftoppm draws it
      EXPECT_EQ(drawn.GetPixel(0, 0), 0x3C3C3Cu);
      continue;
    }
    ASSERT_EQ(drawn.PixelFormat(), TPixelFormat::pf32bit);
    EXPECT_EQ(drawn.ScanLine(2)[4 * 1 + 3], 0);
    EXPECT_EQ(drawn.ScanLine(2)[4 * 6 + 3], 255);
    EXPECT_EQ(drawn.ScanLine(2)[4 * 6 + 2], c.depth == 2 ? 60 : 200);
  }
}

// Drawn smaller, whole resolution levels are left undecoded.
TEST(ImageDecoderJPX, DecodedReducedForTheSizeDrawn) {
  TJpxSpec rgb{64, 32, {{8}, {8}, {8}}, OPJ_CLRSPC_SRGB, true};
  const std::string file = testing::EncodeJpx(rgb, testing::TestSamples(rgb));
  struct Case {
    double drawnWidth, drawnHeight;
    int width, height;
  } cases[] = {{64, 32, 64, 32}, {32, 16, 32, 16}, {20, 10, 32, 16}, {8, 4, 8, 4}, {4, 2, 4, 2}, {0, 0, 64, 32}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.drawnWidth);
    ObjectBook book;
    TPDFImageDecoder d;
    d.SetDrawnSize(c.drawnWidth, c.drawnHeight);
    d.LoadFromPDFStream(book.Stream("<< /Width 64 /Height 32 /ColorSpace /DeviceRGB /Filter /JPXDecode >>", file));
    ASSERT_TRUE(d.ValidImage());
    // Two levels at most (the file has three resolutions), then blocks averaged.
    EXPECT_EQ(d.Bitmap()->Width(), c.width);
    EXPECT_EQ(d.Bitmap()->Height(), c.height);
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
