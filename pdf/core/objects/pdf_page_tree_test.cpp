#include "pdf/core/objects/pdf_page_tree.h"

#include <gtest/gtest.h>

#include <string>

#include "pdf/core/objects/document_test_util.h"
#include "pdf/core/objects/pdf_document.h"
#include "pdf/core/objects/pdf_objects.h"

namespace pdf {
namespace {

using testing::TestPdf;

std::unique_ptr<TPDFDocument> Load(TestPdf pdf) {
  auto doc = std::make_unique<TPDFDocument>();
  EXPECT_EQ(doc->LoadFromBytes(pdf.Build(), u""), TZJQLoadResult::lrOkay);
  return doc;
}

// Objects: 1 catalog, 2 root node, then the given ones from 3 on.
TestPdf Tree(const std::string& root, std::vector<std::string> objects) {
  TestPdf pdf;
  pdf.Objects = {"<< /Type /Catalog /Pages 2 0 R >>", root};
  for (auto& o : objects) pdf.Objects.push_back(std::move(o));
  return pdf;
}

TEST(PageTree, FastPathAndNestedNodes) {
  auto flat = Load(Tree("<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>",
                        {"<< /Type /Page /Parent 2 0 R /N 1 >>", "<< /Type /Page /Parent 2 0 R /N 2 >>",
                         "<< /Type /Page /Parent 2 0 R /N 3 >>"}));
  TPDFPageTree* tree = flat->PageTree();
  EXPECT_EQ(tree->PageCount(), 3);
  for (int page = 1; page <= 3; ++page) EXPECT_EQ(tree->GetPage(page)->IntValue("N", 0), page);
  EXPECT_EQ(tree->GetPage(0), nullptr);
  EXPECT_EQ(tree->GetPage(4), nullptr);

  // Two nodes with 2 and 3 pages: page 4 is the second page of the second node.
  auto nested = Load(Tree("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 5 >>",
                          {"<< /Type /Pages /Kids [5 0 R 6 0 R] /Count 2 /Parent 2 0 R >>",
                           "<< /Kids [7 0 R 8 0 R 9 0 R] /Count 3 /Parent 2 0 R >>",  // a node without /Type
                           "<< /Type /Page /N 1 >>", "<< /Type /Page /N 2 >>", "<< /Type /Page /N 3 >>",
                           "<< /Type /Page /N 4 >>", "<< /Type /Page /N 5 >>"}));
  for (int page = 1; page <= 5; ++page) EXPECT_EQ(nested->PageTree()->GetPage(page)->IntValue("N", 0), page);
}

TEST(PageTree, SelectionAndCount) {
  auto doc = Load(Tree("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
                       {"<< /Type /Page /MediaBox [0 0 100 200] >>", "<< /Type /Page /MediaBox [0 0 300 400] >>"}));
  TPDFPageTree* tree = doc->PageTree();
  EXPECT_EQ(tree->Page(), 1);
  tree->SetPage(2);
  EXPECT_EQ(tree->Page(), 2);
  EXPECT_DOUBLE_EQ(tree->PageWidth(), 300);
  tree->SetPage(3);  // out of range: stays
  EXPECT_EQ(tree->Page(), 2);
  EXPECT_DOUBLE_EQ(tree->PageHeight(), 400);
  tree->SetPage(1);
  EXPECT_DOUBLE_EQ(tree->PageHeight(), 200);

  auto negative = Load(Tree("<< /Type /Pages /Kids [3 0 R] /Count -5 >>", {"<< /Type /Page >>"}));
  EXPECT_EQ(negative->PageTree()->PageCount(), 0);
  auto indirect = Load(Tree("<< /Type /Pages /Kids [3 0 R] /Count 4 0 R >>", {"<< /Type /Page >>", "1"}));
  EXPECT_EQ(indirect->PageTree()->PageCount(), 1);
}

TEST(PageTree, Sizes) {
  struct Case {
    std::string page;
    std::string root;  // extra root entries
    double w, h;
  } cases[] = {
      {"<< /Type /Page /Parent 2 0 R >>", "/MediaBox [0 0 595 842]", 595, 842},    // inherited
      {"<< /Type /Page /MediaBox [10 800 600 0] >>", "", 590, 800},                 // absolute differences
      {"<< /Type /Page >>", "", 612, 792},                                           // default
      {"<< /Type /Page /MediaBox [0 0 (a) 50] >>", "", 0, 50},                       // no number: 0
      {"<< /Type /Page /MediaBox [0 0 4 0 R 50] >>", "", 250, 50},                   // a reference
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    auto doc = Load(Tree("<< /Type /Pages /Kids [3 0 R] /Count 1 " + c.root + " >>", {c.page, "250"}));
    EXPECT_DOUBLE_EQ(doc->PageTree()->PageWidth(), c.w);
    EXPECT_DOUBLE_EQ(doc->PageTree()->PageHeight(), c.h);
  }
  // Without any /MediaBox the default is written into the page.
  auto doc = Load(Tree("<< /Type /Pages /Kids [3 0 R] /Count 1 >>", {"<< /Type /Page >>"}));
  doc->PageTree()->PageWidth();
  auto* box = PDFObjAs<TPDFArray>(doc->PageTree()->ThisPage()->FindValueByKeyName("MediaBox", false));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->Output(), "[ 0 0 612 792 ]");
}

TEST(PageTree, RepairOfAMissingKid) {
  // Page 2 of the nested node is a missing object: a new 612 x 792 page.
  auto doc = Load(Tree("<< /Type /Pages /Kids [3 0 R] /Count 3 >>",
                       {"<< /Type /Pages /Kids [4 0 R 9 0 R 5 0 R] /Count 3 /Parent 2 0 R >>",
                        "<< /Type /Page /N 1 /MediaBox [0 0 10 10] >>", "<< /Type /Page /N 3 /MediaBox [0 0 10 10] >>"}));
  TPDFPageTree* tree = doc->PageTree();
  // The first walk repairs the entry without counting it, so it ends at the
  // page after; from then on the repaired entry counts.
  EXPECT_EQ(tree->GetPage(2)->IntValue("N", 0), 3);
  TPDFDictionary* page = tree->GetPage(2);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->DictType(), "Page");
  EXPECT_EQ(page->IntValue("N", 0), 0);
  auto* parent = PDFObjAs<TPDFIndRef>(page->FindValueByKeyName("Parent", false));
  ASSERT_NE(parent, nullptr);
  EXPECT_EQ(parent->ObjNum, 3);
  tree->SetPage(3);
  tree->SetPage(2);
  EXPECT_DOUBLE_EQ(tree->PageWidth(), 612);
  EXPECT_EQ(tree->GetPage(3)->IntValue("N", 0), 3);
}

// A repair in a file that already holds the largest object number: the new
// page takes the lowest free number instead of one past the highest.
TEST(PageTree, RepairBesideTheLargestObjectNumber) {
  TestPdf pdf = Tree("<< /Type /Pages /Kids [3 0 R] /Count 2 >>",
                     {"<< /Type /Pages /Kids [4 0 R 9 0 R] /Count 2 /Parent 2 0 R >>", "<< /Type /Page /N 1 >>"});
  const std::string body = pdf.Build();
  const std::string big = "2147483647 0 obj\n<< /Big true >>\nendobj\n";
  // With the object in the table (a subsection of its own) and found only
  // by the rebuild (no table).
  std::string withTable = body.substr(0, body.find("xref\n"));
  const size_t bigAt = withTable.size();
  withTable += big;
  const size_t xrefAt = withTable.size();
  withTable += "xref\n0 " + std::to_string(pdf.Offsets.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t off : pdf.Offsets) {
    char line[32];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", off);
    withTable += line;
  }
  char bigLine[32];
  std::snprintf(bigLine, sizeof bigLine, "%010zu 00000 n \n", bigAt);
  withTable += std::string("2147483647 1\n") + bigLine + "trailer\n<< /Size 2147483647 /Root 1 0 R >>\nstartxref\n" +
               std::to_string(xrefAt) + "\n%%EOF\n";
  pdf.WithXRef = false;
  const std::string withoutTable = pdf.Build() + big;
  for (const std::string& file : {withTable, withoutTable}) {
    TPDFDocument doc;
    ASSERT_EQ(doc.LoadFromBytes(file, u""), TZJQLoadResult::lrOkay);
    ASSERT_NE(doc.LookupObject(2147483647, 0), nullptr);
    TPDFPageTree* tree = doc.PageTree();
    TPDFDictionary* repaired = tree->GetPage(2);
    ASSERT_NE(repaired, nullptr);
    EXPECT_EQ(repaired->DictType(), "Page");
    const int32_t num = repaired->IndObjNum();
    EXPECT_GT(num, 4);
    EXPECT_LT(num, 2147483647);
    EXPECT_EQ(doc.LookupObject(num, 0), repaired);
    EXPECT_EQ(tree->GetPage(1)->IntValue("N", 0), 1);
    // Every other object is still found under its own number.
    EXPECT_EQ(PDFObjAs<TPDFDictionary>(doc.LookupObject(2147483647, 0))->FindValueByKeyName("Big", false) != nullptr,
              true);
    EXPECT_EQ(PDFObjAs<TPDFDictionary>(doc.LookupObject(4, 0))->IntValue("N", 0), 1);
  }
}

TEST(PageTree, HostileTreesAreBounded) {
  struct Case {
    const char* name;
    std::string root;
    std::vector<std::string> objects;
    int32_t count;
    bool page1;
  };
  std::vector<Case> cases = {
      {"kids back to the root", "<< /Type /Pages /Kids [3 0 R] /Count 5 >>",
       {"<< /Type /Pages /Kids [2 0 R 3 0 R] /Count 5 >>"}, 5, false},
      {"absurd count", "<< /Type /Pages /Kids [3 0 R] /Count 2000000000 >>", {"<< /Type /Page >>"}, 2000000000, true},
      {"count beyond 32 bits", "<< /Type /Pages /Kids [3 0 R] /Count 1E300 >>", {"<< /Type /Page >>"}, 2147483647, true},
      {"parent loop", "<< /Type /Pages /Kids [3 0 R] /Count 1 /Parent 4 0 R >>",
       {"<< /Type /Page /Parent 4 0 R >>", "<< /Type /Pages /Parent 2 0 R >>"}, 1, true},
  };
  // A chain of 5000 nested nodes: deeper than the walk goes.
  {
    Case deep{"deep chain", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", {}, 1, false};
    const int depth = 5000;
    for (int i = 0; i < depth; ++i)
      deep.objects.push_back("<< /Type /Pages /Kids [" + std::to_string(4 + i) + " 0 R] /Count 1 >>");
    deep.objects.push_back("<< /Type /Page >>");
    cases.push_back(std::move(deep));
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto doc = Load(Tree(c.root, c.objects));
    TPDFPageTree* tree = doc->PageTree();
    EXPECT_EQ(tree->PageCount(), c.count);
    EXPECT_EQ(tree->GetPage(1) != nullptr, c.page1);
    EXPECT_EQ(tree->GetPage(c.count), c.count == 1 ? tree->GetPage(1) : nullptr);
    if (c.page1) {
      EXPECT_DOUBLE_EQ(tree->PageWidth(), 612);
    }
  }
}

// A root that claims 2147483647 pages and holds one: looking up pages that
// are not there finds nothing and leaves no trace in the page cache.
TEST(PageTree, MissingPagesAreNotCached) {
  auto doc = Load(Tree("<< /Type /Pages /Kids [3 0 R] /Count 2147483647 >>", {"<< /Type /Page /N 1 >>"}));
  TPDFPageTree* tree = doc->PageTree();
  EXPECT_EQ(tree->PageCount(), 2147483647);
  EXPECT_EQ(tree->CachedPageCount(), 1u);  // page 1, selected when the tree was made
  for (int32_t page : {2, 3, 1000, 65536, 2147483646, 2147483647}) EXPECT_EQ(tree->GetPage(page), nullptr) << page;
  for (int32_t page = 2; page <= 20000; ++page) tree->SetPage(page);
  EXPECT_EQ(tree->Page(), 1);
  EXPECT_EQ(tree->CachedPageCount(), 1u);
  EXPECT_EQ(tree->GetPage(1)->IntValue("N", 0), 1);
}

// The pages the /Kids hold, counted whatever the /Count entries say, where
// GetPage may find none.
TEST(PageTree, HoldsThePagesOfItsKids) {
  const std::string page = "<< /Type /Page /Parent 2 0 R >>";
  struct Case {
    const char* name;
    std::string root;
    std::vector<std::string> objects;
    int32_t held;   // pages 1 to held are held, held + 1 is not
    bool getPage1;  // GetPage(1) finds a page
  };
  std::vector<Case> cases = {
      {"count as given", "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>", {page, page}, 2, true},
      {"count null", "<< /Type /Pages /Kids [3 0 R] /Count null >>", {page}, 1, false},
      {"no count", "<< /Type /Pages /Kids [3 0 R 4 0 R] >>", {page, page}, 2, false},
      {"count beyond the kids", "<< /Type /Pages /Kids [3 0 R] /Count 5 >>", {page}, 1, true},
      {"count below the kids", "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 1 >>", {page, page, page}, 3, true},
      // A stream written inside the page: the page object cannot be read.
      {"contents stream inside the page", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       {"<< /Type /Page /Parent 2 0 R /Contents << /Length 3 >>\nstream\nq Q\nendstream >>"}, 1, false},
      {"a missing object", "<< /Type /Pages /Kids [3 0 R 9 0 R] /Count 2 >>", {page}, 2, true},
      {"nodes with wrong counts", "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 3 >>",
       {"<< /Type /Pages /Kids [5 0 R 6 0 R] /Count null >>", "<< /Kids [7 0 R] /Count 0 >>", page, page, page}, 3,
       false},
      {"a page without /Type but with /Contents", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       {"<< /Contents 4 0 R >>", "<< /Length 0 >>\nstream\n\nendstream"}, 1, true},
      {"no page: another dictionary, a direct entry", "<< /Type /Pages /Kids [3 0 R << /Type /Page >>] /Count 2 >>",
       {"<< /Type /Font >>"}, 0, false},
      {"kids back to the root", "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 5 >>",
       {"<< /Type /Pages /Kids [2 0 R 3 0 R] /Count 5 >>", page}, 1, false},
  };
  // A node listed twice holds its pages once: 60 levels of nodes that each
  // list the next one twice lead to one page on 2^59 paths.
  {
    Case shared{"shared nodes", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", {}, 1, false};
    const int levels = 60;
    for (int i = 0; i + 1 < levels; ++i) {
      const std::string next = std::to_string(4 + i) + " 0 R";
      shared.objects.push_back("<< /Type /Pages /Kids [" + next + " " + next + "] >>");
    }
    shared.objects.push_back("<< /Type /Pages /Kids [" + std::to_string(3 + levels) + " 0 R] >>");
    shared.objects.push_back(page);
    cases.push_back(std::move(shared));
  }
  {
    Case deep{"a chain deeper than the walk goes", "<< /Type /Pages /Kids [3 0 R] >>", {}, 0, false};
    for (int i = 0; i < 5000; ++i)
      deep.objects.push_back("<< /Type /Pages /Kids [" + std::to_string(4 + i) + " 0 R] >>");
    deep.objects.push_back(page);
    cases.push_back(std::move(deep));
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto doc = Load(Tree(c.root, c.objects));
    TPDFPageTree* tree = doc->PageTree();
    EXPECT_FALSE(tree->HoldsPage(0));
    EXPECT_FALSE(tree->HoldsPage(-1));
    for (int32_t n = 1; n <= c.held; ++n) EXPECT_TRUE(tree->HoldsPage(n)) << n;
    EXPECT_FALSE(tree->HoldsPage(c.held + 1));
    EXPECT_FALSE(tree->HoldsPage(2147483647));
    EXPECT_EQ(tree->HeldPageCount(), c.held);
    EXPECT_EQ(tree->GetPage(1) != nullptr, c.getPage1);
  }
  // A lookup that repairs an entry leaves the count as it was: the entry
  // was held before as the new page is after.
  {
    auto repaired = Load(Tree("<< /Type /Pages /Kids [3 0 R 9 0 R 4 0 R] /Count 5 >>", {page, page}));
    TPDFPageTree* tree = repaired->PageTree();
    auto* kids = PDFObjAs<TPDFArray>(tree->PagesDict()->FindValueByKeyName("Kids", false));
    ASSERT_NE(kids, nullptr);
    EXPECT_EQ(tree->HeldPageCount(), 3);
    EXPECT_NE(tree->GetPage(3), nullptr);
    EXPECT_NE(kids->Output(), "[ 3 0 R 9 0 R 4 0 R ]");
    EXPECT_EQ(tree->HeldPageCount(), 3);
    for (int32_t n = 1; n <= 3; ++n) EXPECT_TRUE(tree->HoldsPage(n)) << n;
    EXPECT_FALSE(tree->HoldsPage(4));
  }
  // Asking changes nothing: the missing object is not repaired.
  auto doc = Load(Tree("<< /Type /Pages /Kids [3 0 R 4 0 R 9 0 R] /Count 2 >>", {page, page}));
  EXPECT_TRUE(doc->PageTree()->HoldsPage(3));
  auto* kids = PDFObjAs<TPDFArray>(doc->PageTree()->PagesDict()->FindValueByKeyName("Kids", false));
  ASSERT_NE(kids, nullptr);
  EXPECT_EQ(kids->Output(), "[ 3 0 R 4 0 R 9 0 R ]");
}

TEST(PageTree, OwnsItsFontCollectionWithInstallFontsOn) {
  auto doc = Load(Tree("<< /Type /Pages /Kids [3 0 R] /Count 1 >>", {"<< /Type /Page >>"}));
  ASSERT_NE(doc->PageTree()->RRenderFontCol(), nullptr);
  EXPECT_TRUE(doc->PageTree()->RRenderFontCol()->InstallFonts());
}

}  // namespace
}  // namespace pdf
