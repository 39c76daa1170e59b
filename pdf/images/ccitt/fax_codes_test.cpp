#include "pdf/images/ccitt/fax_codes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/images/ccitt/ccitt_decoder.h"
#include "pdf/images/ccitt/ccitt_test_util.h"

namespace pdf {
namespace {

using testing::TBilevel;

std::vector<std::string> RunCodes(bool black) {
  std::vector<std::string> codes;
  for (const auto& c : black ? fax::kBlackTerminatingCodes : fax::kWhiteTerminatingCodes) codes.push_back(c.Bits);
  for (const auto& c : black ? fax::kBlackMakeUpCodes : fax::kWhiteMakeUpCodes) codes.push_back(c.Bits);
  for (const auto& c : fax::kExtendedMakeUpCodes) codes.push_back(c.Bits);
  codes.push_back(fax::kEndOfLine);
  return codes;
}

// No code word is the prefix of another, the run values follow the
// standard's steps, and the codes fill the whole code space except the
// branches the standard leaves to extensions and fill bits: 000000001,
// 0000000001, 00000000001 and twelve 0 bits (15/4096 of it).
TEST(FaxCodes, ListsArePrefixFreeAndWellFormed) {
  for (int i = 0; i < 64; ++i) {
    EXPECT_EQ(fax::kWhiteTerminatingCodes[i].Run, i);
    EXPECT_EQ(fax::kBlackTerminatingCodes[i].Run, i);
  }
  for (int i = 0; i < 27; ++i) {
    EXPECT_EQ(fax::kWhiteMakeUpCodes[i].Run, 64 * (i + 1));
    EXPECT_EQ(fax::kBlackMakeUpCodes[i].Run, 64 * (i + 1));
  }
  for (int i = 0; i < 13; ++i) EXPECT_EQ(fax::kExtendedMakeUpCodes[i].Run, 1792 + 64 * i);

  auto prefixFree = [](const std::vector<std::string>& codes) {
    for (size_t i = 0; i < codes.size(); ++i)
      for (size_t j = 0; j < codes.size(); ++j)
        if (i != j && codes[j].compare(0, codes[i].size(), codes[i]) == 0) return false;
    return true;
  };
  auto kraft = [](const std::vector<std::string>& codes) {
    double sum = 0;
    for (const auto& c : codes) sum += 1.0 / double(1u << c.size());
    return sum;
  };
  for (bool black : {false, true}) {
    const auto codes = RunCodes(black);
    EXPECT_TRUE(prefixFree(codes)) << (black ? "black" : "white");
    EXPECT_DOUBLE_EQ(kraft(codes), 1.0 - 15.0 / 4096) << (black ? "black" : "white");
  }
  std::vector<std::string> modes;
  for (const auto& m : fax::kModeCodes) modes.push_back(m.Bits);
  EXPECT_TRUE(prefixFree(modes));
  EXPECT_DOUBLE_EQ(kraft(modes), 1.0 - 1.0 / 128);
}

// Every white run 0-2699 and every black run 1-2700 (make-up codes, the
// extended ones and a repeated 2560 included), coded by our encoder from the
// lists: libtiff writes the same bytes, libtiff's decoder reads them back, and
// our decoder reads libtiff's coding.
TEST(FaxCodes, EveryRunLengthRoundTripsThroughLibtiff) {
  const int W = 2700;
  TBilevel img(W, W + 1);
  for (int y = 0; y <= W; ++y) img.FillRect(std::min(y, W), y, W, y + 1);
  const std::vector<uint8_t> ours = testing::EncodeMH(img, /*Eol=*/false, /*Align=*/true);

  const std::vector<uint8_t> theirs = testing::RawStrip(testing::WriteTiff(img, COMPRESSION_CCITTRLE));
  EXPECT_EQ(ours, theirs);

  const TBilevel back = testing::DecodeTiff(testing::WriteRawTiff(W, W + 1, COMPRESSION_CCITTRLE, ours));
  EXPECT_EQ(back.Bits, img.Bits);

  TZJQCCITTDecoder decoder(W, W + 1, 1, /*AAlign=*/true, false);
  std::vector<uint8_t> out;
  EXPECT_TRUE(decoder.DecodeT41D(out, theirs));
  EXPECT_EQ(out, img.Bits);
}

// The mode codes: our Group 4 encoder, which picks pass, vertical and
// horizontal modes by the rules of the standard, writes libtiff's bytes.
TEST(FaxCodes, ModeCodesMatchLibtiffGroup4) {
  for (int W : {1728, 13}) {
    const TBilevel img = testing::ScannedImage(W, 120, 7);
    const std::vector<uint8_t> theirs = testing::RawStrip(testing::WriteTiff(img, COMPRESSION_CCITTFAX4));
    EXPECT_EQ(testing::EncodeG4(img, /*Align=*/false, /*Eofb=*/true), theirs) << W;
  }
}

}  // namespace
}  // namespace pdf
