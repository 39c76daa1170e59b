// Pages of images built in code, drawn through the facade and compared with
// pdftoppm's picture of the same file: Decode arrays over JPEG and indexed
// samples, inline image data without its end marker, large images and
// masks drawn small, and images wider than the drawing back-end's limit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "pdf/images/image_test_util.h"
#include "pdf/render/render_fixture_util.h"

namespace pdf {
namespace {

using image_testing::DeflatedBits;
using testing::StreamObject;

std::string OnePage(const std::string& PageEntries, const std::string& Content,
                    const std::vector<std::string>& Objects = {}) {
  return testing::OnePageFile("", PageEntries, Content, Objects);
}

// An image XObject dictionary's entries before the caller's.
std::string ImageEntries(int W, int H, const std::string& More) {
  return "/Type /XObject /Subtype /Image /Width " + std::to_string(W) + " /Height " + std::to_string(H) + " " + More;
}

// ASCII base-85 text of the bytes, without the end marker.
std::string Base85(const std::string& Bytes) {
  std::string out;
  for (size_t i = 0; i < Bytes.size(); i += 4) {
    const size_t n = std::min<size_t>(4, Bytes.size() - i);
    uint32_t v = 0;
    for (size_t k = 0; k < 4; ++k) v = v << 8 | (k < n ? uint8_t(Bytes[i + k]) : 0);
    char group[5];
    for (int k = 4; k >= 0; --k) group[k] = char('!' + v % 85), v /= 85;
    out.append(group, n + 1);
  }
  return out;
}

struct Fixture {
  std::string name;
  std::string pdf;
  double dpi;
};

// A page with the image XObject drawn over most of it, on a blue ground so
// that what stays clear shows.
std::string PageWithImage(const std::string& Image, const std::string& Extra = "") {
  return OnePage("/Resources << /XObject << /Im 5 0 R >> >>",
                 "0 0 1 rg 0 0 200 200 re f q 160 0 0 160 20 20 cm /Im Do Q " + Extra, {Image});
}

// Colour photographs: smooth gradients in every channel.
uint8_t Gradient(int x, int y, int c) { return uint8_t(c == 0 ? x * 4 : c == 1 ? y * 4 : c == 2 ? (x + y) * 2 : 40 + x); }

std::vector<Fixture> DecodeFixtures() {
  using image_testing::MakeJpeg;
  std::vector<Fixture> f;
  const std::string rgb = MakeJpeg(64, 64, 3, Gradient, 95);
  const std::string grey = MakeJpeg(64, 64, 1, Gradient, 95);
  const std::string cmyk = MakeJpeg(64, 64, 4, Gradient, 95, false);
  const std::string adobe = MakeJpeg(64, 64, 4, Gradient, 95, true);
  f.push_back({"JPEG RGB with an inverting Decode",
               PageWithImage(StreamObject(ImageEntries(64, 64, "/ColorSpace /DeviceRGB /BitsPerComponent 8 "
                                                               "/Filter /DCTDecode /Decode [1 0 1 0 1 0]"), rgb)),
               72});
  f.push_back({"JPEG grey with an inverting Decode",
               PageWithImage(StreamObject(ImageEntries(64, 64, "/ColorSpace /DeviceGray /BitsPerComponent 8 "
                                                               "/Filter /DCTDecode /Decode [1 0]"), grey)),
               72});
  for (const auto& [name, data] : {std::pair<const char*, std::string>{"plain", cmyk}, {"Adobe", adobe}}) {
    for (const auto& [decodeName, decode] : {std::pair<const char*, const char*>{"no Decode", ""},
                                             {"an inverting Decode", "/Decode [1 0 1 0 1 0 1 0]"},
                                             {"the default Decode", "/Decode [0 1 0 1 0 1 0 1]"}}) {
      f.push_back({std::string("JPEG CMYK, ") + name + " marker, " + decodeName,
                   PageWithImage(StreamObject(
                       ImageEntries(64, 64, "/ColorSpace /DeviceCMYK /BitsPerComponent 8 /Filter /DCTDecode " + std::string(decode)),
                       data)),
                   72});
    }
  }
  // Indexed samples: Decode maps each sample to the index it selects.
  std::string indices;
  for (int i = 0; i < 16; ++i) indices += char((i << 4) | (15 - i));
  f.push_back({"indexed 4-bit samples with an inverting Decode",
               PageWithImage(StreamObject(
                   ImageEntries(4, 8, "/BitsPerComponent 4 /Decode [15 0] /ColorSpace [/Indexed /DeviceRGB 15 <"
                                      "000000 FF0000 00FF00 0000FF FFFF00 00FFFF FF00FF 808080 "
                                      "400000 004000 000040 404000 004040 400040 C0C0C0 FFFFFF>]"),
                   indices)),
               72});
  f.push_back({"indexed 1-bit samples with an inverting Decode",
               PageWithImage(StreamObject(ImageEntries(8, 2, "/BitsPerComponent 1 /Decode [1 0] "
                                                             "/ColorSpace [/Indexed /DeviceRGB 1 <FF0000 00FF00>]"),
                                          std::string("\x0F\xAA", 2))),
               72});
  std::string samples;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) samples += {char(x * 32), char(y * 32), char(200)};
  f.push_back({"RGB samples with an inverting Decode",
               PageWithImage(StreamObject(ImageEntries(8, 8, "/ColorSpace /DeviceRGB /BitsPerComponent 8 "
                                                             "/Decode [1 0 1 0 1 0]"), samples)),
               72});

  // Inline data in base 85 without its end marker ends at EI: what follows
  // is drawn.
  std::string pixels;
  for (int i = 0; i < 16; ++i) pixels += char(i * 16);
  f.push_back({"inline base-85 image without its end marker",
               OnePage("", "q 100 0 0 100 20 80 cm BI /W 4 /H 4 /BPC 8 /CS /G /F /A85 ID " + Base85(pixels) +
                               "\nEI Q 1 0 0 rg 130 20 50 50 re f"),
               72});
  return f;
}

TEST(RenderImageFixtures, DecodeArraysAndInlineData) {
  for (const Fixture& fixture : DecodeFixtures()) testing::ExpectMatchesPdftoppm(fixture.name, fixture.pdf, fixture.dpi);
}

std::vector<Fixture> LargeImageFixtures() {
  std::vector<Fixture> f;
  // A scan of 12000 x 12000 one-bit pixels (more pixels than once were
  // accepted): black bars a page wide.
  const std::string scan = DeflatedBits(12000, 12000, [](int x, int y) { return y < 3000 || x < 1500 || (y > 9000 && x > 6000); });
  f.push_back({"one-bit scan of 12000 x 12000 pixels",
               PageWithImage(StreamObject(ImageEntries(12000, 12000, "/ColorSpace /DeviceGray /BitsPerComponent 1 "
                                                                     "/Decode [1 0] /Filter /FlateDecode"),
                                          scan)),
               72});
  // Masks of 34862 x 4332 one-bit pixels over an image of 2 x 2: the mask
  // keeps thin overlines and a block; the rest shows the ground.
  const std::string mask = DeflatedBits(34862, 4332, [](int x, int y) {
    return (y % 1400 < 240 && x % 5000 < 4000) || (x > 20000 && x < 26000 && y > 2000);
  });
  const std::string red("\xFF\x00\x00\xC0\x00\x00\xFF\x40\x00\xC0\x40\x40", 12);
  const std::string small = ImageEntries(2, 2, "/ColorSpace /DeviceRGB /BitsPerComponent 8 ");
  f.push_back({"soft mask of 34862 x 4332 pixels over a small image",
               OnePage("/Resources << /XObject << /Im 5 0 R >> >>",
                       "0 0 1 rg 0 0 200 200 re f q 180 0 0 40 10 80 cm /Im Do Q",
                       {StreamObject(small + "/SMask 6 0 R", red),
                        StreamObject(ImageEntries(34862, 4332, "/ColorSpace /DeviceGray /BitsPerComponent 1 "
                                                              "/Filter /FlateDecode"),
                                     mask)}),
               72});
  f.push_back({"explicit mask of 34862 x 4332 pixels over a small image",
               OnePage("/Resources << /XObject << /Im 5 0 R >> >>",
                       "0 0 1 rg 0 0 200 200 re f q 180 0 0 40 10 80 cm /Im Do Q",
                       {StreamObject(small + "/Mask 6 0 R", red),
                        StreamObject(ImageEntries(34862, 4332, "/ImageMask true /Filter /FlateDecode"), mask)}),
               72});
  f.push_back({"stencil mask of 34862 x 4332 pixels",
               OnePage("/Resources << /XObject << /Im 5 0 R >> >>",
                       "0 0 1 rg 0 0 200 200 re f 1 0.5 0 rg q 180 0 0 40 10 80 cm /Im Do Q",
                       {StreamObject(ImageEntries(34862, 4332, "/ImageMask true /Filter /FlateDecode"), mask)}),
               72});
  // A large stencil drawn small, filled with a tiling pattern: the pattern
  // shows through the share of each block the stencil paints.
  const std::string rings = DeflatedBits(3000, 3000, [](int x, int y) {
    return int(std::hypot(x - 1500, y - 1500)) / 250 % 2 == 0;
  });
  f.push_back({"stencil of 3000 x 3000 pixels filled with a pattern",
               OnePage("/Resources << /XObject << /Im 5 0 R >> /Pattern << /T 6 0 R >> >>",
                       "/Pattern cs /T scn q 180 0 0 180 10 10 cm /Im Do Q",
                       {StreamObject(ImageEntries(3000, 3000, "/ImageMask true /Filter /FlateDecode"), rings),
                        StreamObject("/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 20 20] /XStep 20 "
                                     "/YStep 20 /Resources << >>",
                                     "1 0 0 rg 0 0 10 10 re f 0 0 1 rg 10 10 10 10 re f 0 1 0 rg 10 0 10 10 re f "
                                     "1 1 0 rg 0 10 10 10 re f")}),
               72});
  // A JPEG wider than the drawing back-end takes, and one drawn far
  // smaller than it is.
  const std::string wide = image_testing::MakeJpeg(40000, 512, 3, [](int x, int y, int c) {
    return uint8_t(c == 0 ? (x / 2000) * 12 : c == 1 ? y / 2 : ((x / 4000) % 2) * 200);
  }, 75);
  f.push_back({"JPEG of 40000 x 512 pixels, drawn small and drawn at its own size",
               OnePage("/Resources << /XObject << /Im 5 0 R >> >>",
                       "q 190 0 0 60 5 10 cm /Im Do Q q 40000 0 0 100 -19000 90 cm /Im Do Q",
                       {StreamObject(ImageEntries(40000, 512, "/ColorSpace /DeviceRGB /BitsPerComponent 8 "
                                                              "/Filter /DCTDecode"),
                                     wide)}),
               72});
  const std::string photo = image_testing::MakeJpeg(3000, 3000, 3, [](int x, int y, int c) {
    return uint8_t(c == 0 ? x / 12 : c == 1 ? y / 12 : 80 + ((x / 375 + y / 375) % 2) * 90);
  }, 80);
  // Drawn small, then large: the second draw needs finer pixels than the first.
  f.push_back({"JPEG drawn small and then large",
               OnePage("/Resources << /XObject << /Im 5 0 R >> >>",
                       "q 20 0 0 20 5 5 cm /Im Do Q q 160 0 0 160 30 30 cm /Im Do Q",
                       {StreamObject(ImageEntries(3000, 3000, "/ColorSpace /DeviceRGB /BitsPerComponent 8 "
                                                              "/Filter /DCTDecode"),
                                     photo)}),
               72});
  const std::string squares = DeflatedBits(800, 800, [](int x, int y) { return (x / 100 + y / 100) % 2 == 0; });
  f.push_back({"one-bit image drawn small and then large",
               OnePage("/Resources << /XObject << /Im 5 0 R >> >>",
                       "q 20 0 0 20 5 5 cm /Im Do Q q 160 0 0 160 30 30 cm /Im Do Q",
                       {StreamObject(ImageEntries(800, 800, "/ColorSpace /DeviceGray /BitsPerComponent 1 "
                                                            "/Filter /FlateDecode"),
                                     squares)}),
               72});
  return f;
}

// Expects the page to match pdftoppm's picture or, where pdftoppm rounds
// an image's extent its own way (a pixel wider), mutool's.
void ExpectMatchesAPeer(const Fixture& F) {
  testing::ScratchFolder scratch("pdftoppm", "quendral-render");
  if (!scratch.available()) GTEST_SKIP() << "pdftoppm missing";
  std::string error;
  const TRGBPicture ours = testing::RenderThroughFacade(F.pdf, F.dpi, error);
  EXPECT_EQ(error, "") << F.name;
  scratch.Write("page.pdf", F.pdf);
  // To look at a fixture: QUENDRAL_KEEP_FIXTURES=folder keeps its file there.
  if (const char* keep = std::getenv("QUENDRAL_KEEP_FIXTURES"))
    std::ofstream(std::string(keep) + "/" + F.name + ".pdf", std::ios::binary) << F.pdf;
  const std::string file = scratch.path("page.pdf").string(), ref = scratch.path("ref").string();
  const std::string dpi = std::to_string(F.dpi);
  ASSERT_EQ(std::system(("pdftoppm -q -cropbox -r " + dpi + " -singlefile '" + file + "' '" + ref + "'").c_str()), 0);
  TRGBPicture reference;
  ASSERT_TRUE(reference.LoadPPM(ref + ".ppm")) << F.name;
  auto passes = [](const TPageMetrics& x) { return x.SameSize && x.ShareOff <= 0.005 && x.MeanError <= 8; };
  TPageMetrics m = ComparePictures(ours, reference);
  if (!passes(m) && std::system(("mutool draw -q -c rgb -r " + dpi + " -F pnm -o '" + ref + "2.ppm' '" + file +
                                 "' 1 2>/dev/null").c_str()) == 0) {
    TRGBPicture second;
    ASSERT_TRUE(second.LoadPPM(ref + "2.ppm")) << F.name;
    const TPageMetrics n = ComparePictures(ours, second);
    if (passes(n)) m = n;
  }
  EXPECT_TRUE(m.SameSize) << F.name;
  EXPECT_LE(m.ShareOff, 0.005) << F.name;
  EXPECT_LE(m.MeanError, 8) << F.name;
}

TEST(RenderImageFixtures, LargeImagesAndMasksDrawnAtTheirSize) {
  for (const Fixture& fixture : LargeImageFixtures()) ExpectMatchesAPeer(fixture);
}

}  // namespace
}  // namespace pdf
