/*
 * Tests dimensionsOf against the catalog decoder's own header reading, checks the 4096-byte window
 * by inserting an application segment before the frame header, and feeds malformed inputs and a
 * missing file.
 */
#include "ui/renderers/jpeg_properties.h"

#include <gtest/gtest.h>

#include "catalog/base/catalog_test_util.h"
#include "catalog/sys/jpeg_image.h"

namespace ui {
namespace {

// A solid bitmap encoded baseline or progressive, so both frame markers are read.
std::string jpeg(int w, int h, bool progressive) {
  catalog::sys::Bitmap24 bitmap(w, h);
  bitmap.fill(0x336699);
  return catalog::sys::encodeJpeg(bitmap, {.quality = 80, .progressive = progressive});
}

// The same file with an application segment of `size` bytes right after
// the start-of-image marker.
std::string withSegment(const std::string& file, int size) {
  // Application segment marker, then a big-endian length of size + 2 counting the length bytes:
  // size 3000 gives 3002 = 0x0BBA.
  std::string segment = "\xFF\xE1";
  segment += char((size + 2) >> 8);
  segment += char((size + 2) & 0xFF);
  segment += std::string(std::size_t(size), 'x');
  // Inserted directly after the start-of-image marker so it is the first segment scanned.
  return file.substr(0, 2) + segment + file.substr(2);
}

TEST(JpegPropertiesTest, SizeFromTheFrameHeaderAsTheDecoderReadsIt) {
  for (const bool progressive : {false, true}) {
    const std::string file = jpeg(123, 45, progressive);
    const auto header = catalog::sys::readJpegHeader(file);
    ASSERT_TRUE(header);
    EXPECT_EQ(TJPEGProperties::dimensionsOf(file), (TJPEGDim{header->width, header->height})) << progressive;
    EXPECT_EQ(TJPEGProperties::dimensionsOf(file), (TJPEGDim{123, 45}));
  }
}

TEST(JpegPropertiesTest, OnlyTheFirst4096BytesAreSearched) {
  const std::string file = jpeg(64, 32, false);
  // 3000 extra bytes keep the frame header inside the window; 5000 push it past 4096.
  EXPECT_EQ(TJPEGProperties::dimensionsOf(withSegment(file, 3000)), (TJPEGDim{64, 32}));
  EXPECT_EQ(TJPEGProperties::dimensionsOf(withSegment(file, 5000)), (TJPEGDim{}));
}

TEST(JpegPropertiesTest, AnythingElseGivesZeroByZero) {
  const std::string file = jpeg(64, 32, false);
  const std::string cases[] = {
      "",
      std::string("\xFF\xD9", 2),
      "GIF89a....",
      file.substr(0, 6),  // cut inside the first segment header
      std::string("\xFF\xD8\xFF\xC0\x00", 5),  // cut inside the frame header
  };
  for (const std::string& c : cases) EXPECT_EQ(TJPEGProperties::dimensionsOf(c), (TJPEGDim{})) << c.size();

  catalog::testing::TempFolder tmp;
  EXPECT_EQ(TJPEGProperties::getDimensions(QString::fromStdString(tmp.path("missing.jpg"))), (TJPEGDim{}));
  const std::string path = tmp.write("page.jpg", file);
  EXPECT_EQ(TJPEGProperties::getDimensions(QString::fromStdString(path)), (TJPEGDim{64, 32}));
}

}  // namespace
}  // namespace ui
