// Pages with JBIG2 images built by the test encoder, drawn through the
// facade and compared with pdftoppm's picture of the same file: text
// regions with a symbol that does not exist, damaged globals and the
// generic region flags' unread extended-template bit. (Refinement with
// typical prediction is not among them: pdftoppm decodes a typical-
// prediction decision before every pixel; jbig2_generated_test.cpp checks
// it against the encoded picture.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/images/jbig2/jbig2_test_encoder.h"
#include "pdf/render/render_fixture_util.h"

namespace pdf::testing {
namespace {

// A page with one JBIG2 image of W x H pixels, drawn at 1 point per pixel
// from (10, 10); Globals (when given) becomes object 6. The pages are drawn
// at 288 DPI: pdftoppm smooths images enlarged less than four times, and
// at four times both draw each image pixel as a 4 x 4 block.
std::string Jbig2Page(int W, int H, const std::string& Data, const std::string& Globals = "") {
  std::string parms;
  std::vector<std::string> objects;
  const std::string dict = "/Type /XObject /Subtype /Image /Width " + std::to_string(W) + " /Height " +
                           std::to_string(H) + " /ColorSpace /DeviceGray /BitsPerComponent 1 /Filter /JBIG2Decode";
  if (Globals.empty()) {
    objects.push_back(StreamObject(dict, Data));
  } else {
    objects.push_back(StreamObject(dict + " /DecodeParms << /JBIG2Globals 6 0 R >>", Data));
    objects.push_back(StreamObject("", Globals));
  }
  return OnePageFile("", "/Resources << /XObject << /Im 5 0 R >> >>",
                     "q " + std::to_string(W) + " 0 0 " + std::to_string(H) + " 10 10 cm /Im Do Q", objects);
}

std::string PageSegment(int W, int H) {
  const std::string page = PageInformation(uint32_t(W), uint32_t(H));
  return SegmentHeader(0, 48, uint32_t(page.size())) + page;
}

TEST(Jbig2Pages, MatchTheReference) {
  struct TFixture {
    std::string Name, File;
  };
  std::vector<TFixture> fixtures;

  // A text region whose second instance names a symbol beyond the three.
  const std::vector<TBilevelPicture> symbols = {NoisePicture(12, 10, 61, 0.7), NoisePicture(16, 10, 62, 0.7),
                                                NoisePicture(20, 10, 63, 0.7)};
  const std::string dict = SymbolDictionaryData(symbols);
  const std::string text = TextRegionData(120, 40, 10, 4, {{0, 3}, {3, 2}, {1, 5}, {2, 1}, {0, -1}}, symbols.size());
  fixtures.push_back({"text region with a missing symbol",
                      Jbig2Page(120, 40, PageSegment(120, 40) + SegmentHeader(1, 0, uint32_t(dict.size())) + dict +
                                             SegmentHeader(2, 6, uint32_t(text.size()), {1}) + text)});

  // Globals that end in a segment of an undefined type, and globals of
  // garbage: the page data is read all the same.
  const TBilevelPicture picture = PagePicture(150, 100, 71);
  const std::string region = GenericRegionData(picture, {});
  const std::string regionSegment = SegmentHeader(1, 38, uint32_t(region.size())) + region;
  fixtures.push_back({"globals ending in an undefined segment",
                      Jbig2Page(150, 100, regionSegment, PageSegment(150, 100) + SegmentHeader(9, 1, 0))});
  fixtures.push_back(
      {"globals of garbage", Jbig2Page(150, 100, PageSegment(150, 100) + regionSegment, "\x01garbage\xFF\xFF")});

  // The extended-template bit set in a template 0 region.
  std::string extended = PageSegment(150, 100) + regionSegment;
  const size_t flags = PageSegment(1, 1).size() + SegmentHeader(1, 38, 0).size() + RegionInfo(1, 1, 0, 0, 0).size();
  extended[flags] = char(extended[flags] | 0x10);
  fixtures.push_back({"extended template bit", Jbig2Page(150, 100, extended)});

  for (const TFixture& f : fixtures) ExpectMatchesPdftoppm(f.Name, f.File, 288);
}

}  // namespace
}  // namespace pdf::testing
