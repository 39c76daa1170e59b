#include "pdf/images/pdf_image_decoder.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include "pdf/canvas/pdf_test_objects.h"
#include "pdf/canvas/picasso.h"
#include "pdf/core/filters/pdf_filters.h"
#include "pdf/images/image_test_util.h"
#include "pdf/images/pdf_cmyk_converter.h"
#include "pdf/images/pdf_page_images.h"
#include "pdf/canvas/gfx/image_codecs.h"

namespace pdf {

struct TPDFImageDecoderTestAccess {
  static const std::vector<double>& MaskColor(const TPDFImageDecoder& d) { return d.FMaskColor; }
  static size_t FilterCap(const TPDFImageDecoder& d) { return d.FFilterCap; }
};

namespace {

using testing_objects::ObjectBook;
using image_testing::As24;

std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += char(v);
  return s;
}

// An image decoded from a stream dictionary (PDF text) and its data.
struct Loaded {
  ObjectBook book;
  TPDFImageDecoder decoder;
  Loaded(std::string_view dict, const std::string& data) { decoder.LoadFromPDFStream(book.Stream(dict, data)); }
  TColor Pixel(int x, int y) const { return decoder.Bitmap() ? decoder.Bitmap()->GetPixel(x, y) : 0xFFFFFFFFu; }
  TBitmap Drawn(TColor fill = 0) {
    TBitmap out;
    EXPECT_TRUE(decoder.GetDrawnBitmap(fill, out));
    return out;
  }
};

uint8_t AlphaAt(const TBitmap& b, int x, int y) { return b.ScanLine(y)[4 * x + 3]; }

// A page bitmap of w x h, white, with the image drawn through the matrix.
TBitmap DrawOnPage(TPDFImageDecoder& d, int w, int h, const TPDFXForm& m, TColor fill = 0) {
  TBitmap page(w, h, TPixelFormat::pf24bit);
  page.Fill(0xFFFFFF);
  TPDFPicasso canvas;
  TGDIPlusSettings settings;
  InitGDIPlusSettings(settings);
  canvas.UseGDIPlusModel(page, settings);
  d.Draw(canvas, m, fill);
  canvas.Flush();
  return page;
}

// ---------------------------------------------------------------------------
// Loading

TEST(ImageDecoderLoading, FilterChainsAndParameters) {
  const std::string raw = Bytes({10, 20, 30, 40, 50, 60});
  // ASCII85 then Flate, in order, then the samples.
  std::string a85;
  {
    // ASCII85 of the deflated bytes, written by hand through the base-85 digits.
    const std::string z = FlateEncode(raw);
    for (size_t i = 0; i < z.size(); i += 4) {
      uint32_t v = 0;
      const size_t n = std::min<size_t>(4, z.size() - i);
      for (size_t k = 0; k < 4; ++k) v = v << 8 | (k < n ? uint8_t(z[i + k]) : 0);
      char d[5];
      for (int k = 4; k >= 0; --k) d[k] = char('!' + v % 85), v /= 85;
      a85.append(d, n + 1);
    }
    a85 += "~>";
  }
  Loaded chain("<< /Width 2 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter [/ASCII85Decode /FlateDecode] >>",
               a85);
  EXPECT_EQ(chain.Pixel(0, 0), 0x1E140Au);
  EXPECT_EQ(chain.Pixel(1, 0), 0x3C3228u);

  // An empty DecodeParms dictionary inflates without predictor; a TIFF predictor is reversed.
  Loaded empty("<< /Width 2 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode /DecodeParms << >> >>",
               FlateEncode(raw));
  EXPECT_EQ(empty.Pixel(1, 0), 0x3C3228u);
  Loaded tiff("<< /Width 2 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode "
              "/DecodeParms << /Predictor 2 /Colors 3 /Columns 2 >> >>",
              FlateEncode(Bytes({10, 20, 30, 40, 40, 40})));
  EXPECT_EQ(tiff.Pixel(1, 0), 0x463C32u);
}

TEST(ImageDecoderLoading, DeflatedRGBInflatedStraightIntoPixels) {
  // 7 x 5 pixels of distinct samples: inflated into the bitmap itself and
  // spread out in place, they must come out as through a buffer.
  const int w = 7, h = 5;
  std::string raw;
  for (int i = 0; i < 3 * w * h; ++i) raw += char((i * 37 + 11) & 0xFF);
  auto expected = [&](int x, int y, const std::string& data) {
    const size_t i = 3 * (size_t(y) * w + size_t(x));
    auto at = [&](size_t k) { return k < data.size() ? uint8_t(data[k]) : 0u; };
    return TColor(at(i) | at(i + 1) << 8 | at(i + 2) << 16);
  };
  const std::string dict = "<< /Width 7 /Height 5 /ColorSpace /DeviceRGB /BitsPerComponent 8 ";
  const std::string packed = FlateEncode(raw);
  struct Case {
    const char* name;
    std::string filters, data, samples;  // samples: what the pixels show
  };
  std::string hex;
  for (unsigned char c : packed) hex += "0123456789ABCDEF"[c >> 4], hex += "0123456789ABCDEF"[c & 15];
  const Case cases[] = {
      {"flate alone", "/Filter /FlateDecode", packed, raw},
      {"through a chain", "/Filter [/ASCIIHexDecode /FlateDecode]", hex + ">", raw},
      {"cut short", "/Filter /FlateDecode", packed.substr(0, packed.size() / 2), ""},
      {"too long", "/Filter /Fl", FlateEncode(raw + std::string(50, '\x7F')), raw},
      {"not deflated", "/Filter /FlateDecode", "garbage", ""},
  };
  for (const Case& c : cases) {
    Loaded image(dict + c.filters + " >>", c.data);
    ASSERT_NE(image.decoder.Bitmap(), nullptr) << c.name;
    std::string shown = c.samples;
    if (shown.empty() && c.data != "garbage") shown = FlateDecode(c.data);  // the decodable beginning
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) ASSERT_EQ(image.Pixel(x, y), expected(x, y, shown)) << c.name << " " << x << "," << y;
    // Drawn from the surface alone, the image reads back the same.
    const TBitmap before = As24(image.Drawn());
    DrawOnPage(image.decoder, 14, 10, TPDFXForm{14, 0, 0, -10, 0, 10});
    EXPECT_EQ(image.decoder.Bitmap(), nullptr) << c.name;
    const TBitmap after = As24(image.Drawn());
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) ASSERT_EQ(after.GetPixel(x, y), before.GetPixel(x, y)) << c.name;
  }
}

TEST(ImageDecoderLoading, MasksOfTheDictionary) {
  // Colour-key pairs are put in order.
  Loaded key("<< /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 /Mask [200 100 50 60] >>", "x");
  EXPECT_EQ(key.decoder.MaskType(), TPDFMaskType::mtColorKey);
  EXPECT_EQ(TPDFImageDecoderTestAccess::MaskColor(key.decoder), (std::vector<double>{100, 200, 50, 60}));

  // An image mask never reads /SMask or /Mask.
  ObjectBook book;
  book.Define(9, book.Stream("<< /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 >>", "\xFF"));
  TPDFImageDecoder stencil;
  stencil.LoadFromPDFStream(book.Stream("<< /Width 8 /Height 1 /ImageMask true /SMask 9 0 R /Mask [0 1] >>", "\x0F"));
  EXPECT_EQ(stencil.MaskType(), TPDFMaskType::mtStencil);
  EXPECT_EQ(stencil.MaskBitmap(), nullptr);

  // A soft mask that yields no bitmap leaves /Mask to be read.
  book.Define(10, book.Stream("<< /Width 0 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 >>", ""));
  TPDFImageDecoder fallback;
  fallback.LoadFromPDFStream(
      book.Stream("<< /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 /SMask 10 0 R /Mask [1 2] >>", "x"));
  EXPECT_EQ(fallback.MaskType(), TPDFMaskType::mtColorKey);
}

TEST(ImageDecoderLoading, ColourSpaceArrays) {
  ObjectBook book;
  auto load = [&](std::string_view dict, const std::string& data) {
    auto d = std::make_unique<TPDFImageDecoder>();
    d->LoadFromPDFStream(book.Stream(dict, data));
    return d;
  };
  // ICCBased without /Alternate and without a usable /N: no colour space.
  book.Define(3, book.Stream("<< /N 2 >>", "not a profile"));
  EXPECT_EQ(load("<< /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace [/ICCBased 3 0 R] >>", "x")->ColorSpace(), "");
  book.Define(4, book.Stream("<< /N 3 >>", "not a profile"));
  auto icc = load("<< /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace [/ICCBased 4 0 R] >>", "abc");
  EXPECT_EQ(icc->ColorSpace(), "DeviceRGB");
  EXPECT_EQ(icc->LastFICCProfile, "not a profile");  // the memo for the next image
  EXPECT_EQ(icc->LastFICCProfileIndObj, 4);
  EXPECT_EQ(icc->Bitmap()->GetPixel(0, 0), 0x636261u);  // an unusable profile keeps the device colours

  // An Indexed base that refers back to the Indexed space, or another Indexed: no colour space, no recursion.
  book.Define(5, book.Parse("[/Indexed 5 0 R 1 <000000FFFFFF>]"));
  EXPECT_EQ(load("<< /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace 5 0 R >>", "x")->ColorSpace(), "");
  EXPECT_EQ(load("<< /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace [/Indexed [/Indexed /DeviceRGB 0 <000000>] 0 <00>] >>",
                 "x")
                ->ColorSpace(),
            "");
  // CalRGB and CalGray read as their device spaces.
  EXPECT_EQ(load("<< /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace [/CalRGB << >>] >>", "abc")->ColorSpace(),
            "DeviceRGB");
}

TEST(ImageDecoderLoading, HostileSizesAreBoundedBeforeAnyAllocation) {
  struct Case {
    const char* dict;
    bool loadException;
  };
  const Case cases[] = {
      {"<< /Width -5 /Height 3 /ColorSpace /DeviceGray /BitsPerComponent 8 >>", false},
      {"<< /Width 0 /Height 3 /ColorSpace /DeviceGray /BitsPerComponent 8 >>", false},
      {"<< /Width 100000 /Height 100000 /ColorSpace /DeviceRGB /BitsPerComponent 8 >>", true},
      {"<< /Width 60000 /Height 60000 /ColorSpace /DeviceCMYK /BitsPerComponent 8 >>", true},
      {"<< /Width 4294967297 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 8 >>", false},
      {"<< /Width 3 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /DCTDecode >>", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dict);
    Loaded l(c.dict, "\xFF\xD8\xFF");
    EXPECT_EQ(l.decoder.LoadException(), c.loadException);
    if (!c.loadException && l.decoder.Width() <= 0) {
      EXPECT_FALSE(l.decoder.ValidImage());
    }
  }

  // A Flate bomb for a small image is cut near the size the image needs.
  const std::string bomb = FlateEncode(std::string(8 << 20, '\0'));
  Loaded small("<< /Width 10 /Height 10 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode >>", bomb);
  EXPECT_TRUE(small.decoder.ValidImage());
  EXPECT_LT(TPDFImageDecoderTestAccess::FilterCap(small.decoder), size_t(1) << 20);
}

// ---------------------------------------------------------------------------
// Samples and colour

TEST(ImageDecoderSamples, BitDepthsAndDecode) {
  // 1-bit grey with Decode [1 0]: bit 0 is white.
  Loaded bilevel("<< /Width 8 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 1 /Decode [1 0] >>", "\x0F");
  EXPECT_EQ(bilevel.Pixel(0, 0), 0xFFFFFFu);
  EXPECT_EQ(bilevel.Pixel(7, 0), 0u);
  EXPECT_EQ(bilevel.decoder.Bitmap()->PixelFormat(), TPixelFormat::pf1bit);

  // 2-bit sample 2 is 170, 4-bit sample 9 is 153.
  Loaded two("<< /Width 4 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 2 >>", Bytes({0b00011011}));
  EXPECT_EQ(two.Pixel(2, 0), 0xAAAAAAu);
  Loaded four("<< /Width 2 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 4 >>", Bytes({0x90}));
  EXPECT_EQ(four.Pixel(0, 0), 0x999999u);
  EXPECT_EQ(four.Pixel(1, 0), 0u);

  // 16-bit RGB: the high bytes.
  Loaded sixteen("<< /Width 1 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 16 >>",
                 Bytes({0x12, 0xFF, 0x34, 0x00, 0x56, 0x80}));
  EXPECT_EQ(sixteen.Pixel(0, 0), 0x563412u);

  // 1-bit RGB of width 3: rows of two bytes.
  Loaded rgb1("<< /Width 3 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 1 >>",
              Bytes({0b10010000, 0b00000000, 0b01000001, 0b00000000}));
  EXPECT_EQ(rgb1.Pixel(0, 0), 0x0000FFu);
  EXPECT_EQ(rgb1.Pixel(1, 0), 0x0000FFu);
  EXPECT_EQ(rgb1.Pixel(2, 0), 0u);
  EXPECT_EQ(rgb1.Pixel(0, 1), 0x00FF00u);
  EXPECT_EQ(rgb1.Pixel(2, 1), 0x00FF00u);

  // Short data reads as zeros.
  Loaded shortData("<< /Width 2 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8 >>", "\x10\x20\x30");
  EXPECT_EQ(shortData.Pixel(0, 0), 0x302010u);
  EXPECT_EQ(shortData.Pixel(1, 1), 0u);

  // No colour space (and not a stencil): an unpainted rectangle of its size.
  Loaded none("<< /Width 3 /Height 2 /BitsPerComponent 8 >>", "abcdef");
  EXPECT_TRUE(none.decoder.ValidImage());
  EXPECT_EQ(none.Pixel(2, 1), 0xFFFFFFu);
}

TEST(ImageDecoderSamples, IndexedPalettesAndColourKeys) {
  // hival 1: indices 2 and 3 show entry 1; a short table shows missing entries black.
  Loaded hival("<< /Width 4 /Height 1 /BitsPerComponent 8 /ColorSpace [/Indexed /DeviceRGB 1 <FF0000 00FF00>] >>",
               Bytes({0, 1, 2, 3}));
  EXPECT_EQ(hival.Pixel(0, 0), 0x0000FFu);
  EXPECT_EQ(hival.Pixel(2, 0), 0x00FF00u);
  EXPECT_EQ(hival.Pixel(3, 0), 0x00FF00u);
  Loaded shortTable("<< /Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace [/Indexed /DeviceRGB 3 <FF0000>] >>",
                    Bytes({0, 2}));
  EXPECT_EQ(shortTable.Pixel(1, 0), 0u);

  // Bases: grey, CMYK through the colour manager.
  Loaded grey("<< /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace [/Indexed /DeviceGray 1 <10 80>] >>", Bytes({1}));
  EXPECT_EQ(grey.Pixel(0, 0), 0x808080u);
  Loaded cmyk("<< /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace [/Indexed /DeviceCMYK 0 <00000000>] >>", Bytes({0}));
  EXPECT_EQ(cmyk.Pixel(0, 0), 0xFFFFFFu);

  // /Mask [1 1] hides exactly the pixels of index 1, whatever the base.
  for (const char* base : {"/DeviceRGB 2 <000000 FFFFFF 808080>", "/DeviceGray 2 <00 FF 80>"}) {
    SCOPED_TRACE(base);
    Loaded keyed(std::string("<< /Width 3 /Height 1 /BitsPerComponent 8 /Mask [1 1] /ColorSpace [/Indexed ") + base + "] >>",
                 Bytes({0, 1, 2}));
    EXPECT_EQ(keyed.decoder.MaskType(), TPDFMaskType::mtExplicit);
    const TBitmap drawn = keyed.Drawn();
    EXPECT_EQ(AlphaAt(drawn, 0, 0), 255);
    EXPECT_EQ(AlphaAt(drawn, 1, 0), 0);
    EXPECT_EQ(AlphaAt(drawn, 2, 0), 255);
  }
}

TEST(ImageDecoderSamples, DeviceCMYKAndSpecialSpaces) {
  // Raw CMYK through the colour manager (white, black, cyan).
  Loaded cmyk("<< /Width 3 /Height 1 /ColorSpace /DeviceCMYK /BitsPerComponent 8 >>",
              Bytes({0, 0, 0, 0, 0, 0, 0, 255, 255, 0, 0, 0}));
  TPDFSimpleColorManager manager;
  auto expect = [&](double c, double m, double y, double k) {
    TPDFCMYKColor in{c, m, y, k};
    TPDFRGBColor rgb = manager.CMYK2RGB(in);
    return manager.RGB2Color(rgb);
  };
  EXPECT_EQ(cmyk.Pixel(0, 0), expect(0, 0, 0, 0));
  EXPECT_EQ(cmyk.Pixel(1, 0), expect(0, 0, 0, 1));
  EXPECT_EQ(cmyk.Pixel(2, 0), expect(1, 0, 0, 0));

  // Separation through its tint transform (tint 1 = red, tint 0 = white).
  Loaded sep("<< /Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace [/Separation /Red /DeviceRGB "
             "<< /FunctionType 2 /Domain [0 1] /C0 [1 1 1] /C1 [1 0 0] /N 1 >>] >>",
             Bytes({255, 0}));
  EXPECT_EQ(sep.Pixel(0, 0), 0x0000FFu);
  EXPECT_EQ(sep.Pixel(1, 0), 0xFFFFFFu);

  // DeviceN with two colorants into RGB.
  Loaded devn("<< /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace [/DeviceN [/A /B] /DeviceRGB "
              "{ 0 exch } ] >>",
              Bytes({255, 0}));
  EXPECT_TRUE(devn.decoder.ValidImage());

  // Lab: L 100, a 0, b 0 is white.
  Loaded lab("<< /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace [/Lab << /WhitePoint [0.9505 1 1.089] "
             "/Range [-128 127 -128 127] >>] >>",
             Bytes({255, 128, 128}));
  const TColor white = lab.Pixel(0, 0);
  EXPECT_GE(white & 0xFF, 0xFCu);
  EXPECT_GE((white >> 16) & 0xFF, 0xFCu);
}

TEST(ImageDecoderSamples, AnRGBProfileAppliedThroughLcms) {
  // An sRGB profile changes no pixel by more than 1.
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  cmsUInt32Number size = 0;
  cmsSaveProfileToMem(srgb, nullptr, &size);
  std::string profile(size, '\0');
  cmsSaveProfileToMem(srgb, profile.data(), &size);
  cmsCloseProfile(srgb);

  ObjectBook book;
  book.Define(7, book.Stream("<< /N 3 >>", profile));
  std::string data;
  for (int i = 0; i < 64; ++i) data += Bytes({i * 4, 255 - i * 3, (i * 37) & 0xFF});
  TPDFImageDecoder managed, plain;
  plain.IgnoreICCProfiles = true;
  managed.LoadFromPDFStream(book.Stream("<< /Width 64 /Height 1 /BitsPerComponent 8 /ColorSpace [/ICCBased 7 0 R] >>", data));
  plain.LoadFromPDFStream(book.Stream("<< /Width 64 /Height 1 /BitsPerComponent 8 /ColorSpace [/ICCBased 7 0 R] >>", data));
  EXPECT_EQ(image_testing::CountDifferences(As24(*managed.Bitmap()), As24(*plain.Bitmap()), 1), 0);
}

// ---------------------------------------------------------------------------
// Masks and drawing

TEST(ImageDecoderDrawing, SoftMasksOfOtherSizes) {
  ObjectBook book;
  std::string mask;
  for (int i = 0; i < 16; ++i) mask += char(i * 17);
  book.Define(8, book.Stream("<< /Width 4 /Height 4 /ColorSpace /DeviceGray /BitsPerComponent 8 >>", mask));
  // A 2 x 2 image with a 4 x 4 soft mask is scaled to 4 x 4 first.
  TPDFImageDecoder d;
  d.LoadFromPDFStream(book.Stream("<< /Width 2 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8 /SMask 8 0 R >>",
                                  Bytes({255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255})));
  EXPECT_EQ(d.MaskType(), TPDFMaskType::mtSoft);
  TBitmap drawn;
  ASSERT_TRUE(d.GetDrawnBitmap(0, drawn));
  ASSERT_EQ(drawn.Width(), 4);
  EXPECT_EQ(drawn.GetPixel(1, 1), 0x0000FFu);
  EXPECT_EQ(drawn.GetPixel(2, 1), 0x00FF00u);
  EXPECT_EQ(drawn.GetPixel(3, 3), 0xFFFFFFu);
  EXPECT_EQ(AlphaAt(drawn, 1, 2), 9 * 17);

  // A 1 x 1 image with a 4 x 4 mask is a 4 x 4 area of its colour.
  TPDFImageDecoder one;
  one.LoadFromPDFStream(book.Stream("<< /Width 1 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8 /SMask 8 0 R >>",
                                    Bytes({0, 0, 255})));
  ASSERT_TRUE(one.GetDrawnBitmap(0, drawn));
  EXPECT_EQ(drawn.Width(), 4);
  EXPECT_EQ(drawn.GetPixel(3, 3), 0xFF0000u);
  EXPECT_EQ(AlphaAt(drawn, 3, 3), 255);

  // An image mask as /Mask: its painted (sample 0) area is opaque.
  book.Define(11, book.Stream("<< /Width 2 /Height 1 /ImageMask true >>", Bytes({0b01000000})));
  TPDFImageDecoder explicitMask;
  explicitMask.LoadFromPDFStream(book.Stream("<< /Width 2 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 /Mask 11 0 R >>",
                                             Bytes({0, 0})));
  ASSERT_TRUE(explicitMask.GetDrawnBitmap(0, drawn));
  EXPECT_EQ(AlphaAt(drawn, 0, 0), 255);
  EXPECT_EQ(AlphaAt(drawn, 1, 0), 0);
}

TEST(ImageDecoderDrawing, ColourKeysScaledByBitDepth) {
  struct Case {
    const char* dict;
    std::string data;
    std::vector<uint8_t> alpha;
  };
  const Case cases[] = {
      // Exactly the pure red pixels.
      {"<< /Width 3 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Mask [255 255 0 0 0 0] >>",
       Bytes({255, 0, 0, 254, 0, 0, 255, 0, 1}), {0, 255, 255}},
      // 4-bit grey: key 15 is white (255), not 15/255.
      {"<< /Width 2 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 4 /Mask [15 15] >>", Bytes({0xF1}), {0, 255}},
      // 1-bit RGB key 1 0 0 is red.
      {"<< /Width 2 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 1 /Mask [1 1 0 0 0 0] >>", Bytes({0b10011100}),
       {0, 255}},
      // 16-bit keys compare the high byte.
      {"<< /Width 2 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 16 /Mask [65280 65535] >>",
       Bytes({0xFF, 0x10, 0x10, 0x00}), {0, 255}},
      // A key array that fits neither the space nor two values: no keying.
      {"<< /Width 1 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Mask [0 255 0 255] >>", Bytes({1, 2, 3}), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dict);
    Loaded l(c.dict, c.data);
    const TBitmap drawn = l.Drawn();
    if (c.alpha.empty()) {
      EXPECT_EQ(drawn.PixelFormat(), TPixelFormat::pf24bit);
      continue;
    }
    for (size_t x = 0; x < c.alpha.size(); ++x) EXPECT_EQ(AlphaAt(drawn, int(x), 0), c.alpha[x]) << x;
  }
}

TEST(ImageDecoderDrawing, OneBitImagesWrittenAsTheyAreDrawn) {
  // Plain and inverted 1-bit grey: the PNG written keeps one bit a pixel
  // and shows the pixels the drawn bitmap shows.
  for (const char* dict : {"<< /Width 10 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 1 >>",
                           "<< /Width 10 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 1 /Decode [1 0] >>"}) {
    SCOPED_TRACE(dict);
    Loaded l(dict, Bytes({0xA5, 0x40, 0x0F, 0xC0}));
    const TBitmap drawn = l.Drawn();
    const std::string png = DecodedImageToPNG(l.decoder, 0);
    ASSERT_FALSE(png.empty());
    TBitmap read;
    ASSERT_TRUE(gfx::DecodePng(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(png.data()), png.size()), read,
                               nullptr));
    ASSERT_EQ(read.Width(), 10);
    ASSERT_EQ(read.Height(), 2);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 10; ++x) EXPECT_EQ(read.GetPixel(x, y) & 0xFFFFFF, drawn.GetPixel(x, y) & 0xFFFFFF) << x << "," << y;
  }
}

TEST(ImageDecoderDrawing, StencilsPaintInTheFillColour) {
  // Default Decode paints where the samples are 0, Decode [1 0] where they are 1.
  Loaded plain("<< /Width 8 /Height 1 /ImageMask true >>", Bytes({0x0F}));
  Loaded inverted("<< /Width 8 /Height 1 /ImageMask true /Decode [1 0] >>", Bytes({0x0F}));
  for (Loaded* l : {&plain, &inverted}) {
    TPDFImageDecoder& d = l->decoder;
    ASSERT_EQ(d.MaskType(), TPDFMaskType::mtStencil);
    // Drawn twice in two colours onto an 8 x 1 page.
    for (TColor fill : {TColor{0x0000FF}, TColor{0xFF0000}}) {
      const TBitmap page = DrawOnPage(d, 8, 1, TPDFXForm{8, 0, 0, -1, 0, 1}, fill);
      const bool paintsZero = l == &plain;
      EXPECT_EQ(page.GetPixel(0, 0), paintsZero ? fill : 0xFFFFFFu);
      EXPECT_EQ(page.GetPixel(7, 0), paintsZero ? 0xFFFFFFu : fill);
    }
    // The kept stencil is unchanged by drawing: black and white.
    EXPECT_EQ(d.Bitmap()->Palette()[0], (TPaletteEntry{0, 0, 0, 255}));
    EXPECT_EQ(d.Bitmap()->Palette()[1], (TPaletteEntry{255, 255, 255, 255}));
  }
}

TEST(ImageDecoderDrawing, CornersMappedIndependently) {
  // Row 0 of the image is its top: with a positive eM22 it lands at the larger y.
  Loaded l("<< /Width 1 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8 >>", Bytes({255, 0, 0, 0, 0, 255}));
  const TBitmap up = DrawOnPage(l.decoder, 1, 2, TPDFXForm{1, 0, 0, 2, 0, 0});
  EXPECT_EQ(up.GetPixel(0, 1), 0x0000FFu);
  EXPECT_EQ(up.GetPixel(0, 0), 0xFF0000u);
  const TBitmap down = DrawOnPage(l.decoder, 1, 2, TPDFXForm{1, 0, 0, -2, 0, 2});
  EXPECT_EQ(down.GetPixel(0, 0), 0x0000FFu);
  EXPECT_EQ(down.GetPixel(0, 1), 0xFF0000u);
  // Drawn from the prepared image after the first draw; the size counts the drawing image.
  EXPECT_GT(l.decoder.ImageDataSize(), 0u);
}

TEST(ImageDecoderDrawing, SoftMaskBlendsOnThePage) {
  ObjectBook book;
  book.Define(8, book.Stream("<< /Width 2 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 >>", Bytes({0, 255})));
  TPDFImageDecoder d;
  d.LoadFromPDFStream(book.Stream("<< /Width 2 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8 /SMask 8 0 R >>",
                                  Bytes({0, 0, 0, 0, 0, 0})));
  const TBitmap page = DrawOnPage(d, 2, 1, TPDFXForm{2, 0, 0, 1, 0, 0});
  EXPECT_EQ(page.GetPixel(0, 0), 0xFFFFFFu);  // transparent: the white page shows
  EXPECT_EQ(page.GetPixel(1, 0), 0u);
}

// ---------------------------------------------------------------------------
// JPEG data

TEST(ImageDecoderDCT, RoutesOfCMYKData) {
  // Plain CMYK data holds ink amounts; an inverting Decode reads Adobe-inverted bytes.
  const std::string jpeg = image_testing::MakeJpeg(8, 8, 4, [](int, int, int c) { return uint8_t(c == 0 ? 255 : 0); }, 100);
  TPDFSimpleColorManager manager;
  const TPDFCMYKConverter converter(manager);
  Loaded plain("<< /Width 8 /Height 8 /ColorSpace /DeviceCMYK /BitsPerComponent 8 /Filter /DCTDecode >>", jpeg);
  ASSERT_TRUE(plain.decoder.ValidImage());
  const TColor cyan = converter.ToColor(255, 0, 0, 0);
  for (int ch = 0; ch < 24; ch += 8)
    EXPECT_NEAR(int((plain.Pixel(3, 3) >> ch) & 0xFF), int((cyan >> ch) & 0xFF), 3);
  Loaded inverted("<< /Width 8 /Height 8 /ColorSpace /DeviceCMYK /BitsPerComponent 8 /Filter /DCTDecode "
                  "/Decode [1 0 1 0 1 0 1 0] >>",
                  jpeg);
  const TColor inv = converter.ToColor(0, 255, 255, 255);
  for (int ch = 0; ch < 24; ch += 8)
    EXPECT_NEAR(int((inverted.Pixel(3, 3) >> ch) & 0xFF), int((inv >> ch) & 0xFF), 3);

  // A line feed before the data is ignored; a JPEG of another size is scaled to the image.
  Loaded lf("<< /Width 16 /Height 4 /ColorSpace /DeviceCMYK /BitsPerComponent 8 /Filter /DCTDecode >>", "\n" + jpeg);
  ASSERT_TRUE(lf.decoder.ValidImage());
  EXPECT_EQ(lf.decoder.Bitmap()->Width(), 16);
  EXPECT_EQ(lf.Pixel(15, 3), plain.Pixel(7, 7));

  // Damaged data drops the image with a load error.
  Loaded broken("<< /Width 8 /Height 8 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode >>",
                jpeg.substr(0, 20) + "garbage");
  EXPECT_TRUE(broken.decoder.LoadException());
  EXPECT_FALSE(broken.decoder.ValidImage());
}

}  // namespace
}  // namespace pdf

namespace pdf {
namespace {

// ---------------------------------------------------------------------------
// Decoding reduced for the size drawn

// An image decoded from a stream dictionary and its data, drawn Width x
// Height device pixels.
struct LoadedForSize {
  ObjectBook book;
  TPDFImageDecoder decoder;
  LoadedForSize(std::string_view dict, const std::string& data, double width, double height,
                std::vector<std::pair<int, std::string>> more = {}) {
    for (auto& [number, object] : more) book.Define(number, book.Stream(object, std::string(64, '\xFF')));
    decoder.SetDrawnSize(width, height);
    decoder.LoadFromPDFStream(book.Stream(dict, data));
  }
};

TEST(ImageDecoderReduced, SizesFollowTheSizeDrawn) {
  const std::string jpeg = image_testing::MakeJpeg(800, 600, 3, [](int x, int y, int c) { return uint8_t(x + y + c); });
  const std::string jpegDict =
      "<< /Width 800 /Height 600 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode >>";
  struct Case {
    const char* name;
    std::string dict, data;
    double drawnWidth, drawnHeight;
    int width, height;
  } cases[] = {
      // JPEG data: the codec's scaling (1/2, 1/4, 1/8), then averaged blocks.
      {"JPEG at its size", jpegDict, jpeg, 800, 600, 800, 600},
      {"JPEG at a third", jpegDict, jpeg, 267, 200, 300, 225},  // three eighths
      {"JPEG at a fifth", jpegDict, jpeg, 160, 120, 200, 150},
      {"JPEG at a tenth", jpegDict, jpeg, 80, 60, 100, 75},
      {"JPEG at a fortieth", jpegDict, jpeg, 20, 15, 20, 15},
      {"JPEG, size unknown", jpegDict, jpeg, 0, 0, 800, 600},
      // One-bit and grey samples: averaged while they are read.
      {"one-bit at a tenth", "<< /Width 1000 /Height 500 /ColorSpace /DeviceGray /BitsPerComponent 1 >>",
       std::string(125 * 500, '\x0F'), 100, 50, 100, 50},
      {"grey at a third across", "<< /Width 30 /Height 30 /ColorSpace /DeviceGray /BitsPerComponent 8 >>",
       std::string(900, '\x40'), 10, 30, 10, 30},
      {"RGB drawn larger", "<< /Width 30 /Height 30 /ColorSpace /DeviceRGB /BitsPerComponent 8 >>",
       std::string(2700, '\x40'), 300, 300, 30, 30},
      // Beyond the pixels once accepted: 12000 x 12000 one-bit pixels are 18 MB.
      {"one-bit scan of 144 million pixels", "<< /Width 12000 /Height 12000 /ColorSpace /DeviceGray /BitsPerComponent 1 >>",
       "", 120, 120, 120, 120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadedForSize l(c.dict, c.data, c.drawnWidth, c.drawnHeight);
    ASSERT_TRUE(l.decoder.ValidImage());
    EXPECT_FALSE(l.decoder.LoadException());
    ASSERT_NE(l.decoder.Bitmap(), nullptr);
    EXPECT_EQ(l.decoder.Bitmap()->Width(), c.width);
    EXPECT_EQ(l.decoder.Bitmap()->Height(), c.height);
    // Pixels reduced for this size are fine enough for it, not for more.
    EXPECT_TRUE(l.decoder.ResolutionSuffices(c.drawnWidth, c.drawnHeight));
    EXPECT_EQ(l.decoder.ResolutionSuffices(c.drawnWidth * 2 + 2, c.drawnHeight * 2 + 2),
              c.width == 800 || c.drawnWidth >= 300);
  }
}

TEST(ImageDecoderReduced, DeflatedSamplesInflatedRowByRowAsWhole) {
  // Grey, one-bit and stencil samples, deflated, reduced while inflated a
  // row at a time: the same pixels as the samples given uncompressed; data
  // cut short reads as zeros in both.
  std::string grey, bits;
  for (int i = 0; i < 60 * 40; ++i) grey += char((i * 37) % 251);
  for (int i = 0; i < 8 * 40; ++i) bits += char((i * 91) % 256);
  const std::string deflatedGrey = FlateEncode(grey), deflatedBits = FlateEncode(bits);
  struct Case {
    const char* name;
    std::string dict, data, deflated;
  } cases[] = {
      {"grey", "/Width 60 /Height 40 /ColorSpace /DeviceGray /BitsPerComponent 8", grey, deflatedGrey},
      {"one-bit", "/Width 60 /Height 40 /ColorSpace /DeviceGray /BitsPerComponent 1 /Decode [1 0]", bits, deflatedBits},
      {"stencil", "/Width 60 /Height 40 /ImageMask true", bits, deflatedBits},
      {"grey cut short", "/Width 60 /Height 40 /ColorSpace /DeviceGray /BitsPerComponent 8",
       FlateDecode(deflatedGrey.substr(0, deflatedGrey.size() / 2)), deflatedGrey.substr(0, deflatedGrey.size() / 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadedForSize plain("<< " + c.dict + " >>", c.data, 12, 9);
    LoadedForSize deflated("<< " + c.dict + " /Filter /FlateDecode >>", c.deflated, 12, 9);
    TBitmap a, b;
    ASSERT_TRUE(plain.decoder.GetDrawnBitmap(0xFF, a));
    ASSERT_TRUE(deflated.decoder.GetDrawnBitmap(0xFF, b));
    ASSERT_EQ(a.Width(), 12);
    ASSERT_EQ(b.Width(), 12);
    ASSERT_EQ(a.Height(), 10);
    EXPECT_EQ(a.SaveToBytes(), b.SaveToBytes());
  }
}

TEST(ImageDecoderReduced, AveragedSamplesAndStencilCoverage) {
  // 0x0F: four black and four white pixels a byte: a reduction by 8 gives grey.
  LoadedForSize grey("<< /Width 16 /Height 4 /ColorSpace /DeviceGray /BitsPerComponent 1 >>", std::string(8, '\x0F'),
                     2, 1);
  ASSERT_NE(grey.decoder.Bitmap(), nullptr);
  EXPECT_EQ(grey.decoder.Bitmap()->GetPixel(0, 0), 0x808080u);
  // A stencil (bit 0 paints) reduced: the painted share becomes the alpha of the fill colour.
  LoadedForSize stencil("<< /Width 16 /Height 4 /ImageMask true >>", std::string("\x00\x0F\xFF\xFF\x3F\xFF\xFF\xFF", 8),
                        2, 1);
  TBitmap drawn;
  ASSERT_TRUE(stencil.decoder.GetDrawnBitmap(0x0000FF, drawn));
  ASSERT_EQ(drawn.Width(), 2);
  EXPECT_EQ(drawn.GetPixel(0, 0), 0x0000FFu);
  EXPECT_EQ(AlphaAt(drawn, 0, 0), 80);  // 10 of 32 pixels painted
  EXPECT_EQ(AlphaAt(drawn, 1, 0), 32);  // 4 of 32
}

TEST(ImageDecoderReduced, LargeMasksAndMasksThatCannotBeDecoded) {
  // A one-bit soft mask of 34862 x 4332 pixels over 2 x 2 pixels: decoded
  // at the size drawn, the image keeps its mask.
  const std::string image = "<< /Width 2 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8 /SMask 7 0 R >>";
  LoadedForSize masked(image, std::string(12, '\x80'), 349, 43,
                       {{7, "<< /Width 34862 /Height 4332 /ColorSpace /DeviceGray /BitsPerComponent 1 >>"}});
  ASSERT_TRUE(masked.decoder.ValidImage());
  ASSERT_NE(masked.decoder.MaskBitmap(), nullptr);
  EXPECT_EQ(masked.decoder.MaskType(), TPDFMaskType::mtSoft);
  EXPECT_EQ(masked.decoder.MaskBitmap()->Width(), 353);  // reduced by 98 and 100: no less than drawn
  EXPECT_EQ(masked.decoder.MaskBitmap()->Height(), 44);

  // Masks that cannot be decoded: the image is not drawn at all.
  struct Case {
    const char* name;
    std::string imageEntries, mask;
  } cases[] = {
      {"soft mask without a width", "/SMask 7 0 R", "<< /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 8 >>"},
      {"soft mask with samples beyond the budget", "/SMask 7 0 R",
       "<< /Width 60000 /Height 60000 /ColorSpace /DeviceRGB /BitsPerComponent 16 >>"},
      {"explicit mask of damaged JPEG data", "/Mask 7 0 R",
       "<< /Width 2 /Height 2 /ImageMask true /Filter /DCTDecode >>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadedForSize l("<< /Width 2 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8 " + c.imageEntries + " >>",
                    std::string(12, '\x80'), 100, 100, {{7, c.mask}});
    EXPECT_FALSE(l.decoder.ValidImage());
    TBitmap page = DrawOnPage(l.decoder, 20, 20, TPDFXForm{20, 0, 0, -20, 0, 20});
    EXPECT_EQ(page.GetPixel(10, 10), 0xFFFFFFu);
  }
}

TEST(ImageDecoderReduced, MasksFarLargerThanTheImageWithNoSizeDrawn) {
  // With no size drawn, a mask that would compose the image at more than
  // kMaxUndrawnMaskPixels is decoded reduced by one whole factor towards
  // that many pixels, never below the image's size; masks within the
  // budget, or no larger than the image, keep their size.
  struct Case {
    const char* name;
    int width, height, maskWidth, maskHeight, reducedWidth, reducedHeight;
  } cases[] = {
      {"2 x 2 under 2048 x 2048", 2, 2, 2048, 2048, 2048, 2048},
      {"2 x 2 under 2049 x 2048", 2, 2, 2049, 2048, 1025, 1024},
      {"as large as its mask", 3000, 2000, 3000, 2000, 3000, 2000},
      {"far wider only", 1000, 1000, 20000, 1000, 6667, 1000},  // by 3 across
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ObjectBook book;
    book.Define(7, book.Stream("<< /Width " + std::to_string(c.maskWidth) + " /Height " + std::to_string(c.maskHeight) +
                                   " /ColorSpace /DeviceGray /BitsPerComponent 1 >>",
                               ""));
    TPDFImageDecoder d;
    d.LoadFromPDFStream(book.Stream("<< /Width " + std::to_string(c.width) + " /Height " + std::to_string(c.height) +
                                        " /ColorSpace /DeviceGray /BitsPerComponent 1 /SMask 7 0 R >>",
                                    ""));
    ASSERT_TRUE(d.ValidImage());
    ASSERT_NE(d.MaskBitmap(), nullptr);
    EXPECT_EQ(d.MaskBitmap()->Width(), c.reducedWidth);
    EXPECT_EQ(d.MaskBitmap()->Height(), c.reducedHeight);
  }

  // 2 x 2 pixels under a deflated mask of 34862 x 4332 whose top left
  // quarter (17431 x 2166) is opaque: reduced by 7, each pixel of the
  // composed image averages 7 x 7 pixels of the mask.
  ObjectBook book;
  book.Define(7, book.Stream("<< /Width 34862 /Height 4332 /ColorSpace /DeviceGray /BitsPerComponent 1 "
                             "/Filter /FlateDecode >>",
                             image_testing::DeflatedBits(34862, 4332, [](int x, int y) { return x < 17431 && y < 2166; })));
  TPDFImageDecoder d;
  d.LoadFromPDFStream(book.Stream("<< /Width 2 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8 /SMask 7 0 R >>",
                                  Bytes({255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255})));
  TBitmap drawn;
  ASSERT_TRUE(d.GetDrawnBitmap(0, drawn));
  ASSERT_EQ(drawn.Width(), 4981);
  ASSERT_EQ(drawn.Height(), 619);
  EXPECT_EQ(drawn.GetPixel(0, 0), 0x0000FFu);
  EXPECT_EQ(drawn.GetPixel(4980, 618), 0xFFFFFFu);
  EXPECT_EQ(AlphaAt(drawn, 0, 0), 255);
  EXPECT_EQ(AlphaAt(drawn, 2490, 0), 36);     // 1 of 7 columns
  EXPECT_EQ(AlphaAt(drawn, 2491, 0), 0);
  EXPECT_EQ(AlphaAt(drawn, 100, 309), 109);   // 3 of 7 rows
  EXPECT_EQ(AlphaAt(drawn, 2490, 309), 16);   // 1 of 7 columns in 3 of 7 rows
  EXPECT_EQ(AlphaAt(drawn, 100, 310), 0);
}

TEST(ImageDecoderReduced, SampleBytesCountBitsPerComponent) {
  struct Case {
    const char* dict;
    bool loadException;
  } cases[] = {
      {"<< /Width 40000 /Height 40000 /ColorSpace /DeviceGray /BitsPerComponent 1 >>", false},  // 200 MB
      {"<< /Width 20000 /Height 20000 /ColorSpace /DeviceRGB /BitsPerComponent 8 >>", true},    // 1.2 GB
      {"<< /Width 30000 /Height 20000 /ColorSpace /DeviceGray /BitsPerComponent 16 >>", true},  // 1.2 GB
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dict);
    LoadedForSize l(c.dict, "", 100, 100);
    EXPECT_EQ(l.decoder.LoadException(), c.loadException);
  }
}

}  // namespace
}  // namespace pdf
