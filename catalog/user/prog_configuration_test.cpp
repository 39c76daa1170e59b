/*
 * Tests the configuration reader, its result codes and the node builder, along with path storage,
 * the defaults and the per-layout theme. File cases write a one-body document into a temporary
 * folder, load it into a fresh configuration and check the fields through the getters. The other
 * tests call the builder directly, the setters, and theme() for several layouts in a row.
 */
#include "catalog/user/prog_configuration.h"

#include <gtest/gtest.h>

#include <functional>

#include "catalog/user/user_test_util.h"

namespace catalog {
namespace {

using testing::TempFolder;

// Wraps the body in an XML declaration and a "mainconfig" root element.
std::string configFile(std::string_view body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<mainconfig>\n" + std::string(body) + "\n</mainconfig>\n";
}

struct FileCase {
  const char* name;
  const char* body;
  std::function<void(const TProgConfiguration&)> check;
};

// For example, the help file before "appsettings" is ignored, while the height inside <x> after it
// applies. In the second case the VALUE comes before the KEY, and the height is still refused
// because 2 is below 43. "true" is not "1", so the buttons end up false. "[5]" sets the Tramwick
// layout, and the blank-separated value after it matches nothing, so Tramwick stays.
const FileCase kFileCases[] = {
    {"only entries after appsettings apply",
     R"(<config key="helpfile" value="vorher.pdf"/><appsettings/><x><config key="su.toolbar.height" value="100"/></x>)",
     [](auto& c) {
       EXPECT_EQ(c.helpFile(), "hilfe/Hilfe_Ferrolin_2_0.pdf");
       EXPECT_EQ(c.titleSelectToolbarHeight(), 100);
     }},
    {"value before key, capital attribute names",
     R"(<appsettings><config VALUE="2" KEY="su.toolbar.height"/><config Value="hilfe.pdf" Key="helpfile"/></appsettings>)",
     [](auto& c) {
       EXPECT_EQ(c.titleSelectToolbarHeight(), 78);
       EXPECT_EQ(c.helpFile(), "hilfe.pdf");
     }},
    {"height 42 and 120 refused",
     R"(<appsettings><config key="su.toolbar.height" value="42"/><config key="su.toolbar.height" value="120"/></appsettings>)",
     [](auto& c) { EXPECT_EQ(c.titleSelectToolbarHeight(), 78); }},
    {"height 43 taken", R"(<appsettings><config key="su.toolbar.height" value="43"/></appsettings>)",
     [](auto& c) { EXPECT_EQ(c.titleSelectToolbarHeight(), 43); }},
    {"height 119 taken, later key overrides",
     R"(<appsettings><config key="su.toolbar.height" value="50"/><config key="su.toolbar.height" value="119"/></appsettings>)",
     [](auto& c) { EXPECT_EQ(c.titleSelectToolbarHeight(), 119); }},
    {"height not a number", R"(<appsettings><config key="su.toolbar.height" value="60px"/></appsettings>)",
     [](auto& c) { EXPECT_EQ(c.titleSelectToolbarHeight(), 78); }},
    {"colour red green blue", R"(<appsettings><config key="su.toolbar.background-color" value="#FF0000"/></appsettings>)",
     [](auto& c) { EXPECT_EQ(c.SUToolbarBackgroundColor(), 0x0000FFu); }},
    {"colour without hash", R"(<appsettings><config key="su.toolbar.background-color" value="00FF80"/></appsettings>)",
     [](auto& c) { EXPECT_EQ(c.SUToolbarBackgroundColor(), 0x80FF00u); }},
    {"colour by name", R"(<appsettings><config key="su.toolbar.background-color" value="red"/></appsettings>)",
     [](auto& c) { EXPECT_EQ(c.SUToolbarBackgroundColor(), clNone); }},
    {"track-bar buttons only for 1", R"(<appsettings><config key="su.trackbar.buttons" value="true"/></appsettings>)",
     [](auto& c) { EXPECT_FALSE(c.SUTrackBarButtons()); }},
    {"splash 5", R"(<appsettings><config key="splashVersion" value="[5]"/></appsettings>)",
     [](auto& c) {
       EXPECT_EQ(c.screenLayout(), TScreenLayout::slTramwick);
       EXPECT_EQ(c.iconFileName(), "Kelvanor.ico");
     }},
    {"splash 6", R"(<appsettings><config key="splashVersion" value="[6]"/></appsettings>)",
     [](auto& c) {
       EXPECT_EQ(c.screenLayout(), TScreenLayout::slEbbensol);
       EXPECT_EQ(c.iconFileName(), "qd2.ico");
     }},
    {"splash with blanks changes nothing",
     R"(<appsettings><config key="splashVersion" value="[5]"/><config key="splashVersion" value="[2, 3, 4]"/></appsettings>)",
     [](auto& c) { EXPECT_EQ(c.screenLayout(), TScreenLayout::slTramwick); }},
    {"keys compare exactly", R"(<appsettings><config key="HelpFile" value="x.pdf"/></appsettings>)",
     [](auto& c) { EXPECT_EQ(c.helpFile(), "hilfe/Hilfe_Ferrolin_2_0.pdf"); }},
};

// A new folder and a new configuration for each case keep the built-in defaults as the baseline.
// Every case expects the code 0.
TEST(ProgConfigurationTest, ConfigEntries) {
  for (const FileCase& c : kFileCases) {
    SCOPED_TRACE(c.name);
    TempFolder dir;
    const std::string file = dir.write("defaults/mainconfig.xml", configFile(c.body));
    TProgConfiguration config;
    EXPECT_EQ(config.loadFromFile(file), 0);
    c.check(config);
  }
}

TEST(ProgConfigurationTest, ResultCodes) {
  TempFolder dir;
  TProgConfiguration config;
  EXPECT_EQ(config.loadFromFile(std::string_view{}), -1);
  EXPECT_EQ(config.loadFromFile(dir.path("missing.xml")), 2);
  // Text outside every element is dropped and the comment gives no node, so this file gives an
  // empty list and -1. "<foo/>" gives one node and 0, even though nothing applies.
  EXPECT_EQ(config.loadFromFile(dir.write("comment.xml", "<?xml version=\"1.0\"?><!-- nichts -->text")), -1);
  EXPECT_EQ(config.loadFromFile(dir.write("empty.xml", "")), -1);
  EXPECT_EQ(config.loadFromFile(dir.write("other.xml", "<foo/>")), 0);
  // The stored form of the name is accepted.
  EXPECT_EQ(config.loadFromFile(PathToXMLPath(dir.path("other.xml"))), 0);
}

TEST(ProgConfigurationTest, BuilderJoinsTextsAndWalksPastStrayEndTags) {
  TXmlStreamParser parser;
  // "vorher" and "nachher" lie outside every element and are dropped. "</x>" comes when nothing is
  // open and is skipped, so the walk goes on to "c".
  parser.loadFromMemory("vorher<a>eins<b/>zwei<![CDATA[ drei ]]></a></x>nachher<c k=\"v\" l=\"w\">vier</c>");
  const auto nodes = buildConfigurationNodeList(parser);
  ASSERT_EQ(nodes.size(), 3u);
  EXPECT_EQ(nodes[0].Name, "a");
  EXPECT_EQ(nodes[0].Content, "eins\r\nzwei\r\n drei ");
  EXPECT_EQ(nodes[1].Name, "b");
  EXPECT_EQ(nodes[2].Name, "c");
  EXPECT_EQ(nodes[2].Content, "vier");
  EXPECT_EQ(nodes[2].Attr, (std::vector<std::string>{"k=v", "l=w"}));
}

TEST(ProgConfigurationTest, DeepNestingDoesNotExhaustTheStack) {
  // 200000 open elements that are never closed. The config entry still counts, because
  // "appsettings" came first.
  std::string doc = "<appsettings>";
  for (int i = 0; i < 200000; ++i) doc += "<d>";
  doc += "<config key=\"su.toolbar.height\" value=\"90\"/>";
  TempFolder dir;
  TProgConfiguration config;
  EXPECT_EQ(config.loadFromFile(dir.write("deep.xml", doc)), 0);
  EXPECT_EQ(config.titleSelectToolbarHeight(), 90);
}

TEST(ProgConfigurationTest, PathsInStoredForm) {
  TProgConfiguration config;
  config.setPathExeFile("C:\\Programs\\App\\");
  // The drive colon is stored as '|', and reading the path back restores ':'.
  EXPECT_EQ(config.fPathExeFile, "C|/Programs/App/");
  EXPECT_EQ(config.pathExeFile(), "C:/Programs/App/");
  config.setPathExeFile("C:\\Programs\\App");
  EXPECT_EQ(config.fPathExeFile, "C|/Programs/App/");
  config.setPathExeFile("/opt//quendral///bin");
  // A run of three slashes is collapsed to two, not to one, while the double slash becomes single.
  EXPECT_EQ(config.fPathExeFile, "/opt/quendral//bin/");
  config.setPathExeFile("");
  EXPECT_EQ(config.pathExeFile(), "");

  // Both product paths start as "products/", so the state begins false.
  EXPECT_FALSE(config.productsDBPathState());
  config.setProductsPath("/srv/products");
  EXPECT_EQ(config.productsPath(), "/srv/products/");
  EXPECT_EQ(config.productsDataBasePath(), "/srv/products/");
  config.setProductsDataBasePath("/srv/db/");
  EXPECT_TRUE(config.productsDBPathState());
}

TEST(ProgConfigurationTest, DefaultsStylersAndThemePerLayout) {
  TProgConfiguration config;
  EXPECT_EQ(config.Version(), "0.0.1");
  EXPECT_EQ(config.titleSelectToolbarHeight(), 78);
  EXPECT_EQ(config.SUColTitelDefaultWidth(), 220);
  EXPECT_EQ(config.vdlColUserLfdNrDefaultWidth(), 80);
  EXPECT_EQ(config.progInfoTextDefaultHeight(), 60);
  EXPECT_EQ(config.hugeThumbNavigation(), THugeThumbNavigation::htnTrackBar);
  EXPECT_EQ(config.maubrechtTreeViewStyler().color(), 0x814422u);
  EXPECT_EQ(config.oderlinTreeViewStyler().name(), "Oderlin");
  EXPECT_TRUE(config.tramwickTreeViewStyler().roundCorners());
  EXPECT_EQ(config.grundschulTreeViewStyler().getMinNodeHeight(0), 30);

  TMFTheme& theme = config.theme();
  // The default layout has no column, so the created menu colour shows.
  EXPECT_EQ(theme.fMenuRootItemColor, 0x814422u) << "layout 0 leaves the theme as created";
  config.setLehrwerkLayout(TLehrwerkLayout::llTramwick);
  // theme() always hands back the same object, so the earlier reference sees every rebuild.
  EXPECT_EQ(&config.theme(), &theme);
  EXPECT_EQ(theme.fGrapicResourceOffset, 20000);
  EXPECT_EQ(theme.fMenuRootItemColor, 0xDBDBDBu);
  // Layout 1 writes no menu colours: it shows the created ones again, not
  // those layout 5 wrote.
  config.setLehrwerkLayout(TLehrwerkLayout::llMaubrecht);
  config.theme();
  // Layout 1 starts again from the created values: the offset goes back to 0 and the menu colours
  // are the created ones. The icon name set by layout 5 is kept.
  EXPECT_EQ(theme.fGrapicResourceOffset, 0);
  EXPECT_EQ(theme.fMenuRootItemColor, 0x814422u);
  EXPECT_EQ(theme.fMenuRootItemHoverColor, 0xB4774Du);
  EXPECT_EQ(config.iconFileName(), "Kelvanor.ico");
  // Ebbensol has no column and shows the created offsets.
  config.setLehrwerkLayout(TLehrwerkLayout::llEbbensol);
  config.theme();
  EXPECT_EQ(theme.fGrapicResourceOffset, 0);
  config.setLehrwerkLayout(TLehrwerkLayout::llHalvestrup);
  config.theme();
  // Halvestrup uses the same column as Oderlin, which writes the string offset 10000.
  EXPECT_EQ(theme.fStringResourceOffset, 10000);
}

}  // namespace
}  // namespace catalog
