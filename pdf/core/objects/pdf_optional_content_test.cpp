#include <gtest/gtest.h>

#include <string>

#include "pdf/core/objects/document_test_util.h"
#include "pdf/core/objects/pdf_document.h"
#include "pdf/core/objects/pdf_objects.h"

namespace pdf {
namespace {

// Groups 5 ("A"), 6 ("B") and 7 ("A" again) and a direct dictionary, with the
// given default configuration.
std::unique_ptr<TPDFDocument> WithLayers(const std::string& D) {
  testing::TestPdf pdf = testing::PagesPdf(1);  // objects 1 to 4
  pdf.Objects[0] = "<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [5 0 R 6 0 R 7 0 R << /Name (X) >>] " + D + " >> >>";
  pdf.Objects.push_back("<< /Type /OCG /Name (A) >>");
  pdf.Objects.push_back("<< /Type /OCG /Name (B) >>");
  pdf.Objects.push_back("<< /Type /OCG /Name (A) >>");
  auto doc = std::make_unique<TPDFDocument>();
  EXPECT_EQ(doc->LoadFromBytes(pdf.Build(), u""), TZJQLoadResult::lrOkay);
  return doc;
}

std::string Shown(TPDFDocument& doc) {
  std::string out;
  for (const auto& state : doc.GetViewOCGList()) out += state.OCGIndRef ? (state.Show ? '1' : '0') : '-';
  return out;
}

TEST(OptionalContent, ViewStates) {
  struct Case {
    const char* d;
    const char* shown;  // groups 5, 6, 7 and the direct one
  } cases[] = {
      {"", "111-"},
      {"/D << >>", "111-"},
      {"/D << /OFF [6 0 R] >>", "101-"},
      {"/D << /BaseState /Unchanged /OFF [5 0 R 7 0 R] >>", "010-"},
      {"/D << /BaseState /OFF /ON [6 0 R] >>", "010-"},
      {"/D << /BaseState /OFF /ON 8 0 R >>", "000-"},  // /ON a reference to no array
      // Hidden, then shown for viewing by name: both groups named A.
      {"/D << /OFF [5 0 R 6 0 R 7 0 R] /AS [<< /Event /View /OCGs [7 0 R] >> << /Event /Print /OCGs [6 0 R] >>] >>",
       "101-"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.d);
    auto doc = WithLayers(c.d);
    EXPECT_EQ(doc->OCGCount(), 4);
    EXPECT_EQ(Shown(*doc), c.shown);
    EXPECT_EQ(doc->OCGRef(0), nullptr);
    EXPECT_EQ(doc->OCGRef(5), nullptr);
    ASSERT_NE(doc->OCGRef(1), nullptr);
    EXPECT_EQ(doc->OCGRef(1)->ObjNum, 5);
  }
}

TEST(OptionalContent, NoPropertiesNoList) {
  auto doc = std::make_unique<TPDFDocument>();
  ASSERT_EQ(doc->LoadFromBytes(testing::PagesPdf(1).Build(), u""), TZJQLoadResult::lrOkay);
  EXPECT_EQ(doc->OCGCount(), 0);
  EXPECT_TRUE(doc->GetViewOCGList().empty());
}

}  // namespace
}  // namespace pdf
