#include "tools/demo/demo_catalog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "catalog/probe/catalog_probe.h"
#include "catalog/base/catalog_test_util.h"
#include "catalog/model/lehrwerk_details.h"
#include "catalog/model/materialien.h"
#include "catalog/model/projekt.h"
#include "catalog/sys/jpeg_image.h"
#include "catalog/sys/paths.h"

namespace demo {
namespace {

// What a command prints, or nullopt when it cannot run or fails.
std::optional<std::string> commandOutput(const std::string& command) {
  FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
  if (!pipe) return std::nullopt;
  std::string out;
  char buf[4096];
  while (const std::size_t n = std::fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
  if (::pclose(pipe) != 0) return std::nullopt;
  return out;
}

using catalog::testing::TempFolder;
namespace fs = std::filesystem;

constexpr const char* kBio = "978-3-12-345670-1";
constexpr const char* kBioNotInstalled = "978-3-12-345680-0";
constexpr const char* kPhysik = "978-3-14-271150-8";
constexpr const char* kSach = "978-3-06-082213-3";

// The demo catalog generated into a temporary folder and scanned as the
// program scans it: the products folder as scan folder and the public data
// folder of the demo as base folder.
class DemoCatalogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(writeDemoCatalog(tmp.path(), &error)) << error;
    list.directoriesToScan().push_back(tmp.path("products"));
    list.basicDirectories().push_back(tmp.path("share/Brakenhold Dadarovevereraza/"));
    ASSERT_EQ(list.scanDirectories(), 0);
  }

  catalog::TLehrwerk& title(const char* isbn) {
    catalog::TLehrwerk* t = catalog::findTitleByISBN(list, isbn);
    EXPECT_NE(t, nullptr) << isbn;
    return *t;
  }

  TempFolder tmp;
  catalog::TFR2ProjektListe list;
};

TEST_F(DemoCatalogTest, ScanListsFourTitlesOfThreeVendorsOneNotInstalled) {
  EXPECT_TRUE(list.scanMessages().empty()) << list.scanMessages().front();
  EXPECT_EQ(list.projektCount(), 3);
  const std::vector<std::string> lines = catalog::probeScanLines(list);
  ASSERT_EQ(lines.size(), 4u);
  // Sorted by title; layout -1 marks a title whose file does not open.
  const struct {
    const char* isbn;
    bool installed;
    int layout;
    int vendor;
  } expected[] = {{kBio, true, 1, 1}, {kBioNotInstalled, false, -1, 1}, {kSach, true, 10, 2}, {kPhysik, true, 5, 4}};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto& e = expected[i];
    EXPECT_NE(lines[i].find(std::string("\"isbn\":\"") + e.isbn + "\""), std::string::npos) << lines[i];
    EXPECT_NE(lines[i].find(std::string("\"installed\":") + (e.installed ? "true" : "false")), std::string::npos)
        << lines[i];
    EXPECT_NE(lines[i].find("\"layout\":" + std::to_string(e.layout) + ","), std::string::npos) << lines[i];
    EXPECT_NE(lines[i].find("\"vendor\":" + std::to_string(e.vendor) + ","), std::string::npos) << lines[i];
    // Both title thumbnails load, also for the title not installed.
    EXPECT_NE(lines[i].find("\"thumbI\":0,\"thumbU\":0"), std::string::npos) << lines[i];
  }
  EXPECT_EQ(title(kBioNotInstalled).loadDetails(), 2);  // its title file is not there
}

TEST_F(DemoCatalogTest, EveryInstalledTitleOpensWithPagesTreeAndMaterials) {
  int pdfPreviews = 0;
  for (const char* isbn : {kBio, kPhysik, kSach}) {
    SCOPED_TRACE(isbn);
    catalog::TLehrwerk& t = title(isbn);
    const std::string json = catalog::probeOpenJson(t);
    EXPECT_NE(json.find("\"result\":0,\"treeResult\":0"), std::string::npos) << json.substr(0, 300);
    const catalog::TLehrwerkDetails& d = *t.details();
    EXPECT_TRUE(d.debugMessages().size() == 7u) << d.debugMessages().back();  // the load line and 6 includes

    // At least 24 pages, numbered without gaps, each with its preview and PDF.
    const catalog::TPageList& pages = d.pageInfos();
    ASSERT_GE(pages.count(), 24);
    EXPECT_EQ(d.minPage(), 1);
    EXPECT_EQ(d.maxPage(), pages.count());
    const std::string pageFolder = tmp.path("products/") + pages.previewPath();
    for (int i = 0; i < pages.count(); ++i) {
      const catalog::TPageInfo& p = *pages.pageInfoFromIndex(i);
      EXPECT_EQ(p.seitenNummer(), i + 1);
      EXPECT_FALSE(p.keywords().empty());
      const auto preview = catalog::sys::readWholeFile(pageFolder + p.fileNameLoRes());
      ASSERT_TRUE(preview) << p.fileNameLoRes();
      if (p.fileNameLoRes() == p.fileNameHiRes()) {
        ++pdfPreviews;
      } else {
        const auto header = catalog::sys::readJpegHeader(*preview);
        ASSERT_TRUE(header);
        EXPECT_EQ(header->width, 620);
      }
      const auto pdf = catalog::sys::readWholeFile(pageFolder + p.fileNameHiRes());
      ASSERT_TRUE(pdf) << p.fileNameHiRes();
      EXPECT_EQ(pdf->rfind("%PDF-", 0), 0u);
    }
    // A page PDF as poppler sees it: one A4 page with text on it.
    const std::string firstPdf = pageFolder + pages.pageInfoFromIndex(2)->fileNameHiRes();
    if (const auto info = commandOutput("pdfinfo '" + firstPdf + "'")) {
      EXPECT_NE(info->find("Pages:           1\n"), std::string::npos) << *info;
      EXPECT_NE(info->find("595 x 842 pts (A4)"), std::string::npos) << *info;
      const auto text = commandOutput("pdftotext '" + firstPdf + "' -");
      ASSERT_TRUE(text);
      EXPECT_NE(text->find(pages.pageInfoFromIndex(2)->keywords().substr(0, 4)), std::string::npos) << *text;
      // A chapter's first page holds a photo (a JPEG image) beside its drawing,
      // and its fonts are embedded.
      const std::string opener = pageFolder + pages.pageInfoFromIndex(1)->fileNameHiRes();
      const auto images = commandOutput("pdfimages -list '" + opener + "'");
      ASSERT_TRUE(images);
      EXPECT_NE(images->find(" jpeg "), std::string::npos) << *images;
      const auto fonts = commandOutput("pdffonts '" + opener + "'");
      ASSERT_TRUE(fonts);
      std::istringstream lines(*fonts);
      std::string line;
      int fontCount = 0;
      for (int n = 0; std::getline(lines, line); ++n) {
        if (n < 2 || line.empty()) continue;  // the header and its rule
        std::istringstream fields(line);
        std::vector<std::string> f{std::istream_iterator<std::string>(fields), {}};
        ASSERT_GE(f.size(), 5u) << line;
        EXPECT_EQ(f[f.size() - 5], "yes") << line;  // the "emb" column
        ++fontCount;
      }
      EXPECT_GE(fontCount, 2) << *fonts;
    }
    EXPECT_FALSE(pages.U1()->fileNameLoRes().empty());
    EXPECT_FALSE(pages.U4()->fileNameLoRes().empty());

    // Five materials tabs, one of each kind, installed and with thumbnails.
    ASSERT_EQ(d.tabCount(), 5);
    std::set<int> kinds;
    for (int tab = 0; tab < d.tabCount(); ++tab) {
      const catalog::TMaterialien& m = *d.getMaterialien(tab);
      kinds.insert(static_cast<int>(m.typ()));
      EXPECT_GE(m.totalCount(), 6) << m.tabCaption();
      EXPECT_EQ(m.dataInstallState(), catalog::TMatListInstState::mlisFromXMLVerified) << m.tabCaption();
      for (int i = 0; i < m.totalCount(); ++i) {
        const catalog::TMatItem& item = *m.itemAt(i);
        EXPECT_TRUE(item.thumbFileAvail()) << item.title();
        EXPECT_FALSE(item.chapters().empty()) << item.title();
        if (item.fileName().rfind("https://", 0) != 0) {
          EXPECT_TRUE(catalog::sys::fileExists(m.dataPath() + item.fileName())) << item.fileName();
        }
      }
    }
    EXPECT_EQ(kinds.size(), 5u);

    // A chapter tree of three levels whose page ranges lie inside the book.
    catalog::TChapterTree tree;
    ASSERT_EQ(d.loadTreeview(tree), 0);
    int deepest = 0, nodes = 0;
    tree.forEachPreOrder([&](catalog::TChapterTree::NodeId id) {
      const catalog::TTreeNodeData& n = tree.data(id);
      deepest = std::max(deepest, n.level);
      ++nodes;
      EXPECT_GE(n.pageRangeMin, 1) << n.caption;
      EXPECT_LE(n.pageRangeMax, pages.count()) << n.caption;
      EXPECT_LE(n.pageRangeMin, n.pageRangeMax) << n.caption;
    });
    EXPECT_EQ(deepest, 2);
    EXPECT_GE(nodes, 12);

    // Extra materials: every file found in its install folder.
    catalog::TZTree extras;
    t.details()->loadZTreeview(extras);
    const catalog::TZusatzMaterialien* z = d.getZMList(0);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->listType(), catalog::TZMatListType::zmltZusatzmaterialien);
    ASSERT_GE(z->itemCount(), 4);
    for (int i = 0; i < z->itemCount(); ++i) EXPECT_TRUE(z->getZusatzItem(i)->approved()) << i;

    // Extra files and the title picture exist.
    ASSERT_EQ(d.extraFiles().count(), 2);
    for (int i = 0; i < d.extraFiles().count(); ++i) {
      const catalog::TExtraFile& f = *d.extraFiles().getExtraFile(i);
      EXPECT_TRUE(catalog::sys::fileExists(catalog::sys::IncludeTrailingSlash(f.path()) + f.fileName())) << f.fileName();
    }
    EXPECT_TRUE(catalog::sys::fileExists(tmp.path("products/") + d.titleButtonPathName()));
    EXPECT_GE(d.impressum().size(), 3u);
    t.freeDetails();
  }
  // One title previews its pages as PDF files, the others as JPEG pictures.
  EXPECT_GE(pdfPreviews, 24);
}

TEST_F(DemoCatalogTest, SameFolderReceivesTheSameBytes) {
  std::string error;
  // Written into the same place twice, every file is the same.
  std::map<std::string, std::string> first;
  for (const auto& e : fs::recursive_directory_iterator(tmp.path())) {
    if (e.is_regular_file()) first[fs::relative(e.path(), tmp.path()).string()] = *catalog::sys::readWholeFile(e.path().string());
  }
  ASSERT_TRUE(writeDemoCatalog(tmp.path(), &error)) << error;
  std::size_t compared = 0;
  for (const auto& e : fs::recursive_directory_iterator(tmp.path())) {
    if (!e.is_regular_file()) continue;
    const std::string rel = fs::relative(e.path(), tmp.path()).string();
    ASSERT_TRUE(first.count(rel)) << rel;
    EXPECT_TRUE(first[rel] == *catalog::sys::readWholeFile(e.path().string())) << rel;
    ++compared;
  }
  EXPECT_EQ(compared, first.size());
}

}  // namespace
}  // namespace demo
