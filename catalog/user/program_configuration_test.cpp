/*
 * Checks how the command line yields the executable's name and folder, how extensions match, that
 * clone copies all but the install state, and where parseTag stops and leaves its index.
 */
#include "catalog/user/program_configuration.h"

#include <gtest/gtest.h>

namespace catalog {
namespace {

TEST(ProgramConfigurationTest, ProgramFromTheCommandLine) {
  struct Case {
    const char* commandLine;
    const char* exeName;
    const char* exePath;
  };
  const Case cases[] = {
      {"\"/opt/Tools/viewer\" -p", "viewer", "/opt/Tools/"},
      {"/opt/Tools/viewer -p", "viewer -p", "/opt/Tools/"},
      {"\"/opt/My Tools/viewer\"", "viewer", "/opt/My Tools/"},
      {"viewer", "viewer", ""},
      {"\"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commandLine);
    TProgramConfiguration p;
    p.setBefehlsZeile(c.commandLine);
    EXPECT_EQ(p.exeName(), c.exeName);
    EXPECT_EQ(p.exePath(), c.exePath);
  }
  TProgramConfiguration set;
  set.setBefehlsZeile("/usr/bin/evince %1");
  // An explicit name replaces the derived one, while the folder still comes from the command line.
  set.setExeName("okular");
  EXPECT_EQ(set.exeName(), "okular");
  EXPECT_EQ(set.exePath(), "/usr/bin/");
  set.setExePath("C:\\Tools\\");
  // setExePath converts the backslash path to stored form before exePath returns it.
  EXPECT_EQ(set.exePath(), "C|/Tools/") << "kept in stored form";
  TProgramConfiguration empty;
  EXPECT_EQ(empty.exeName(), "");
  EXPECT_EQ(empty.showMode(), 3u);
}

TEST(ProgramConfigurationTest, RegisteredExtensions) {
  TProgramConfiguration p;
  EXPECT_FALSE(p.registredForExt(".pdf"));
  p.extensions() = {".doc", ".PDF"};
  EXPECT_TRUE(p.registredForExt(".pdf"));
  EXPECT_TRUE(p.registredForExt("pdf"));
  // An empty extension is turned into ".", which only matches once a "." is registered below.
  EXPECT_FALSE(p.registredForExt(""));
  EXPECT_FALSE(p.registredForExt("."));
  p.extensions().push_back(".");
  EXPECT_TRUE(p.registredForExt(""));
}

TEST(ProgramConfigurationTest, CloneCopiesAllButTheInstallState) {
  TProgramConfiguration p;
  p.setName("Betrachter");
  p.setBefehlsZeile("\"/opt/v/view\" %1");
  p.setWorkDir("/tmp");
  p.setPathEnvVar("/opt/v/lib");
  p.setShowMode(1);
  p.extensions() = {".pdf"};
  const auto c = p.clone();
  EXPECT_EQ(c->name(), "Betrachter");
  EXPECT_EQ(c->exeName(), "view");
  EXPECT_EQ(c->exePath(), "/opt/v/");
  EXPECT_EQ(c->befehlsZeile(), p.befehlsZeile());
  EXPECT_EQ(c->workDir(), "/tmp");
  EXPECT_EQ(c->pathEnvVar(), "/opt/v/lib");
  EXPECT_EQ(c->showMode(), 1u);
  EXPECT_EQ(c->extensions(), p.extensions());
  EXPECT_EQ(c->installState(), 0);
}

TEST(ProgramConfigurationTest, ParseTagStopsAtTheFirstForeignNode) {
  auto node = [](const char* name, std::vector<std::string> attr) {
    TXMLNode n;
    n.Name = name;
    n.Attr = std::move(attr);
    return n;
  };
  // Node 4 is no child of a program, so the first entry ends at node 3 and node 5 starts the next.
  const TXMLNodeList nodes = {
      node("program", {"name=A", "windowmode=1"}),
      node("executable", {"name=a", "path=/opt/a/"}),
      node("extension", {"value=.a"}),
      node("extension", {"value=.b"}),
      node("config", {"key=x", "value=y"}),
      node("program", {"name=B"}),
  };
  int tag = 0;
  auto a = TProgramConfiguration::parseTag(nodes, tag);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->name(), "A");
  EXPECT_EQ(a->showMode(), 3u) << "the window mode is not read back";
  EXPECT_EQ(a->exeName(), "a");
  EXPECT_EQ(a->extensions(), (std::vector<std::string>{".a", ".b"}));
  EXPECT_EQ(tag, 3) << "on the last node read";

  // Node 4 is not a program node, so nullptr is returned and tag stays 4.
  tag = 4;
  EXPECT_EQ(TProgramConfiguration::parseTag(nodes, tag), nullptr);
  EXPECT_EQ(tag, 4);
  tag = 5;
  ASSERT_NE(TProgramConfiguration::parseTag(nodes, tag), nullptr);
  EXPECT_EQ(tag, 6) << "one past the end when the program node is the last";
}

}  // namespace
}  // namespace catalog
