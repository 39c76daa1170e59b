#include "ui/main/program_options.h"

#include <gtest/gtest.h>

#include <QDir>

#include "ui/platform/test_app.h"

namespace ui {
namespace {

TEST(ProgramOptionsTest, CollectsScanFoldersAndRejectsWhatItDoesNotKnow) {
  platform::testing::testApp();
  const QString cwd = QDir::currentPath();
  struct Case {
    QStringList args;
    QStringList folders;
    std::optional<int> exitCode;
  };
  const Case cases[] = {
      {{"quendral"}, {}, std::nullopt},
      {{"quendral", "--scan", "/data/products"}, {"/data/products"}, std::nullopt},
      {{"quendral", "--scan=/a/", "--scan", "/b/../c", "--scan", "/a"}, {"/a", "/c"}, std::nullopt},
      {{"quendral", "--scan", "rel"}, {cwd + "/rel"}, std::nullopt},
      {{"quendral", "--scan"}, {}, 2},
      {{"quendral", "--unknown"}, {}, 2},
      {{"quendral", "stray"}, {}, 2},
      {{"quendral", "--help"}, {}, 0},
      {{"quendral", "--version"}, {}, 0},
  };
  for (const Case& c : cases) {
    const ProgramOptions options = parseProgramOptions(c.args);
    EXPECT_EQ(options.scanFolders, c.folders) << c.args.join(' ').toStdString();
    EXPECT_EQ(options.exitCode, c.exitCode) << c.args.join(' ').toStdString();
    if (options.exitCode) {
      EXPECT_FALSE(options.message.isEmpty());
      EXPECT_EQ(options.messageIsError, *options.exitCode != 0);
    }
  }
  EXPECT_TRUE(parseProgramOptions({"quendral", "--help"}).message.contains("--scan"));
}

}  // namespace
}  // namespace ui
