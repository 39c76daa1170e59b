/*
 * Tests TLogger's two paths. Without a file name, every entry goes to the in-memory list
 * unchanged. With a file path and name, hints are appended to the file after a single byte-order
 * mark, while other levels stay in the list. An unwritable target loses the hint and reports
 * failure, and setFilePath turns a path into stored form.
 */
#include "catalog/base/logger.h"

#include <gtest/gtest.h>

#include <cctype>


#include "catalog/base/catalog_test_util.h"

namespace catalog {
namespace {

using testing::TempFolder;

// "Hint;lehrer;dd.mm.yyyy HH:MM:SS:zzz;<message>" CR LF.
bool matchesLine(const std::string& line, const std::string& message) {
  // The second field is the user set by setUser, which the file test sets to "lehrer".
  const std::string prefix = "Hint;lehrer;";
  const std::string suffix = ";" + message + "\r\n";
  if (!line.starts_with(prefix) || !line.ends_with(suffix)) return false;
  // The stamp is whatever lies between the prefix and the suffix, and it must have exactly the 23
  // characters of the pattern below.
  const std::string stamp = line.substr(prefix.size(), line.size() - prefix.size() - suffix.size());
  const std::string pattern = "99.99.9999 99:99:99:999";
  if (stamp.size() != pattern.size()) return false;
  for (std::size_t i = 0; i < stamp.size(); ++i) {
    // Each '9' in the pattern accepts any digit, and every other character must match exactly. The
    // unsigned char cast keeps isdigit defined for bytes above 127.
    if (pattern[i] == '9' ? !std::isdigit(static_cast<unsigned char>(stamp[i])) : stamp[i] != pattern[i]) return false;
  }
  return true;
}

TEST(LoggerTest, WithoutFileNameEveryLevelGoesToTheListUnchanged) {
  TLogger log;
  log.AddHint("DPIScaleX=96");
  log.AddLoggerEntry(TLoggerLevel::llErrorEntry, "Fehler; mit Semikolon");
  log.AddLoggerEntry(TLoggerLevel::llNoLogEntry, "");
  EXPECT_EQ(log.logMessages(), (std::vector<std::string>{"DPIScaleX=96", "Fehler; mit Semikolon", ""}));
  // No file name was set, so nothing was written and writeSuccess stays false.
  EXPECT_FALSE(log.writeSuccess());
}

TEST(LoggerTest, FileBranchWritesHintsAndKeepsOtherLevelsInTheList) {
  TempFolder dir;
  TLogger log;
  log.setFilePath(dir.path("logs"));
  // The folder is created before the first hint, so that write can succeed.
  std::filesystem::create_directories(dir.path("logs"));
  log.setFileName("qd.log");
  log.setUser("lehrer");
  log.AddHint("erste");
  // Checked right after the first hint was written to the file.
  EXPECT_TRUE(log.writeSuccess());
  log.AddLoggerEntry(TLoggerLevel::llWarningEntry, "bleibt im Speicher");
  log.AddHint("zweite");

  // Only the warning stays in memory, because both hints went to the file.
  EXPECT_EQ(log.logMessages(), std::vector<std::string>{"bleibt im Speicher"});
  const std::string text = testing::readFileBytes(dir.path("logs/qd.log"));
  ASSERT_TRUE(text.starts_with("\xEF\xBB\xBF"));
  // Two hints appended to the same file must give a single byte-order mark at its start.
  EXPECT_EQ(text.find("\xEF\xBB\xBF", 3), std::string::npos) << "only one byte-order mark";
  const std::string body = text.substr(3);
  // The split falls after the first CR LF: the first line holds "erste" and the rest holds
  // "zweite".
  const std::size_t split = body.find("\r\n") + 2;
  EXPECT_TRUE(matchesLine(body.substr(0, split), "erste")) << body;
  EXPECT_TRUE(matchesLine(body.substr(split), "zweite")) << body;
}

TEST(LoggerTest, UnwritableFileLosesTheMessageAndSaysSo) {
  TempFolder dir;
  // A regular file where the folder should be makes the log file impossible to create.
  dir.write("blocker", "a file, not a folder");
  TLogger log;
  log.setFilePath(dir.path("blocker"));
  log.setFileName("qd.log");
  log.AddHint("verloren");
  EXPECT_FALSE(log.writeSuccess());
  // A hint that fails to be written is not kept in the list either.
  EXPECT_TRUE(log.logMessages().empty());
}

TEST(LoggerTest, FilePathAcceptsTheStoredForm) {
  TLogger log;
  log.setFilePath("/var/log|x");
  // A '|' is read back as ':' and a trailing '/' is appended, while an empty path stays empty.
  EXPECT_EQ(log.filePath(), "/var/log:x/");
  log.setFilePath("");
  EXPECT_EQ(log.filePath(), "");
}

}  // namespace
}  // namespace catalog
