/*
 * Tests the PDF stream decoders and the Flate encoder. The Flate tests cover round trips,
 * truncated, corrupt and non-zlib input, a preset dictionary, output caps, size hints and decoding
 * into a caller's buffer. Later tests cover the TIFF and PNG predictors and the ASCII85, ASCIIHex
 * and RunLength decoders. Every decoder reports through a TPDFFilterStatus: Truncated means the
 * input ended or broke before its end, and CapExceeded means the output was cut at the cap. The
 * tests check both flags alongside the returned bytes. Pattern, Bytes and Parms build inputs, and
 * PngFilter is a reference PNG filter used to check the predictor decoder on random rows.
 */
#include "pdf/core/filters/pdf_filters.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>

namespace pdf {
namespace {

// Pseudo-random letters: compressible, but without long repeats, so that
// the compressed bytes map evenly onto the plain bytes.
std::string Pattern(std::size_t Size) {
  // The string is sized first and filled in place, so the result is exactly Size bytes and depends
  // only on Size.
  std::string s(Size, '\0');
  // A fixed seed makes every call with the same Size return the same bytes, so expected output can
  // be rebuilt at will.
  uint32_t state = 12345;
  for (std::size_t i = 0; i < Size; ++i) {
    state = state * 1103515245u + 12345u;
    // The high bits of the state pick one of 16 letters from 'a' to 'p'.
    s[i] = static_cast<char>('a' + (state >> 16) % 16);
  }
  return s;
}

TEST(FlateTest, RoundTripsAndReportsACleanEnd) {
  // The sizes run from a single byte to 3 MiB, and one of them lies just past 64 KiB, so the
  // output spans many buffer-sized pieces.
  for (std::size_t size : {std::size_t{1}, std::size_t{100}, std::size_t{70000}, std::size_t{3} << 20}) {
    const std::string plain = Pattern(size);
    const std::string packed = FlateEncode(plain);
    ASSERT_FALSE(packed.empty());
    // In a zlib header the low nibble of the first byte is the compression method, and 8 is
    // deflate, so FlateEncode writes a zlib wrapper rather than raw deflate.
    EXPECT_EQ(static_cast<unsigned char>(packed[0]) & 0x0F, 8) << "zlib header";
    TPDFFilterStatus status;
    // Comparing with == inside EXPECT_TRUE keeps a failure from printing megabytes of data.
    EXPECT_TRUE(FlateDecode(packed, &status) == plain) << size;
    EXPECT_FALSE(status.Truncated);
    EXPECT_FALSE(status.CapExceeded);
  }
}

TEST(FlateTest, StreamsWhoseRateChangesRoundTrip) {
  // The buffer grows to what the rate so far predicts: a run of zeros
  // first predicts far too much, a hard-to-pack head far too little.
  const std::string zeros(std::size_t{1} << 20, '\0');
  const std::string hard = Pattern(std::size_t{256} << 10);
  // Each input changes its compression rate partway through: 1 MiB of zeros then 256 KiB of
  // letters, the reverse, and zeros between two letter blocks.
  for (const std::string& plain : {zeros + hard, hard + zeros, hard + zeros + hard}) {
    const std::string packed = FlateEncode(plain);
    TPDFFilterStatus status;
    const std::string out = FlateDecode(packed, &status);
    EXPECT_TRUE(out == plain) << plain.size();
    EXPECT_FALSE(status.Truncated);
    EXPECT_FALSE(status.CapExceeded);
    // What the decoded data keeps is about its size, not what was reserved.
    EXPECT_LE(out.capacity(), 2 * out.size() + 65536);
    TPDFFilterStatus capped;
    // The cap is one byte past the zero block, so the output stops in a different place for each
    // order, yet it must always equal that prefix of the plain text.
    EXPECT_TRUE(FlateDecode(packed, &capped, zeros.size() + 1) == plain.substr(0, zeros.size() + 1));
    EXPECT_TRUE(capped.CapExceeded);
  }
}

TEST(FlateTest, EmptyInputGivesEmptyOutputBothWays) {
  // Encoding nothing gives an empty string, not a zlib stream holding no data.
  EXPECT_EQ(FlateEncode(""), "");
  TPDFFilterStatus status;
  EXPECT_EQ(FlateDecode("", &status), "");
  // Empty input is not counted as a cut stream.
  EXPECT_FALSE(status.Truncated);
}

TEST(FlateTest, TruncatedStreamGivesItsDecodableBeginning) {
  const std::string plain = Pattern(200000);
  const std::string packed = FlateEncode(plain);
  TPDFFilterStatus status;
  // Because Pattern compresses evenly, half of the packed bytes should decode to roughly half of
  // the text.
  const std::string partial = FlateDecode(std::string_view(packed).substr(0, packed.size() / 2), &status);
  EXPECT_TRUE(status.Truncated);
  EXPECT_FALSE(status.CapExceeded);
  ASSERT_FALSE(partial.empty());
  EXPECT_LT(partial.size(), plain.size());
  // Whatever decoded must be an exact prefix of the original, with no garbage after the point
  // where the input was cut.
  EXPECT_TRUE(partial == plain.substr(0, partial.size()));
}

TEST(FlateTest, CorruptTailKeepsTheBeginning) {
  const std::string plain = Pattern(200000);
  std::string packed = FlateEncode(plain);
  // The whole second half of the compressed bytes becomes 0xFF, which breaks the stream somewhere
  // after its midpoint.
  for (std::size_t i = packed.size() / 2; i < packed.size(); ++i) packed[i] = static_cast<char>(0xFF);
  TPDFFilterStatus status;
  const std::string partial = FlateDecode(packed, &status);
  EXPECT_TRUE(status.Truncated);
  // The garbage may still decode to a few bytes before zlib notices; what
  // came before it is intact.
  const std::size_t intact = plain.size() / 4;
  ASSERT_GE(partial.size(), intact);
  EXPECT_TRUE(partial.compare(0, intact, plain, 0, intact) == 0);
}

TEST(FlateTest, ErrorEarlyInTheStreamKeepsWhatCameBefore) {
  // A first block of a few thousand bytes, flushed to a byte boundary, then
  // a block of the reserved type: zlib fails in its first call, after the
  // first block's bytes were written.
  const std::string plain = Pattern(5000);
  z_stream zs{};
  ASSERT_EQ(deflateInit(&zs, Z_DEFAULT_COMPRESSION), Z_OK);
  // deflateBound plus slack leaves room for all output in one deflate call, so a single call
  // consumes the whole input.
  std::string packed(deflateBound(&zs, plain.size()) + 64, '\0');
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
  zs.avail_in = static_cast<uInt>(plain.size());
  zs.next_out = reinterpret_cast<Bytef*>(packed.data());
  zs.avail_out = static_cast<uInt>(packed.size());
  // Z_FULL_FLUSH ends the data on a byte boundary but writes no final block and no checksum, so
  // the stream is still open when the bad bytes are appended.
  ASSERT_EQ(deflate(&zs, Z_FULL_FLUSH), Z_OK);
  // The buffer keeps only the bytes deflate wrote, which is its size minus the output space it
  // left unused.
  packed.resize(packed.size() - zs.avail_out);
  deflateEnd(&zs);
  // The bad header byte is tried alone and with bytes after it, so the error must be reported
  // whether or not input follows it.
  for (const std::string& bad : {std::string("\x07"), std::string("\x07\xFF\xFF\xFF")}) {
    TPDFFilterStatus status;
    const std::string partial = FlateDecode(packed + bad, &status);
    EXPECT_TRUE(status.Truncated);
    // All 5000 bytes of the first block must survive, not just a prefix.
    EXPECT_TRUE(partial == plain) << partial.size();
  }
}

TEST(FlateTest, BytesThatAreNoZlibStreamGiveNothing) {
  TPDFFilterStatus status;
  // The header check fails before any output is produced, so the result is empty and marked
  // Truncated.
  EXPECT_EQ(FlateDecode("this is not deflated", &status), "");
  EXPECT_TRUE(status.Truncated);
}

TEST(FlateTest, PresetDictionaryRequestEndsDecoding) {
  z_stream zs{};
  ASSERT_EQ(deflateInit(&zs, Z_DEFAULT_COMPRESSION), Z_OK);
  const char dictionary[] = "shared words";
  // A dictionary set before compressing makes inflate ask for that dictionary before producing
  // output, and this stream comes with none.
  deflateSetDictionary(&zs, reinterpret_cast<const Bytef*>(dictionary), sizeof dictionary - 1);
  std::string input = "shared words and more shared words";
  std::string packed(256, '\0');
  zs.next_in = reinterpret_cast<Bytef*>(input.data());
  zs.avail_in = static_cast<uInt>(input.size());
  zs.next_out = reinterpret_cast<Bytef*>(packed.data());
  zs.avail_out = static_cast<uInt>(packed.size());
  ASSERT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
  // total_out is the number of bytes deflate wrote into the 256-byte buffer.
  packed.resize(zs.total_out);
  deflateEnd(&zs);
  TPDFFilterStatus status;
  EXPECT_EQ(FlateDecode(packed, &status), "");
  EXPECT_TRUE(status.Truncated);
}

TEST(FlateTest, BombStopsAtTheCap) {
  // 16 MiB of zeros deflate to about 16 KiB.
  const std::string packed = FlateEncode(std::string(std::size_t{16} << 20, '\0'));
  // This guard makes sure the input really expands over 500-fold before the cap is tested.
  ASSERT_LT(packed.size(), std::size_t{32} << 10);
  TPDFFilterStatus status;
  // The cap is 1 MiB, far below the 16 MiB the stream holds.
  const std::string out = FlateDecode(packed, &status, 1 << 20);
  EXPECT_EQ(out.size(), std::size_t{1} << 20);
  EXPECT_TRUE(status.CapExceeded);
  // Stopping at the cap is not truncation, because the stream itself is intact.
  EXPECT_FALSE(status.Truncated);
}

TEST(FlateTest, OutputExactlyAtTheCapIsNoOverflow) {
  const std::string plain = Pattern(50000);
  TPDFFilterStatus status;
  // The cap is inclusive: output of exactly Cap bytes (50000 here) leaves CapExceeded false.
  EXPECT_EQ(FlateDecode(FlateEncode(plain), &status, plain.size()), plain);
  EXPECT_FALSE(status.CapExceeded);
  EXPECT_FALSE(status.Truncated);
  TPDFFilterStatus over;
  // One byte less than the output gives 49999 bytes and sets CapExceeded.
  EXPECT_EQ(FlateDecode(FlateEncode(plain), &over, plain.size() - 1), plain.substr(0, plain.size() - 1));
  EXPECT_TRUE(over.CapExceeded);
}

TEST(FlateTest, SizeHintChangesNothingOfTheResult) {
  const std::string plain = Pattern(300000);
  const std::string packed = FlateEncode(plain);
  const std::string cut = packed.substr(0, packed.size() / 2);
  // A hint of size_t's maximum checks that no allocation is made straight from the hint.
  const std::size_t huge = std::numeric_limits<std::size_t>::max();
  // Exact, short, long, absurd hints; a cap below the hint; a cut stream.
  for (std::size_t hint : {plain.size(), plain.size() - 1, plain.size() + 1, std::size_t{1}, std::size_t{70000},
                           std::size_t{3} * plain.size(), huge}) {
    TPDFFilterStatus status;
    // The fourth argument is the size hint, and the result must match the plain text whatever its
    // value.
    EXPECT_TRUE(FlateDecode(packed, &status, kDefaultFilterOutputCap, hint) == plain) << hint;
    EXPECT_FALSE(status.Truncated) << hint;
    EXPECT_FALSE(status.CapExceeded) << hint;
    TPDFFilterStatus capped;
    // A cap of 1000 lies below every hint except 1, so the cap must win over the hint.
    EXPECT_TRUE(FlateDecode(packed, &capped, 1000, hint) == plain.substr(0, 1000)) << hint;
    EXPECT_TRUE(capped.CapExceeded) << hint;
    TPDFFilterStatus truncated;
    const std::string partial = FlateDecode(cut, &truncated, kDefaultFilterOutputCap, hint);
    EXPECT_TRUE(truncated.Truncated) << hint;
    // The cut stream decoded with a hint must match the same stream decoded with all defaults.
    EXPECT_EQ(partial, FlateDecode(cut)) << hint;
  }
  // An absurd hint on a tiny stream allocates no more than the stream can
  // give: a bomb's bytes still stop at the cap.
  const std::string bomb = FlateEncode(std::string(std::size_t{4} << 20, '\0'));
  TPDFFilterStatus status;
  // With a 4 MiB zero stream, a maximal hint and a 1 MiB cap, exactly 1 MiB comes out.
  EXPECT_EQ(FlateDecode(bomb, &status, 1 << 20, huge).size(), std::size_t{1} << 20);
  EXPECT_TRUE(status.CapExceeded);
  // The predictor variant: the hint counts decoded rows without their tags.
  TPDFFlateParms png;
  // Predictor 12 and 100 columns give rows of a tag byte and 100 data bytes.
  png.Predictor = 12;
  png.Columns = 100;
  std::string rows;
  // Fifty rows, each tagged 0 (no filter), hold 5050 encoded bytes that decode to the first 5000
  // bytes of plain, which matches the exact hint.
  for (int r = 0; r < 50; ++r) rows += '\0' + plain.substr(std::size_t(r) * 100, 100);
  for (std::size_t hint : {std::size_t{5000}, std::size_t{1}, huge})
    EXPECT_TRUE(FlateDecodeWithPredictor(FlateEncode(rows), png, nullptr, kDefaultFilterOutputCap, hint) ==
                plain.substr(0, 5000))
        << hint;
}

TEST(FlateTest, DecodeIntoABufferMatchesFlateDecode) {
  const std::string plain = Pattern(100000);
  const std::string packed = FlateEncode(plain);
  struct Case {
    std::string_view Data;
    std::size_t Size;
  };
  // The cases are an exact buffer, a buffer 10 bytes too large, a 999-byte buffer, a stream cut to
  // a third, bytes that are not zlib, and a zero-sized buffer.
  for (const Case& c : {Case{packed, plain.size()}, Case{packed, plain.size() + 10}, Case{packed, 999},
                        Case{std::string_view(packed).substr(0, packed.size() / 3), plain.size()},
                        Case{"not zlib", 100}, Case{packed, 0}}) {
    // The buffer is pre-filled with 'x' so that any write past the returned count shows up.
    std::string out(c.Size, 'x');
    TPDFFilterStatus status, expectedStatus;
    // FlateDecodeInto returns how many bytes it wrote into the first c.Size bytes of the buffer.
    const std::size_t n = FlateDecodeInto(c.Data, reinterpret_cast<unsigned char*>(out.data()), c.Size, &status);
    // FlateDecode with the buffer size as its cap is the reference for both the bytes and the
    // flags.
    const std::string expected = FlateDecode(c.Data, &expectedStatus, c.Size);
    EXPECT_EQ(out.substr(0, n), expected) << c.Size;
    EXPECT_EQ(out.substr(n), std::string(c.Size - n, 'x')) << "bytes past the output are untouched";
    EXPECT_EQ(status.Truncated, expectedStatus.Truncated) << c.Size;
    EXPECT_EQ(status.CapExceeded, expectedStatus.CapExceeded) << c.Size;
  }
}

}  // namespace
}  // namespace pdf

namespace pdf {
namespace {

// Each int becomes one char, so values 128 to 255 can be written as plain numbers.
std::string Bytes(std::initializer_list<int> Values) {
  std::string s;
  for (int v : Values) s.push_back(static_cast<char>(v));
  return s;
}

// Builds predictor parameters in argument order: predictor, colours, bits per component, columns.
TPDFFlateParms Parms(int Predictor, int Colors, int Bpc, int Columns) {
  TPDFFlateParms p;
  p.Predictor = Predictor;
  p.Colors = Colors;
  p.BitsPerComponent = Bpc;
  p.Columns = Columns;
  return p;
}

// ------------------------------------------------------------- predictors --

struct PredictorCase {
  const char* Name;
  TPDFFlateParms Parms;
  std::string Input;
  std::string Expected;
  // The Truncated value ApplyPredictor is expected to report for this case.
  bool Truncated;
};

TEST(PredictorTest, Cases) {
  // Worked cases: png sub with bytes 1,1,1,255 gives 1,2,3 and then 3+255 mod 256 = 2. tiff 8 bit
  // wraps 200+100 to 44. tiff 1 bit adds each bit to the one before modulo 2, so a single leading
  // 1 fills the byte with ones. A short last row is kept and marked Truncated, and invalid
  // columns, colours or bits give nothing.
  const PredictorCase cases[] = {
      {"no predictor", Parms(1, 1, 8, 1), "abc", "abc", false},
      {"png none", Parms(10, 1, 8, 3), Bytes({0, 1, 2, 3, 0, 4, 5, 6}), Bytes({1, 2, 3, 4, 5, 6}), false},
      {"png sub", Parms(11, 1, 8, 4), Bytes({1, 1, 1, 1, 255}), Bytes({1, 2, 3, 2}), false},
      {"png sub 2 bytes/pixel", Parms(11, 2, 8, 2), Bytes({1, 10, 20, 1, 2}), Bytes({10, 20, 11, 22}), false},
      {"png up", Parms(12, 1, 8, 3), Bytes({2, 1, 2, 3, 2, 1, 1, 255}), Bytes({1, 2, 3, 2, 3, 2}), false},
      {"png average", Parms(13, 1, 8, 3), Bytes({0, 10, 20, 30, 3, 1, 2, 3}),
       Bytes({10, 20, 30, 6, 2 + 13, 3 + (15 + 30) / 2}), false},
      // Paeth: first the byte above wins (p = 20), then the left one (p = 21).
      {"png paeth", Parms(14, 1, 8, 2), Bytes({0, 20, 20, 4, 1, 1}), Bytes({20, 20, 21, 22}), false},
      {"png unknown type keeps the row", Parms(10, 1, 8, 2), Bytes({7, 5, 6}), Bytes({5, 6}), false},
      // Two rows of Up: the first row above the zero row stays as it is.
      {"png up, two rows of five", Parms(12, 1, 8, 4), Bytes({2, 1, 2, 3, 4, 2, 1, 1, 1, 1}),
       Bytes({1, 2, 3, 4, 2, 3, 4, 5}), false},
      {"png 3 colours of 4 bits use 2 bytes per pixel", Parms(11, 3, 4, 2), Bytes({1, 0x12, 0x30, 0x11}),
       Bytes({0x12, 0x30, 0x23}), false},
      {"png short last row keeps its bytes", Parms(10, 1, 8, 3), Bytes({0, 1, 2, 3, 0, 4}),
       Bytes({1, 2, 3, 4}), true},
      {"png last row of its tag alone", Parms(10, 1, 8, 3), Bytes({0, 1, 2, 3, 2}), Bytes({1, 2, 3}), true},
      {"tiff 8 bit, 3 colours", Parms(2, 3, 8, 3), Bytes({1, 2, 3, 1, 1, 1, 2, 2, 2}),
       Bytes({1, 2, 3, 2, 3, 4, 4, 5, 6}), false},
      {"tiff 8 bit wraps", Parms(2, 1, 8, 2), Bytes({200, 100}), Bytes({200, 44}), false},
      {"tiff 8 bit, 12 colours", Parms(2, 12, 8, 2),
       Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}),
       Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}), false},
      {"tiff 16 bit", Parms(2, 1, 16, 3), Bytes({0x01, 0x00, 0x00, 0xFF, 0xFF, 0x01}),
       Bytes({0x01, 0x00, 0x01, 0xFF, 0x01, 0x00}), false},
      {"tiff 16 bit, 2 colours", Parms(2, 2, 16, 2), Bytes({0x00, 0xFF, 0x10, 0x00, 0x00, 0x01, 0x01, 0x00}),
       Bytes({0x00, 0xFF, 0x10, 0x00, 0x01, 0x00, 0x11, 0x00}), false},
      {"tiff 1 bit", Parms(2, 1, 1, 8), Bytes({0x80}), Bytes({0xFF}), false},
      {"tiff 1 bit, 10 columns", Parms(2, 1, 1, 10), Bytes({0x40, 0x40}), Bytes({0x7F, 0x80}), false},
      {"tiff 2 bit", Parms(2, 1, 2, 4), Bytes({0x55}), Bytes({0x6C}), false},
      {"tiff 4 bit, 3 colours", Parms(2, 3, 4, 2), Bytes({0x12, 0x31, 0x1F}), Bytes({0x12, 0x32, 0x32}), false},
      {"tiff rows restart", Parms(2, 1, 8, 2), Bytes({5, 1, 7, 1}), Bytes({5, 6, 7, 8}), false},
      {"predictor 5 copies rows", Parms(5, 1, 8, 2), Bytes({5, 1, 7}), Bytes({5, 1, 7}), true},
      {"zero columns", Parms(12, 1, 8, 0), Bytes({0, 1}), "", true},
      {"negative colours", Parms(2, -3, 8, 1), Bytes({0, 1}), "", true},
      {"more than 32 colours", Parms(12, 33, 8, 1), Bytes({0, 1}), "", true},
      {"3 bits per component", Parms(2, 1, 3, 8), Bytes({0, 1, 2}), "", true},
  };
  for (const auto& c : cases) {
    TPDFFilterStatus status;
    // The default cap applies, so no case can set CapExceeded.
    EXPECT_EQ(ApplyPredictor(c.Input, c.Parms, &status), c.Expected) << c.Name;
    EXPECT_EQ(status.Truncated, c.Truncated) << c.Name;
    EXPECT_FALSE(status.CapExceeded) << c.Name;
  }
}

// PNG filtering as an encoder does it, to check the decoder on random rows.
std::string PngFilter(const std::string& Raw, std::size_t RowLen, std::size_t Bpp, uint32_t Seed) {
  std::string out;
  // Only whole rows are filtered, and each Raw size used here is a multiple of RowLen.
  const std::size_t rows = Raw.size() / RowLen;
  for (std::size_t r = 0; r < rows; ++r) {
    // The filter type steps through 0 to 4 from row to row, starting from Seed, so every PNG type
    // is exercised.
    const int type = static_cast<int>((Seed + r * 7) % 5);
    out.push_back(static_cast<char>(type));
    for (std::size_t i = 0; i < RowLen; ++i) {
      auto at = [&](std::size_t row, std::size_t col) -> int {
        return static_cast<unsigned char>(Raw[row * RowLen + col]);
      };
      const int x = at(r, i);
      // Pixels left of the row start or above the first row count as 0, as in PNG.
      const int a = i >= Bpp ? at(r, i - Bpp) : 0;
      const int b = r > 0 ? at(r - 1, i) : 0;
      const int c = (r > 0 && i >= Bpp) ? at(r - 1, i - Bpp) : 0;
      int pred = 0;
      if (type == 1) pred = a;
      if (type == 2) pred = b;
      // The average uses integer division, so it rounds down.
      if (type == 3) pred = (a + b) / 2;
      if (type == 4) {
        const int p = a + b - c;
        const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
        // On ties Paeth prefers the left byte, then the byte above, then the upper-left one.
        pred = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
      }
      // The difference is kept modulo 256, which the decoder undoes by adding.
      out.push_back(static_cast<char>((x - pred) & 0xFF));
    }
  }
  return out;
}

TEST(PredictorTest, PngFiltersOfRandomImagesAreReversed) {
  uint32_t state = 99;
  for (int colors : {1, 3, 4}) {
    for (int bpc : {8, 16}) {
      const int columns = 17;
      // Bytes per row are bytes per pixel times columns; for example, 3 colours of 16 bits over 17
      // columns give 102.
      const std::size_t rowLen = static_cast<std::size_t>(colors * bpc / 8 * columns);
      std::string raw(rowLen * 9, '\0');
      for (auto& ch : raw) {
        state = state * 1664525u + 1013904223u;
        ch = static_cast<char>(state >> 24);
      }
      // The current generator state seeds the filter types, so the type sequence differs for each
      // colours and bits combination.
      const std::string filtered = PngFilter(raw, rowLen, static_cast<std::size_t>(colors * bpc / 8), state);
      TPDFFilterStatus status;
      // Predictor 15 is used with rows of all five tags, so each row must be reversed by its own
      // tag.
      EXPECT_EQ(FlateDecodeWithPredictor(FlateEncode(filtered), Parms(15, colors, bpc, columns), &status), raw)
          << colors << "x" << bpc;
      EXPECT_FALSE(status.Truncated);
    }
  }
}

TEST(PredictorTest, HugeRowsGiveNoMoreThanTheData) {
  // A few bytes with absurd rows once expanded to the whole cap.
  const int max = std::numeric_limits<int>::max();
  struct Case {
    TPDFFlateParms parms;
    std::size_t size;
  };
  // Expected sizes: PNG keeps the 8 bytes after the tag, TIFF keeps all 9, and absurd colours or
  // 3-bit components give nothing. None of the nine bytes completes a row, so every case is
  // Truncated and none is CapExceeded.
  for (const Case& c : {Case{Parms(12, 32, 16, max), 8}, Case{Parms(2, 32, 16, max), 9}, Case{Parms(2, 1, 8, max), 9},
                        Case{Parms(12, max, 16, max), 0}, Case{Parms(2, 3, 3, max), 0}}) {
    TPDFFilterStatus status;
    const std::string out = ApplyPredictor(Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9}), c.parms, &status, 1 << 20);
    EXPECT_EQ(out.size(), c.size);
    EXPECT_TRUE(status.Truncated);
    EXPECT_FALSE(status.CapExceeded);
  }
  // Rows within the cap but more than it in all: the cap still holds.
  TPDFFilterStatus status;
  // There are 100 rows of 100 bytes, 10000 in all, against a cap of 4096, so only the cap stops
  // the output.
  EXPECT_EQ(ApplyPredictor(std::string(10000, '\x01'), Parms(2, 1, 8, 100), &status, 4096).size(), 4096u);
  EXPECT_TRUE(status.CapExceeded);
}

// ---------------------------------------------------------------- ASCII85 --

struct TextCase {
  std::string Input;
  std::string Expected;
  bool Truncated;
};

TEST(ASCII85Test, Cases) {
  // The cases cover the optional opener, white space between digits, z for four zero bytes, and
  // final partial groups where 2, 3 or 4 digits give 1, 2 or 3 bytes.
  const TextCase cases[] = {
      {"", "", false},
      {"9jqo^~>", "Man ", false},
      {"<~9jqo^~>", "Man ", false},
      {"  <~87cURD_*#4DfTZ)+T~>", "Hello, World!", false},
      {"87cUR\nD_*#4\r\n DfTZ)+T~>", "Hello, World!", false},
      {"s8W-!~>", "\xFF\xFF\xFF\xFF", false},
      {"z~>", std::string(4, '\0'), false},
      {"z@:E^~>", std::string(4, '\0') + "abc", false},
      {"5l~>", "A", false},
      {"5sb~>", "AB", false},
      {"5sdp~>", "ABC", false},
      {"9jqo^5~>", "Man ", true},          // a lone final digit adds nothing
      {"9jqo^", "Man ", true},             // no end marker
      {"9jqo^{5l~>", "Man ", true},        // a stray byte ends decoding
      {std::string("9jqo^\f\0" "5l~>", 11), "Man A", false},  // form feed and NUL are white space
      {"9jz~>", std::string(4, '\0'), true},  // 'z' inside a group drops the group
  };
  for (const auto& c : cases) {
    TPDFFilterStatus status;
    EXPECT_EQ(ASCII85Decode(c.Input, &status), c.Expected) << c.Input;
    EXPECT_EQ(status.Truncated, c.Truncated) << c.Input;
  }
}

TEST(ASCII85Test, ZerosStopAtTheCap) {
  TPDFFilterStatus status;
  // Six z's would give 24 zero bytes; the cap of 10 keeps 10 and sets CapExceeded.
  EXPECT_EQ(ASCII85Decode("zzzzzz~>", &status, 10), std::string(10, '\0'));
  EXPECT_TRUE(status.CapExceeded);
}

// --------------------------------------------------------------- ASCIIHex --

TEST(ASCIIHexTest, Cases) {
  // A single final digit is padded with 0, so 4 gives 0x40.
  const TextCase cases[] = {
      {"", "", false},
      {"48 65 6c6c 6F>", "Hello", false},
      {"4>", "\x40", false},
      {">", "", false},
      {"41\t42\r\n43>44", "ABC", false},  // nothing after '>'
      {"414", "A\x40", true},             // no end marker; odd digit padded
      {"41x42>", "AB", true},             // stray byte skipped
  };
  for (const auto& c : cases) {
    TPDFFilterStatus status;
    EXPECT_EQ(ASCIIHexDecode(c.Input, &status), c.Expected) << c.Input;
    EXPECT_EQ(status.Truncated, c.Truncated) << c.Input;
  }
  TPDFFilterStatus status;
  // A cap of 2 keeps the first two of three decoded bytes.
  EXPECT_EQ(ASCIIHexDecode("414243>", &status, 2), "AB");
  EXPECT_TRUE(status.CapExceeded);
}

// -------------------------------------------------------------- RunLength --

TEST(RunLengthTest, Cases) {
  // RunLength rules shown by the cases: a length byte from 0 to 127 copies n+1 literal bytes, 129
  // to 255 repeats the next byte 257-n times (254 gives 3 and 129 gives 128), and 128 ends the
  // data. A literal or repeat whose bytes are missing keeps what exists and sets Truncated.
  const struct {
    std::string Input;
    std::string Expected;
    bool Truncated;
  } cases[] = {
      {"", "", false},
      {Bytes({2, 'A', 'B', 'C', 254, 'D', 128}), "ABCDDD", false},
      {Bytes({2, 'A', 'B', 'C', 128, 0, 'X'}), "ABC", false},  // nothing after the end byte
      {Bytes({129, 'x', 128}), std::string(128, 'x'), false},
      {Bytes({5, 'a', 'b'}), "ab", true},
      {Bytes({0, 'a', 200}), "a", true},
      {Bytes({0, 'a'}), "a", true},  // no end byte
  };
  for (const auto& c : cases) {
    TPDFFilterStatus status;
    EXPECT_EQ(RunLengthDecode(c.Input, &status), c.Expected);
    EXPECT_EQ(status.Truncated, c.Truncated);
  }
}

TEST(RunLengthTest, RepeatsStopAtTheCap) {
  std::string bomb;
  // A thousand pairs that each repeat 'x' 128 times would give 128000 bytes, against a cap of
  // 1000.
  for (int i = 0; i < 1000; ++i) bomb += Bytes({129, 'x'});
  TPDFFilterStatus status;
  EXPECT_EQ(RunLengthDecode(bomb, &status, 1000), std::string(1000, 'x'));
  EXPECT_TRUE(status.CapExceeded);
}

}  // namespace
}  // namespace pdf
