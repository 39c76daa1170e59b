#include "pdf/render/bmp_output.h"

#include <gtest/gtest.h>

#include <cstring>

#include "pdf/core/base/pdf_errors.h"
#include "pdf/core/objects/document_test_util.h"
#include "pdf/core/pdf_facade.h"
#include "pdf/render/page_render_entry.h"

namespace pdf {
namespace {

uint32_t U32(std::string_view b, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | uint8_t(b[at + size_t(i)]);
  return v;
}
uint16_t U16(std::string_view b, size_t at) { return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8); }

// A stream that refuses every write.
class RefusingStream : public TMemoryStream {
 public:
  int64_t Write(const void*, int64_t) override { return 0; }
};

class BMPOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterPageRenderer();
    TMemoryStream pdf(testing::PagesPdf(2, "[0 0 612 792]").Build());
    ASSERT_EQ(engine.LoadFromStream(pdf, u""), 1);
  }
  TVelcaniPDFLibrary1311 engine;
};

TEST_F(BMPOutput, HeaderFieldsOfAPage) {
  TMemoryStream target;
  ASSERT_EQ(engine.RenderPageToStream(100, 1, 0, target), 1);
  const std::string_view b = target.Bytes();
  const uint32_t stride = (850 * 3 + 3) & ~3u;
  ASSERT_EQ(b.size(), 54 + stride * 1100);
  EXPECT_EQ(b.substr(0, 2), "BM");
  EXPECT_EQ(U32(b, 2), b.size());
  EXPECT_EQ(U32(b, 6), 0u);
  EXPECT_EQ(U32(b, 10), 54u);
  EXPECT_EQ(U32(b, 14), 40u);
  EXPECT_EQ(U32(b, 18), 850u);
  EXPECT_EQ(U32(b, 22), 1100u);
  EXPECT_EQ(U16(b, 26), 1);
  EXPECT_EQ(U16(b, 28), 24);
  EXPECT_EQ(U32(b, 30), 0u);
  EXPECT_EQ(U32(b, 34), stride * 1100);
  EXPECT_EQ(U32(b, 38), 3937u);
  EXPECT_EQ(U32(b, 42), 3937u);
  EXPECT_EQ(U32(b, 46), 0u);
  EXPECT_EQ(U32(b, 50), 0u);
  EXPECT_EQ(target.GetPosition(), 46);
  EXPECT_EQ(uint8_t(b[54]), 0xFF);  // white
}

TEST(BMPOutputAlone, ResolutionsAndPadding) {
  EXPECT_EQ(TPDFBMPOutput::PixelsPerMetre(72), 2834u);
  EXPECT_EQ(TPDFBMPOutput::PixelsPerMetre(96), 3779u);
  EXPECT_EQ(TPDFBMPOutput::PixelsPerMetre(150), 5905u);
  EXPECT_EQ(TPDFBMPOutput::PixelsPerMetre(-1), 0u);

  TBitmap bitmap(3, 2, TPixelFormat::pf32bit);
  bitmap.SetPixel(0, 0, 0x0000FF);  // red, upper left
  TMemoryStream target;
  std::string error;
  ASSERT_TRUE(TPDFBMPOutput::Write(bitmap, 72, target, error));
  const std::string_view b = target.Bytes();
  ASSERT_EQ(b.size(), 54u + 12 * 2);
  // The upper row is stored last; each row is padded to 12 bytes with zeros.
  EXPECT_EQ(std::string(b.substr(54 + 12, 3)), std::string("\x00\x00\xFF", 3));
  EXPECT_EQ(std::string(b.substr(54 + 9, 3)), std::string(3, '\0'));
}

TEST(BMPOutputAlone, EveryPixelOfEveryWidthInOrder) {
  // Widths around the padding cases; each pixel its own colour, the alpha
  // byte set, which must not leak into the next pixel or the padding.
  for (const int width : {1, 2, 3, 4, 5, 7, 8, 13}) {
    SCOPED_TRACE(width);
    TBitmap bitmap(width, 3, TPixelFormat::pf32bit);
    for (int y = 0; y < 3; ++y) {
      uint8_t* row = bitmap.ScanLine(y);
      for (int x = 0; x < width; ++x) {
        const uint8_t v = uint8_t(y * 64 + x * 4);
        row[4 * x] = v;
        row[4 * x + 1] = uint8_t(v + 1);
        row[4 * x + 2] = uint8_t(v + 2);
        row[4 * x + 3] = 0xEE;
      }
    }
    TMemoryStream target;
    std::string error;
    ASSERT_TRUE(TPDFBMPOutput::Write(bitmap, 72, target, error));
    const std::string_view b = target.Bytes();
    const size_t stride = (size_t(width) * 3 + 3) & ~size_t(3);
    ASSERT_EQ(b.size(), 54 + stride * 3);
    for (int y = 0; y < 3; ++y) {
      const std::string_view row = b.substr(54 + size_t(2 - y) * stride, stride);
      for (int x = 0; x < width; ++x) {
        const uint8_t v = uint8_t(y * 64 + x * 4);
        EXPECT_EQ(uint8_t(row[3 * size_t(x)]), v);
        EXPECT_EQ(uint8_t(row[3 * size_t(x) + 1]), uint8_t(v + 1));
        EXPECT_EQ(uint8_t(row[3 * size_t(x) + 2]), uint8_t(v + 2));
      }
      for (size_t pad = size_t(width) * 3; pad < stride; ++pad) EXPECT_EQ(row[pad], '\0');
    }
  }
}

TEST(BMPOutputAlone, ReleasingTheRowsWrittenGivesTheSameFile) {
  // Large enough for whole huge pages of rows to go back while writing.
  TBitmap bitmap(1500, 1200, TPixelFormat::pf32bit);
  for (int y = 0; y < bitmap.Height(); ++y) {
    uint8_t* row = bitmap.ScanLine(y);
    for (size_t i = 0; i < bitmap.Stride(); ++i) row[i] = uint8_t(i * 7 + size_t(y) * 13);
  }
  TMemoryStream kept, released;
  std::string error;
  ASSERT_TRUE(TPDFBMPOutput::Write(bitmap, 96, kept, error));
  ASSERT_TRUE(TPDFBMPOutput::WriteAndRelease(bitmap, 96, released, error));
  EXPECT_TRUE(kept.Bytes() == released.Bytes());
  EXPECT_EQ(released.GetPosition(), 46);
}

TEST_F(BMPOutput, AppendedBMPIsPatchedAtItsOwnStart) {
  TMemoryStream target;
  target.WriteBytes("0123456789");
  engine.FRenderScale = 0.5;
  ASSERT_EQ(engine.RenderPageToStream(144, 1, 0, target), 1);
  const std::string_view b = target.Bytes();
  EXPECT_EQ(b.substr(0, 12), "0123456789BM");
  EXPECT_EQ(U32(b, 10 + 18), 612u);
  EXPECT_EQ(U32(b, 10 + 38), 2834u);
  EXPECT_EQ(U32(b, 10 + 42), 2834u);
}

TEST_F(BMPOutput, AFailedSaveIsReported) {
  RefusingStream target;
  EXPECT_EQ(engine.RenderPageToStream(72, 1, 0, target), 0);
  EXPECT_NE(engine.FLastRenderError.find("Error writing the page bitmap"), std::string::npos);
  EXPECT_EQ(engine.SelectedPage(), 1);
}

}  // namespace
}  // namespace pdf
