/*
 * Checks the writer's output byte for byte through a small hand parser of the header and
 * directory, then uses external libtiff tools as an outside reader. Write runs the maker into a
 * memory stream, and Entry finds a tag by scanning the directory whose offset sits at byte 4.
 * Checks that need tiffcp or tiffinfo skip themselves when the tool is missing.
 */
#include "pdf/images/ccitt/tiff_maker.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "pdf/images/ccitt/ccitt_test_util.h"

namespace pdf {
namespace {

using testing::TBilevel;

uint32_t LE(const std::string& s, size_t at, int bytes) {
  uint32_t v = 0;
  // Reads from the last byte back to the first, so the bytes 0xC0 0x04 give 0x04C0 = 1216.
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | uint8_t(s[at + size_t(i)]);
  return v;
}

std::string Write(TPDFTIFFMaker& maker) {
  TMemoryStream stream;
  maker.WriteTIFFToStream(stream);
  return std::string(stream.Bytes());
}

// Directory entry of a tag as (type, value); (0, 0) when absent.
std::pair<uint32_t, uint32_t> Entry(const std::string& file, uint16_t tag) {
  const uint32_t d = LE(file, 4, 4);
  const uint32_t n = LE(file, d, 2);
  for (uint32_t i = 0; i < n; ++i) {
    // Entries start after the 2-byte count and are 12 bytes each; a SHORT (type 3) value is read
    // from the first two bytes of the value field.
    const size_t at = d + 2 + 12 * i;
    if (LE(file, at, 2) == tag) {
      const uint32_t type = LE(file, at + 2, 2);
      return {type, LE(file, at + 8, type == 3 ? 2 : 4)};
    }
  }
  return {0, 0};
}

TEST(TIFFMaker, FixedLayout) {
  TPDFTIFFMaker maker;
  maker.Source = std::string(1000, 'x');
  maker.Width = 1728;
  maker.Height = 20;
  maker.Compression = TTIFFCompression::ttCCITT4;
  std::string file = Write(maker);
  EXPECT_EQ(file.substr(0, 4), std::string("II*\0", 4));
  // The 1000-byte strip at 128 ends at 1128, so E = 1152 holds the default 96/1 resolutions and D
  // = RoundUp32(1152 + 16 + 32) = 1216.
  EXPECT_EQ(LE(file, 4, 4), 1216u);
  // Bytes 8 to 127 are all zero, so the first nonzero byte is the strip's first 'x'.
  EXPECT_EQ(file.find_first_not_of('\0', 8), 128u);
  EXPECT_EQ(file.substr(128, 1000), maker.Source);
  EXPECT_EQ(LE(file, 1152, 4), 96u);
  EXPECT_EQ(LE(file, 1156, 4), 1u);
  EXPECT_EQ(LE(file, 1160, 4), 96u);
  // Ten base entries, two resolutions, T6Options for Group 4 and ResolutionUnit make 14.
  EXPECT_EQ(LE(file, 1216, 2), 14u);
  // 1216 + 2 + 168 + 4 = 1390 bytes, the last four being the zero next-directory offset.
  EXPECT_EQ(file.size(), 1216u + 2 + 14 * 12 + 4);
  EXPECT_EQ(LE(file, file.size() - 4, 4), 0u);
  std::vector<uint16_t> tags;
  for (const auto& t : maker.Tags()) tags.push_back(t.Tag);
  EXPECT_EQ(tags, (std::vector<uint16_t>{256, 257, 258, 259, 262, 266, 273, 277, 278, 279, 282, 283, 293, 296}));
  EXPECT_EQ(Entry(file, 259), std::make_pair(3u, 4u));
  EXPECT_EQ(Entry(file, 262), std::make_pair(3u, 0u));
  EXPECT_EQ(Entry(file, 273), std::make_pair(4u, 128u));
  EXPECT_EQ(Entry(file, 279), std::make_pair(4u, 1000u));
  EXPECT_EQ(Entry(file, 282), std::make_pair(5u, 1152u));
  EXPECT_EQ(Entry(file, 283), std::make_pair(5u, 1160u));
  EXPECT_EQ(Write(maker), file) << "writing twice gives the same file";

  // Without resolutions E stays 1152 and D = RoundUp32(1152 + 32) = 1184, and the three resolution
  // entries drop out, leaving 11.
  maker.HorizontalDPI = 0;
  maker.VerticalDPI = 0;
  file = Write(maker);
  EXPECT_EQ(LE(file, 4, 4), 1184u);
  EXPECT_EQ(LE(file, 1184, 2), 11u);
  EXPECT_EQ(Entry(file, 282).first, 0u);
  EXPECT_EQ(Entry(file, 296).first, 0u);
}

TEST(TIFFMaker, CompressionEntries) {
  struct TCase {
    TTIFFCompression Compression;
    bool Align;
    uint32_t CompressionTag, T4Options;
    bool HasT6;
  } cases[] = {
      {TTIFFCompression::ttCCITT32d, true, 3, 5, false},  {TTIFFCompression::ttCCITT31d, false, 3, 0, false},
      {TTIFFCompression::ttCCITT31d, true, 3, 4, false},  {TTIFFCompression::ttComp, false, 5, 0, false},
      {TTIFFCompression::ttNone, false, 0, 0, false},     {TTIFFCompression::ttCCITT4, true, 4, 0, true},
  };
  // Reversed is set in every case, so PhotometricInterpretation must read 1. ttNone writes no
  // Compression entry, which Entry reports as 0. T4Options 5 is bit 0 (2-D) plus bit 2 (fill
  // bits).
  for (const auto& c : cases) {
    TPDFTIFFMaker maker;
    maker.Source = "abc";
    maker.Compression = c.Compression;
    maker.EncodedByteAlign = c.Align;
    maker.Reversed = true;
    const std::string file = Write(maker);
    EXPECT_EQ(Entry(file, 259).second, c.CompressionTag);
    EXPECT_EQ(Entry(file, 292).second, c.T4Options);
    EXPECT_EQ(Entry(file, 292).first != 0, c.CompressionTag == 3);
    EXPECT_EQ(Entry(file, 293).first != 0, c.HasT6);
    EXPECT_EQ(Entry(file, 262).second, 1u);
  }
  // 100 / 8 + 1 = 13 bytes, and Count 0 still gives one byte.
  EXPECT_EQ(TPDFTIFFMaker::FillerStrip(100), std::string(13, char(0xFF)));
  EXPECT_EQ(TPDFTIFFMaker::FillerStrip(0), std::string(1, char(0xFF)));
}

// libtiff reads the wrapped fax strips back to the coded image, and tiffinfo
// reports the layout.
TEST(TIFFMaker, LibtiffReadsWrappedFaxData) {
  const TBilevel img = testing::ScannedImage(200, 64, 11);
  struct TCase {
    const char* Mode;
    TTIFFCompression Compression;
    bool Align;
  } cases[] = {{"g4", TTIFFCompression::ttCCITT4, false},
               {"g3", TTIFFCompression::ttCCITT31d, false},
               {"g3:2d", TTIFFCompression::ttCCITT32d, false},
               {"g3:2d:fill", TTIFFCompression::ttCCITT32d, true}};
  for (const auto& c : cases) {
    const std::vector<uint8_t> strip = testing::EncodeWithTiffcp(img, c.Mode);
    // GTEST_SKIP returns from the whole test, so a missing tiffcp also skips the tiffinfo part
    // below.
    if (strip.empty()) GTEST_SKIP() << "tiffcp is not available";
    TPDFTIFFMaker maker;
    maker.Source.assign(strip.begin(), strip.end());
    maker.Width = img.Width;
    maker.Height = img.Height;
    maker.Compression = c.Compression;
    maker.EncodedByteAlign = c.Align;
    const std::string file = Write(maker);
    // The round trip must give back exactly the encoded bits, for Group 4 and each Group 3
    // variant.
    EXPECT_EQ(testing::DecodeTiff(file).Bits, img.Bits) << c.Mode;
  }

  testing::ScratchFolder dir("tiffinfo", "quendral-tiffmaker");
  if (!dir.available()) GTEST_SKIP() << "tiffinfo is not available";
  TPDFTIFFMaker maker;
  // Forty zero bytes are enough here, because the assertions below look only at the tags tiffinfo
  // reports.
  maker.Source.assign(size_t(40), char(0));
  maker.Width = 1728;
  maker.Height = 33;
  maker.Compression = TTIFFCompression::ttCCITT32d;
  maker.EncodedByteAlign = true;
  dir.Write("fax.tif", Write(maker));
  const std::string cmd = "tiffinfo '" + dir.path("fax.tif").string() + "' > '" + dir.path("info.txt").string() +
                          "' 2>&1";
  // Output and errors both go to info.txt, whose text is printed with each failed match.
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  const std::string info = dir.Read("info.txt");
  EXPECT_NE(info.find("Image Width: 1728 Image Length: 33"), std::string::npos) << info;
  EXPECT_NE(info.find("Resolution: 96, 96 pixels/inch"), std::string::npos) << info;
  // Both Group 3 kinds write Compression 3, so the 2-D mode shows only in the options line.
  // EncodedByteAlign adds the padding part, and the default Reversed = false gives min-is-white.
  EXPECT_NE(info.find("Compression Scheme: CCITT Group 3"), std::string::npos) << info;
  EXPECT_NE(info.find("Photometric Interpretation: min-is-white"), std::string::npos) << info;
  EXPECT_NE(info.find("Rows/Strip: 33"), std::string::npos) << info;
  EXPECT_NE(info.find("Group 3 Options: 2-d encoding+EOL padding"), std::string::npos) << info;
}

}  // namespace
}  // namespace pdf
