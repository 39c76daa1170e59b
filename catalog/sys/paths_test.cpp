#include "catalog/sys/paths.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "catalog/sys/unprivileged_child_test_util.h"

namespace catalog::sys {
namespace {

class TempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/catfs-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root = tmpl;
  }
  void TearDown() override { std::system(("rm -rf '" + root + "'").c_str()); }
  void touch(const std::string& rel, const std::string& text = "x") {
    const std::string full = root + "/" + rel;
    ASSERT_TRUE(forceDirectories(full.substr(0, full.rfind('/'))));
    std::ofstream(full) << text;
  }
  std::string root;
};

TEST(StoredPathTest, ConversionsBothWays) {
  EXPECT_EQ(XMLPathToPath("C|/Daten\\x/"), "C:/Daten/x/");
  EXPECT_EQ(PathToXMLPath("C:\\Daten\\x\\"), "C|/Daten/x/");
  EXPECT_EQ(PathToXMLPath("/home/a:b/"), "/home/a|b/");
  EXPECT_EQ(XMLPathToPath(PathToXMLPath("/home/a:b/c")), "/home/a:b/c");
  EXPECT_EQ(IncludeTrailingSlash("a/b"), "a/b/");
  EXPECT_EQ(IncludeTrailingSlash("a/b/"), "a/b/");
  EXPECT_EQ(IncludeTrailingSlash(""), "");
  EXPECT_EQ(joinPath("a/", "/b"), "a/b");
  EXPECT_EQ(joinPath("", "b"), "b");
}

TEST_F(TempDir, ResolveCaselessMatchesEachComponent) {
  touch("Thumbs/AB.JPG");
  touch("Data/Sub/file.xml");
  EXPECT_EQ(resolveCaseless(root + "/thumbs/ab.jpg"), root + "/Thumbs/AB.JPG");
  EXPECT_EQ(resolveCaseless(root + "\\THUMBS\\Ab.jpg"), root + "/Thumbs/AB.JPG");
  EXPECT_EQ(resolveCaseless(root + "/data/SUB/"), root + "/Data/Sub/");
  EXPECT_EQ(resolveCaseless(root + "/data/./sub/../SUB/File.XML"), root + "/Data/./Sub/../Sub/file.xml");
  EXPECT_EQ(resolveCaseless(root + "/Thumbs/AB.JPG"), root + "/Thumbs/AB.JPG");
  EXPECT_EQ(resolveCaseless(root + "/thumbs/missing.jpg"), std::nullopt);
  EXPECT_EQ(resolveCaseless(""), std::nullopt);
  EXPECT_TRUE(fileExists(root + "/THUMBS/ab.jpg"));
  EXPECT_FALSE(fileExists(root + "/THUMBS"));
  EXPECT_TRUE(directoryExists(root + "/thumbs"));
  // The exact name wins over a caseless one; among caseless ones the first in byte order.
  touch("Dup/a.txt");
  touch("Dup/A.TXT");
  EXPECT_EQ(resolveCaseless(root + "/dup/a.txt"), root + "/Dup/a.txt");
  EXPECT_EQ(resolveCaseless(root + "/dup/A.txt"), root + "/Dup/A.TXT");
}

// Folder listings are kept for caseless look-ups; a folder that changes is
// read again, also when its listing was kept.
TEST_F(TempDir, CaselessLookUpSeesFolderChanges) {
  touch("old/Alpha.txt");
  const std::string folder = root + "/old";
  const timespec longAgo[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, folder.c_str(), longAgo, 0), 0);
  EXPECT_EQ(resolveCaseless(folder + "/ALPHA.TXT"), folder + "/Alpha.txt");
  EXPECT_FALSE(resolveCaseless(folder + "/BETA.TXT"));  // the listing is kept now
  touch("old/Beta.txt");                                // changes the folder's time
  EXPECT_EQ(resolveCaseless(folder + "/BETA.TXT"), folder + "/Beta.txt");
  const timespec later[2] = {{1000000100, 0}, {1000000100, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, folder.c_str(), later, 0), 0);
  EXPECT_EQ(resolveCaseless(folder + "/BETA.TXT"), folder + "/Beta.txt");  // kept again
  ASSERT_EQ(::unlink((folder + "/Alpha.txt").c_str()), 0);
  ASSERT_EQ(::utimensat(AT_FDCWD, folder.c_str(), later, 0), 0);  // the kept listing still names Alpha
  EXPECT_FALSE(resolveCaseless(folder + "/ALPHA.TXT"));  // but what it names must exist
}

TEST_F(TempDir, ListsXmlFilesCaselessSortedByName) {
  touch("p/b.XML");
  touch("p/a.xml");
  touch("p/C.Xml");
  touch("p/notes.txt");
  touch("p/sub.xml/inner.xml");
  const auto list = listFilesWithSuffix(root + "/P", ".xml");
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0], root + "/p/C.Xml");
  EXPECT_EQ(list[1], root + "/p/a.xml");
  EXPECT_EQ(list[2], root + "/p/b.XML");
  EXPECT_TRUE(listFilesWithSuffix(root + "/none", ".xml").empty());
}

TEST_F(TempDir, ReadAndAtomicWrite) {
  const std::string file = root + "/prefs.xml";
  std::string error;
  EXPECT_FALSE(readWholeFile(file, &error));
  EXPECT_NE(error.find("cannot open"), std::string::npos);
  ASSERT_TRUE(writeFileAtomic(file, "first", &error)) << error;
  ASSERT_TRUE(writeFileAtomic(file, "second", &error)) << error;
  EXPECT_EQ(readWholeFile(root + "/PREFS.XML"), "second");
  EXPECT_FALSE(readWholeFile(root, &error));  // a folder
  EXPECT_FALSE(readWholeFile(file, &error, 3));  // above the size limit

  // A failing write keeps the old file and leaves no temporary file behind.
  EXPECT_FALSE(writeFileAtomic(root + "/missing/x.xml", "data", &error));
  // A folder that takes no new file, written where the modes bind (root too):
  // the file itself could still be written over, but not atomically.
  ASSERT_EQ(::chmod(root.c_str(), 0555), 0);
  const catalog::testing::ChildRun run = catalog::testing::runUnprivileged([&](catalog::testing::ChildReport& report) {
    std::string why;
    report["written"] = writeFileAtomic(file, "third", &why) ? "yes" : "no";
    report["error"] = why;
  });
  ASSERT_EQ(::chmod(root.c_str(), 0755), 0);
  ASSERT_TRUE(run.ran) << run.error;
  catalog::testing::ChildReport report = run.report;
  EXPECT_EQ(report["written"], "no");
  EXPECT_EQ(report["error"].rfind("cannot create \"" + file + ".tmp-", 0), 0u) << report["error"];
  EXPECT_NE(report["error"].find(std::strerror(EACCES)), std::string::npos) << report["error"];
  EXPECT_EQ(readWholeFile(file), "second");
  EXPECT_EQ(listFilesWithSuffix(root, "").size(), 1u);
}

}  // namespace
}  // namespace catalog::sys
