/*
 * Tests TZusatzMaterialien end to end: each test writes an XML file into a temporary folder, reads
 * its header with loadFromFile and its resources with loadTreeview, then checks the node records,
 * the list kind, the items that fillMatListFromTV derives and the approval done by checkDataPaths.
 * Loaded bundles one list with its own tree and both result codes, and load runs the two reads in
 * that order. nodes flattens the tree into pre-order ids so the tests can pick nodes by position.
 */
#include "catalog/model/zusatz_materialien.h"

#include <gtest/gtest.h>

#include "catalog/base/catalog_error.h"
#include "catalog/base/catalog_test_util.h"

namespace catalog {
namespace {

using testing::TempFolder;

// A fresh Loaded per case gives an empty tree and list; both codes stay 0 until load sets them.
struct Loaded {
  TZusatzMaterialien list;
  TZTree tree;
  int loadResult = 0;
  int treeResult = 0;
};

// loadTreeview runs even when loadFromFile failed, so a case can check both codes; resetTV true
// empties the tree and every node gets list index 0.
void load(TempFolder& tmp, Loaded& l, const std::string& content, const std::string& name = "zu.xml") {
  tmp.write("x/" + name, content);
  l.list.setDataBasePath(tmp.path("x"));
  l.list.setDataBaseFile(name);
  l.loadResult = l.list.loadFromFile();
  l.treeResult = l.list.loadTreeview(l.tree, true, 0);
}

// The node ids in pre-order.
std::vector<TZTree::NodeId> nodes(const TZTree& tree) {
  std::vector<TZTree::NodeId> ids;
  // Parents come before their children, so ids[0] is the first top-level resource.
  tree.forEachPreOrder([&](TZTree::NodeId id) { ids.push_back(id); });
  return ids;
}

// The two methods report the same faults with different codes: no file name gives -1 and -3, a
// missing file gives -1 and 2.
TEST(ZusatzMaterialienTest, ResultCodesAndKinds) {
  TempFolder tmp;
  {
    TZusatzMaterialien list;
    TZTree tree;
    EXPECT_EQ(list.loadFromFile(), -1);
    EXPECT_EQ(list.loadTreeview(tree, true, 0), -3);
    list.setDataBasePath(tmp.path());
    list.setDataBaseFile("missing.xml");
    EXPECT_EQ(list.loadFromFile(), -1);
    EXPECT_EQ(list.loadTreeview(tree, true, 0), 2);
  }
  // The kind follows the first resource inside treeview: a non-empty feature under a
  // zusatzmaterialien root gives extra materials, a data root or a missing or empty feature gives
  // useful programs, and no resource at all leaves zmltOhne.
  const struct {
    const char* content;
    int result;
    TZMatListType kind;
  } cases[] = {
      {"", -1, TZMatListType::zmltOhne},
      {"<foo/>", -2, TZMatListType::zmltOhne},
      {"<data><treeview><resource feature=\"{A}\"/></treeview></data>", 0, TZMatListType::zmltNuetzlicheProgramme},
      {"<zusatzmaterialien><treeview><resource feature=\"{A}\"/></treeview></zusatzmaterialien>", 0,
       TZMatListType::zmltZusatzmaterialien},
      {"<zusatzmaterialien><treeview><resource feature=\"\"/><resource feature=\"{A}\"/></treeview>"
       "</zusatzmaterialien>",
       0, TZMatListType::zmltNuetzlicheProgramme},
      // A resource before the tree does not decide the kind.
      {"<zusatzmaterialien><resource feature=\"{A}\"/><treeview><resource/></treeview></zusatzmaterialien>", 0,
       TZMatListType::zmltNuetzlicheProgramme},
      {"<zusatzmaterialien/>", 0, TZMatListType::zmltOhne},
  };
  // Every case rewrites the same zu.xml, so no case sees an earlier one's content.
  for (const auto& c : cases) {
    Loaded l;
    load(tmp, l, c.content);
    EXPECT_EQ(l.loadResult, c.result) << c.content;
    EXPECT_EQ(l.list.listType(), c.kind) << c.content;
  }
}

// The root's version 1.2 is padded to four parts; the version element after installdir does not
// change it.
TEST(ZusatzMaterialienTest, HeaderReleaseAndInstallDir) {
  TempFolder tmp;
  Loaded l;
  load(tmp, l,
       "<zusatzmaterialien version=\"1.2\"><release><version Value=\"3.0\"/><date value=\"01.02.2011\"/>"
       "<patchlevel value=\"4\"/><state value=\"beta\"/></release><installdir value=\"C:\\zusatz\"/>"
       "<version value=\"9.9\"/></zusatzmaterialien>");
  ASSERT_EQ(l.loadResult, 0);
  EXPECT_EQ(l.list.version().strVersion(), "1.2.0.0");
  EXPECT_EQ(l.list.release().version(), "3.0");
  EXPECT_EQ(l.list.release().date(), "2011-02-01");
  EXPECT_EQ(l.list.release().patchLevel(), 4);
  EXPECT_EQ(l.list.release().state(), TReleaseState::rsBeta);
  // The installdir value comes back with its backslash turned into a slash and the colon into a
  // bar.
  EXPECT_EQ(l.list.installDir(), "C|/zusatz");
  EXPECT_EQ(l.list.tabCaption(), "Zusatzmaterialien");

  // A patch level that is not a whole number makes loadFromFile throw rather than return a code.
  Loaded bad;
  tmp.write("x/bad.xml", "<zusatzmaterialien><release><patchlevel value=\"x\"/></release></zusatzmaterialien>");
  bad.list.setDataBasePath(tmp.path("x"));
  bad.list.setDataBaseFile("bad.xml");
  EXPECT_THROW(bad.list.loadFromFile(), EConvertError);
}

// Covers every attribute of a resource, the texts inside it, feature inheritance and the elements
// that make no node.
TEST(ZusatzMaterialienTest, TreeNodesAttributesAndTexts) {
  TempFolder tmp;
  Loaded l;
  load(tmp, l, R"(<zusatzmaterialien version="1.1">
  <treeview>
    <resource feature="{AA}" path="p/" defaultpath="a/" fontstyle="bold" fontcolor="#FF0000" imageIndex="3"
              stateIndex="x" visible="0" directory="1" expand="1" blend="1" link="1" stoppnode="1">
      <treecaption>Kapitel 1</treecaption>
      <info>Info zu 1</info>
      <group>
        <resource defaultpath="b/">
          <installdir value="inst/"/>
          <file>datei.pdf</file><hint>Tipp</hint>
          <description>Zeile 1\n Zeile 2</description>
        </resource>
      </group>
      <resource visible="false" directory="yes"/>
    </resource>
    <resource><info>Nur Info</info></resource>
  </treeview>
  <resource/>
</zusatzmaterialien>)");
  ASSERT_EQ(l.treeResult, 0);
  const auto ids = nodes(l.tree);
  ASSERT_EQ(ids.size(), 4u);
  const TZTreeNodeData& top = l.tree.data(ids[0]);
  EXPECT_EQ(top.featureGUID, "{AA}");
  EXPECT_EQ(top.path, "p/");
  EXPECT_EQ(top.defaultPath, "a/");
  EXPECT_EQ(top.fontStyle, "bold");
  // The colour text's first and last byte pairs trade places: #FF0000 is stored as 0x0000FF.
  EXPECT_EQ(top.fontColor, 0x0000FFu);
  EXPECT_EQ(top.imageIndex, 3);
  // A stateIndex that is not a number leaves the default 0.
  EXPECT_EQ(top.stateIndex, 0);
  EXPECT_FALSE(top.isVisible);
  // visible="0" hides the node in the tree model too, not only in its record.
  EXPECT_FALSE(l.tree.visible(ids[0]));
  EXPECT_TRUE(top.isDirectory && top.isExpanded && top.isBlended && top.showAsLink && top.isStoppNode);
  // With data version 1.1 the later of treecaption and info is the caption.
  EXPECT_EQ(top.caption, "Info zu 1");
  EXPECT_EQ(top.infoLine, "Info zu 1");
  // Reading the tree makes no items, so itemIndex keeps -1.
  EXPECT_EQ(top.itemIndex, -1);

  const TZTreeNodeData& child = l.tree.data(ids[1]);
  // The group element makes no node: the inner resource hangs directly below the outer one.
  EXPECT_EQ(l.tree.parent(ids[1]), ids[0]);  // the group element is transparent
  EXPECT_EQ(child.featureGUID, "{AA}");       // inherited
  // The installdir child gives the path; the parent's "p/" is not passed down.
  EXPECT_EQ(child.path, "inst/");
  EXPECT_EQ(child.fileName, "datei.pdf");
  EXPECT_EQ(child.hint, "Tipp");
  // The backslash-n in the text is kept as written and the blank after it is dropped.
  EXPECT_EQ(child.description, "Zeile 1\\nZeile 2");

  const TZTreeNodeData& third = l.tree.data(ids[2]);
  // "false" and "yes" are not read as flag values, so both flags keep their defaults.
  EXPECT_TRUE(third.isVisible);
  EXPECT_FALSE(third.isDirectory);
  EXPECT_EQ(l.tree.parent(ids[2]), ids[0]);

  const TZTreeNodeData& last = l.tree.data(ids[3]);
  // The resource outside treeview makes no node, which is why there are 4 nodes.
  EXPECT_EQ(last.featureGUID, kZeroGUID);  // top level: no inheritance
  EXPECT_EQ(last.caption, "Nur Info");

  // Only the {AA} resource creates a feature; its default install path comes from that resource's
  // defaultpath.
  EXPECT_EQ(l.list.featureCount(), 1);
  EXPECT_EQ(l.list.getFeature(0)->defaultInstallPath(), "a/");
  EXPECT_EQ(TZusatzMaterialien::findFeature("{AA}", l.tree), ids[0]);
  // The static lookup compares the text exactly, unlike the member findFeature, which lowers the
  // case.
  EXPECT_EQ(TZusatzMaterialien::findFeature("{aa}", l.tree), TZTree::kNone);
}

// From version 1.2 on only treecaption sets the caption; info alone leaves it empty.
TEST(ZusatzMaterialienTest, CaptionOnlyFromTreecaptionInNewerData) {
  TempFolder tmp;
  Loaded l;
  load(tmp, l,
       "<zusatzmaterialien version=\"1.2\"><treeview><resource><info>i</info></resource>"
       "<resource><treecaption>c</treecaption><info>i</info></resource></treeview></zusatzmaterialien>");
  const auto ids = nodes(l.tree);
  ASSERT_EQ(ids.size(), 2u);
  EXPECT_EQ(l.tree.data(ids[0]).caption, "");
  EXPECT_EQ(l.tree.data(ids[1]).caption, "c");
}

// Two spellings of one GUID give a single feature, stored in lower case, and the first resource's
// defaultpath "x/" wins over the later "y/".
TEST(ZusatzMaterialienTest, FeaturesShareGuidsCaselessly) {
  TempFolder tmp;
  Loaded l;
  load(tmp, l,
       "<zusatzmaterialien><treeview><resource feature=\"{ABC}\" defaultpath=\"x/\"/>"
       "<resource feature=\"{abc}\" defaultpath=\"y/\"/></treeview></zusatzmaterialien>");
  ASSERT_EQ(l.list.featureCount(), 1);
  EXPECT_EQ(l.list.getFeature(0)->GUID(), "{abc}");
  EXPECT_EQ(l.list.getFeature(0)->defaultInstallPath(), "x/");
  EXPECT_EQ(l.list.findFeature("{ABC}"), l.list.getFeature(0));
  EXPECT_EQ(TZusatzFeature("").GUID(), kZeroGUID);
}

// The fallback file "<GUID>.xml" in the data folder names the feature's folder through the path
// attribute of its fd element.
TEST(ZusatzMaterialienTest, ItemsOfExtraMaterialsCollectDefaultPaths) {
  TempFolder tmp;
  const std::string guid = "{11111111-2222-3333-4444-555555555555}";
  const std::string featureFolder = tmp.mkdir("feature");
  tmp.write("x/" + guid + ".xml", "<zfallback><fd path=\"" + featureFolder + "\"/></zfallback>");
  Loaded l;
  load(tmp, l,
       "<zusatzmaterialien><treeview><resource feature=\"" + guid +
           "\" path=\"outer/\" defaultpath=\"a/\"><resource defaultpath=\"b/\" path=\"inner/\">"
           "<resource><file>f.pdf</file></resource><resource directory=\"1\"><file>dir</file></resource>"
           "<resource/></resource></resource><resource><file>top.pdf</file></resource></treeview>"
           "</zusatzmaterialien>");
  ASSERT_EQ(l.list.listType(), TZMatListType::zmltZusatzmaterialien);
  l.list.fillMatListFromTV(l.tree);
  // Only f.pdf becomes an item: the directory node, the resource without a file and top.pdf, which
  // has no feature above it, give none.
  ASSERT_EQ(l.list.itemCount(), 1);
  const TZusatzItem& item = *l.list.getZusatzItem(0);
  EXPECT_EQ(item.fileName(), "f.pdf");
  // The outermost resource's path "outer/" wins over "inner/", while the default paths a/ and b/
  // are joined.
  EXPECT_EQ(item.pathName(), "outer/");
  EXPECT_EQ(item.defaultPathName(), "a/b/");
  ASSERT_NE(item.feature(), nullptr);
  EXPECT_TRUE(item.feature()->fallbackChecked());
  // The fallback file is named by the GUID in lower case; names on disk
  // are matched without regard to case.
  EXPECT_EQ(item.feature()->installPath(), featureFolder);
  // An index past the end gives null rather than throwing.
  EXPECT_EQ(l.list.getZusatzItem(1), nullptr);
}

TEST(ZusatzMaterialienTest, UsefulProgramsAndSharedTree) {
  TempFolder tmp;
  Loaded extras;
  load(tmp, extras,
       "<zusatzmaterialien><treeview><resource feature=\"{F}\"><resource><file>e.pdf</file></resource></resource>"
       "</treeview></zusatzmaterialien>",
       "zu.xml");
  extras.list.fillMatListFromTV(extras.tree);
  ASSERT_EQ(extras.list.itemCount(), 1);

  // The programs list adds its nodes to the same tree; the nodes of the
  // extra materials stay out of its items.
  tmp.write("x/np.xml",
            "<data><installdir value=\"progs/\"/><treeview><resource path=\"tool/\"><resource><file>t.exe</file>"
            "</resource></resource></treeview></data>");
  TZusatzMaterialien programs;
  programs.setDataBasePath(tmp.path("x"));
  programs.setDataBaseFile("np.xml");
  ASSERT_EQ(programs.loadFromFile(), 0);
  // resetTV false keeps the extra-materials nodes, and list index 1 tags the new ones.
  ASSERT_EQ(programs.loadTreeview(extras.tree, false, 1), 0);
  EXPECT_EQ(nodes(extras.tree).size(), 4u);
  // Only nodes with list index 1 feed this list, so e.pdf is left out.
  programs.fillMatListFromTV(extras.tree);
  ASSERT_EQ(programs.itemCount(), 1);
  EXPECT_EQ(programs.getZusatzItem(0)->fileName(), "t.exe");
  EXPECT_EQ(programs.getZusatzItem(0)->pathName(), "tool/");
  // The list's installdir "progs/" comes before the resource's "tool/" in the default path.
  EXPECT_EQ(programs.getZusatzItem(0)->defaultPathName(), "progs/tool/");
}

// base1 has the folder but not the file, the missing folder does not exist, and base2 holds the
// file in other case.
TEST(ZusatzMaterialienTest, CheckDataPathsApprovesFoundFiles) {
  TempFolder tmp;
  tmp.write("base2/Zusatz/F.PDF", "x");
  tmp.mkdir("base1/zusatz");
  Loaded l;
  load(tmp, l,
       "<zusatzmaterialien><treeview><resource feature=\"{F}\" path=\"zusatz/\" defaultpath=\"zusatz/\">"
       "<resource><file>f.pdf</file></resource></resource></treeview></zusatzmaterialien>");
  l.list.fillMatListFromTV(l.tree);
  ASSERT_EQ(l.list.itemCount(), 1);
  TZusatzItem& item = *l.list.getZusatzItem(0);
  EXPECT_EQ(item.pathName(), item.defaultPathName());
  const std::vector<std::string> bases = {tmp.path("base1"), tmp.path("missing"), tmp.path("base2")};
  EXPECT_EQ(l.list.checkDataPaths(&bases), "");
  EXPECT_TRUE(item.approved());
  // The new folder is the base folder plus the item's own folder spelled as stored, not as found
  // on disk.
  EXPECT_EQ(item.pathName(), tmp.path("base2/zusatz/"));
  EXPECT_EQ(item.fullFileName(), tmp.path("base2/zusatz/f.pdf"));
  // Once approved it stays so, also against a later base folder without the file.
  const std::vector<std::string> later = {tmp.path("base1")};
  // A second check does not reset the approval.
  l.list.checkDataPaths(&later);
  EXPECT_TRUE(item.approved());
}

// Twenty thousand nested resources give as many nodes; finishing fillMatListFromTV at all is the
// check.
TEST(ZusatzMaterialienTest, DeepNestingIsWalkedWithoutRecursion) {
  TempFolder tmp;
  std::string deep = "<zusatzmaterialien><treeview>";
  constexpr int kDepth = 20000;
  for (int i = 0; i < kDepth; ++i) deep += "<resource>";
  deep += "<file>x.pdf</file>";
  for (int i = 0; i < kDepth; ++i) deep += "</resource>";
  deep += "</treeview></zusatzmaterialien>";
  Loaded l;
  load(tmp, l, deep);
  ASSERT_EQ(l.treeResult, 0);
  EXPECT_EQ(l.tree.size(), static_cast<std::size_t>(kDepth));
  l.list.fillMatListFromTV(l.tree);
}

// A generated tree as deep as a hostile file may make it: every resource
// carries a default folder and names a file. The items join the default
// folders of at most the outer kMaxJoinedLevels levels, and the items below
// those levels share one joined folder instead of each building its own.
TEST(ZusatzMaterialienTest, DeepTreesJoinABoundedNumberOfLevelsOnce) {
  // Each resource below the top names a file, so every level but the top one gives an item.
  constexpr int kDepth = 3000;
  constexpr int kLevels = TZusatzMaterialien::kMaxJoinedLevels;
  std::string deep = "<zusatzmaterialien><treeview><resource feature=\"{F}\" path=\"p/\" defaultpath=\"d0/\">";
  for (int i = 1; i < kDepth; ++i) deep += "<resource defaultpath=\"d" + std::to_string(i) + "/\"><file>f.pdf</file>";
  for (int i = 0; i < kDepth; ++i) deep += "</resource>";
  deep += "</treeview></zusatzmaterialien>";
  TempFolder tmp;
  Loaded l;
  load(tmp, l, deep);
  ASSERT_EQ(l.list.listType(), TZMatListType::zmltZusatzmaterialien);
  l.list.fillMatListFromTV(l.tree);
  ASSERT_EQ(l.list.itemCount(), kDepth - 1);
  std::string joined;
  // Traced: item 0 gets "d0/", item 63 gets d0/ through d63/, and item 64 and every later item
  // keep that same text, because the join stops at kMaxJoinedLevels.
  for (int level = 0; level < kDepth - 1; ++level) {
    if (level < kLevels) joined += "d" + std::to_string(level) + "/";
    const TZusatzItem& item = *l.list.getZusatzItem(level);  // the file of the resource one level further in
    ASSERT_EQ(item.defaultPathName(), joined) << level;
    ASSERT_EQ(item.pathName(), "p/");
  }
  const TZusatzItem& last = *l.list.getZusatzItem(kDepth - 2);
  // Equal addresses show that the deep items share one joined string and one path string.
  EXPECT_EQ(&last.defaultPathName(), &l.list.getZusatzItem(kLevels - 1)->defaultPathName());
  EXPECT_EQ(&last.pathName(), &l.list.getZusatzItem(0)->pathName());

  // A join that has grown beyond kMaxJoinedDefaultPath takes no further
  // folders.
  const std::string longFolder(TZusatzMaterialien::kMaxJoinedDefaultPath, 'a');
  Loaded wide;
  load(tmp, wide,
       "<zusatzmaterialien><treeview><resource feature=\"{F}\" defaultpath=\"" + longFolder +
           "/\"><resource defaultpath=\"b/\"><resource><file>f.pdf</file></resource></resource>"
           "<resource><file>g.pdf</file></resource></resource></treeview></zusatzmaterialien>",
       "wide.xml");
  wide.list.fillMatListFromTV(wide.tree);
  ASSERT_EQ(wide.list.itemCount(), 2);
  EXPECT_EQ(wide.list.getZusatzItem(0)->defaultPathName(), longFolder + "/");
  EXPECT_EQ(wide.list.getZusatzItem(1)->defaultPathName(), longFolder + "/");
}

}  // namespace
}  // namespace catalog
