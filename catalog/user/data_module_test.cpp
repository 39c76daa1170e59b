/*
 * Runs the data module against the temporary home of the DataModuleTest fixture, whose
 * environment() supplies the folders, the working folder and two drives, as the expectations show.
 * The tests cover start-up and shutdown with files written and then read back by a second module,
 * and the user folder computed before construction. They also cover deduplicated command-line scan
 * folders, merging the older bookmarks file and detecting virtual-store copies. The rest check
 * that the message loop is served while drives are set up and that every user file can be damaged
 * without losing the defaults.
 */
#include "catalog/user/data_module.h"

#include <gtest/gtest.h>

#include <map>

#include "catalog/sys/paths.h"
#include "catalog/user/user_test_util.h"

namespace catalog {
namespace {

using testing::readFileBytes;
using testing::TempFolder;

// One identifier reused for the cache entry, the bookmark folder and the older bookmarks file.
constexpr const char* kGuid = "{3F2504E0-4F89-11D3-9A0C-0305E82C3301}";

using testing::DataModuleTest;

// The module lives in an inner scope so that its destructor, which saves the cache, runs before
// the files are checked.
TEST_F(DataModuleTest, StartsAndStopsOnTheUsersHomeAndWritesItsFilesThere) {
  // The config sets one value, so the test can confirm the file was read from the working folder's
  // defaults/ subfolder.
  home.write("work/defaults/mainconfig.xml",
             "<mainconfig><appsettings><config key=\"helpfile\" value=\"hilfe/x.pdf\"/></appsettings></mainconfig>");
  home.write("work/products/bio.xml", "<product><region><title>Biologie</title></region></product>");
  {
    TdModule module(environment());
    EXPECT_EQ(module.userFolder(), userFolder());
    EXPECT_EQ(module.personalAppDataDir(), home.path("home/.local/share/"));
    EXPECT_EQ(module.programConfiguration().helpFile(), "hilfe/x.pdf");
    EXPECT_EQ(module.programConfiguration().pathExeFile(), "/opt/quendral/bin/");
    EXPECT_EQ(module.userPreferences().fileName(), userFolder() + "prefrences.xml");
    // The fixture's provider reports two drives.
    EXPECT_EQ(module.driveSets().count(), 2);
    EXPECT_EQ(module.bookmarkList().count(), 0);
    EXPECT_EQ(module.projectInfoCache().count(), 0);
    EXPECT_FALSE(module.virtualQdFDirExists());
    EXPECT_FALSE(module.virtualRivoDirExists());
    EXPECT_EQ(module.fr2Projekte().virtualDBPath(), "");

    const std::string maker = "Brakenhold Dadarovevereraza/";
    const std::vector<std::string> scan = {
        home.path("home/") + maker + "Ferrolin 2.0/",          // no documents folder: the home folder
        home.path("home/.local/share/") + maker + "Ferrolin 2.0/",
        "/usr/local/share/" + maker + "Ferrolin 2.0/",
        "/opt/Quendral 2.0/products/",
        "/opt/Ostrivane/qv_default/products/",
        home.path("work/products/"),
    };
    EXPECT_EQ(module.fr2Projekte().directoriesToScan(), scan);
    EXPECT_EQ(module.fr2Projekte().basicDirectories(),
              (std::vector<std::string>{"/usr/local/share/" + maker, home.path("home/.local/share/") + maker,
                                        "/opt/Common Files/maubrecht/", "/opt/Common Files/oderlin/",
                                        "/opt/Common Files/halvestrup/", "/opt/Common Files/tramwick/"}));
    // Only the product folder beside the working folder exists here.
    module.fr2Projekte().scanDirectories();
    EXPECT_EQ(module.fr2Projekte().projektCount(), 1);

    // Preferences and bookmarks are saved explicitly, because the destructor saves only the
    // information cache.
    module.projectInfoCache().addEntry(kGuid, "978-3-12-345670-1", "5-6");
    EXPECT_EQ(module.userPreferences().saveToFile(), 0);
    auto folder = std::make_unique<Tqv2Bookmark>();
    folder->setTyp(TBookmarkType::bmkFolder);
    folder->setLehrwerkGUID(kGuid);
    module.bookmarkList().addBookmark(std::move(folder));
    EXPECT_EQ(module.bookmarkList().saveToFile(), 0);
  }
  // Destroying the module saved the information cache.
  EXPECT_TRUE(testing::fileExistsAt(userFolder() + "infocache.xml"));
  std::vector<std::string> written;
  // Every regular file under home is collected and sorted, so the comparison also proves that
  // nothing else, such as an older bookmarks folder or a kept-aside copy, was written there.
  for (const auto& e : std::filesystem::recursive_directory_iterator(home.path("home"))) {
    if (e.is_regular_file()) written.push_back(e.path().string());
  }
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written, (std::vector<std::string>{userFolder() + "bookmarks.xml", userFolder() + "infocache.xml",
                                               userFolder() + "prefrences.xml"}));

  // The next start reads what the last one wrote.
  TdModule again(environment());
  EXPECT_EQ(again.bookmarkList().count(), 1);
  ASSERT_EQ(again.projectInfoCache().count(), 1);
  // The range was stored as "5-6" and comes back formatted as "5/6" by klStufenAsString.
  EXPECT_EQ(TCacheEntry::klStufenAsString(again.projectInfoCache().getEntry(0)), "5/6");
}

// The program claims the user's folder before it makes the data module: the
// folder it computes then is the one the module writes to.
TEST_F(DataModuleTest, TheUsersFolderIsKnownBeforeTheModuleIsMade) {
  // An empty map gives no application-data folder. The test expects the user folder to begin at
  // the root "/".
  TdModuleEnvironment noAppData = environment();
  noAppData.folders = std::make_shared<sys::FixedSpecialFolders>(std::map<sys::SpecialFolder, std::string>{});
  // An application-data folder without a trailing slash must still yield a well-formed user
  // folder.
  TdModuleEnvironment withoutSlash = environment();
  withoutSlash.folders = std::make_shared<sys::FixedSpecialFolders>(
      std::map<sys::SpecialFolder, std::string>{{sys::SpecialFolder::AppData, home.path("data")}});
  const struct {
    const char* what;
    TdModuleEnvironment environment;
    std::string folder;
  } cases[] = {
      {"XDG folders of a home", environment(), userFolder()},
      {"an application-data folder without a trailing slash", withoutSlash,
       home.path("data/Brakenhold Dadarovevereraza/Quendral 2.0/")},
      {"no application-data folder", noAppData, "/Brakenhold Dadarovevereraza/Quendral 2.0/"},
  };
  // Both the static computation and a real module must agree for every case.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(TdModule::userFolderOf(c.environment), c.folder);
    EXPECT_EQ(TdModule(c.environment).userFolder(), c.folder);
  }
  // Without folders of its own, the system's.
  const std::string systemAppData = sys::XdgSpecialFolders().folder(sys::SpecialFolder::AppData);
  // An empty environment uses the process's own XDG folders, the same fallback the constructor
  // uses.
  EXPECT_EQ(TdModule::userFolderOf({}),
            sys::IncludeTrailingSlash(systemAppData) + "Brakenhold Dadarovevereraza/Quendral 2.0/");
}

TEST_F(DataModuleTest, ScansTheFoldersOfTheCommandLineAfterTheUsualOnes) {
  home.write("cd/products/bio.xml", "<product><region><title>Biologie</title></region></product>");
  TdModuleEnvironment e = environment();
  // Trace: "cd/products" gains a slash and becomes entry 6. "work/products/" already equals the
  // fixed working-folder entry 5. The empty string is skipped, and "cd/products/" repeats entry 6,
  // so seven entries remain.
  e.scanFolders = {home.path("cd/products"), home.path("work/products/"), "", home.path("cd/products/")};
  TdModule module(e);
  const std::vector<std::string>& scan = module.fr2Projekte().directoriesToScan();
  ASSERT_EQ(scan.size(), 7u);
  EXPECT_EQ(scan[5], home.path("work/products/"));
  EXPECT_EQ(scan[6], home.path("cd/products/"));
  module.fr2Projekte().scanDirectories();
  // Only the cd folder holds a product file.
  EXPECT_EQ(module.fr2Projekte().projektCount(), 1);
}

// The older file sits in the Tarvello folder under the application-data folder. The module merges
// it, marks it as format 1.0, and on save leaves a "bookmarks.~xm" copy beside it.
TEST_F(DataModuleTest, MergesTheOlderBookmarksFile) {
  home.write("home/.local/share/Ostrivane/Tarvello/bookmarks.xml",
             std::string("<bookmarks version=\"1.0\"><folder id=\"") + kGuid + "\"><title>Alt</title></folder></bookmarks>");
  TdModule module(environment());
  ASSERT_EQ(module.bookmarkList().count(), 1);
  EXPECT_TRUE(module.bookmarkList().getBookmark(0)->version10());
  EXPECT_EQ(module.bookmarkList().saveToFile(), 0);
  EXPECT_TRUE(testing::fileExistsAt(home.path("home/.local/share/Ostrivane/Tarvello/bookmarks.~xm")));
}

TEST_F(DataModuleTest, VirtualStoreCopiesOfTheProgramFolders) {
  TdModuleEnvironment e = environment();
  e.folders = std::make_shared<sys::FixedSpecialFolders>(std::map<sys::SpecialFolder, std::string>{
      {sys::SpecialFolder::AppData, home.path("appdata/")},
      {sys::SpecialFolder::ProgramFiles, home.path("disk/nested/Programme/")}});
  // The store is given without a trailing slash, and the constructor adds one.
  e.virtualStoreDir = home.path("store");
  // The program copy has a products folder but the other copy does not, so both flags are true and
  // only one products path is set.
  home.mkdir("store/Programme/Quendral 2.0/products");
  home.mkdir("store/Programme/Ostrivane/qv_default");
  TdModule module(e);
  EXPECT_TRUE(module.virtualQdFDirExists());
  EXPECT_TRUE(module.virtualRivoDirExists());
  EXPECT_EQ(module.virtualQdProductsDir(), home.path("store/Programme/Quendral 2.0/products/"));
  EXPECT_EQ(module.fr2Projekte().virtualDBPath(), module.virtualQdProductsDir());
  EXPECT_EQ(module.virtualRivoProductsDir(), "") << "no products folder in that copy";
  // A folder the system cannot give is "/".
  EXPECT_EQ(module.allUsersDir(), "/");
}

// Ten messages are posted. Two drives times two yields per drive serve four of them, one per
// yield, and six stay pending.
TEST_F(DataModuleTest, ServesTheMessageLoopWhileTheDrivesAnswer) {
  sys::MainLoop loop;
  int handled = 0;
  const sys::MessageTarget target = loop.registerTarget([&](sys::PostedMessage&) { ++handled; });
  for (int i = 0; i < 10; ++i) loop.post(target, sys::WM_APP + 1, 0, 0);
  TdModuleEnvironment e = environment();
  e.mainLoop = &loop;
  TdModule module(e);
  EXPECT_EQ(handled, 4) << "one message per yield, two yields per drive";
  EXPECT_EQ(loop.pending(), 6u);
}

TEST_F(DataModuleTest, DamagedUserFilesLeaveTheDefaults) {
  // Nesting of 20000 levels times three elements checks that loading survives very deep input.
  const std::string deep = [] {
    std::string d;
    for (int i = 0; i < 20000; ++i) d += "<folder><bookmark><info>";
    return d;
  }();
  const std::string damaged[] = {
      std::string("\0\xff\xfe<\0c\0", 8),
      "<configuration><usersettings><config key=\"mainWindowX\" value=",
      "<bookmarks><folder id=\"{x}\"><title><![CDATA[unterminated",
      "<infocache><book guid=\"\" isbn=\"978-3-12-345670-1\" from=\"99999999999\" to=\"-5\"/>",
      "<bookmarks>" + deep,
      "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-16\"?><usersettings><program><program><extension/>",
      "</usersettings></configuration><config key=\"viewmodelw\" value=\"3\"/>",
  };
  // The same content goes into all three user files and the configuration, and each round builds a
  // fresh module. The preferences are loaded explicitly, because the constructor does not load
  // them. The checks expect the default view mode and toolbar height, and at most one cache entry.
  for (const std::string& content : damaged) {
    SCOPED_TRACE(content.substr(0, 40));
    for (const char* name : {"prefrences.xml", "bookmarks.xml", "infocache.xml"}) {
      home.write("home/.local/share/Brakenhold Dadarovevereraza/Quendral 2.0/" + std::string(name), content);
    }
    home.write("work/defaults/mainconfig.xml", content);
    TdModule module(environment());
    module.userPreferences().loadFromFile();
    EXPECT_EQ(module.userPreferences().viewModeBook(), TViewMode::vmMediumThumbs);
    EXPECT_EQ(module.programConfiguration().titleSelectToolbarHeight(), 78);
    EXPECT_LE(module.projectInfoCache().count(), 1);
  }
}

}  // namespace
}  // namespace catalog
