/*
 * Tests the fallback readers through one helper that sets the folder, then the file, then loads.
 * The tests cover the result codes for a good file, a file with no name, a missing file, a missing
 * folder, a file holding only a comment, and a file that cannot be read. They check that the root
 * element must match the reader's kind and that the last lowercase fd path counts. They also check
 * how a fallback path from the file is matched to a folder on disk.
 */
#include "catalog/model/fallback.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <string>

#include "catalog/base/catalog_test_util.h"
#include "catalog/sys/unprivileged_child_test_util.h"

namespace catalog {
namespace {

using testing::TempFolder;

// Returns loadFromFile's code, so every case goes through the same order of calls: folder, then
// file, then load.
int load(TFallback& reader, const std::string& folder, const std::string& file) {
  reader.setDataBasePath(folder);
  reader.setDataBaseFile(file);
  return reader.loadFromFile();
}

TEST(FallbackTest, ResultCodes) {
  TempFolder tmp;
  tmp.write("ok.xml", "<mfallback><fd path=\"" + tmp.path("target") + "\"/></mfallback>");
  tmp.write("empty.xml", "<!-- nothing -->");
  tmp.mkdir("target");
  const struct {
    std::string folder, file;
    int expected;
  } cases[] = {
      {tmp.path(), "ok.xml", 0},
      {tmp.path(), "", -6},
      {tmp.path(), "missing.xml", 2},
      {tmp.path("nofolder/"), "missing.xml", 3},
      {tmp.path(), "empty.xml", -1},
  };
  // Each case gets a new reader, so nothing from an earlier load carries into the next
  // expectation.
  for (const auto& c : cases) {
    TMaterialienFallback reader;
    EXPECT_EQ(load(reader, c.folder, c.file), c.expected) << c.file;
  }
  // A file that exists but cannot be read, loaded where the modes bind
  // (root too).
  const std::string locked = tmp.write("locked.xml", "<mfallback/>");
  ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
  // The reader is built and loaded inside the child, so only strings in the report come back: the
  // result code and the loaded flag are turned into text.
  const testing::ChildRun run = testing::runUnprivileged([&](testing::ChildReport& report) {
    TMaterialienFallback reader;
    report["result"] = std::to_string(load(reader, tmp.path(), "locked.xml"));
    report["loaded"] = reader.dataLoaded() ? "yes" : "no";
  });
  ASSERT_TRUE(run.ran) << run.error;
  testing::ChildReport report = run.report;
  // An unreadable file gives -7 and leaves the reader not loaded.
  EXPECT_EQ(report["result"], "-7");
  EXPECT_EQ(report["loaded"], "no");
}

TEST(FallbackTest, RootDecidesAndLastPathCounts) {
  TempFolder tmp;
  tmp.mkdir("a");
  tmp.mkdir("b");
  // The root names the z kind, so a reader of another kind parses this file but does not take its
  // path.
  tmp.write("z.xml", "<zfallback><fd path=\"" + tmp.path("a") + "\"/></zfallback>");
  // The fd paths read in order are a, then b. The fd whose attribute is spelled "Path" is skipped
  // because the name is compared with exact case, and the x element is passed over, so b is the
  // last path and wins.
  tmp.write("two.xml", "<ppvfallback><fd path=\"" + tmp.path("a") + "\"/><x/><fd path=\"" + tmp.path("b") +
                           "\"/><fd Path=\"" + tmp.path("a") + "\"/></ppvfallback>");

  TMaterialienFallback wrongRoot;
  EXPECT_EQ(load(wrongRoot, tmp.path(), "z.xml"), 0);
  EXPECT_TRUE(wrongRoot.dataLoaded());
  // A wrong root still returns 0 and counts as loaded, yet the data is not valid, the reader is
  // empty and the path is empty.
  EXPECT_FALSE(wrongRoot.dataValid());
  EXPECT_TRUE(wrongRoot.empty());
  EXPECT_EQ(wrongRoot.fallbackPath32(), "");

  TZMaterialienFallback z;
  EXPECT_EQ(load(z, tmp.path(), "z.xml"), 0);
  EXPECT_FALSE(z.empty());
  // The returned path carries a trailing "/".
  EXPECT_EQ(z.fallbackPath32(), tmp.path("a") + "/");

  TPagePreviewFallback two;
  EXPECT_EQ(load(two, tmp.path(), "two.xml"), 0);
  EXPECT_EQ(two.fallbackPath32(), tmp.path("b") + "/");
}

TEST(FallbackTest, FallbackFolderResolution) {
  TempFolder tmp;
  tmp.mkdir("Data/Pages");
  // Only "Data/Pages" exists on disk, while the file spells it in lower case.
  tmp.write("abs.xml", "<mfallback><fd path=\"" + tmp.path("data/pages") + "\"/></mfallback>");
  tmp.write("rel.xml", "<mfallback><fd path=\"no/such/relative/\"/></mfallback>");
  tmp.write("win.xml", "<mfallback><fd path=\"" + tmp.path("data\\PAGES") + "\"/></mfallback>");

  TMaterialienFallback abs;
  ASSERT_EQ(load(abs, tmp.path(), "abs.xml"), 0);
  // The folder exists when names are compared without regard to case.
  EXPECT_EQ(abs.fallbackPath32(), tmp.path("data/pages") + "/");

  TMaterialienFallback win;
  ASSERT_EQ(load(win, tmp.path(), "win.xml"), 0);
  // The backslash comes back as "/", and the letter case is the one the file gave, not the one on
  // disk.
  EXPECT_EQ(win.fallbackPath32(), tmp.path("data/PAGES") + "/");

  TMaterialienFallback rel;
  ASSERT_EQ(load(rel, tmp.path(), "rel.xml"), 0);
  EXPECT_FALSE(rel.empty());
  // A relative path that names no folder still makes the reader non-empty, but the resolved
  // fallback path is empty.
  EXPECT_EQ(rel.fallbackPath32(), "");
}

}  // namespace
}  // namespace catalog
