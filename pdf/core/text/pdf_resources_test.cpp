/*
 * Checks the compiled resource pack: every documented number can be found and inflated, a few
 * resources hold known content, and numbers just outside each range are neither found nor
 * loadable.
 */
#include "pdf/core/text/pdf_resources.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace pdf {
namespace {

TEST(EngineResourcesTest, EveryResourceInflates) {
  std::vector<int> numbers;
  // Adding 1 through 165 to 11000 gives 11001 through 11165, the CMap programs.
  for (int k = 1; k <= 165; ++k) numbers.push_back(11000 + k);
  for (int cp : {932, 936, 949, 950}) numbers.push_back(11000 + cp);
  numbers.push_back(15902);
  numbers.push_back(15903);
  for (int n : numbers) {
    EXPECT_FALSE(FindEngineResource(n).empty()) << n;
    EXPECT_FALSE(LoadEngineResource(n).empty()) << n;
  }
}

TEST(EngineResourcesTest, ContentOfKnownResources) {
  // A CMap program, the glyph list's fixed size, a TrueType font, and the
  // CID-to-Unicode table of Adobe-Japan1 (CID 1 is U+00A0 there, 34 is 'A').
  EXPECT_NE(LoadEngineResource(11001).find("/CMapName /78-EUC-H def"), std::string::npos);
  EXPECT_NE(LoadEngineResource(11165).find("/CMapName /WP-Symbol def"), std::string::npos);
  EXPECT_EQ(LoadEngineResource(15902).size(), 62992u);
  const std::string font = LoadEngineResource(15903);
  ASSERT_GE(font.size(), 12u);
  EXPECT_EQ(font.substr(0, 4), std::string("\0\1\0\0", 4));
  EXPECT_NE(font.find("glyf"), std::string::npos);
  const std::string japan = LoadEngineResource(11932);
  ASSERT_GE(japan.size(), 70u);
  // The table holds two bytes per CID, low byte first, so CID k is at bytes 2k and 2k+1: CID 1 at
  // 2-3 and CID 34 at 68-69.
  EXPECT_EQ(uint8_t(japan[2]) | uint8_t(japan[3]) << 8, 0x00A0);
  EXPECT_EQ(uint8_t(japan[68]) | uint8_t(japan[69]) << 8, 0x0041);
}

TEST(EngineResourcesTest, MissingNumbers) {
  // Each number is zero, negative, or one past or before a listed range, and must give both an
  // empty view and EResNotFound.
  for (int n : {0, -1, 11000, 11166, 11933, 15901, 15904}) {
    EXPECT_TRUE(FindEngineResource(n).empty()) << n;
    EXPECT_THROW(LoadEngineResource(n), EResNotFound) << n;
  }
}

}  // namespace
}  // namespace pdf
