#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalog/probe/catalog_probe.h"
#include "catalog/base/catalog_test_util.h"
#include "catalog/model/lehrwerk.h"
#include "catalog/model/lehrwerk_details.h"
#include "catalog/model/materialien.h"
#include "catalog/model/projekt.h"
#include "tools/demo/demo_catalog.h"

namespace demo {
namespace {

using catalog::testing::TempFolder;

class RobustCatalogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(writeRobustCatalog(tmp.path(), &error)) << error;
    list.directoriesToScan().push_back(tmp.path("robust/products/"));
    ASSERT_EQ(list.scanDirectories(), 0);
  }

  std::string messages() const {
    std::string all;
    for (const auto& m : list.scanMessages()) all += m + "\n";
    return all;
  }

  TempFolder tmp;
  catalog::TFR2ProjektListe list;
};

// Files that are no product files are passed over with a reason each; a
// product that raises while it is read is left out; all others load.
TEST_F(RobustCatalogTest, ScanSkipsWhatIsNoProductAndLoadsTheRest) {
  const std::string all = messages();
  const struct {
    const char* file;
    const char* reason;
  } skipped[] = {
      {"notes.xml", "Wurzelelement 'foo' statt 'product'"},
      {"fremd.xml", "Wurzelelement 'html' statt 'product'"},
      {"leer.xml", "kein XML-Element"},
      {"rubbish.xml", "kein XML-Element"},
      {"utf16.xml", "kein XML-Element"},  // UTF-16 gives no element
      {"region.xml", "Unbekanntes Länderkürzel (XX)"},
  };
  for (const auto& s : skipped) {
    EXPECT_NE(all.find(std::string(s.file) + " (" + s.reason + ")"), std::string::npos) << s.file << "\n" << all;
  }
  EXPECT_EQ(list.scanMessages().size(), std::size(skipped)) << all;
  EXPECT_EQ(list.notFoundCount(), 1u);  // the product with the unknown federal state

  // Every product that loads, with its titles, sorted by title.
  std::vector<std::string> titles;
  for (const std::string& line : catalog::probeScanLines(list)) {
    const std::size_t at = line.find("\"title\":\"") + 9;
    titles.push_back(line.substr(at, line.find('"', at) - at));
  }
  const std::vector<std::string> expected = {
      "Chemie <aktiv> & mehr", "Defekt abgeschnitten.xml", "Defekt fehlt.xml", "Defekt fremd.xml",
      "Defekt leer.xml",        "Deutsch kompakt 5",        "Erdkunde für Länder 7", "Kunst entdecken 5",
      "Musik erleben 5",  // the title after the NUL byte is never read
      "Religion heute 5",
  };
  EXPECT_EQ(titles, expected);
}

// How each title opens: the files in odd shapes open fully; a missing, empty
// or foreign title file gives its result code; a cut-off one opens with what
// it holds.
TEST_F(RobustCatalogTest, TitlesOpenOrGiveTheirResultCode) {
  const struct {
    const char* title;
    int result;
    int pages;
    const char* product;
  } cases[] = {
      {"Deutsch kompakt 5", 0, 3, "Deutsch kompakt"},
      {"Erdkunde für Länder 7", 0, 3, "Erdkunde für Gymnasien"},
      {"Chemie <aktiv> & mehr", 0, 3, "Chemie & Umwelt – Halvestrup"},
      {"Musik erleben 5", 0, 3, "Musik erleben"},
      {"Religion heute 5", 0, 3, "Religion heute"},
      {"Kunst entdecken 5", 0, 3, "Kunst entdecken"},
      {"Defekt fehlt.xml", 2, 0, "Defekte Titel"},
      {"Defekt leer.xml", -1, 0, "Defekte Titel"},
      {"Defekt fremd.xml", catalog::TLehrwerk::kDetailsNotATitleFile, 0, "Defekte Titel"},
      {"Defekt abgeschnitten.xml", 0, 0, "Defekte Titel"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    catalog::TLehrwerk* t = nullptr;
    for (catalog::TLehrwerk* candidate : list.lehrwerke().items()) {
      if (candidate->titel() == c.title) t = candidate;
    }
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->isInstalled());
    const catalog::TFR2Projekt* product = list.getProjectByIndex(t->projektIndex());
    ASSERT_NE(product, nullptr);
    EXPECT_EQ(product->titel(), c.product);
    EXPECT_EQ(t->loadDetails(), c.result);
    const catalog::TLehrwerkDetails& d = *t->details();
    EXPECT_EQ(d.pageInfos().count(), c.pages);
    if (c.pages > 0) {
      // The materials tab, its thumbnails (found whatever their case on disk)
      // and the chapter tree.
      ASSERT_EQ(d.tabCount(), 1);
      catalog::TMaterialien& m = *d.getMaterialien(0);
      ASSERT_EQ(m.totalCount(), 2);
      EXPECT_EQ(m.itemAt(0)->title(), "Übung 1");
      EXPECT_EQ(m.checkThumbAvailability(), 0);
      catalog::TChapterTree tree;
      EXPECT_EQ(d.loadTreeview(tree), 0);
      int nodes = 0;
      tree.forEachPreOrder([&](catalog::TChapterTree::NodeId) { ++nodes; });
      EXPECT_EQ(nodes, 2);
    }
    t->freeDetails();
  }
}

TEST_F(RobustCatalogTest, EntitiesAndUpperCaseNamesOnDisk) {
  for (catalog::TLehrwerk* t : list.lehrwerke().items()) {
    if (t->titel() == "Chemie <aktiv> & mehr") {
      ASSERT_EQ(t->loadDetails(), 0);
      // Title from CDATA; an entity of the internal subset, numeric
      // references, quotes and an unknown entity that keeps its name.
      EXPECT_EQ(t->details()->titel(), "Chemie <aktiv> & mehr");
      EXPECT_EQ(t->details()->untertitel(), "Halvestrup – AB \"neu\" unbekannt");
      t->freeDetails();
    }
    if (t->titel() == "Kunst entdecken 5") {
      // The title thumbnail lies in TITLEPREVIEWS/KUNST_I.BMP.
      EXPECT_EQ(t->thumbLoadResultI(), 0);
    }
  }
}

}  // namespace
}  // namespace demo
