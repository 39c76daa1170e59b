/*
 * Tests for TLehrwerkDetails that each write a title XML into a temporary folder, load it and
 * check what was read: result codes, the vendor's layout preset, the general elements, page
 * previews and their page range, includes of materials and extra materials, the preview fallback,
 * extra files and imprint, the chapter tree and the extra-materials tree. Every case uses a new
 * details object, because loadFromFile is called once per object. The expectations pin the edge
 * cases: truncated documents, unknown values, duplicate slots and elements outside their parent.
 */
#include "catalog/model/lehrwerk_details.h"

#include <gtest/gtest.h>

#include "catalog/base/catalog_error.h"
#include "catalog/base/catalog_test_util.h"

namespace catalog {
namespace {

using testing::TempFolder;

// Every call overwrites products/title.xml, so each load sees only the content just written. The
// vendor defaults to veMaubrecht, which sets the layout preset.
int loadTitle(TempFolder& tmp, TLehrwerkDetails& d, const std::string& content,
              TVendorID vendor = TVendorID::veMaubrecht) {
  tmp.write("products/title.xml", content);
  d.setDataBasePath(tmp.path("products"));
  d.setDataBaseFile("title.xml");
  return d.loadFromFile(vendor);
}

// Collects the node ids depth first, so ids[0] is the first top-level item and its descendants
// follow before its next sibling.
std::vector<TChapterTree::NodeId> preOrder(const TChapterTree& tree) {
  std::vector<TChapterTree::NodeId> ids;
  tree.forEachPreOrder([&](TChapterTree::NodeId id) { ids.push_back(id); });
  return ids;
}

// Checks the result codes in the order loadFromFile tests them: no file name, then a missing file,
// then a file without any element.
TEST(LehrwerkDetailsTest, ResultCodes) {
  TempFolder tmp;
  {
    TLehrwerkDetails d;
    // No base path and no file name are set yet, so -3 comes before any file access.
    EXPECT_EQ(d.loadFromFile(TVendorID::veUnDef), -3);
    d.setDataBasePath(tmp.path());
    d.setDataBaseFile("missing.xml");
    EXPECT_EQ(d.loadFromFile(TVendorID::veUnDef), 2);
  }
  {
    TLehrwerkDetails d;
    EXPECT_EQ(loadTitle(tmp, d, "<!-- no element -->"), -1);
  }
  {
    TLehrwerkDetails d;
    // A root other than book still returns 0, but nothing is taken over. The title stays empty,
    // the include is not counted and the tab caption keeps its default.
    EXPECT_EQ(loadTitle(tmp, d, "<foo><title>Fremd</title><include file=\"ab.xml\" type=\"ab\"/></foo>"), 0);
    EXPECT_TRUE(d.dataLoaded());
    EXPECT_FALSE(d.dataValid());
    EXPECT_EQ(d.titel(), "");
    EXPECT_EQ(d.tabCountExpected(), 0);
    EXPECT_EQ(d.tabCaption(), "Vozudived");
  }
}

// The vendor gives the layout preset, and a layout attribute replaces it. In the last case layout
// 5 gives llTramwick for a non-Tramwick vendor. In the third case layout 7 gives llDefault, not
// the Tramwick preset.
TEST(LehrwerkDetailsTest, LayoutPresetAndOverride) {
  TempFolder tmp;
  const struct {
    TVendorID vendor;
    const char* layoutAttr;
    TLehrwerkLayout expected;
  } cases[] = {
      {TVendorID::veTramwick, "", TLehrwerkLayout::llTramwick},
      {TVendorID::veTramwick, " layout=\"10\"", TLehrwerkLayout::llOderlinGrundschule},
      {TVendorID::veTramwick, " layout=\"7\"", TLehrwerkLayout::llDefault},
      {TVendorID::veEbbensol, "", TLehrwerkLayout::llEbbensol},
      {TVendorID::veOderlin, "", TLehrwerkLayout::llOderlin},
      {TVendorID::veUnDef, "", TLehrwerkLayout::llDefault},
      {TVendorID::veMaubrecht, " layout=\"5\"", TLehrwerkLayout::llTramwick},
  };
  for (const auto& c : cases) {
    TLehrwerkDetails d;
    ASSERT_EQ(loadTitle(tmp, d, std::string("<book") + c.layoutAttr + "/>", c.vendor), 0);
    EXPECT_EQ(d.layout(), c.expected) << c.layoutAttr;
  }
}

// Reads every general element at once. The second, empty altinfofile adds nothing, so the
// extra-file count stays 1.
TEST(LehrwerkDetailsTest, GeneralElements) {
  TempFolder tmp;
  TLehrwerkDetails d;
  ASSERT_EQ(loadTitle(tmp, d, R"(<book version="1.2" search-option="0">
  <title>Biologie heute 5/6</title><subtitle>Schülerbuch</subtitle>
  <isbn value="978-3-12-345670-3"/><region value="BY,BW"/>
  <guid value="{3F2504E0-4F89-11D3-9A0C-0305E82C3301}"/><clevel value="5-6"/>
  <tabcaption value="Schülerbuch"/><titleglyph path="img" file="t.jpg"/>
  <pathc VALUE="maubrecht"/><firstpage value="0"/><lastpage value="10000"/>
  <altinfofile value="info.pdf" title="Info"/><altinfofile/>
  <release><version value="1.4"/><date value="15.03.2011"/><time value="12:00"/></release>
</book>)"),
            0);
  EXPECT_TRUE(d.dataValid());
  EXPECT_EQ(d.version(), "1.2");
  EXPECT_FALSE(d.searchOptionAvail());
  EXPECT_EQ(d.titel(), "Biologie heute 5/6");
  EXPECT_EQ(d.untertitel(), "Schülerbuch");
  EXPECT_EQ(d.ISBN(), "978-3-12-345670-3");
  // "BY,BW" yields two federal states, and region() keeps only the first code.
  EXPECT_EQ(d.region(), "BY");
  EXPECT_EQ(d.bundeslaender().count(), 2);
  EXPECT_EQ(d.GUID(), "{3F2504E0-4F89-11D3-9A0C-0305E82C3301}");
  EXPECT_EQ(d.klassenstufen(), "5-6");
  EXPECT_EQ(d.tabCaption(), "Schülerbuch");
  EXPECT_EQ(d.titleButtonPathName(), "img/t.jpg");
  // The attribute is spelled VALUE, yet it is read, and a slash is appended to the path.
  EXPECT_EQ(d.publChunkPath(), "maubrecht/");
  EXPECT_EQ(d.minPage(), 0);
  // With no pagepreviews, firstpage and lastpage leave the range at 0..0.
  EXPECT_EQ(d.maxPage(), 0);
  ASSERT_NE(d.altInfoFile(), nullptr);
  EXPECT_EQ(d.altInfoFile()->fileName(), "info.pdf");
  // The alternative info file gets the data base path with a trailing slash as its folder.
  EXPECT_EQ(d.altInfoFile()->path(), tmp.path("products/"));
  EXPECT_EQ(d.extraFiles().count(), 1);
  EXPECT_EQ(d.releaseDateTimeAsStr(), "15.03.2011 12:00");
  EXPECT_EQ(d.realeseVersionStr(), "1.4");
}

// The unknown federal-state code throws out of loadFromFile. The title read before the region
// element stays set.
TEST(LehrwerkDetailsTest, UnknownFederalStateThrows) {
  TempFolder tmp;
  TLehrwerkDetails d;
  EXPECT_THROW(loadTitle(tmp, d, "<book><title>T</title><region value=\"XX\"/></book>"), ECatalogError);
  EXPECT_EQ(d.titel(), "T");
}

// The same 118 pages (3..120) are loaded once as single pages (spred="0") and once with spred
// absent, as double pages. The double pages widen the range by one on each end: 3 gives min 2 and
// 120 gives max 121.
TEST(LehrwerkDetailsTest, PagePreviews) {
  TempFolder tmp;
  std::string single = "<book><pagepreviews path=\"isbn/pages/\" pgmin=\"1\">";
  std::string spread = single;
  for (int p = 3; p <= 120; ++p) {
    single += "<page value=\"" + std::to_string(p) + "\" file=\"" + std::to_string(p) + ".jpg\" spred=\"0\"/>";
    spread += "<page value=\"" + std::to_string(p) + "\" file=\"" + std::to_string(p) + ".jpg\"/>";
  }
  single += "</pagepreviews></book>";
  spread += "</pagepreviews></book>";
  TLehrwerkDetails s;
  ASSERT_EQ(loadTitle(tmp, s, single), 0);
  EXPECT_EQ(s.minPage(), 3);
  EXPECT_EQ(s.maxPage(), 120);
  EXPECT_EQ(s.pageInfos().count(), 118);
  EXPECT_EQ(s.pageInfos().previewPath(), "isbn/pages/");
  TLehrwerkDetails d;
  ASSERT_EQ(loadTitle(tmp, d, spread), 0);
  EXPECT_EQ(d.minPage(), 2);
  EXPECT_EQ(d.maxPage(), 121);

  // One list with most page edge cases. Of the candidates, only pages 2, 6, 10 and 14 are kept.
  // The following entries are dropped: page 4, which has neither file nor hires; page -8; and the
  // page without a value.
  TLehrwerkDetails e;
  ASSERT_EQ(loadTitle(tmp, e, R"(<book>
  <pagepreviews path="p/">
    <page value="front" file="u1.jpg"/><keywords>Umschlag</keywords>
    <page value="back" file="u4.jpg" spred="1"/>
    <page value="2" file="002.jpg" hires="002.pdf" path="sub/"/><text>ignored</text><keywords>Zelle Mikroskop</keywords>
    <page value="4"/>
    <page value="6" hires="006.pdf" path="hi/" spred="0"/>
    <page value="-8" file="x.jpg"/>
    <page value="10a" file="010.jpg" spred="no"/>
    <page file="nothing.jpg"/>
  </pagepreviews>
  <title>after the pages</title>
  <page value="12" file="late.jpg"/>
  <pagepreviews><page value="14" file="014.jpg"/></pagepreviews>
</book>)"),
            0);
  const TPageList& pages = e.pageInfos();
  // front and back are stored as U1 and U4 and are not counted among the pages. The keywords
  // element right after a page attaches to that page.
  EXPECT_EQ(pages.U1()->fileNameLoRes(), "u1.jpg");
  EXPECT_EQ(pages.U1()->keywords(), "Umschlag");
  EXPECT_EQ(pages.U4()->fileNameLoRes(), "u4.jpg");
  // The covers read as page 0 and are double pages like any other page: the
  // front one without spred, the back one with spred="1".
  EXPECT_EQ(pages.U1()->seitenNummer(), 0);
  EXPECT_TRUE(pages.U1()->doppelSeite());
  EXPECT_EQ(pages.U4()->seitenNummer(), 0);
  EXPECT_TRUE(pages.U4()->doppelSeite());
  ASSERT_EQ(pages.count(), 4);
  const TPageInfo* p2 = pages.getSeiteExact(2);
  ASSERT_NE(p2, nullptr);
  // The page's path attribute is put in front of both the lo-res and the hi-res file name. The
  // text element between page 2 and its keywords is skipped.
  EXPECT_EQ(p2->fileNameLoRes(), "sub/002.jpg");
  EXPECT_EQ(p2->fileNameHiRes(), "sub/002.pdf");
  EXPECT_EQ(p2->keywords(), "Zelle Mikroskop");
  EXPECT_TRUE(p2->doppelSeite());
  const TPageInfo* p6 = pages.getSeiteExact(6);
  ASSERT_NE(p6, nullptr);
  // Without a file attribute, the lo-res name is only the path prefix "hi/".
  EXPECT_EQ(p6->fileNameLoRes(), "hi/");
  EXPECT_EQ(p6->fileNameHiRes(), "hi/006.pdf");
  EXPECT_FALSE(p6->doppelSeite());
  const TPageInfo* p10 = pages.getSeiteExact(10);
  ASSERT_NE(p10, nullptr);
  // value="10a" is read as page 10. spred="no" makes it a single page, just as "0" does, and
  // without hires the hi-res name is empty.
  EXPECT_FALSE(p10->doppelSeite());
  EXPECT_EQ(p10->fileNameHiRes(), "");
  // The title after the first pagepreviews is still read, and a second pagepreviews element adds
  // page 14.
  EXPECT_EQ(pages.getSeiteExact(12), nullptr);  // outside pagepreviews
  EXPECT_EQ(e.titel(), "after the pages");
  EXPECT_NE(pages.getSeiteExact(14), nullptr);
  // Double page 14 raises max to 15, while double page 2 keeps min at 2.
  EXPECT_EQ(e.minPage(), 2);
  EXPECT_EQ(e.maxPage(), 15);

  // A page as the very last element ends the list without error.
  TLehrwerkDetails last;
  // The document is cut off inside the page tag. The single page is still stored and sets min to
  // 1.
  ASSERT_EQ(loadTitle(tmp, last, "<book><pagepreviews><page value=\"1\" file=\"1.jpg\" spred=\"0\""), 0);
  EXPECT_EQ(last.pageInfos().count(), 1);
  EXPECT_EQ(last.minPage(), 1);

  // Only covers: the range stays at its start values.
  TLehrwerkDetails covers;
  ASSERT_EQ(loadTitle(tmp, covers, "<book><pagepreviews><page value=\"front\" file=\"u1.jpg\"/></pagepreviews></book>"), 0);
  // 10000 and 0 are the start values of min and max, which only non-cover pages change.
  EXPECT_EQ(covers.minPage(), 10000);
  EXPECT_EQ(covers.maxPage(), 0);

  // Huge page numbers are held within the 16-bit page range.
  TLehrwerkDetails huge;
  ASSERT_EQ(loadTitle(tmp, huge, "<book><pagepreviews><page value=\"99999999999\" file=\"x.jpg\"/></pagepreviews></book>"),
            0);
  // An 11-digit page number is clamped to 0xFFFF rather than wrapped.
  EXPECT_EQ(huge.maxPage(), 0xFFFF);
}

// Ten includes route by type. ab, so1, lo, cluster and im count as expected tabs (5), but only ab
// and so1 load (2). Type xx and the include without a file are not counted. zu and np fill the two
// extra-materials slots.
TEST(LehrwerkDetailsTest, IncludesAndMaterials) {
  TempFolder tmp;
  const std::string tab = "<arbeitsblaetter><guid value=\"{00000000-0000-0000-0000-0000000000AB}\"/>"
                          "<tabcaption value=\"Arbeitsblätter\"/><ab><title>A</title></ab></arbeitsblaetter>";
  tmp.write("products/isbn/ab.xml", tab);
  tmp.write("products/isbn/so1.xml", "<specials><sp/></specials>");
  tmp.write("products/isbn/bad.xml", "<foo/>");
  tmp.write("products/isbn/zu1.xml", "<zusatzmaterialien/>");
  tmp.write("products/isbn/zu2.xml", "<data/>");
  tmp.write("products/isbn/zu3.xml", "<data/>");
  TLehrwerkDetails d;
  ASSERT_EQ(loadTitle(tmp, d, R"(<book>
  <include file="ab.xml" path="isbn/" type="ab"/>
  <include file="so1.xml" path="isbn/" type="so1"/>
  <include file="ab.xml" path="isbn/" type="xx"/>
  <include file="missing.xml" path="isbn/" type="lo"/>
  <include file="bad.xml" path="isbn/" type="cluster"/>
  <include file="sub/ab.xml" path="isbn/" type="im"/>
  <include path="isbn/" type="ab"/>
  <include file="zu1.xml" path="isbn/" type="zu"/>
  <include file="zu2.xml" path="isbn/" type="np"/>
  <include file="zu3.xml" path="isbn/" type="np"/>
</book>)"),
            0);
  EXPECT_EQ(d.tabCount(), 2);
  EXPECT_EQ(d.tabCountExpected(), 5);
  EXPECT_EQ(d.getMaterialien(0)->tabCaption(), "Arbeitsblätter");
  // tabNumber is the position among the loaded tabs, so the Sondermaterialien tab gets 1.
  EXPECT_EQ(d.getMaterialien(0)->tabNumber(), 0);
  EXPECT_EQ(d.getMaterialien(1)->typ(), TMatListType::mltSondermaterialien);
  EXPECT_EQ(d.getMaterialien(1)->tabNumber(), 1);
  EXPECT_EQ(d.getMaterialien(2), nullptr);
  EXPECT_EQ(d.materialienByGUID("{00000000-0000-0000-0000-0000000000AB}"), d.getMaterialien(0));
  EXPECT_EQ(d.materialienByGUID("{x}"), nullptr);
  // getMissingMaterialienXML counts only failed includes. Its index 0..2 walks them in file order:
  // missing file 2, wrong root -2, and a file name with a folder -5. Indexes past the last failure
  // or below 0 give an empty string.
  EXPECT_EQ(d.getMissingMaterialienXML(0), "missing.xml|2");
  EXPECT_EQ(d.getMissingMaterialienXML(1), "bad.xml|-2");
  EXPECT_EQ(d.getMissingMaterialienXML(2), "sub/ab.xml|-5");
  EXPECT_EQ(d.getMissingMaterialienXML(3), "");
  EXPECT_EQ(d.getMissingMaterialienXML(-1), "");
  ASSERT_NE(d.getZMList(0), nullptr);
  ASSERT_NE(d.getZMList(1), nullptr);
  // Two np includes target slot 1. The first one, zu2.xml, stays in that slot.
  EXPECT_EQ(d.getZMList(1)->dataBaseFile(), "zu2.xml");
  EXPECT_EQ(d.getZMList(2), nullptr);
  // The zu include in slot 0 reports zmltOhne as its type.
  EXPECT_EQ(d.getZMListType(0), TZMatListType::zmltOhne);
  EXPECT_EQ(d.getZMListType(1), TZMatListType::zmltNuetzlicheProgramme);

  const auto& debug = d.debugMessages();
  auto has = [&](const std::string& line) { return std::find(debug.begin(), debug.end(), line) != debug.end(); };
  EXPECT_TRUE(has(" - include: ab.xml"));
  EXPECT_TRUE(has("Fehler: TMaterialien.loadFromFile = 2"));
  // The exception text for the file name with a folder lands in the debug messages instead of
  // leaving loadFromFile.
  EXPECT_TRUE(has("Exception on TMaterialien.loadFromFile: Dateiname darf keinen Pfad-Anteil besitzen [sub/ab.xml]"));
  // deletedMat drops the tab at that index, so the count falls from 2 to 1.
  d.deletedMat(0);
  EXPECT_EQ(d.tabCount(), 1);
}

// ppv.xml next to the page previews names a fallback folder. Once it is loaded, the materials'
// absolute thumbnail path points to its subfolder 01/ instead of thumbs/.
TEST(LehrwerkDetailsTest, PreviewFallbackGivesThumbnailFolders) {
  TempFolder tmp;
  const std::string fallback = tmp.mkdir("fallback");
  tmp.mkdir("fallback/01");
  tmp.write("products/isbn/pages/ppv.xml", "<ppvfallback><fd path=\"" + fallback + "\"/></ppvfallback>");
  tmp.write("products/isbn/ab.xml", "<arbeitsblaetter><thumbpath value=\"thumbs/\"/><ab/></arbeitsblaetter>");
  TLehrwerkDetails d;
  ASSERT_EQ(loadTitle(tmp, d,
                      "<book><pagepreviews path=\"isbn/pages/\" fallback-option=\"ppv.xml\"/>"
                      "<include file=\"ab.xml\" path=\"isbn/\"/></book>"),
            0);
  EXPECT_TRUE(d.previewFallbackActive());
  EXPECT_EQ(d.pagePreviewFallback(), fallback);
  ASSERT_EQ(d.tabCount(), 1);
  EXPECT_EQ(d.getMaterialien(0)->thumbPathAbs(), fallback + "01/");

  TLehrwerkDetails missing;
  // If the fallback file is missing, the fallback stays off, and its load result 2 is the last
  // debug message.
  ASSERT_EQ(loadTitle(tmp, missing, "<book><pagepreviews path=\"isbn/\" fallback-option=\"none.xml\"/></book>"), 0);
  EXPECT_FALSE(missing.previewFallbackActive());
  EXPECT_EQ(missing.debugMessages().back(), "Fallback: loadRes=2");
}

// The extrafile element outside extrafiles and the empty one inside it are not counted, so two
// extra files remain. The folder of each listed file is checked against the convention of data
// base path plus ISBN.
TEST(LehrwerkDetailsTest, ExtraFilesAndImprint) {
  TempFolder tmp;
  tmp.write("products/978-1/extras/hilfe.pdf", "%PDF");
  TLehrwerkDetails d;
  ASSERT_EQ(loadTitle(tmp, d, R"(<book>
  <isbn value="978-1"/>
  <treeview/><extrafile file="outside.pdf" path="x/"/>
  <dialog><nlist>Zeile 1\n Zeile 2\nZeile 3</nlist></dialog>
  <extrafiles title="Extras">
    <extrafile file="hilfe.pdf" path="978-1/extras/" title="Hilfe" type="2"/>
    <extrafile file="liste.pdf" path="other/" title="Liste" type="12"/>
    <extrafile/>
  </extrafiles>
  <imprint><section id="online">nichts</section><section id="program">Verlag\n Anschrift\n\nOrt</section></imprint>
</book>)"),
            0);
  EXPECT_EQ(d.extraFilesTitle(), "Extras");
  ASSERT_EQ(d.extraFiles().count(), 2);
  EXPECT_EQ(d.altHelpFile()->fileName(), "hilfe.pdf");
  // type="12" reads back as type 1.
  EXPECT_EQ(d.extraFiles().getExtraFile(1)->typ(), 1);
  // The "online" section is ignored. The program section is split at each literal \n, one leading
  // space is dropped and the empty line is kept. It replaces the nlist lines read before it.
  EXPECT_EQ(d.impressum(), (std::vector<std::string>{"Verlag", "Anschrift", "", "Ort"}));
  const auto& debug = d.debugMessages();
  auto has = [&](const std::string& line) { return std::find(debug.begin(), debug.end(), line) != debug.end(); };
  // liste.pdf lies under other/, not 978-1/, so the warning names the actual and the expected
  // folder, and the file's absence is logged. hilfe.pdf exists, so it gets no such line.
  EXPECT_TRUE(has("Warnung: der Pfad für altHelpFile etc. entspricht nicht der Konvention!"));
  EXPECT_TRUE(has("IST-Wert: " + tmp.path("products/") + "other/"));
  EXPECT_TRUE(has("Erwartet: " + tmp.path("products/") + "978-1/"));
  EXPECT_TRUE(has(" - extraFile existiert nicht: " + tmp.path("products/other/liste.pdf")));
  EXPECT_FALSE(has(" - extraFile existiert nicht: " + tmp.path("products/978-1/extras/hilfe.pdf")));

  // The lines of an nlist stay when no program section follows; the marker goes.
  TLehrwerkDetails n;
  // Without a program section, the nlist lines stay, and a marker line separates successive
  // nlists.
  ASSERT_EQ(loadTitle(tmp, n, "<book><dialog><nlist>a\\n b</nlist><nlist>c</nlist></dialog></book>"), 0);
  EXPECT_EQ(n.impressum(), (std::vector<std::string>{"a", "b", "***nlist**", "c"}));
}

// Builds the chapter tree from nested items and checks attribute parsing. The tree ends at the
// first end tag at top level, and a non-item end tag closes the current children.
TEST(LehrwerkDetailsTest, ChapterTree) {
  TempFolder tmp;
  TLehrwerkDetails d;
  ASSERT_EQ(loadTitle(tmp, d, R"(<book version="1.2">
  <title>T</title>
  <treeview>
    <item text="1 Leben &amp; Zellen" chap="1" ichap="1" page="4" pagelast="19" font-weight="bold"
          font-style="italic" color="#FF0000" imageIndex="x" stateIndex="2">
      <item text="1.1 A&amp;B" chap="1.1" ichap="1.1" page="6">
        <item text="1.1.1" page="x" pagelast="7"/>
        <item text="1.1.2" color="#000000"/>
      </item>
      <item/>
      <note>text</note>
      <item text="after the note"/>
    </item>
    <item text="never read: the end tag of item 1 closed the tree"/>
  </treeview>
  <item text="outside"/>
</book>)"),
            0);
  TChapterTree tree;
  ASSERT_EQ(d.loadTreeview(tree), 0);
  const auto ids = preOrder(tree);
  ASSERT_EQ(ids.size(), 6u);
  const TTreeNodeData& top = tree.data(ids[0]);
  EXPECT_EQ(top.level, 0);
  // "&amp;" surrounded by spaces comes out doubled. In "A&B", in the next item, it stays single.
  EXPECT_EQ(top.caption, "1 Leben && Zellen");
  EXPECT_EQ(top.kapNumBuch, "1");
  EXPECT_EQ(top.itemChap, "1");
  EXPECT_EQ(top.pageNumStr, "4");
  EXPECT_EQ(top.pageRangeMin, 4);
  EXPECT_EQ(top.pageRangeMax, 19);
  EXPECT_EQ(top.fontWeight, "bold");
  EXPECT_EQ(top.fontStyle, "italic");
  // "#FF0000" is stored with its byte order reversed as 0x0000FF.
  EXPECT_EQ(top.fontColor, 0x0000FFu);
  // imageIndex="x" parses to 0, while an item with no attributes gets 1.
  EXPECT_EQ(top.imageIndex, 0);
  EXPECT_EQ(top.stateIndex, 2);
  EXPECT_TRUE(top.hasChilds);

  const TTreeNodeData& sub = tree.data(ids[1]);
  EXPECT_EQ(sub.level, 1);
  EXPECT_EQ(sub.caption, "1.1 A&B");
  EXPECT_EQ(sub.pageRangeMin, 6);
  // Without pagelast, the range maximum equals the page, 6..6.
  EXPECT_EQ(sub.pageRangeMax, 6);
  EXPECT_TRUE(sub.hasChilds);
  EXPECT_EQ(tree.data(ids[2]).level, 2);
  // page="x" gives a minimum of 0 while pagelast still sets 7.
  EXPECT_EQ(tree.data(ids[2]).pageRangeMin, 0);
  EXPECT_EQ(tree.data(ids[2]).pageRangeMax, 7);
  EXPECT_FALSE(tree.data(ids[2]).hasChilds);
  EXPECT_EQ(tree.data(ids[3]).fontColor, 0u);
  EXPECT_EQ(tree.data(ids[4]).imageIndex, 1);  // no attributes
  // The end tag of the non-item element closes the children of item 1: the
  // next item lands one level higher.
  EXPECT_EQ(tree.data(ids[5]).caption, "after the note");
  EXPECT_EQ(tree.data(ids[5]).level, 0);

  // In a version-1.0 title, fontstyle is read as the weight and font-weight as the style.
  TLehrwerkDetails old;
  ASSERT_EQ(loadTitle(tmp, old,
                      "<book version=\"1.0\"><treeview><item text=\"a\" fontstyle=\"bold\" font-weight=\"normal\"/>"
                      "</treeview></book>"),
            0);
  ASSERT_EQ(old.loadTreeview(tree), 0);
  ASSERT_EQ(tree.size(), 1u);
  EXPECT_EQ(tree.data(0).fontWeight, "bold");
  EXPECT_EQ(tree.data(0).fontStyle, "normal");

  TLehrwerkDetails none;
  // Before any load there is no file name, so -3. An empty treeview then yields 0 and an empty
  // tree, and the item after it is ignored.
  EXPECT_EQ(none.loadTreeview(tree), -3);
  ASSERT_EQ(loadTitle(tmp, none, "<book><treeview/><item text=\"x\"/></book>"), 0);
  EXPECT_EQ(none.loadTreeview(tree), 0);
  EXPECT_TRUE(tree.empty());
}

// 50000 nested items are never closed. All of them must become tree nodes without the stack
// running out.
TEST(LehrwerkDetailsTest, DeepChapterTreeIsWalkedWithoutRecursion) {
  TempFolder tmp;
  std::string text = "<book><treeview>";
  constexpr int kDepth = 50000;
  for (int i = 0; i < kDepth; ++i) text += "<item text=\"x\">";
  text += "</treeview></book>";
  TLehrwerkDetails d;
  ASSERT_EQ(loadTitle(tmp, d, text), 0);
  TChapterTree tree;
  ASSERT_EQ(d.loadTreeview(tree), 0);
  EXPECT_EQ(tree.size(), static_cast<std::size_t>(kDepth));
}

// Builds the extra-materials tree from the two slots in two layouts: two zu includes, and np
// before zu.
TEST(LehrwerkDetailsTest, ExtraMaterialsTreeFromTheSlots) {
  TempFolder tmp;
  tmp.write("products/z/zu1.xml",
            "<zusatzmaterialien><treeview><resource feature=\"{A}\"><resource><file>1.pdf</file></resource>"
            "</resource></treeview></zusatzmaterialien>");
  tmp.write("products/z/zu2.xml",
            "<zusatzmaterialien><treeview><resource feature=\"{B}\"><resource><file>2.pdf</file></resource>"
            "</resource></treeview></zusatzmaterialien>");
  tmp.write("products/z/np.xml",
            "<data><treeview><resource path=\"p/\"><resource><file>tool</file></resource></resource></treeview></data>");
  TLehrwerkDetails same;
  ASSERT_EQ(loadTitle(tmp, same,
                      "<book><include file=\"zu1.xml\" path=\"z/\" type=\"zu\"/>"
                      "<include file=\"zu2.xml\" path=\"z/\" type=\"zu\"/></book>"),
            0);
  TZTree tree;
  same.loadZTreeview(tree);
  // With two zu includes, only the second file's two nodes appear, tagged with list index 1, and
  // list 0 gives no item.
  ASSERT_EQ(tree.size(), 2u);
  EXPECT_EQ(tree.data(0).featureGUID, "{B}");
  EXPECT_EQ(tree.data(0).listIndex, 1);
  EXPECT_EQ(same.getZusatzItem(1, 0)->fileName(), "2.pdf");
  EXPECT_EQ(same.getZusatzItem(0, 0), nullptr);

  TLehrwerkDetails both;
  ASSERT_EQ(loadTitle(tmp, both,
                      "<book><include file=\"np.xml\" path=\"z/\" type=\"np\"/>"
                      "<include file=\"zu1.xml\" path=\"z/\" type=\"zu\"/></book>"),
            0);
  both.loadZTreeview(tree);
  // np and zu together give four nodes. The zu file's node is first at top level, although np was
  // included first.
  ASSERT_EQ(tree.size(), 4u);
  EXPECT_EQ(tree.data(tree.firstTopLevel()).featureGUID, "{A}");
  // The first index of getZusatzItem selects the list, 0 for np and 1 for zu here; a third list
  // does not exist.
  EXPECT_EQ(both.getZusatzItem(0, 0)->fileName(), "tool");
  EXPECT_EQ(both.getZusatzItem(1, 0)->fileName(), "1.pdf");
  EXPECT_EQ(both.getZusatzItem(2, 0), nullptr);
}

TEST(LehrwerkDetailsTest, PreCheckIncludePath) {
  TempFolder tmp;
  // The first include has no path and the second an empty one, so the third, "978/", is returned.
  tmp.write("a.xml", "<book><include file=\"x.xml\"/><include path=\"\"/><include path=\"978/\"/></book>");
  tmp.write("b.xml", "<foo><include path=\"978/\"/></foo>");
  EXPECT_EQ(TLehrwerkDetails::preCheckInculdePath(tmp.path(), "a.xml"), "978/");
  EXPECT_EQ(TLehrwerkDetails::preCheckInculdePath(tmp.path(), "b.xml"), "");
  EXPECT_EQ(TLehrwerkDetails::preCheckInculdePath(tmp.path(), "c.xml"), "");
}

}  // namespace
}  // namespace catalog
