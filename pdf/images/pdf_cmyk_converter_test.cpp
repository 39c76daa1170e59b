#include "pdf/images/pdf_cmyk_converter.h"

#include <gtest/gtest.h>

#include <random>

namespace pdf {
namespace {

// The table conversion gives the colour manager's own result (within one
// step of rounding) for both of its CMYK conversions.
TEST(CMYKConverter, MatchesTheColourManager) {
  for (bool fixedGamma : {true, false}) {
    TPDFSimpleColorManager manager;
    manager.SetFixedGamma(fixedGamma);
    const TPDFCMYKConverter converter(manager);
    std::mt19937 random(7);
    int exact = 0;
    for (int i = 0; i < 20000; ++i) {
      uint8_t s[4];
      for (uint8_t& v : s) v = uint8_t(i < 16 ? ((i >> (&v - s)) & 1) * 255 : random() & 0xFF);
      TPDFCMYKColor in{s[0] / 255.0, s[1] / 255.0, s[2] / 255.0, s[3] / 255.0};
      TPDFRGBColor rgb = manager.CMYK2RGB(in);
      const TColor expected = manager.RGB2Color(rgb);
      const TColor got = converter.ToColor(s[0], s[1], s[2], s[3]);
      for (int ch = 0; ch < 24; ch += 8)
        ASSERT_LE(std::abs(int((got >> ch) & 0xFF) - int((expected >> ch) & 0xFF)), 1) << i;
      exact += got == expected;
    }
    EXPECT_GT(exact, 19900);
  }
}

// A manager whose black is not linear: converted through the per-black tables.
class TSquaredBlackManager : public TPDFSimpleColorManager {
 public:
  TPDFRGBColor CMYK2RGB(TPDFCMYKColor& C) override {
    const double k = (1 - C.Black) * (1 - C.Black);
    return {(1 - C.Cyan) * k, (1 - C.Magenta) * k, (1 - C.Yellow) * (1 - C.Cyan * 0.5) * k};
  }
};

TEST(CMYKConverter, OtherManagersThroughTables) {
  TSquaredBlackManager manager;
  const TPDFCMYKConverter converter(manager);
  std::mt19937 random(3);
  for (int i = 0; i < 5000; ++i) {
    const uint8_t c = random() & 0xFF, m = random() & 0xFF, y = random() & 0xFF, k = random() & 0xFF;
    TPDFCMYKColor in{c / 255.0, m / 255.0, y / 255.0, k / 255.0};
    TPDFRGBColor rgb = manager.CMYK2RGB(in);
    const TColor expected = manager.RGB2Color(rgb), got = converter.ToColor(c, m, y, k);
    for (int ch = 0; ch < 24; ch += 8)
      ASSERT_LE(std::abs(int((got >> ch) & 0xFF) - int((expected >> ch) & 0xFF)), 1) << i;
  }
}

TEST(CMYKConverter, InvertedBytesAndRows) {
  TPDFSimpleColorManager manager;
  const TPDFCMYKConverter converter(manager);
  const uint8_t row[8] = {0, 0, 0, 0, 255, 255, 255, 255};
  uint8_t plain[6], inverted[6];
  converter.ToBGR(row, plain, 2);
  converter.ToBGR(row, inverted, 2, true);
  EXPECT_EQ(plain[0], 255);  // no ink: white
  EXPECT_EQ(inverted[3], 255);
  EXPECT_EQ(plain[3], inverted[0]);
}

}  // namespace
}  // namespace pdf
