#include "pdf/images/ccitt/ccitt_decoder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "pdf/images/ccitt/ccitt_test_util.h"

namespace pdf {
namespace {

using testing::TBilevel;
using testing::TBitWriter;

struct TResult {
  bool Ok = false;
  std::vector<uint8_t> Bits;
  std::string Error;
  int Rows = 0;
};

// Decodes the way the image decoder does: the operation chosen by K.
TResult Decode(int W, int H, std::span<const uint8_t> data, int K, bool align, bool fill = false,
               int fillOrder = 1, int bpc = 1) {
  TZJQCCITTDecoder decoder(W, H, fillOrder, align, fill, bpc);
  TResult r;
  if (K < 0) {
    r.Ok = decoder.DecodeT6(r.Bits, data);
    r.Error = decoder.LastError();
  } else if (K == 0) {
    r.Ok = decoder.DecodeT41D(r.Bits, data);
    r.Error = decoder.LastError();
  } else {
    try {
      decoder.DecodeT42D(r.Bits, data);
      r.Ok = true;
    } catch (const ECCITTError& e) {
      r.Error = e.what();
    }
  }
  r.Rows = decoder.RowsDecoded();
  return r;
}

// The coded forms the tests compare against libtiff: tiffcp's fax options,
// libtiff's byte-aligned modified Huffman coding and our byte-aligned Group 4.
struct TCoding {
  const char* Name;
  int K;
  bool Align;
  bool FillMode;
};

std::vector<uint8_t> Encode(const TBilevel& img, const std::string& name) {
  if (name == "rle") return testing::RawStrip(testing::WriteTiff(img, COMPRESSION_CCITTRLE));
  if (name == "g4:aligned") return testing::EncodeG4(img, /*Align=*/true, /*Eofb=*/false);
  return testing::EncodeWithTiffcp(img, name);
}

TEST(CCITTDecoder, BitExactAgainstLibtiff) {
  const TCoding codings[] = {
      {"g3", 0, false, false},         {"g3", 0, true, false},          {"g3:fill", 0, false, false},
      {"g3:fill", 0, true, false},     {"rle", 0, true, false},
      {"g3:2d", 1, false, false},      {"g3:2d", 1, true, false},       {"g3:2d", 1, false, true},
      {"g3:2d:fill", 1, false, false}, {"g3:2d:fill", 1, true, false},  {"g3:2d:fill", 1, false, true},
      {"g4", -1, false, false},        {"g4:aligned", -1, true, false},
  };
  std::map<std::tuple<std::string, int, int>, std::vector<uint8_t>> coded;
  for (const int W : {1728, 64, 13}) {
    const int H = W == 1728 ? 90 : 160;
    const TBilevel images[] = {testing::NoiseImage(W, H, unsigned(W)), testing::ScannedImage(W, H, unsigned(W))};
    for (int i = 0; i < 2; ++i) {
      for (const TCoding& c : codings) {
        auto& data = coded[{c.Name, W, i}];
        if (data.empty()) data = Encode(images[i], c.Name);
        if (data.empty()) GTEST_SKIP() << "tiffcp is not available";
        const TResult r = Decode(W, H, data, c.K, c.Align, c.FillMode);
        SCOPED_TRACE(std::string(c.Name) + " width " + std::to_string(W) + " image " + std::to_string(i) +
                     (c.Align ? " aligned" : "") + (c.FillMode ? " fill mode" : ""));
        EXPECT_TRUE(r.Ok) << r.Error;
        EXPECT_EQ(r.Rows, H);
        EXPECT_TRUE(r.Bits == images[i].Bits);
      }
    }
  }
}

// A white row of 1728 pixels is make-up 1728 and terminating 0, and the next
// row follows; rows with and without an EOL before them decode alike.
TEST(CCITTDecoder, OneDimensionalRowsWithAndWithoutEol) {
  TBilevel img(1728, 3);
  img.FillRect(100, 1, 1000, 2);
  img.FillRect(0, 2, 1728, 3);
  for (bool eol : {false, true}) {
    const auto data = testing::EncodeMH(img, eol, false);
    if (!eol) {
      EXPECT_EQ(data[0], 0x4D) << "010011011 00110101: make-up 1728, terminating 0";
    }
    const TResult r = Decode(1728, 3, data, 0, false);
    EXPECT_TRUE(r.Ok);
    EXPECT_EQ(r.Bits, img.Bits);
  }
}

TEST(CCITTDecoder, Group4AllBlackRowStaysInsideWidth) {
  TBilevel img(13, 2);
  img.FillRect(0, 0, 13, 2);
  const TResult r = Decode(13, 2, testing::EncodeG4(img, false, false), -1, false);
  EXPECT_TRUE(r.Ok);
  EXPECT_EQ(r.Bits, (std::vector<uint8_t>{0xFF, 0xF8, 0xFF, 0xF8}));
}

TEST(CCITTDecoder, FillOrderTwoAndBitsPerComponent) {
  const TBilevel img = testing::ScannedImage(64, 40, 3);
  std::vector<uint8_t> data = testing::EncodeG4(img, false, true);
  EXPECT_EQ(Decode(64, 40, data, -1, false, false, 1, 8).Bits, img.Bits);
  for (auto& b : data) {
    uint8_t v = 0;
    for (int i = 0; i < 8; ++i) v = uint8_t(v | (((b >> i) & 1) << (7 - i)));
    b = v;
  }
  const TResult r = Decode(64, 40, data, -1, false, false, 2);
  EXPECT_TRUE(r.Ok);
  EXPECT_EQ(r.Bits, img.Bits);
  EXPECT_EQ(Decode(64, 40, data, -1, false, false, 3).Error, "tag must be either 1 or 2.");
}

// Group 4 data that end early keep the rows decoded so far; a raised error
// (an unknown extension) clears the whole buffer.
TEST(CCITTDecoder, Group4EarlyEndAndErrors) {
  const TBilevel img = testing::ScannedImage(64, 60, 5);
  std::vector<uint8_t> data = testing::EncodeG4(img, false, true);
  data.resize(data.size() / 2);
  TResult r = Decode(64, 60, data, -1, false);
  EXPECT_FALSE(r.Ok);
  EXPECT_GT(r.Rows, 5) << r.Error;
  EXPECT_LT(r.Rows, 60);
  ASSERT_GT(r.Rows, 0);
  EXPECT_TRUE(std::equal(r.Bits.begin(), r.Bits.begin() + (r.Rows - 1) * 8, img.Bits.begin()));

  TBitWriter w;
  w.Put("001");           // horizontal
  w.Put("00110101");      // white 0
  w.Put("000000000001");  // EOL where the black run belongs
  r = Decode(16, 1, w.Data, -1, false);
  EXPECT_FALSE(r.Ok);
  EXPECT_EQ(r.Error, "EOL code word encountered in Black run.");

  TBitWriter ext;
  ext.Put("001");
  ext.Put("00110101");
  ext.Put("0000100");        // black 10
  ext.Put("0000001" "000");  // an extension other than uncompressed mode
  ext.Put("1111111111111111");
  r = Decode(16, 1, ext.Data, -1, false);
  EXPECT_FALSE(r.Ok);
  EXPECT_EQ(r.Error, "Invalid code encountered while decoding 2D group 4 compressed data.");
  EXPECT_EQ(r.Bits, std::vector<uint8_t>(2, 0));
}

// Uncompressed mode: 1 (black), 01, 001, 000001 (five white), then the exit
// 00000001 with one white pixel and the next colour black; the row ends with
// V0. The second row repeats the first with V0 codes only, which needs the
// changes of uncompressed mode recorded for the reference row.
TEST(CCITTDecoder, Group4UncompressedMode) {
  TBitWriter w;
  w.Put("0000001" "111");
  w.Put("1" "01" "001" "000001" "00000001" "1");
  w.Put("1");
  for (int i = 0; i < 8; ++i) w.Put("1");
  const TResult r = Decode(16, 2, w.Data, -1, false);
  EXPECT_TRUE(r.Ok) << r.Error;
  // B W B W W B W W W W W W B B B B
  EXPECT_EQ(r.Bits, (std::vector<uint8_t>{0xA4, 0x0F, 0xA4, 0x0F}));
}

TEST(CCITTDecoder, GroupThreeErrors) {
  const TBilevel img = testing::ScannedImage(64, 20, 9);
  struct TCase {
    std::vector<uint8_t> Data;
    bool Fill;
    const char* Message;
  };
  std::vector<TCase> cases;
  {
    TBitWriter w;  // first tag 0
    w.Put("000000000001" "0" "1");
    cases.push_back({w.Data, false, "First scanline must be 1D encoded."});
  }
  cases.push_back({testing::EncodeMH(img, false, false), false, "EOL not found"});
  {
    TBitWriter w;
    w.Put("000000000001" "1");
    w.Put("11011" "00110101");  // white 64
    w.Put("000000000001" "0");
    w.Put("0000001" "111");
    cases.push_back({w.Data, false, "Invalid code encountered while decoding 2D group 3 compressed data."});
  }
  {
    TBitWriter w;
    w.Put("000000000001" "1");
    w.Put("11011" "00110101");
    w.Put("000000000001" "0");
    w.Put("001" "000000000001");
    cases.push_back({w.Data, false, "EOL code word encountered in White run."});
  }
  {
    TBitWriter w;
    w.Put("000000000001" "1");
    w.Put("000000001111");  // no run code
    cases.push_back({w.Data, false, "Invalid code encountered."});
  }
  {
    TBitWriter w;  // fill mode: a 1D row of 64 white pixels leaves two bits before the byte boundary
    w.Put("0000000000000001" "1" "11011" "00110101" "11");
    w.Align();
    cases.push_back({w.Data, true, "All fill bits preceding EOL code must be 0."});
  }
  {
    TBitWriter w;
    w.Put("0000000000000001" "1" "11011" "00110101" "00" "00000000" "10000000");
    cases.push_back({w.Data, true, "0 bits expected before EOL"});
  }
  for (const auto& c : cases) {
    const TResult r = Decode(64, 3, c.Data, 1, false, c.Fill);
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Error, c.Message);
  }
}

TEST(CCITTDecoder, SizesOutOfRange) {
  const std::vector<uint8_t> data(8, 0xFF);
  EXPECT_EQ(Decode(0, 5, data, -1, false).Error, "Image size out of range.");
  EXPECT_EQ(Decode(TZJQCCITTDecoder::kMaxWidth + 1, 1, data, 0, false).Error, "Image size out of range.");
  EXPECT_EQ(Decode(1 << 20, 1 << 20, data, 1, false).Error, "Image size out of range.");
  // A short buffer is extended, never written past.
  TZJQCCITTDecoder decoder(16, 4, 1, false, false);
  std::vector<uint8_t> buffer(3, 0);
  decoder.DecodeT6(buffer, data);
  EXPECT_EQ(buffer.size(), 8u);
}

}  // namespace
}  // namespace pdf
