#include "pdf/core/base/pdf_file_helpers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace pdf {
namespace {

TEST(FileHelpersTest, ExtractNameAndPath) {
  struct Case {
    std::u16string name, file, path;
  } cases[] = {
      {u"/a/b/c.pdf", u"c.pdf", u"/a/b/"}, {u"c.pdf", u"c.pdf", u""}, {u"", u"", u""},
      {u"/a/b/", u"", u"/a/b/"},           {u"a\\b.pdf", u"b.pdf", u"a\\"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WideExtractFileName(c.name), c.file);
    EXPECT_EQ(WideExtractFilePath(c.name), c.path);
  }
}

TEST(FileHelpersTest, NativeFileNameIsUtf8) {
  EXPECT_EQ(NativeFileName(u"\u00e4\u20ac\U0001F600"), "\xc3\xa4\xe2\x82\xac\xf0\x9f\x98\x80");
  const std::u16string lone{u'a', char16_t(0xD800), u'b'};
  EXPECT_EQ(NativeFileName(lone), "a\xef\xbf\xbd" "b");
}

TEST(FileHelpersTest, ExistsAndDelete) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("quendral_file_helpers_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto file = dir / "B\xc3\xa4r.pdf";
  std::ofstream(file) << "x";
  const std::u16string wideFile = (dir / u"B\u00e4r.pdf").u16string();
  const std::u16string wideDir = dir.u16string();
  EXPECT_TRUE(WideFileExists(wideFile));
  EXPECT_FALSE(WideFileExists(wideDir));  // folders do not count
  EXPECT_FALSE(WideFileExists((dir / "*.pdf").u16string()));  // no wildcards
  EXPECT_TRUE(WideDeleteFile(wideFile));
  EXPECT_FALSE(WideFileExists(wideFile));
  EXPECT_FALSE(WideDeleteFile(wideFile));
  std::filesystem::remove_all(dir);
}

TEST(FileHelpersTest, TempFolderEndsWithSlash) {
  const std::u16string folder = GetTempFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), u'/');
}

}  // namespace
}  // namespace pdf
