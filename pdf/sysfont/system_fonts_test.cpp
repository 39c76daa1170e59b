#include "pdf/sysfont/system_fonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace pdf::sysfont {
namespace {

const std::string kFontsConf = std::string(QUENDRAL_SOURCE_DIR) + "/pdf/sysfont/fonts.conf";

std::string RunCommand(const std::string& command) {
  std::string out;
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  std::array<char, 256> buffer{};
  while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) out += buffer.data();
  pclose(pipe);
  return out;
}

bool HaveFcMatch() { return std::system("command -v fc-match >/dev/null 2>&1") == 0; }

struct AliasCase {
  const char* windows_family;
  const char* installed_family;
};

// The metric twins and symbol fonts from the Debian font packages the
// project installs.
constexpr AliasCase kMetricAliases[] = {
    {"Arial", "Liberation Sans"},
    {"Times New Roman", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
    {"Calibri", "Carlito"},
    {"Arial Narrow", "Nimbus Sans Narrow"},
    {"Symbol", "Standard Symbols PS"},
    // Wine's symbol fonts of the same codes, from a folder the
    // configuration adds.
    {"Wingdings", "Wingdings"},
    {"Webdings", "Webdings"},
};

TEST(SystemFontsConf, FcMatchWithProjectConfigResolvesWindowsFamilies) {
  if (!HaveFcMatch()) GTEST_SKIP() << "fc-match is not installed";
  for (const auto& alias : kMetricAliases) {
    const std::string out = RunCommand("FONTCONFIG_FILE='" + kFontsConf + "' fc-match -f '%{family[0]}' '" +
                                       alias.windows_family + "'");
    EXPECT_EQ(out, alias.installed_family) << alias.windows_family;
  }
}

TEST(SystemFontsConf, BuiltinTextIsTheProjectFile) {
  std::ifstream in(kFontsConf);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(BuiltinFontsConf(), text);
}

TEST(SystemFontCatalog, FindsMetricTwinsWithStyleAsSfnt) {
  auto& catalog = SystemFontCatalog::Instance();
  ASSERT_TRUE(catalog.Usable());
  for (const auto& alias : kMetricAliases) {
    auto found = catalog.Find({alias.windows_family});
    ASSERT_TRUE(found) << alias.windows_family;
    EXPECT_EQ(found->family, alias.installed_family);
    EXPECT_TRUE(found->sfnt) << found->file;
    EXPECT_TRUE(std::filesystem::exists(found->file));
  }
  auto bold_italic = catalog.Find({"Arial", true, true});
  ASSERT_TRUE(bold_italic);
  EXPECT_EQ(bold_italic->style, "Bold Italic");
  EXPECT_TRUE(bold_italic->truetype_outlines);

  // The URW fonts come as Type 1 and OpenType; only the OpenType one is offered.
  auto narrow = catalog.Find({"Arial Narrow", true, false});
  ASSERT_TRUE(narrow);
  EXPECT_EQ(std::filesystem::path(narrow->file).extension(), ".otf");
  EXPECT_FALSE(narrow->truetype_outlines);

  // An unknown family still finds a font (fontconfig's fallback).
  auto unknown = catalog.Find({"No Such Family 123"});
  ASSERT_TRUE(unknown);
  EXPECT_TRUE(unknown->sfnt);
}

TEST(SystemFontCatalog, FindForCharacterSkipsFontsWithoutTheCharacter) {
  auto& catalog = SystemFontCatalog::Instance();
  auto found = catalog.FindForCharacter({"Arial"}, U'A');
  ASSERT_TRUE(found);
  EXPECT_EQ(found->family, "Liberation Sans");
  // A Devanagari letter is not in Liberation Sans; another font may have it.
  auto other = catalog.FindForCharacter({"Arial"}, U'\u0915');
  if (other) {
    EXPECT_NE(other->family, "Liberation Sans");
  }
}

TEST(SystemFontCatalog, FamiliesAreSortedUniqueAndIncludeMappedWindowsNames) {
  auto& catalog = SystemFontCatalog::Instance();
  EXPECT_TRUE(catalog.HasFamily("Arial"));
  EXPECT_TRUE(catalog.HasFamily("liberation sans"));
  EXPECT_FALSE(catalog.HasFamily("No Such Family 123"));
  EXPECT_FALSE(catalog.HasFamily(""));

  const auto families = catalog.Families(kDefaultCharset);
  ASSERT_FALSE(families.empty());
  for (const char* name : {"Arial", "Courier New", "Times New Roman", "Liberation Sans", "DejaVu Sans"}) {
    EXPECT_NE(std::find(families.begin(), families.end(), name), families.end()) << name;
  }
  auto lower = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  for (size_t i = 1; i < families.size(); ++i) {
    EXPECT_LT(lower(families[i - 1]), lower(families[i])) << families[i - 1] << " / " << families[i];
  }
  for (const auto& name : families) EXPECT_NE(name.front(), '@');
  // The ANSI charset lists the same families as the default one.
  EXPECT_EQ(catalog.Families(kAnsiCharset), families);

  const auto code_page = catalog.FamiliesInCodePage(kDefaultCharset);
  EXPECT_NE(std::find(code_page.begin(), code_page.end(), "Arial"), code_page.end());
  for (const auto& name : code_page) EXPECT_LE(name.size(), 31u);
}

TEST(SystemFontCatalog, JapaneseCharsetListsOnlyFontsForTheLanguage) {
  auto& catalog = SystemFontCatalog::Instance();
  const auto families = catalog.Families(kShiftJisCharset);
  EXPECT_EQ(std::find(families.begin(), families.end(), "Liberation Sans"), families.end());
  if (families.empty()) GTEST_SKIP() << "no Japanese font installed";
  EXPECT_NE(std::find(families.begin(), families.end(), "MS Mincho"), families.end());
  EXPECT_EQ(LanguageForCharset(kShiftJisCharset), "ja");
  EXPECT_EQ(LanguageForCharset(kDefaultCharset), "");
}

TEST(SystemFontCatalog, UnusableConfigurationFindsNothing) {
  SystemFontCatalog broken("<fontconfig><this is not xml");
  EXPECT_FALSE(broken.Usable());
  EXPECT_FALSE(broken.Find({"Arial"}));
  EXPECT_TRUE(broken.Families(kDefaultCharset).empty());
}

FontLocation At(const std::string& file, int index) {
  FontLocation location;
  location.file = file;
  location.index = index;
  return location;
}

class ReadFontFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("quendral-sysfont-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            std::to_string(reinterpret_cast<uintptr_t>(this)));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string Write(const std::string& name, const std::string& bytes) {
    const auto path = dir_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }

  std::filesystem::path dir_;
};

TEST_F(ReadFontFileTest, CollectionOffsetsAndBounds) {
  // 'ttcf', version 1.0, two fonts at offsets 20 and 32, then filler.
  std::string ttc("ttcf\x00\x01\x00\x00\x00\x00\x00\x02\x00\x00\x00\x14\x00\x00\x00\x20", 20);
  ttc += std::string(40, 'x');
  const std::string path = Write("pair.ttc", ttc);

  auto first = ReadFontFile(At(path, 0));
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->collection);
  EXPECT_EQ(first->face_offset, 20u);
  EXPECT_EQ(first->bytes.size(), ttc.size());
  auto second = ReadFontFile(At(path, 1));
  ASSERT_TRUE(second);
  EXPECT_EQ(second->face_offset, 32u);
  EXPECT_FALSE(ReadFontFile(At(path, 2)));                 // no third font
  EXPECT_FALSE(ReadFontFile(At(path, 0), /*max_bytes=*/10));  // too large

  // An offset past the end of the file is refused.
  std::string bad("ttcf\x00\x01\x00\x00\x00\x00\x00\x01\x7F\x00\x00\x00", 16);
  EXPECT_FALSE(ReadFontFile(At(Write("bad.ttc", bad), 0)));

  auto plain = ReadFontFile(At(Write("plain.ttf", std::string("\x00\x01\x00\x00rest", 8)), 0));
  ASSERT_TRUE(plain);
  EXPECT_FALSE(plain->collection);
  EXPECT_EQ(plain->face_offset, 0u);
  EXPECT_FALSE(ReadFontFile(At((dir_ / "missing.ttf").string(), 0)));
}

}  // namespace
}  // namespace pdf::sysfont
