/*
 * Tests JPEG round trips, the choice of DCT scale and the refusal of broken files, using gtest. A
 * gradient test picture is encoded with several option sets, then decoded and compared with the
 * original or a grey version by mean channel difference. Refusal cases include cut files, a
 * patched frame size, a caller's pixel limit and a progressive file built directly with libjpeg
 * that has more scans than the decoder allows.
 */
#include "catalog/sys/jpeg_image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <jpeglib.h>

namespace catalog::sys {
namespace {

// A picture with smooth colour gradients and a few hard edges.
Bitmap24 testPicture(int w, int h) {
  Bitmap24 b(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Red rises across the width and green down the height; std::max(1, ...) avoids dividing by
      // zero for a 1-pixel side.
      const uint32_t r = static_cast<uint32_t>(255 * x / std::max(1, w - 1));
      const uint32_t g = static_cast<uint32_t>(255 * y / std::max(1, h - 1));
      // Blue switches between two levels in 16-pixel squares, which gives hard edges for the
      // encoder.
      const uint32_t bl = (x / 16 + y / 16) % 2 ? 200u : 40u;
      b.setPixel(x, y, r | g << 8 | bl << 16);
    }
  }
  return b;
}

// Mean absolute difference per channel.
double meanDifference(const Bitmap24& a, const Bitmap24& b) {
  // These are EXPECT, not ASSERT, because gtest's ASSERT macros work only in functions that return
  // void.
  EXPECT_EQ(a.width(), b.width());
  EXPECT_EQ(a.height(), b.height());
  double sum = 0;
  for (int y = 0; y < a.height(); ++y) {
    // Only width * 3 bytes of each row are compared, so the row padding is left out.
    for (int x = 0; x < a.width() * 3; ++x) sum += std::abs(int{a.row(y)[x]} - int{b.row(y)[x]});
  }
  return sum / (3.0 * a.width() * a.height());
}

Bitmap24 grey(const Bitmap24& src) {
  Bitmap24 g(src.width(), src.height());
  for (int y = 0; y < src.height(); ++y) {
    for (int x = 0; x < src.width(); ++x) {
      const uint32_t c = src.pixel(x, y);
      // Weights of 299, 587 and 114 per thousand, with 500 added to round: white gives (255000 +
      // 500) / 1000 = 255.
      const uint32_t v = ((c & 0xFF) * 299 + (c >> 8 & 0xFF) * 587 + (c >> 16 & 0xFF) * 114 + 500) / 1000;
      g.setPixel(x, y, v | v << 8 | v << 16);
    }
  }
  return g;
}

TEST(JpegTest, RoundTripsEveryKindOfFile) {
  struct Case {
    const char* name;
    JpegEncodeOptions options;
    int components;
    bool adobe;
  };
  const Case cases[] = {
      {"baseline", {}, 3, false},
      {"progressive", {.progressive = true}, 3, false},
      {"grey", {.grayscale = true}, 1, false},
      {"cmyk adobe inverted", {.cmyk = true, .adobeMarker = true}, 4, true},
      {"cmyk plain", {.cmyk = true, .adobeMarker = false}, 4, false},
  };
  // 61 and 47 are not multiples of 8 or 16, so the edge blocks are only partly filled.
  const Bitmap24 picture = testPicture(61, 47);  // odd sizes: partial blocks
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JpegEncodeOptions options = c.options;
    // Quality 95 keeps the mean difference below the 4.0 allowed further on.
    options.quality = 95;
    const std::string file = encodeJpeg(picture, options);
    ASSERT_FALSE(file.empty());
    auto header = readJpegHeader(file);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->width, 61);
    EXPECT_EQ(header->height, 47);
    EXPECT_EQ(header->components, c.components);
    EXPECT_EQ(header->adobeMarker, c.adobe);
    std::string error;
    auto decoded = decodeJpeg(file, {}, nullptr, &error);
    ASSERT_TRUE(decoded) << error;
    // A grey file decodes to equal channels, so it is compared with the grey version of the
    // picture.
    EXPECT_LT(meanDifference(*decoded, c.options.grayscale ? grey(picture) : picture), 4.0);
  }
}

TEST(JpegTest, ScalesInTheDctDomainToCoverTheWantedSize) {
  struct Case {
    int w, h, minW, minH, numerator;
  };
  const Case cases[] = {
      {1500, 2100, 288, 384, 2},  // 375 x 525
      {1500, 2100, 96, 128, 1},   // 188 x 263
      {1500, 2100, 188, 0, 1},    // exactly 1/8 wide
      {1500, 2100, 189, 0, 2},
      {1500, 2100, 0, 0, 8},      // nothing wanted: full size
      {100, 100, 400, 400, 8},    // larger than the image: full size
      {400, 300, 100, 100, 3},    // 150 x 113
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " for " << c.minW << "x" << c.minH);
    EXPECT_EQ(jpegScaleNumerator(c.w, c.h, c.minW, c.minH), c.numerator);
  }
  // At n = 3, 400x300 decodes to 150x113, the first scale tall enough for 100.
  const std::string file = encodeJpeg(testPicture(400, 300));
  JpegHeader header;
  auto scaled = decodeJpeg(file, {.minWidth = 100, .minHeight = 100}, &header);
  ASSERT_TRUE(scaled);
  EXPECT_EQ(scaled->width(), 150);
  EXPECT_EQ(scaled->height(), 113);
  EXPECT_EQ(header.width, 400);  // the header keeps the full size
  EXPECT_EQ(header.height, 300);
  // The scaled decode shows the same picture as a full decode scaled down.
  auto full = decodeJpeg(file);
  ASSERT_TRUE(full);
  // The reference is the full decode averaged down with stretched; the wider margin allows for the
  // fast transform used at reduced scales.
  EXPECT_LT(meanDifference(*scaled, full->stretched(150, 113)), 6.0);
}

// A grey progressive file with far more scans than any real file has: the DC
// scan, then each AC coefficient alone in nine successive-approximation steps.
std::string manyScanFile() {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr jerr{};
  // This uses the library's default error manager, so any error here would end the whole test
  // process.
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &out, &size);
  cinfo.image_width = 16;
  cinfo.image_height = 16;
  cinfo.input_components = 1;
  cinfo.in_color_space = JCS_GRAYSCALE;
  jpeg_set_defaults(&cinfo);
  std::vector<jpeg_scan_info> scans;
  scans.push_back({1, {0}, 0, 0, 0, 0});
  for (int k = 1; k < 64; ++k) {
    scans.push_back({1, {0}, k, k, 0, 8});
    for (int al = 7; al >= 0; --al) scans.push_back({1, {0}, k, k, al + 1, al});
  }
  cinfo.scan_info = scans.data();
  cinfo.num_scans = static_cast<int>(scans.size());
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<JSAMPLE> row(16);
  for (int y = 0; y < 16; ++y) {
    // Values run from 0 to 255, so the image has detail in every coefficient.
    for (int x = 0; x < 16; ++x) row[x] = static_cast<JSAMPLE>(x * 16 + y);
    JSAMPROW p = row.data();
    jpeg_write_scanlines(&cinfo, &p, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::string file(reinterpret_cast<char*>(out), size);
  // The library allocated the buffer; it is freed once its bytes are copied.
  std::free(out);
  return file;
}

TEST(JpegTest, RefusesBrokenAndHostileFiles) {
  const std::string good = encodeJpeg(testPicture(64, 48));
  // Cutting at three quarters of a 256x256 file lands inside the entropy-coded data, past the
  // header.
  const std::string big = encodeJpeg(testPicture(256, 256));
  // The start-of-frame marker holds the height and width at offsets 5 and 7.
  std::string huge = good;
  // encodeJpeg writes a baseline frame, whose marker is 0xFF 0xC0; both sides become 0xFF00 =
  // 65280.
  const std::size_t sof = huge.find("\xFF\xC0");
  ASSERT_NE(sof, std::string::npos);
  huge[sof + 5] = huge[sof + 7] = '\xFF';
  huge[sof + 6] = huge[sof + 8] = '\x00';

  struct Case {
    const char* name;
    std::string data;
    JpegDecodeOptions options;
    const char* reason = "";  // part of the error text
  };
  const std::vector<Case> cases = {
      {"empty", "", {}},
      {"not a JPEG", "GIF89a and then some bytes", {}},
      {"only the start marker", good.substr(0, 2), {}},
      {"cut in the header", good.substr(0, 100), {}},
      {"cut in the picture", big.substr(0, big.size() * 3 / 4), {}, "truncated"},
      {"65280 x 65280", huge, {}, "too large"},
      {"above the caller's limit", good, {.maxPixels = 64 * 48 - 1}, "too large"},
      {"too many scans", manyScanFile(), {}, "too many scans"},
  };
  // An empty reason is found at position 0 of any text, so those cases check only that decoding
  // fails with some message.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_FALSE(decodeJpeg(c.data, c.options, nullptr, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
  // Damage inside the entropy-coded data still decodes to a picture of the
  // right size (the library resynchronises) or fails cleanly; never crashes.
  for (std::size_t at = good.size() / 2; at < good.size() - 2; at += 37) {
    std::string damaged = good;
    damaged[at] = static_cast<char>(damaged[at] ^ 0x5A);
    auto result = decodeJpeg(damaged);
    if (result) {
      EXPECT_EQ(result->width(), 64);
    }
  }
}

}  // namespace
}  // namespace catalog::sys
