// The decoder's building blocks and its behaviour on malformed and hostile
// streams: every case ends with a page or a clean false, within the budgets.
#include "pdf/images/jbig2/jbig2_decoder.h"

#include <gtest/gtest.h>

#include "pdf/images/jbig2/jbig2_arithmetic_decoder.h"
#include "pdf/images/jbig2/jbig2_bitmap.h"
#include "pdf/images/jbig2/jbig2_huffman_decoder.h"
#include "pdf/images/jbig2/jbig2_test_encoder.h"
#include "pdf/images/jbig2/jbig2_test_util.h"

namespace pdf::testing {
namespace {

using namespace pdf::jbig2;

// Gives a view of the string's bytes, valid only while the string lives. A temporary passed
// straight into a call lives through that call.
std::span<const uint8_t> Span(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// ---------------------------------------------------------------------------
// Bit reader, Huffman tables, integer decoding, bitmaps

TEST(Jbig2Primitives, BitReaderEdges) {
  const std::string data("\xA5\x0F", 2);
  TStreamReader r(Span(data));
  EXPECT_EQ(r.readBits(0), 0u);
  // 0xA5 starts with the bits 101, so three bits read 5. consumeRemainingBits then skips to byte
  // 1, and a second call on a byte boundary does nothing.
  EXPECT_EQ(r.readBits(3), 5u);
  r.consumeRemainingBits();
  EXPECT_EQ(r.position(), 1u);
  r.consumeRemainingBits();  // aligned: reads nothing
  EXPECT_EQ(r.position(), 1u);
  EXPECT_EQ(r.readByte(), 0x0F);
  EXPECT_FALSE(r.overrun());
  // Reading past the end yields 0 and sets the overrun flag instead of throwing.
  EXPECT_EQ(r.readByte(), 0);
  EXPECT_TRUE(r.overrun());
  EXPECT_TRUE(r.isFinished());
}

TEST(Jbig2Primitives, StandardTablesAreCompletePrefixCodesOverContiguousRanges) {
  // Lines per table (the closing line of the printed tables not counted).
  const int lines[15] = {4, 7, 9, 6, 8, 14, 15, 21, 22, 21, 13, 13, 13, 5, 13};
  for (int n = 1; n <= 15; ++n) {
    const THuffmanTable& t = StandardHuffmanTable(n);
    EXPECT_EQ(int(t.Lines().size()), lines[n - 1]) << "B." << n;
    // A Kraft sum of exactly 1 means the prefix lengths fill the whole code space, with no gap and
    // no overlap.
    double kraft = 0;
    std::vector<std::pair<int64_t, int64_t>> ranges;
    for (const THuffmanLine& l : t.Lines()) {
      kraft += std::ldexp(1.0, -l.PrefLen);
      // Each normal line covers [RangeLow, RangeLow + 2^RangeLen). After sorting, each range must
      // end where the next one starts.
      if (l.Kind == THuffmanLineKind::Normal && l.RangeLen < 32)
        ranges.emplace_back(l.RangeLow, int64_t(l.RangeLow) + (int64_t{1} << l.RangeLen));
    }
    EXPECT_DOUBLE_EQ(kraft, 1.0) << "B." << n;
    std::sort(ranges.begin(), ranges.end());
    for (size_t i = 1; i < ranges.size(); ++i) EXPECT_EQ(ranges[i - 1].second, ranges[i].first) << "B." << n;
  }
}

TEST(Jbig2Primitives, HuffmanDecodingAndCanonicalCodes) {
  // B.1: 0 + 0101 is 5; 10 + eight bits is 16 plus them.
  const std::string data("\x2D\x6A", 2);  // 0 0101 | 10 10110101
  TStreamReader r(Span(data));
  int32_t v = 0;
  ASSERT_TRUE(StandardHuffmanTable(1).decode(r, v));
  EXPECT_EQ(v, 5);
  ASSERT_TRUE(StandardHuffmanTable(1).decode(r, v));
  // 0xB5 is 181, so the second value is 197.
  EXPECT_EQ(v, 16 + 0xB5);
  // Code lengths (2, 0, 1): the 1-bit line gets 0, the 2-bit line 10.
  std::vector<THuffmanLine> lines(3);
  lines[0].PrefLen = 2;
  // A line of length 0 gets no code. Codes go shortest first, so the 1-bit line takes 0 and the
  // 2-bit line takes 10, which is 2.
  lines[1].PrefLen = 0;
  lines[2].PrefLen = 1;
  const THuffmanTable built(lines);
  EXPECT_EQ(built.Lines()[2].Prefix, 0u);
  EXPECT_EQ(built.Lines()[0].Prefix, 2u);
  // B.2's out-of-band code is 111111.
  const std::string oob("\xFC", 1);
  TStreamReader r2(Span(oob));
  // decode returns false on the out-of-band code instead of giving a value.
  EXPECT_FALSE(StandardHuffmanTable(2).decode(r2, v));
}

// Encodes integers with the integer procedure's contexts, as the decoder
// reads them.
std::string EncodeInts(const std::vector<std::pair<int, int64_t>>& Values /* sign, magnitude */) {
  TMQEncoder enc;
  std::vector<uint8_t> cx(512, 0);
  // Each value restarts the context at 1 and writes its sign. A run of 1 bits ended by 0 then
  // picks the range (0-3, 4-19, 20-83, 84-339, 340-4435, then 32 bits from 4436), and the offset
  // in that range follows. For example, 25 is 1, 1, 0 and then the 6 bits of 5.
  for (const auto& [sign, v] : Values) {
    uint32_t prev = 1;
    auto put = [&](int bit) {
      enc.Encode(cx[prev], bit);
      // Below 256, the context is the bits so far behind a leading 1. From there it keeps the last
      // eight bits with bit 8 set, so it stays within the 512 entries of cx.
      prev = prev < 256 ? (prev << 1 | uint32_t(bit)) : (((prev << 1 | uint32_t(bit)) & 511) | 256);
    };
    auto bits = [&](int n, uint64_t x) {
      for (int i = n - 1; i >= 0; --i) put(int((x >> i) & 1));
    };
    put(sign);
    if (v < 4) put(0), bits(2, uint64_t(v));
    else if (v < 20) put(1), put(0), bits(4, uint64_t(v - 4));
    else if (v < 84) put(1), put(1), put(0), bits(6, uint64_t(v - 20));
    else if (v < 340) put(1), put(1), put(1), put(0), bits(8, uint64_t(v - 84));
    else if (v < 4436) put(1), put(1), put(1), put(1), put(0), bits(12, uint64_t(v - 340));
    else put(1), put(1), put(1), put(1), put(1), bits(32, uint64_t(v - 4436));
  }
  return enc.Finish();
}

TEST(Jbig2Primitives, IntegerDecodingAndOutOfBand) {
  // Sign 1 with magnitude 0 is the out-of-band value. 339 is the top of the 8-bit range, and 4436
  // + 77 takes the 32-bit branch.
  const std::string data = EncodeInts({{0, 3}, {1, 0}, {1, 25}, {0, 4436 + 77}, {0, 339}});
  TArithmeticDecoder dec;
  dec.start(Span(data));
  TDecodeIntResult r = dec.decodeInt(dec.iadhStats);
  EXPECT_TRUE(r.booleanResult);
  EXPECT_EQ(r.intResult, 3);
  r = dec.decodeInt(dec.iadhStats);
  EXPECT_FALSE(r.booleanResult);  // S = 1, V = 0
  r = dec.decodeInt(dec.iadhStats);
  EXPECT_EQ(r.intResult, -25);
  r = dec.decodeInt(dec.iadhStats);
  EXPECT_EQ(r.intResult, 4436 + 77);
  r = dec.decodeInt(dec.iadhStats);
  EXPECT_EQ(r.intResult, 339);
  // With a code length of 0, the symbol ID is 0.
  EXPECT_EQ(dec.decodeIAID(0, dec.iaidStats), 0);
}

TEST(Jbig2Primitives, ContextResetsKeepOneClearedSet) {
  TArithmeticDecoder dec;
  // A template 0 reset with nothing to keep gives 65536 contexts, all 0, even after one was set.
  dec.resetGenericStats(0, nullptr);
  dec.genericRegionStats[5] = 9;
  dec.resetGenericStats(0, nullptr);
  EXPECT_EQ(dec.genericRegionStats.getContextSize(), 65536u);
  EXPECT_EQ(dec.genericRegionStats.getContextCodingTableValue(5), 0);
  TArithmeticDecoderStats kept(1 << 13);
  kept[7] = 3;
  // When stats are passed to keep, their values appear in the generic stats.
  dec.resetGenericStats(1, &kept);
  EXPECT_EQ(dec.genericRegionStats.getContextCodingTableValue(7), 3);
}

TEST(Jbig2Primitives, CombineClipsAtEveryEdge) {
  TJBIG2Budget budget;
  TJBIG2BitmapFactory factory(budget);
  TJBIG2Bitmap* page = factory.CreateBitmap(20, 10);
  TJBIG2Bitmap* sym = factory.CreateBitmap(9, 4);
  sym->clear(1);
  // Placed at (-5, -2), only source columns 5-8 and rows 2-3 land on the page.
  page->combine(*sym, -5, -2, TCombOp::Or);  // only columns 0-3, rows 0-1
  page->combine(*sym, 15, 8, TCombOp::Or);   // columns 15-19, rows 8-9
  int count = 0;
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) count += page->getPixel(x, y);
  // The first piece gives 8 pixels and the second gives 10; the second's columns 15-19 split
  // across bytes 1 and 2.
  EXPECT_EQ(count, 4 * 2 + 5 * 2);
  EXPECT_EQ(page->getPixel(3, 1), 1);
  EXPECT_EQ(page->getPixel(4, 1), 0);
  EXPECT_EQ(page->getPixel(19, 9), 1);
  // Padding bits stay clear: the row's last byte holds only pixels 16-19.
  EXPECT_EQ(page->Row(9)[2], 0xF0);
}

// ---------------------------------------------------------------------------
// Streams

std::string SmallPage(int Default = 0) {
  // Builds a 32 x 16 page as segment 0, with Default as the page's default pixel.
  const std::string page = PageInformation(32, 16, Default);
  return SegmentHeader(0, 48, uint32_t(page.size())) + page;
}

std::string SmallRegion(uint32_t Number, uint32_t Y = 0) {
  TGenericEncoding e;
  // Codes a 32 x 8 picture as a generic region at row Y, so regions at rows 0 and 8 fill the page.
  const std::string region = GenericRegionData(PagePicture(32, 8, 5), e, 0, Y, 0);
  return SegmentHeader(Number, 38, uint32_t(region.size())) + region;
}

TEST(Jbig2Streams, ScanlinesAndRowsOutside) {
  TZJQJBIG2Decoder d;
  ASSERT_TRUE(d.LoadFromByteArray(Span(SmallPage() + SmallRegion(1) + SegmentHeader(2, 49, 0))));
  EXPECT_EQ(d.Width(), 32);
  EXPECT_EQ(d.Height(), 16);
  std::vector<uint8_t> row;
  // A row outside the page fails and still leaves 32 zero bytes in row.
  EXPECT_FALSE(d.GetScanline(-1, row));
  EXPECT_EQ(row, std::vector<uint8_t>(32, 0));
  EXPECT_FALSE(d.GetScanline(16, row));
  ASSERT_TRUE(d.GetScanline(0, row));
  const TBilevelPicture p = PagePicture(32, 8, 5);
  // The region sits at row 0, so page row 0 is picture row 0.
  for (int x = 0; x < 32; ++x) EXPECT_EQ(row[size_t(x)], p.Get(x, 0));
}

TEST(Jbig2Streams, MalformedStreamsKeepWhatReachedThePage) {
  const std::string good = SmallPage() + SmallRegion(1);
  // This is the page without any bad tail, which each case is compared against.
  const auto reference = OurDecode(good, "");
  ASSERT_TRUE(reference.has_value());
  struct TCase {
    const char* What;
    std::string Tail;
  };
  std::string hugeRefs;
  PutU32(hugeRefs, 7);
  hugeRefs += char(0);
  hugeRefs += "\xFF\xFF\xFF\xFF";  // 2^29 - 1 referred-to segments
  // Huffman coding, 2^32 - 1 exported and 10^6 new symbols, then four bytes of data.
  std::string manySymbols("\x00\x01\xFF\xFF\xFF\xFF\x00\x0F\x42\x40", 10);
  std::string symbolDict = SegmentHeader(9, 0, uint32_t(manySymbols.size() + 4)) + manySymbols + "\x12\x34\x56\x78";
  std::string manyInstances = RegionInfo(32, 16, 0, 0, 0) + std::string("\x00\x00", 2) + "\xFF\xFF\xFF\xFF" + "\x01\x02";
  std::string textRegion = SegmentHeader(10, 6, uint32_t(manyInstances.size())) + manyInstances;
  const TCase cases[] = {
      {"undefined segment type", SegmentHeader(5, 1, 0) + SmallRegion(6, 8)},
      {"huge referred-to count", hugeRefs},
      {"dictionary with a million symbols and no data", symbolDict},
      {"text region of 2^32 instances without symbols", textRegion},
      {"segment length beyond the data", SegmentHeader(7, 38, 0x7FFFFFFF) + std::string("\x00\x00\x00\x20", 4)},
      {"page information of unknown region height", SegmentHeader(8, 38, 0xFFFFFFFF) + RegionInfo(32, 0xFFFFFFF, 0, 0, 0)},
  };
  // Each tail follows a valid page and region. Whatever the tail holds, the decode must still
  // return a page equal to the reference.
  for (const TCase& c : cases) {
    std::string error;
    const auto got = OurDecode(good + c.Tail, "", &error);
    ASSERT_TRUE(got.has_value()) << c.What;
    EXPECT_TRUE(*got == *reference) << c.What;
  }
}

TEST(Jbig2Streams, HugePagesAndTruncatedData) {
  // A page beyond the area budget: no page, no allocation.
  const std::string huge = PageInformation(0x10000, 0x10000);
  // 0x10000 squared is 2^32 pixels, against a limit of 2^28 pixels per bitmap.
  EXPECT_FALSE(OurDecode(SegmentHeader(0, 48, uint32_t(huge.size())) + huge, "").has_value());
  // No page information at all.
  EXPECT_FALSE(OurDecode(SmallRegion(1), "").has_value());
  EXPECT_FALSE(OurDecode("", "").has_value());
  // Every truncation of a stream decodes to a page or to false.
  const std::string full = SmallPage() + SmallRegion(1) + SmallRegion(2, 8);
  // Decodes prefixes cut every third byte. The results go unchecked; each call only has to return.
  for (size_t n = 0; n < full.size(); n += 3) OurDecode(full.substr(0, n), "");
}

TEST(Jbig2Streams, PageOfUnknownHeightGrowsWithImmediateRegions) {
  const std::string page = PageInformation(32, 0xFFFFFFFF, 1, 0x8000 | 16);
  TGenericEncoding e;
  const TBilevelPicture p = PagePicture(32, 20, 6);
  const std::string region = GenericRegionData(p, e, 0, 10, 4);
  const std::string stream =
      SegmentHeader(0, 48, uint32_t(page.size())) + page + SegmentHeader(1, 38, uint32_t(region.size())) + region;
  const auto got = OurDecode(stream, "");
  ASSERT_TRUE(got.has_value());
  // The 20-row region placed at row 10 ends at row 30, which becomes the page height.
  EXPECT_EQ(got->Height, 30);
  EXPECT_EQ(got->Bits[0], 0xFF);  // rows above the region hold the default pixel
}

TEST(Jbig2Streams, UnknownLengthRegionAndFileHeader) {
  // A generic region of unknown length: its end marker and row count, then a
  // further region after it.
  TGenericEncoding e;
  const TBilevelPicture p = PagePicture(32, 8, 7);
  std::string region = GenericRegionData(p, e);
  region += std::string("\x00\x00\x00\x08", 4);
  std::string stream = SmallPage() + SegmentHeader(1, 38, 0xFFFFFFFF) + region + SmallRegion(2, 8);
  std::string error;
  const auto got = OurDecode(stream, "", &error);
  ASSERT_TRUE(got.has_value());
  // The error is empty, so the unknown-length region was closed without stopping the decode.
  EXPECT_EQ(error, "");
  const auto p8 = p.Packed(), q8 = PagePicture(32, 8, 5).Packed();
  EXPECT_TRUE(std::equal(p8.begin(), p8.end(), got->Bits.begin()));
  // A 32-pixel row is 4 bytes, so the second region, at row 8, starts at byte 32.
  EXPECT_TRUE(std::equal(q8.begin(), q8.end(), got->Bits.begin() + 32));
  // The same segments in a file with a header (sequential, one page).
  const std::string file = std::string("\x97\x4A\x42\x32\x0D\x0A\x1A\x0A\x01\x00\x00\x00\x01", 13) + stream;
  const auto fromFile = OurDecode(file, "");
  ASSERT_TRUE(fromFile.has_value());
  // The header changes nothing: both decodes must give the same page.
  EXPECT_TRUE(*fromFile == *got);
}

}  // namespace
}  // namespace pdf::testing
