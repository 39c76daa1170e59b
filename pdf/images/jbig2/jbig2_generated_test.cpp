// Generated streams: generic regions of every template, with nominal and
// moved adaptive pixels and with typical prediction, decode to the encoded
// picture and bit-exactly like jbig2dec.
#include <gtest/gtest.h>

#include "pdf/images/ccitt/ccitt_test_util.h"
#include "pdf/images/jbig2/jbig2_test_encoder.h"
#include "pdf/images/jbig2/jbig2_test_util.h"

namespace pdf::testing {
namespace {

TPackedImage Packed(const TBilevelPicture& P) { return TPackedImage{P.Width, P.Height, P.Packed()}; }

TEST(Jbig2Generated, GenericRegionsRoundTripAndMatchJbig2dec) {
  ScratchFolder dir("jbig2dec", "quendral-jbig2-gen");
  struct TCase {
    int Template;
    bool TPGDON;
    bool MovedAT;
  };
  const TCase cases[] = {{0, false, false}, {0, true, false}, {0, false, true}, {0, true, true},
                         {1, false, false}, {1, true, true},  {2, false, false}, {2, true, true},
                         {3, false, false}, {3, true, true}};
  const TBilevelPicture pictures[] = {PagePicture(203, 157, 1), NoisePicture(61, 37, 2, 0.4)};
  for (const TCase& c : cases) {
    for (const TBilevelPicture& picture : pictures) {
      TGenericEncoding e;
      e.Template = c.Template;
      e.TPGDON = c.TPGDON;
      if (c.MovedAT) {
        // Moved pixels stay on decoded rows (or left of x on the current row).
        const int ax[4] = {-5, 2, -1, -4}, ay[4] = {-3, -1, -4, 0};
        for (int i = 0; i < 4; ++i) e.ATX[i] = ax[i], e.ATY[i] = ay[i];
      } else if (c.Template >= 2) {
        e.ATX[0] = 2;
      }
      const std::string stream = GenericPageStream(picture, e);
      const std::string what = "template " + std::to_string(c.Template) + (c.TPGDON ? " tpgdon" : "") +
                               (c.MovedAT ? " moved AT" : "") + " " + std::to_string(picture.Width);
      const auto ours = OurDecode(stream, "");
      ASSERT_TRUE(ours.has_value()) << what;
      EXPECT_TRUE(*ours == Packed(picture)) << what;
      if (dir.available()) {
        const auto theirs = Jbig2decDecode(dir, stream, "");
        ASSERT_TRUE(theirs.has_value()) << what;
        EXPECT_TRUE(*ours == *theirs) << what;
      }
    }
  }
}

// Streams split over a globals block: a symbol-free page whose region data
// follows a global page information segment, and regions combined with
// every operator onto a page of default pixel 1.
TEST(Jbig2Generated, CombinationOperatorsAndGlobals) {
  ScratchFolder dir("jbig2dec", "quendral-jbig2-ops");
  const TBilevelPicture a = PagePicture(90, 60, 3), b = NoisePicture(50, 30, 4, 0.5);
  TGenericEncoding e;
  std::string stream;
  const std::string page = PageInformation(90, 60, 1);
  stream += SegmentHeader(0, 48, uint32_t(page.size())) + page;
  const std::string first = GenericRegionData(a, e, 0, 0, 4);
  stream += SegmentHeader(1, 38, uint32_t(first.size())) + first;
  for (int op = 0; op <= 4; ++op) {
    const std::string region = GenericRegionData(b, e, uint32_t(op * 9), uint32_t(op * 7), op);
    stream += SegmentHeader(uint32_t(2 + op), 38, uint32_t(region.size())) + region;
  }
  const auto ours = OurDecode(stream, "");
  ASSERT_TRUE(ours.has_value());
  // The same result computed pixel by pixel.
  TBilevelPicture expected(90, 60);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 90; ++x) expected.Set(x, y, a.Get(x, y));
  for (int op = 0; op <= 4; ++op)
    for (int y = 0; y < b.Height; ++y)
      for (int x = 0; x < b.Width; ++x) {
        const int px = x + op * 9, py = y + op * 7;
        if (px >= 90 || py >= 60) continue;
        const int d = expected.Get(px, py), s = b.Get(x, y);
        const int r = op == 0 ? (d | s) : op == 1 ? (d & s) : op == 2 ? (d ^ s) : op == 3 ? int(d == s) : s;
        expected.Set(px, py, r);
      }
  EXPECT_TRUE(*ours == Packed(expected));
  if (dir.available()) {
    const auto theirs = Jbig2decDecode(dir, stream, "");
    ASSERT_TRUE(theirs.has_value());
    EXPECT_TRUE(*ours == *theirs);
    // The same segments split into a globals block and a page block.
    const size_t split = SegmentHeader(0, 48, 0).size() + page.size();
    const auto global = OurDecode(stream.substr(split), stream.substr(0, split));
    ASSERT_TRUE(global.has_value());
    EXPECT_TRUE(*global == *ours);
  }
}

// Refinement regions of a page region, templates 0 and 1, with and without
// typical prediction. The typical-prediction bit of both templates is coded
// in the context where only the reference pixel under the decoded one is
// set. jbig2dec (0.19) takes the pixel right of it for template 1, so that
// case is compared with the encoded picture only (pdftoppm is no help
// there: it decodes a typical-prediction decision before every pixel).
TEST(Jbig2Generated, RefinementsOfThePageMatchJbig2dec) {
  ScratchFolder dir("jbig2dec", "quendral-jbig2-refine");
  const TBilevelPicture before = PagePicture(120, 80, 11);
  TBilevelPicture after = before;
  for (int i = 0; i < 300; ++i) after.Set((i * 37) % 120, (i * 53) % 80, i & 1);
  for (int t = 0; t <= 1; ++t)
    for (bool tp : {false, true}) {
      const std::string page = PageInformation(120, 80);
      const std::string generic = GenericRegionData(before, {});
      std::string refine = RegionInfo(120, 80, 0, 0, 4) + char((t ? 1 : 0) | (tp ? 2 : 0));
      if (t == 0) refine += std::string("\xFF\xFF\xFF\xFF", 4);
      refine += EncodeRefinementRegion(after, before, t, tp);
      const std::string stream = SegmentHeader(0, 48, uint32_t(page.size())) + page +
                                 SegmentHeader(1, 38, uint32_t(generic.size())) + generic +
                                 SegmentHeader(2, 42, uint32_t(refine.size())) + refine;
      const auto ours = OurDecode(stream, "");
      ASSERT_TRUE(ours.has_value());
      EXPECT_TRUE(*ours == Packed(after)) << "template " << t << (tp ? " tpgron" : "");
      if (dir.available() && !(t == 1 && tp)) {
        const auto theirs = Jbig2decDecode(dir, stream, "");
        ASSERT_TRUE(theirs.has_value());
        EXPECT_TRUE(*ours == *theirs) << "template " << t << (tp ? " tpgron" : "");
      }
    }
}

// Text regions over a dictionary of three symbols (IDs of two bits): an ID
// beyond the symbols draws nothing and leaves the position alone, and the
// instances after it are drawn.
TEST(Jbig2Generated, TextRegionPassesOverMissingSymbols) {
  ScratchFolder dir("jbig2dec", "quendral-jbig2-text");
  const std::vector<TBilevelPicture> symbols = {NoisePicture(3, 6, 21, 0.6), NoisePicture(4, 6, 22, 0.6),
                                                NoisePicture(5, 6, 23, 0.6)};
  struct TCase {
    const char* Name;
    std::vector<TSymbolInstance> Instances;
  };
  const TCase cases[] = {
      {"all present", {{0, 2}, {2, 1}, {1, 3}, {2, -1}}},
      {"missing in the middle", {{0, 2}, {3, 1}, {1, 3}, {2, -1}}},
      {"missing first and last", {{3, 4}, {1, 1}, {0, 0}, {3, -1}}},
  };
  for (const TCase& c : cases) {
    const std::string page = PageInformation(40, 12);
    const std::string dict = SymbolDictionaryData(symbols);
    const std::string text = TextRegionData(40, 12, 3, 2, c.Instances, symbols.size());
    const std::string stream = SegmentHeader(0, 48, uint32_t(page.size())) + page +
                               SegmentHeader(1, 0, uint32_t(dict.size())) + dict +
                               SegmentHeader(2, 6, uint32_t(text.size()), {1}) + text;
    // The page placed by hand: top-left corners, S advancing by the width
    // of each drawn symbol and then by the gap.
    TBilevelPicture expected(40, 12);
    int s = 2;
    bool missing = false;
    for (const TSymbolInstance& i : c.Instances) {
      if (i.Id < symbols.size()) {
        const TBilevelPicture& sym = symbols[i.Id];
        for (int y = 0; y < sym.Height; ++y)
          for (int x = 0; x < sym.Width; ++x)
            if (sym.Get(x, y)) expected.Set(s + x, 3 + y);
        s += sym.Width - 1;
      } else {
        missing = true;
      }
      s += i.Gap;
    }
    std::string error;
    const auto ours = OurDecode(stream, "", &error);
    ASSERT_TRUE(ours.has_value()) << c.Name;
    EXPECT_TRUE(*ours == Packed(expected)) << c.Name << " " << error;
    // jbig2dec refuses a region with a missing symbol.
    if (dir.available() && !missing) {
      const auto theirs = Jbig2decDecode(dir, stream, "");
      ASSERT_TRUE(theirs.has_value()) << c.Name;
      EXPECT_TRUE(*ours == *theirs) << c.Name;
    }
  }
}

// Globals that stop early leave what they defined before, and the page
// data is read all the same: its own page information, or the globals'.
TEST(Jbig2Generated, PageDataIsReadAfterGlobalsThatStopEarly) {
  const TBilevelPicture picture = PagePicture(64, 40, 31);
  const std::string page = PageInformation(64, 40);
  const std::string region = GenericRegionData(picture, {});
  const std::string pageInfo = SegmentHeader(0, 48, uint32_t(page.size())) + page;
  const std::string regionSegment = SegmentHeader(5, 38, uint32_t(region.size())) + region;
  // A pattern dictionary whose declared data is too short to hold it.
  const std::string truncated = SegmentHeader(9, 16, 3) + std::string("\x00\x04\x04", 3);
  const std::string undefined = SegmentHeader(9, 1, 0);
  struct TCase {
    const char* Name;
    std::string Globals, Data;
  };
  const TCase cases[] = {
      {"globals of garbage", "garbage", pageInfo + regionSegment},
      {"globals ending in an undefined segment", pageInfo + undefined, regionSegment},
      {"globals ending in a short segment", pageInfo + truncated, regionSegment},
      {"globals whose header is cut", pageInfo + SegmentHeader(9, 16, 3).substr(0, 7), regionSegment},
  };
  for (const TCase& c : cases) {
    const auto ours = OurDecode(c.Data, c.Globals);
    ASSERT_TRUE(ours.has_value()) << c.Name;
    EXPECT_TRUE(*ours == Packed(picture)) << c.Name;
  }
}

// The generic region flags' bit 4 (extended template) is not read: the
// region decodes with its template and eight adaptive-pixel bytes.
TEST(Jbig2Generated, ExtendedTemplateBitIsNotRead) {
  const TBilevelPicture picture = PagePicture(90, 50, 41);
  for (int t = 0; t <= 3; ++t) {
    TGenericEncoding e;
    e.Template = t;
    if (t >= 2) e.ATX[0] = 2;
    std::string stream = GenericPageStream(picture, e);
    // The flags byte follows the page segment, the region header and the
    // region information field.
    const size_t flags = SegmentHeader(0, 48, 0).size() + PageInformation(1, 1).size() +
                         SegmentHeader(1, 38, 0).size() + RegionInfo(1, 1, 0, 0, 0).size();
    ASSERT_EQ(uint8_t(stream[flags]), uint8_t(t << 1));
    stream[flags] = char(stream[flags] | 0x10);
    const auto ours = OurDecode(stream, "");
    ASSERT_TRUE(ours.has_value()) << "template " << t;
    EXPECT_TRUE(*ours == Packed(picture)) << "template " << t;
  }
}

// Generic regions coded with MMR: Group 4 data written by libtiff's fax
// encoder, with and without its end-of-block code.
TEST(Jbig2Generated, MmrRegionsFromLibtiffDecodeToTheImage) {
  ScratchFolder dir("jbig2dec", "quendral-jbig2-mmr");
  const TBilevel images[] = {ScannedImage(301, 123, 7), NoiseImage(64, 40, 8, 0.3), NoiseImage(13, 9, 9, 0.6)};
  for (const TBilevel& img : images) {
    std::vector<uint8_t> g4 = RawStrip(WriteTiff(img, COMPRESSION_CCITTFAX4));
    ASSERT_FALSE(g4.empty());
    for (bool keepEnd : {true, false}) {
      std::vector<uint8_t> data = g4;
      // libtiff ends the strip with the end-of-block code (two end-of-line codes).
      if (!keepEnd && data.size() > 3) data.resize(data.size() - 3);
      const std::string page = PageInformation(uint32_t(img.Width), uint32_t(img.Height));
      std::string region = RegionInfo(uint32_t(img.Width), uint32_t(img.Height), 0, 0, 0) + char(1);
      region.append(data.begin(), data.end());
      const std::string stream = SegmentHeader(0, 48, uint32_t(page.size())) + page +
                                 SegmentHeader(1, 38, uint32_t(region.size())) + region;
      const auto ours = OurDecode(stream, "");
      ASSERT_TRUE(ours.has_value());
      EXPECT_EQ(ours->Bits, img.Bits) << img.Width << (keepEnd ? " with" : " without") << " end of block";
      if (dir.available()) {
        const auto theirs = Jbig2decDecode(dir, stream, "");
        ASSERT_TRUE(theirs.has_value());
        EXPECT_TRUE(*ours == *theirs) << img.Width;
      }
    }
  }
}

}  // namespace
}  // namespace pdf::testing
