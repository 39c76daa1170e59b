#include "pdf/images/pdf_inline_image.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include "pdf/canvas/pdf_test_objects.h"
#include "pdf/core/filters/pdf_filters.h"
#include "pdf/images/image_test_util.h"
#include "pdf/images/pdf_image_decoder.h"

namespace pdf {
namespace {

using testing_objects::ObjectBook;

// Parses the inline image after "BI" in Text.
struct Parsed {
  bool found = false;
  int32_t pos = 0;
  TPDFInlineImage img;
  std::string rest;  // the text from where the parser left its position
};

Parsed Parse(const std::string& text, TPDFObject* resources = nullptr) {
  Parsed p;
  p.pos = int32_t(text.find("BI") + 3);
  p.found = ParseInlineImage(text, p.pos, p.img, nullptr, resources);
  p.rest = p.pos >= 1 && size_t(p.pos) <= text.size() ? text.substr(size_t(p.pos - 1)) : std::string();
  return p;
}

TEST(InlineImage, UncompressedDataEndsAfterItsExpectedSize) {
  // The data found is the eight bytes plus the blank before EI.
  const Parsed p = Parse("BI /W 4 /H 2 /BPC 8 /CS /G ID 12345678 EI Q");
  ASSERT_TRUE(p.found);
  EXPECT_EQ(p.img.ImageData, "12345678 ");
  EXPECT_EQ(p.img.ColorSpace, "DeviceGray");
  EXPECT_EQ(p.img.Width, 4);
  EXPECT_EQ(p.rest, "EI Q");

  // "EI" inside the data is not taken for the end.
  const Parsed q = Parse("BI /W 3 /H 1 /BPC 8 /CS /RGB ID EI EI EI\nEI Q");
  ASSERT_TRUE(q.found);
  EXPECT_EQ(q.img.ImageData.substr(0, 9), "EI EI EI\n");

  // Data without EI after its expected end: not found.
  EXPECT_FALSE(Parse("BI /W 100 /H 100 /BPC 8 /CS /G ID abc EI").found);
  // Huge sizes are clamped to the text instead of overflowing.
  EXPECT_FALSE(Parse("BI /W 2147483647 /H 2147483647 /BPC 2147483647 /CS /CMYK ID abc EI").found);
  EXPECT_FALSE(Parse("BI /W -5 /H 3 ID").found);
}

TEST(InlineImage, DictionaryKeysAndAbbreviations) {
  const Parsed p = Parse(
      "BI /IM true /W 2 /H 2 /D [1 0] /F [/AHx /Fl] /DP << /Predictor 2 >> ID 00FF> EI");
  ASSERT_TRUE(p.found);
  EXPECT_TRUE(p.img.ImageMask);
  EXPECT_EQ(p.img.BitsPerComponent, 1);  // an image mask without /BPC and without a later /CS
  EXPECT_EQ(p.img.ColorSpace, "/DeviceGray");
  EXPECT_EQ(p.img.Decode, "[ 1 0 ]");
  EXPECT_EQ(p.img.Filter, "[ /ASCIIHexDecode /FlateDecode ]");
  EXPECT_EQ(p.img.DecodeParms, "[ << /Predictor 2 >> ]");

  const Parsed q = Parse("BI /W 1 /H 1 /BPC 8 /CS [/I /RGB 1 <FF000000FF00>] ID x EI");
  EXPECT_EQ(q.img.ColorSpace, "[ /Indexed /DeviceRGB 1 <FF000000FF00> ]");
  EXPECT_EQ(ExpandInlineAbbreviation("/CCF"), "/CCITTFaxDecode");
  EXPECT_EQ(ExpandInlineAbbreviation("/Other"), "/Other");
}

TEST(InlineImage, NamedColourSpacesThroughTheResources) {
  ObjectBook book;
  TPDFObject* resources = book.Parse("<< /ColorSpace << /CS0 [/CalRGB << >>] /CS1 [/Separation /Spot /DeviceGray {}] >> >>");
  const Parsed p = Parse("BI /W 1 /H 1 /BPC 8 /CS /CS0 ID abc EI", resources);
  EXPECT_EQ(p.img.ColorSpace, "DeviceRGB");
  EXPECT_NE(p.img.ColorSpaceObj, nullptr);
  EXPECT_EQ(Parse("BI /W 1 /H 1 /BPC 8 /CS /CS1 ID a EI", resources).img.ColorSpace, "Separation");
  // Without resources (a Type 3 glyph) a resource name gives no colour space.
  EXPECT_EQ(Parse("BI /W 1 /H 1 /BPC 8 /CS /CS0 ID abc EI").img.ColorSpace, "");
}

TEST(InlineImage, FlateDataEndsAtTheFirstCandidateThatInflatesFully) {
  // Deflated data that holds "EI" followed by a blank and binary bytes.
  std::string raw(64, 'A');
  std::string data = FlateEncode(raw);
  const std::string trap = std::string("EI \x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A", 13);
  const std::string text = "BI /W 8 /H 8 /BPC 8 /CS /G /F /Fl ID " + data + trap + "\nEI Q";
  const Parsed p = Parse(text);
  ASSERT_TRUE(p.found);
  EXPECT_EQ(FlateDecode(p.img.ImageData), raw);
  EXPECT_EQ(p.rest, "EI Q");

  // A candidate inside the data (stored deflate blocks keep "EI abcdefghij"
  // as it is) inflates to 4 or more bytes short of the expected size: passed over.
  std::string stored = "0123EI abcdefghij" + std::string(47, 'B');
  std::string packed(128, '\0');
  uLongf packedSize = uLongf(packed.size());
  ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                      reinterpret_cast<const Bytef*>(stored.data()), uLong(stored.size()), 0), Z_OK);
  packed.resize(packedSize);
  const Parsed s = Parse("BI /W 8 /H 8 /BPC 8 /CS /G /F /Fl ID " + packed + "\nEI Q");
  ASSERT_TRUE(s.found);
  EXPECT_EQ(FlateDecode(s.img.ImageData), stored);
  EXPECT_EQ(s.rest, "EI Q");

  // An EI that ends the text is found too.
  const Parsed e = Parse("BI /W 8 /H 8 /BPC 8 /CS /G /F /Fl ID " + data + "\nEI");
  ASSERT_TRUE(e.found);
  EXPECT_EQ(FlateDecode(e.img.ImageData), raw);
}

TEST(InlineImage, JPEGMarkersAreWalked) {
  // Entropy-coded data holding 0xFF 0x00 and "EI" is walked over.
  const std::string jpeg = image_testing::MakeJpeg(16, 16, 3, [](int x, int y, int c) {
    return uint8_t((x * 37 + y * 91 + c * 53) & 0xFF);
  });
  const Parsed p = Parse("BI /W 16 /H 16 /BPC 8 /CS /RGB /F /DCT ID " + jpeg + "\nEI Q");
  ASSERT_TRUE(p.found);
  EXPECT_EQ(p.img.ImageData, jpeg);
  EXPECT_EQ(p.rest, " Q");

  // A JPEG cut short: its length fields point past the end, every read stays inside.
  const std::string cut = "BI /W 16 /H 16 /BPC 8 /CS /RGB /F /DCT ID " + jpeg.substr(0, 30);
  Parsed c = Parse(cut);
  EXPECT_LE(size_t(c.pos), cut.size() + 1);
}

TEST(InlineImage, ASCII85DataEndsAtItsEndMarker) {
  const Parsed p = Parse("BI /W 1 /H 1 /BPC 8 /CS /G /F /A85 ID 5l~>EI Q");
  ASSERT_TRUE(p.found);
  EXPECT_EQ(p.img.ImageData, "5l~>");
  EXPECT_EQ(p.rest, "~>EI Q");
  const Parsed q = Parse("BI /W 1 /H 1 /BPC 8 /CS /G /F [/A85 /Fl] ID 5l~>\nEI Q");
  ASSERT_TRUE(q.found);
  EXPECT_EQ(q.rest, " Q");
}

TEST(InlineImage, ASCII85DataWithoutEndMarkerEndsAtEI) {
  // Without "~>" the data ends at the first EI standing alone; the content
  // after it (here a second image with its own marker) is left to run.
  struct Case {
    const char* text;
    const char* data;
    const char* rest;
  } cases[] = {
      {"BI /W 1 /H 1 /BPC 8 /CS /G /F /A85 ID 5l\nEI Q 0 0 m", "5l", " Q 0 0 m"},
      {"BI /W 1 /H 1 /BPC 8 /CS /G /F /A85 ID 5l EI", "5l", ""},
      {"BI /W 4 /H 1 /BPC 8 /CS /G /F /A85 ID 5lEI5l \n EI\nBI /W 1 /H 1 /F /A85 ID 5l~>EI", "5lEI5l",
       "\nBI /W 1 /H 1 /F /A85 ID 5l~>EI"},
  };
  for (const Case& c : cases) {
    const Parsed p = Parse(c.text);
    ASSERT_TRUE(p.found) << c.text;
    EXPECT_EQ(p.img.ImageData, c.data) << c.text;
    EXPECT_EQ(p.rest, c.rest) << c.text;
  }
  // The data decodes to the image's one sample.
  const Parsed p = Parse("BI /W 1 /H 1 /BPC 8 /CS /G /F /A85 ID J,\nEI Q");
  TPDFImageDecoder d;
  d.LoadFromInlineImage(p.img, nullptr);
  ASSERT_TRUE(d.ValidImage());
  EXPECT_EQ(d.Bitmap()->GetPixel(0, 0) & 0xFF, 0x80u);
}

TEST(InlineImage, LiteralLookupTablesKeepTheirSlashes) {
  // Palette bytes 0x2F ("/") inside a literal lookup string are palette bytes.
  const Parsed p = Parse("BI /W 1 /H 1 /BPC 8 /CS [/I /RGB 0 (/ab)] ID x EI");
  ASSERT_TRUE(p.found);
  TPDFImageDecoder d;
  d.LoadFromInlineImage(p.img, nullptr);
  ASSERT_TRUE(d.ValidImage());
  EXPECT_EQ(d.IndexedBaseColorSpace(), "DeviceRGB");
  EXPECT_EQ(d.Bitmap()->GetPixel(0, 0), 0x62612Fu);
}

TEST(InlineImage, DecodesThroughTheDecoder) {
  const Parsed p = Parse(std::string("BI /W 2 /H 1 /BPC 8 /CS [/I /RGB 1 <FF000000FF00>] ID \x01\x00 EI", 59));
  ASSERT_TRUE(p.found);
  TPDFImageDecoder d;
  d.LoadFromInlineImage(p.img, nullptr);
  ASSERT_TRUE(d.ValidImage());
  EXPECT_EQ(d.ColorSpace(), "Indexed");
  EXPECT_EQ(d.IndexedBaseColorSpace(), "DeviceRGB");
  EXPECT_EQ(d.IndexedHival(), 1);
  EXPECT_EQ(d.Bitmap()->GetPixel(0, 0), 0x00FF00u);
  EXPECT_EQ(d.Bitmap()->GetPixel(1, 0), 0x0000FFu);
}

}  // namespace
}  // namespace pdf
