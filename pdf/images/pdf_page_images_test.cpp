// The page image walker over page trees whose /Count promises pages that are
// not there: the walk ends at the first page that cannot be found.
#include "pdf/images/pdf_page_images.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/core/objects/document_test_util.h"
#include "pdf/core/objects/pdf_document.h"
#include "pdf/core/objects/pdf_page_tree.h"

namespace pdf {
namespace {

std::string Image(int Shade) {
  const std::string data(4, char(Shade));
  return "<< /Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 8 "
         "/Length 4 >>\nstream\n" + data + "\nendstream";
}

TEST(PageImageWalker, EndsAtTheFirstPageThatCannotBeFound) {
  struct TCase {
    const char* Name;
    std::vector<std::string> Objects;  // from object 2 on
    std::vector<int32_t> Pages;        // the pages of the images met
  };
  const std::string page4 = "<< /Type /Page /Resources << /XObject << /A 6 0 R >> >> >>";
  const std::string page5 = "<< /Type /Page /Resources << /XObject << /B 7 0 R >> >> >>";
  const TCase cases[] = {
      {"every page there",
       {"<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >>", "<< /Type /Pages /Kids [4 0 R] /Count 1 >>", page4, page5,
        Image(0), Image(255)},
       {1, 2}},
      // Page 2 lies in a node that claims two pages and holds one; page 3
      // is there, after the hole.
      {"a hole before the last page",
       {"<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 3 >>", "<< /Type /Pages /Kids [4 0 R] /Count 2 >>", page4, page5,
        Image(0), Image(255)},
       {1}},
      {"a count of 2147483647",
       {"<< /Type /Pages /Kids [3 0 R] /Count 2147483647 >>", "<< /Type /Pages /Kids [4 0 R] /Count 2147483647 >>",
        page4, page5, Image(0), Image(255)},
       {1}},
  };
  for (const TCase& c : cases) {
    testing::TestPdf pdf;
    pdf.Objects = {"<< /Type /Catalog /Pages 2 0 R >>"};
    pdf.Objects.insert(pdf.Objects.end(), c.Objects.begin(), c.Objects.end());
    TPDFDocument doc;
    ASSERT_EQ(doc.LoadFromBytes(pdf.Build(), u""), TZJQLoadResult::lrOkay) << c.Name;
    std::vector<int32_t> pages;
    TPDFPageImageWalker walker(doc, [&](const TPDFPageImage& image) { pages.push_back(image.Page); });
    walker.LoadImages = false;
    walker.All();
    EXPECT_EQ(pages, c.Pages) << c.Name;
    EXPECT_LE(doc.PageTree()->CachedPageCount(), 2u) << c.Name;
  }
}

}  // namespace
}  // namespace pdf
