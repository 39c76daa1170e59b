#include "pdf/images/jpx/jpeg2000_bitmap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "pdf/images/jpx/jpx_test_util.h"

namespace pdf {
namespace {

using testing::TJpxComponent;
using testing::TJpxSpec;

std::span<const uint8_t> Bytes(const std::string& s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

TJpeg2000Bitmap Load(const std::string& file, bool cmyk = false) {
  TJpeg2000Bitmap bmp;
  bmp.SetCMYK(cmyk);
  bmp.LoadFromBytes(Bytes(file));
  return bmp;
}

// 8-bit files decode to opj_decompress's PNM output exactly; deeper ones to
// within one level after scaling.
TEST(Jpeg2000Bitmap, MatchesOpjDecompress) {
  struct TCase {
    int Comps, Prec;
    OPJ_COLOR_SPACE Space;
    bool JP2;
  } cases[] = {{3, 8, OPJ_CLRSPC_SRGB, false}, {3, 8, OPJ_CLRSPC_SRGB, true}, {1, 8, OPJ_CLRSPC_GRAY, true},
               {1, 12, OPJ_CLRSPC_GRAY, false}, {3, 16, OPJ_CLRSPC_SRGB, true}, {1, 4, OPJ_CLRSPC_GRAY, true}};
  for (const auto& c : cases) {
    TJpxSpec spec{37, 29, std::vector<TJpxComponent>(size_t(c.Comps), TJpxComponent{c.Prec}), c.Space, c.JP2};
    const std::string file = testing::EncodeJpx(spec, testing::TestSamples(spec));
    ASSERT_FALSE(file.empty());
    const testing::TPnm oracle = testing::OpjDecompress(file, c.JP2);
    if (oracle.Channels == 0) GTEST_SKIP() << "opj_decompress is not available";
    SCOPED_TRACE(std::to_string(c.Comps) + " components, " + std::to_string(c.Prec) + " bits");
    const TJpeg2000Bitmap bmp = Load(file);
    ASSERT_EQ(bmp.Width(), oracle.Width);
    ASSERT_EQ(bmp.Height(), oracle.Height);
    ASSERT_EQ(oracle.Channels, c.Comps);
    int worst = 0;
    for (int y = 0; y < bmp.Height(); ++y)
      for (int x = 0; x < bmp.Width(); ++x)
        for (int ch = 0; ch < c.Comps; ++ch) {
          const int ours = c.Comps == 3 ? bmp.ScanLine(y)[x * 3 + 2 - ch] : bmp.ScanLine(y)[x];
          const int v = oracle.Samples[(size_t(y) * size_t(bmp.Width()) + size_t(x)) * size_t(c.Comps) + size_t(ch)];
          const int expected = int(std::lround(v * 255.0 / oracle.MaxValue));
          worst = std::max(worst, std::abs(ours - expected));
        }
    EXPECT_LE(worst, c.Prec == 8 ? 0 : 1);
  }
}

// The edge cases of the component mapping, against the samples coded.
TEST(Jpeg2000Bitmap, ComponentMapping) {
  {  // 12-bit grey: 4095 -> 255, 2048 -> 127; signed 8-bit: -128 -> 0
    TJpxSpec spec{4, 1, {{12}}, OPJ_CLRSPC_GRAY, false};
    const TJpeg2000Bitmap bmp = Load(testing::EncodeJpx(spec, {{4095, 2048, 0, 1}}));
    EXPECT_EQ(bmp.PixelFormat(), TPixelFormat::pf8bit);
    EXPECT_EQ(std::vector<uint8_t>(bmp.ScanLine(0), bmp.ScanLine(0) + 4), (std::vector<uint8_t>{255, 127, 0, 0}));
    TJpxSpec sgnd{3, 1, {{8, true}}, OPJ_CLRSPC_GRAY, true};
    const TJpeg2000Bitmap s = Load(testing::EncodeJpx(sgnd, {{-128, 0, 127}}));
    EXPECT_EQ(std::vector<uint8_t>(s.ScanLine(0), s.ScanLine(0) + 3), (std::vector<uint8_t>{0, 128, 255}));
  }
  {  // a raw codestream: component 0 on the red byte
    TJpxSpec spec{8, 6, {{8}, {8}, {8}}, OPJ_CLRSPC_SRGB, false};
    const auto samples = testing::TestSamples(spec);
    const TJpeg2000Bitmap bmp = Load(testing::EncodeJpx(spec, samples));
    EXPECT_EQ(bmp.PixelFormat(), TPixelFormat::pf24bit);
    for (int i = 0; i < 48; ++i)
      for (int c = 0; c < 3; ++c) ASSERT_EQ(bmp.ScanLine(i / 8)[(i % 8) * 3 + 2 - c], samples[size_t(c)][size_t(i)]);
  }
  {  // four components: RGB with opacity, or raw K, Y, M, C bytes
    TJpxSpec rgba{5, 4, {{8}, {8}, {8}, {8, false, 1, 1, true}}, OPJ_CLRSPC_SRGB, true};
    const auto samples = testing::TestSamples(rgba);
    const TJpeg2000Bitmap bmp = Load(testing::EncodeJpx(rgba, samples));
    EXPECT_EQ(bmp.PixelFormat(), TPixelFormat::pf32bit);
    EXPECT_EQ(bmp.AlphaFormat(), TAlphaFormat::afDefined);
    TJpxSpec cmyk{5, 4, {{8}, {8}, {8}, {8}}, OPJ_CLRSPC_CMYK, true};
    const TJpeg2000Bitmap raw = Load(testing::EncodeJpx(cmyk, samples), true);
    EXPECT_EQ(raw.AlphaFormat(), TAlphaFormat::afIgnored);
    for (int i = 0; i < 20; ++i) {
      const uint8_t* p = bmp.ScanLine(i / 5) + (i % 5) * 4;
      const uint8_t* q = raw.ScanLine(i / 5) + (i % 5) * 4;
      for (int c = 0; c < 4; ++c) {
        ASSERT_EQ(p[c], samples[size_t(c == 3 ? 3 : 2 - c)][size_t(i)]) << "B, G, R, A";
        ASSERT_EQ(q[c], samples[size_t(3 - c)][size_t(i)]) << "K, Y, M, C";
      }
    }
  }
  {  // grey with opacity: an 8-bit bitmap of the grey component
    TJpxSpec spec{6, 2, {{8}, {8, false, 1, 1, true}}, OPJ_CLRSPC_GRAY, true};
    const auto samples = testing::TestSamples(spec);
    const TJpeg2000Bitmap bmp = Load(testing::EncodeJpx(spec, samples));
    EXPECT_EQ(bmp.PixelFormat(), TPixelFormat::pf8bit);
    for (int i = 0; i < 12; ++i) ASSERT_EQ(bmp.ScanLine(i / 6)[i % 6], samples[0][size_t(i)]);
  }
  {  // chroma subsampled by 2: 2 x 2 blocks; sYCC converted to RGB
    TJpxSpec spec{7, 5, {{8}, {8, false, 2, 2}, {8, false, 2, 2}}, OPJ_CLRSPC_SYCC, true};
    const auto samples = testing::TestSamples(spec);
    const TJpeg2000Bitmap bmp = Load(testing::EncodeJpx(spec, samples));
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 7; ++x) {
        const double Y = samples[0][size_t(y * 7 + x)];
        const double cb = samples[1][size_t(y / 2 * 4 + x / 2)] - 128.0;
        const double cr = samples[2][size_t(y / 2 * 4 + x / 2)] - 128.0;
        auto clamp = [](double v) { return int(std::clamp(std::nearbyint(v), 0.0, 255.0)); };
        const uint8_t* p = bmp.ScanLine(y) + x * 3;
        ASSERT_EQ(p[2], clamp(Y + 1.402 * cr)) << x << "," << y;
        ASSERT_EQ(p[1], clamp(Y - 0.34414 * cb - 0.71414 * cr));
        ASSERT_EQ(p[0], clamp(Y + 1.772 * cb));
      }
  }
}

// Data that are no JPEG 2000, sizes beyond the limits, broken and truncated
// codestreams.
TEST(Jpeg2000Bitmap, BadData) {
  auto error = [](const std::string& data) {
    try {
      Load(data);
    } catch (const EJpeg2000Error& e) {
      return std::string(e.what());
    }
    return std::string();
  };
  EXPECT_EQ(error("GIF89a\x01\x00\x01\x00"), "Unknown JPEG 2000 file type");
  EXPECT_EQ(error(std::string("\xFF\x4F\xFF\x51", 4)), "Unknown JPEG 2000 file type");

  TJpxSpec spec{16, 16, {{8}}, OPJ_CLRSPC_GRAY, false};
  const std::string good = testing::EncodeJpx(spec, testing::TestSamples(spec));
  auto patch = [&](size_t at, uint32_t value, int bytes = 4) {
    std::string s = good;
    for (int i = 0; i < bytes; ++i) s[at + size_t(i)] = char(value >> (8 * (bytes - 1 - i)));
    return s;
  };
  EXPECT_EQ(error(patch(8, 70000)), "JPEG 2000 image too large") << "width";
  std::string big = patch(8, 20000);
  big.replace(12, 4, std::string("\x00\x00\x4E\x20", 4));  // 20000 x 20000 > the sample limit
  big.replace(24, 8, std::string("\x00\x00\x4E\x20\x00\x00\x4E\x20", 8));
  EXPECT_EQ(error(big), "JPEG 2000 image too large") << "samples";
  std::string tiles = patch(24, 1);  // 1 x 1 tiles
  tiles.replace(28, 4, std::string("\x00\x00\x00\x01", 4));
  tiles.replace(8, 8, std::string("\x00\x00\x10\x00\x00\x00\x10\x00", 8));
  EXPECT_EQ(error(tiles), "JPEG 2000 image too large") << "tiles";
  EXPECT_EQ(error(patch(40, 65, 2)), "JPEG 2000 image too large") << "components";

  // Broken and truncated data never throw; what OpenJPEG cannot decode is
  // a 1 x 1 bitmap with pixel 0.
  std::string broken = good;
  for (size_t i = 60; i < broken.size(); ++i) broken[i] = char(i * 7);
  for (const std::string& data : {broken, good.substr(0, good.size() / 2), good.substr(0, 50)}) {
    const TJpeg2000Bitmap bmp = Load(data);
    EXPECT_EQ(bmp.Width(), bmp.LastDecodeFailed() ? 1 : 16);
    if (bmp.LastDecodeFailed()) {
      EXPECT_EQ(bmp.PixelFormat(), TPixelFormat::pf8bit);
      EXPECT_EQ(bmp.ScanLine(0)[0], 0);
    }
  }
  EXPECT_TRUE(Load(good.substr(0, 50)).LastDecodeFailed());
  // A truncated codestream gives what it holds.
  EXPECT_FALSE(Load(good.substr(0, good.size() * 3 / 4)).LastDecodeFailed());
}

TEST(Jpeg2000Bitmap, StreamStandsAfterTheCodestream) {
  TJpxSpec spec{9, 9, {{8}}, OPJ_CLRSPC_GRAY, false};
  const std::string file = testing::EncodeJpx(spec, testing::TestSamples(spec));
  TMemoryStream stream("xx" + file + "tail");
  stream.SetPosition(2);
  TJpeg2000Bitmap bmp;
  bmp.LoadFromStream(stream);
  EXPECT_EQ(bmp.Width(), 9);
  EXPECT_EQ(stream.GetPosition(), int64_t(2 + file.size()));
}

// Saving: lossless files decode to the same pixels (opacity included), small
// ones too; lossy ones come close.
// Drawn smaller, an image drops the resolution levels its codestream has
// and no more; one with a single level (no wavelet decomposition) is
// decoded whole. OpenJPEG keeps a factor it refused, so the decode would
// otherwise run with one the codestream cannot give.
TEST(Jpeg2000Bitmap, AReductionBeyondTheLevelsDecodesWhatThereIs) {
  const struct {
    int Width, Height, Reduction;  // 1 x 1 is written with one level, 3 x 2 with two
    int AppliedLevels, DecodedWidth, DecodedHeight;
  } cases[] = {
      {1, 1, 1, 0, 1, 1},
      {1, 1, 10, 0, 1, 1},
      {3, 2, 1, 1, 2, 1},
      {3, 2, 5, 1, 2, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Width) + " x " + std::to_string(c.Height) + " reduced by " +
                 std::to_string(c.Reduction));
    TJpeg2000Bitmap source;
    source.SetLosslessCompression(true);
    static_cast<TBitmap&>(source) = TBitmap(c.Width, c.Height, TPixelFormat::pf24bit);
    for (int y = 0; y < c.Height; ++y)
      for (size_t i = 0; i < source.Stride(); ++i) source.ScanLine(y)[i] = uint8_t(40 + y * 50 + i * 9);
    const std::string file = source.SaveToBytes();
    TJpeg2000Bitmap bmp;
    bmp.SetReduction(c.Reduction);
    bmp.LoadFromBytes(Bytes(file));
    EXPECT_EQ(bmp.ReductionApplied(), c.AppliedLevels);
    ASSERT_EQ(bmp.Width(), c.DecodedWidth);
    ASSERT_EQ(bmp.Height(), c.DecodedHeight);
    if (c.AppliedLevels == 0) {
      EXPECT_EQ(bmp.GetPixel(0, 0), source.GetPixel(0, 0));
    }
  }
}

TEST(Jpeg2000Bitmap, SaveAndLoadBack) {
  for (const auto& [w, h] : {std::pair{1, 1}, std::pair{3, 2}, std::pair{40, 30}}) {
    for (TPixelFormat format : {TPixelFormat::pf24bit, TPixelFormat::pf32bit, TPixelFormat::pf8bit}) {
      TJpeg2000Bitmap bmp;
      bmp.SetLosslessCompression(true);
      static_cast<TBitmap&>(bmp) = TBitmap(w, h, format);
      for (int y = 0; y < h; ++y)
        for (size_t i = 0; i < bmp.Stride(); ++i) bmp.ScanLine(y)[i] = uint8_t(y * 31 + i * 7);
      TMemoryStream stream;
      bmp.SaveToStream(stream);
      stream.SetPosition(0);
      TJpeg2000Bitmap back;
      back.LoadFromStream(stream);
      ASSERT_EQ(back.Width(), w);
      ASSERT_EQ(back.Height(), h);
      TBitmap expected = bmp;
      if (format == TPixelFormat::pf8bit) expected.SetPixelFormat(TPixelFormat::pf24bit);
      ASSERT_EQ(back.PixelFormat(), expected.PixelFormat());
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) ASSERT_EQ(back.GetPixel(x, y), expected.GetPixel(x, y)) << x << "," << y;
      if (format == TPixelFormat::pf32bit) {
        EXPECT_EQ(back.AlphaFormat(), TAlphaFormat::afDefined);
        EXPECT_EQ(back.ScanLine(h - 1)[3], bmp.ScanLine(h - 1)[3]);
      }
    }
  }
  TJpeg2000Bitmap photo;
  static_cast<TBitmap&>(photo) = TBitmap(64, 64, TPixelFormat::pf24bit);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64 * 3; ++x) photo.ScanLine(y)[x] = uint8_t(x + y * 2);
  const std::string lossy = photo.SaveToBytes();
  EXPECT_LT(lossy.size(), 64u * 64 * 3 / 4);
  const TJpeg2000Bitmap back = Load(lossy);
  double error = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64 * 3; ++x) error += std::abs(back.ScanLine(y)[x] - photo.ScanLine(y)[x]);
  EXPECT_LT(error / (64 * 64 * 3), 4.0);
}

}  // namespace
}  // namespace pdf
