/*
 * Tests the LZW decompressor on a short sample stream and on a cut copy of it. Round trips use an
 * encoder defined here, in both bit orders and both change modes. Further tests cover a cap on
 * highly repetitive input, random bytes as input, and predictors reversed after decoding.
 * TestLZWEncoder maps each prefix code and next byte to a table code, writes codes through Put in
 * the chosen bit order, clears its table before it fills, and pads the last partial byte in Flush.
 */
#include "pdf/core/filters/pdf_lzw.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <unordered_map>
#include <string>
#include <vector>

namespace pdf {
namespace {

// A plain LZW encoder (clear code first, end-of-data code last, a clear code
// before the table is full), packing codes in either bit order. The encoder
// is one table entry ahead of a decoder, so it widens its codes one entry
// later than the decoder does.
class TestLZWEncoder {
 public:
  TestLZWEncoder(bool Early, TPDFLZWFillOrder Order) : FEarly(Early), FOrder(Order) {}

  std::string Encode(const std::string& Data) {
    Reset();
    // A clear code starts every stream, so the decoder begins from a fresh table.
    Put(256);
    // The first byte of the data, or of a new string, is its own code.
    int64_t w = -1;  // code of the current string, -1 when empty
    for (char ch : Data) {
      const auto c = static_cast<unsigned char>(ch);
      if (w < 0) {
        w = c;
        continue;
      }
      // If the current string plus this byte is already in the table, the string grows and no code
      // is written yet.
      const auto found = FTable.find(Key(w, c));
      if (found != FTable.end()) {
        w = found->second;
        continue;
      }
      // The longest known string is written, and it plus the new byte becomes the next entry.
      Put(static_cast<uint32_t>(w));
      FTable[Key(w, c)] = FNext++;
      // With early change the width becomes 10 when FNext reaches 512; without it, when FNext
      // reaches 513.
      if (FNext == (1u << FWidth) + (FEarly ? 0u : 1u) && FWidth < 12) ++FWidth;
      // Clearing at 4094 keeps the decoder, which lags one entry behind, within its 4096-entry
      // table.
      if (FNext >= 4094) {
        Put(256);
        Reset();
      }
      w = c;
    }
    if (w >= 0) Put(static_cast<uint32_t>(w));
    // The end code is written at the current width, after the last string.
    Put(257);
    // Any leftover bits are padded out to a whole byte.
    if (FBits > 0) Flush();
    return FOut;
  }

 private:
  // The byte is below 256, so prefix*256+byte gives a distinct key for each pair.
  static uint64_t Key(int64_t Prefix, unsigned char C) { return static_cast<uint64_t>(Prefix) * 256 + C; }
  void Reset() {
    FTable.clear();
    FNext = 258;
    FWidth = 9;
  }
  void Put(uint32_t Code) {
    if (FOrder == TPDFLZWFillOrder::foTop) {
      // Most significant bit first: each code shifts in below the earlier bits, and the top 8
      // pending bits are written out.
      FAcc = (FAcc << FWidth) | Code;
      FBits += FWidth;
      while (FBits >= 8) {
        FOut.push_back(static_cast<char>(FAcc >> (FBits - 8)));
        FBits -= 8;
      }
    } else {
      // Least significant bit first: each code goes above the pending bits, and the low byte is
      // written out.
      FAcc |= uint64_t{Code} << FBits;
      FBits += FWidth;
      while (FBits >= 8) {
        FOut.push_back(static_cast<char>(FAcc & 0xFF));
        FAcc >>= 8;
        FBits -= 8;
      }
    }
  }
  void Flush() {
    if (FOrder == TPDFLZWFillOrder::foTop)
      FOut.push_back(static_cast<char>(FAcc << (8 - FBits)));
    else
      FOut.push_back(static_cast<char>(FAcc));
    FBits = 0;
  }

  bool FEarly;
  TPDFLZWFillOrder FOrder;
  std::unordered_map<uint64_t, uint32_t> FTable;
  uint32_t FNext = 258;
  uint32_t FWidth = 9;
  uint64_t FAcc = 0;
  unsigned FBits = 0;
  std::string FOut;
};

std::string Bytes(std::initializer_list<int> Values) {
  std::string s;
  for (int v : Values) s.push_back(static_cast<char>(v));
  return s;
}

const std::string kPublishedExample = Bytes({0x80, 0x0B, 0x60, 0x50, 0x22, 0x0C, 0x0C, 0x85, 0x01});

TEST(LZWTest, PublishedExampleWithEarlyChange) {
  TPDFLZWDecompressor lzw;
  lzw.SetEarlyChange(true);
  TPDFFilterStatus status;
  // With early change on, the sample must decode completely, with neither flag set.
  EXPECT_EQ(lzw.Decompress(kPublishedExample, &status), "-----A---B");
  EXPECT_FALSE(status.Truncated);
  EXPECT_FALSE(status.CapExceeded);
  // The decompressor starts afresh on every call.
  EXPECT_EQ(lzw.Decompress(kPublishedExample), "-----A---B");
}

TEST(LZWTest, DefaultsAndProperties) {
  TPDFLZWDecompressor lzw;
  EXPECT_EQ(lzw.GetFillOrder(), TPDFLZWFillOrder::foTop);
  EXPECT_FALSE(lzw.GetEarlyChange());
  EXPECT_EQ(lzw.GetInitialCodeSize(), 9u);
  lzw.SetFillOrder(TPDFLZWFillOrder::foBottom);
  lzw.SetInitialCodeSize(10);
  EXPECT_EQ(lzw.GetFillOrder(), TPDFLZWFillOrder::foBottom);
  EXPECT_EQ(lzw.GetInitialCodeSize(), 10u);
  // Empty input gives empty output under any settings.
  EXPECT_EQ(lzw.Decompress(""), "");
}

TEST(LZWTest, CutBeforeTheEndCodeKeepsTheBeginning) {
  TPDFLZWDecompressor lzw;
  lzw.SetEarlyChange(true);
  TPDFFilterStatus status;
  // Six bytes hold five whole 9-bit codes: clear, '-', 258, 258, 'A'.
  EXPECT_EQ(lzw.Decompress(std::string_view(kPublishedExample).substr(0, 6), &status), "-----A");
  // The cut falls before the end code, so the output is marked Truncated.
  EXPECT_TRUE(status.Truncated);
}

TEST(LZWTest, RoundTripsInBothFillOrdersAndChangeModes) {
  // Long enough to fill the table several times and reach 12-bit codes.
  std::string data;
  uint32_t state = 7;
  for (int i = 0; i < 60000; ++i) {
    state = state * 1103515245u + 12345u;
    data.push_back(static_cast<char>('a' + (state >> 16) % 7));
  }
  data += std::string(5000, 'z');  // runs exercise the code being defined
  for (bool early : {true, false}) {
    for (auto order : {TPDFLZWFillOrder::foTop, TPDFLZWFillOrder::foBottom}) {
      const std::string packed = TestLZWEncoder(early, order).Encode(data);
      TPDFLZWDecompressor lzw;
      lzw.SetEarlyChange(early);
      lzw.SetFillOrder(order);
      TPDFFilterStatus status;
      // The decoder must use the same change mode and bit order as the encoder, or the widths and
      // bits would not line up.
      EXPECT_TRUE(lzw.Decompress(packed, &status) == data) << early << " " << static_cast<int>(order);
      EXPECT_FALSE(status.Truncated);
    }
  }
}

TEST(LZWTest, BombStopsAtTheCap) {
  // 4 MiB of one byte compresses into long codes, each standing for a growing run.
  const std::string packed = TestLZWEncoder(true, TPDFLZWFillOrder::foTop).Encode(std::string(4 << 20, 'x'));
  TPDFLZWDecompressor lzw;
  lzw.SetEarlyChange(true);
  TPDFFilterStatus status;
  // The cap of 100000 must cut the output to exactly that many bytes.
  EXPECT_TRUE(lzw.Decompress(packed, &status, 100000) == std::string(100000, 'x'));
  EXPECT_TRUE(status.CapExceeded);
}

TEST(LZWTest, CorruptCodesNeverReadOutside) {
  // Codes far above the next free entry, repeated clears and a table that
  // fills up without a clear: decoding goes on without faults.
  std::string junk;
  uint32_t state = 3;
  for (int i = 0; i < 20000; ++i) {
    state = state * 1664525u + 1013904223u;
    junk.push_back(static_cast<char>(state >> 24));
  }
  for (bool early : {true, false}) {
    for (auto order : {TPDFLZWFillOrder::foTop, TPDFLZWFillOrder::foBottom}) {
      TPDFLZWDecompressor lzw;
      lzw.SetEarlyChange(early);
      lzw.SetFillOrder(order);
      TPDFFilterStatus status;
      const std::string out = lzw.Decompress(junk, &status, 1 << 20);
      // Only the size bound is checked; the content of junk decoding is not defined.
      EXPECT_LE(out.size(), std::size_t{1} << 20);
    }
  }
}

TEST(LZWTest, PredictorsAreReversedAfterLZW) {
  TPDFLZWParms tiff;
  tiff.Predictor = 2;
  tiff.Colors = 2;
  tiff.BitsPerComponent = 16;
  // Two 16-bit colours over two columns give 4-byte pixels; each 16-bit sample of the second pixel
  // adds the sample before it, carrying from low byte to high byte.
  tiff.Columns = 2;
  TPDFLZWParms png;
  png.Predictor = 12;
  // PNG Up over 3 columns: row 1, 2, 3, then 1, 1, 1 added to it gives 2, 3, 4.
  png.Columns = 3;
  const struct {
    TPDFLZWParms Parms;
    std::string Encoded;
    std::string Expected;
  } cases[] = {
      {tiff, Bytes({0x00, 0xFF, 0x10, 0x00, 0x00, 0x01, 0x01, 0x00}),
       Bytes({0x00, 0xFF, 0x10, 0x00, 0x01, 0x00, 0x11, 0x00})},
      {png, Bytes({2, 1, 2, 3, 2, 1, 1, 1}), Bytes({1, 2, 3, 2, 3, 4})},
  };
  for (const auto& c : cases) {
    TPDFLZWDecompressor lzw;
    lzw.SetEarlyChange(true);
    // The encoder packs bytes that are still predicted, so Decompress must undo both LZW and the
    // predictor.
    const std::string packed = TestLZWEncoder(true, TPDFLZWFillOrder::foTop).Encode(c.Encoded);
    TPDFFilterStatus status;
    EXPECT_EQ(lzw.Decompress(packed, c.Parms, &status), c.Expected);
    EXPECT_FALSE(status.Truncated);
  }
}

}  // namespace
}  // namespace pdf
