#include "pdf/fonts/truetype_parser.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "pdf/fonts/font_collection.h"
#include "pdf/fonts/font_program_loaders.h"
#include "pdf/fonts/system_truetype_rasterizer.h"
#include "pdf/fonts/truetype_rasterizer.h"

namespace pdf {
namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(TrueTypeParser, LoadsAnInstalledFont) {
  const std::string data = ReadFile("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf");
  if (data.empty()) GTEST_SKIP() << "Liberation Sans is not installed";
  TPDFTrueTypeParser parser;
  ASSERT_TRUE(parser.Load(data));
  EXPECT_EQ(parser.UnitsPerEm(), 2048);
  EXPECT_GT(parser.GlyphCount(), 200);
  EXPECT_GE(parser.Findcmap(3, 1), 0);
  EXPECT_GE(parser.HasPostName("A"), 0);
  EXPECT_FALSE(parser.HasCFFTable());
}

}  // namespace
}  // namespace pdf
