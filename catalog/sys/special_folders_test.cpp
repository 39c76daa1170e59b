/*
 * Checks XdgSpecialFolders against a map-backed lookup on a fresh temporary HOME, and
 * FixedSpecialFolders on a small table. The lambda captures env by reference, so assignments to
 * env between calls change what the same provider answers.
 */
#include "catalog/sys/special_folders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>

#include "catalog/sys/paths.h"

namespace catalog::sys {
namespace {

TEST(SpecialFoldersTest, XdgMappingWithEnvironmentOverrides) {
  char tmpl[] = "/tmp/catsf-XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const std::string home = tmpl;
  std::map<std::string, std::string> env = {{"HOME", home}};
  auto lookup = [&env](const std::string& name) -> std::optional<std::string> {
    const auto it = env.find(name);
    if (it == env.end()) return std::nullopt;
    return it->second;
  };
  // The exe folder is passed without a trailing slash to show that folder() adds one.
  XdgSpecialFolders folders(lookup, "/usr/lib/quendral");

  // Defaults below HOME.
  EXPECT_EQ(folders.folder(SpecialFolder::AppData), home + "/.local/share/");
  EXPECT_EQ(folders.folder(SpecialFolder::LocalAppData), home + "/.cache/");
  // No Documents folder and no user-dirs.dirs exist yet, so Personal is HOME itself.
  EXPECT_EQ(folders.folder(SpecialFolder::Personal), home + "/");
  EXPECT_EQ(folders.folder(SpecialFolder::CommonDocuments), "/usr/local/share/");
  EXPECT_EQ(folders.folder(SpecialFolder::ProgramFiles), "/opt/");
  EXPECT_EQ(folders.folder(SpecialFolder::CommonFiles), "/opt/Common Files/");
  EXPECT_EQ(folders.folder(SpecialFolder::ExeFolder), "/usr/lib/quendral/");
  ASSERT_TRUE(forceDirectories(home + "/Documents"));
  EXPECT_EQ(folders.folder(SpecialFolder::Personal), home + "/Documents/");

  // Overrides; relative XDG values are ignored.
  env["XDG_DATA_HOME"] = "/data/home";
  env["XDG_CACHE_HOME"] = "relative/cache";
  env["XDG_DATA_DIRS"] = "relative:/usr/share:/usr/local/share";
  env["XDG_CONFIG_HOME"] = home + "/cfg";
  ASSERT_TRUE(forceDirectories(home + "/cfg"));
  // The file's "$HOME" is expanded from the lookup's HOME; Dokumente is never created, since an
  // absolute value from the file is used without an existence check.
  std::ofstream(home + "/cfg/user-dirs.dirs") << "# comment\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n";
  EXPECT_EQ(folders.folder(SpecialFolder::AppData), "/data/home/");
  EXPECT_EQ(folders.folder(SpecialFolder::LocalAppData), home + "/.cache/");
  EXPECT_EQ(folders.folder(SpecialFolder::CommonDocuments), "/usr/share/");
  EXPECT_EQ(folders.folder(SpecialFolder::Personal), home + "/Dokumente/");
  std::system(("rm -rf '" + home + "'").c_str());
}

TEST(SpecialFoldersTest, FixedTableForTests) {
  FixedSpecialFolders folders({{SpecialFolder::AppData, "/tmp/x"}});
  EXPECT_EQ(folders.folder(SpecialFolder::AppData), "/tmp/x/");
  EXPECT_EQ(folders.folder(SpecialFolder::Personal), "/");
  // Uses the real process environment and executable link, so only the trailing slash is checked.
  EXPECT_EQ(XdgSpecialFolders().folder(SpecialFolder::ExeFolder).back(), '/');
}

}  // namespace
}  // namespace catalog::sys
