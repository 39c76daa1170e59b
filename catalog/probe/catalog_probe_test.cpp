/*
 * Checks the probe's JSON for data modules built in the test environment that the DataModuleTest
 * fixture provides. A fresh module gives the fixture's two drives and default preferences with no
 * file. After preference and bookmark XML files are written under the home folder, a second module
 * is built, and the test matches substrings of its output, which depend on the writer's fixed key
 * order.
 */
#include "catalog/probe/catalog_probe.h"

#include <gtest/gtest.h>

#include "catalog/user/user_test_util.h"

namespace catalog {
namespace {

constexpr const char* kGuid = "{3F2504E0-4F89-11D3-9A0C-0305E82C3301}";

class CatalogProbeTest : public testing::DataModuleTest {};

TEST_F(CatalogProbeTest, DescribesWhatTheDataModuleLoaded) {
  TdModule fresh(environment());
  // Compared as a whole string, so drive order and every field must match.
  EXPECT_EQ(probeDrivesJson(fresh),
            R"({"drives":[{"letter":"/","root":"/","type":"fixed","state":"mounted","name":""},)"
            R"({"letter":"/media/BIO_1/","root":"/media/BIO_1/","type":"cdrom","state":"mounted","name":"BIO_1"}]})");
  const std::string defaults = probePreferencesJson(fresh);
  EXPECT_NE(defaults.find(R"("exists":false,"result":0,"mainWin":[0,0,1024,768],"mainState":0,)"), std::string::npos)
      << defaults;

  // The &amp; entity must come out as a plain & in searchHistory, and the program's unset fields
  // as empty strings with showMode 3.
  home.write("home/.local/share/Brakenhold Dadarovevereraza/Quendral 2.0/prefrences.xml",
             "<configuration><usersettings><config key=\"searchhist\" value=\"Zelle &amp; Kern\"/>"
             "<program name=\"Viewer\"><extension value=\".pdf\"/></program></usersettings></configuration>");
  home.write("home/.local/share/Brakenhold Dadarovevereraza/Quendral 2.0/bookmarks.xml",
             std::string("<bookmarks version=\"1.2\"><folder id=\"") + kGuid +
                 "\"><title>Bio \"5\"</title></folder></bookmarks>");
  // Built after the files exist, since bookmarks are reported as loaded when the module is
  // created.
  TdModule module(environment());
  const std::string prefs = probePreferencesJson(module);
  EXPECT_NE(prefs.find(R"("searchHistory":["Zelle & Kern"],"programs":[{"name":"Viewer","exeName":"","exePath":"",)"
                       R"("commandLine":"","workDir":"","pathEnvVar":"","showMode":3,"extensions":[".pdf"]}]})"),
            std::string::npos)
      << prefs;
  const std::string bookmarks = probeBookmarksJson(module);
  EXPECT_TRUE(bookmarks.starts_with(R"({"file":")" + userFolder() + R"(bookmarks.xml","olderFolder":"","bookmarks":[)"))
      << bookmarks;
  // The quotes in the title must be escaped as \" by jsonString; the match stops before the date
  // values.
  EXPECT_NE(bookmarks.find(R"({"type":"folder","version10":false,"lehrwerkGUID":")" + std::string(kGuid) +
                           R"(","lehrwerkISBN":"","matGUID":"","titel":"Bio \"5\"","bemerkung":"","seite":-1,)"
                           R"("kapitel":"","filterMode":2,"tabSheet":-1,"matListType":0,"docIndex":-1,"docName":"",)"
                           R"("docTitle":"","addDate":)"),
            std::string::npos)
      << bookmarks;
}

}  // namespace
}  // namespace catalog
