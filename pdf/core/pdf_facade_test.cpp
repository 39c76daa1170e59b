#include "pdf/core/pdf_facade.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "pdf/core/objects/document_test_util.h"
#include "pdf/core/base/pdf_byte_stream.h"
#include "pdf/core/objects/pdf_document.h"
#include "pdf/core/base/pdf_unicode.h"
#include "pdf/core/objects/pdf_page_renderer_base.h"
#include "pdf/core/objects/pdf_page_tree.h"

namespace pdf {
namespace {

using testing::PagesPdf;

class Facade : public ::testing::Test {
 protected:
  int32_t LoadBytes(TZerpaPDF& engine, const std::string& bytes) {
    TMemoryStream stream(bytes);
    return engine.LoadFromStream(stream, u"");
  }
};

TEST_F(Facade, StartDocumentAnswersBeforeAnyLoad) {
  TVelcaniPDFLibrary1311 engine;
  EXPECT_EQ(engine.DocumentCount(), 1u);
  EXPECT_EQ(engine.PageCount(), 1);
  EXPECT_EQ(engine.SelectedPage(), 1);
  EXPECT_DOUBLE_EQ(engine.PageWidth(), 612);
  EXPECT_DOUBLE_EQ(engine.PageHeight(), 792);
  EXPECT_EQ(engine.LastErrorCode(), 0);
  EXPECT_EQ(engine.FRenderCropType, 2);
  EXPECT_EQ(engine.FJPEGQuality, 75);
}

TEST_F(Facade, MissingAndBrokenFilesFailWith401AndChangeNothing) {
  TVelcaniPDFLibrary1311 engine;
  EXPECT_EQ(engine.LoadFromFile(u"/nonexistent/file.pdf", u""), 0);
  EXPECT_EQ(engine.LastErrorCode(), 401);
  EXPECT_EQ(LoadBytes(engine, "not a pdf"), 0);
  EXPECT_EQ(engine.LastErrorCode(), 401);
  EXPECT_EQ(engine.LoadFromFile(u"/", u""), 0);  // a folder
  EXPECT_EQ(engine.LastErrorCode(), 401);
  EXPECT_EQ(engine.DocumentCount(), 1u);
  EXPECT_DOUBLE_EQ(engine.PageWidth(), 612);
}

TEST_F(Facade, UnitsAndPageSelection) {
  TVelcaniPDFLibrary1311 engine;
  ASSERT_EQ(LoadBytes(engine, PagesPdf(3).Build()), 1);
  EXPECT_EQ(engine.LastErrorCode(), 0);
  EXPECT_EQ(engine.PageCount(), 3);
  EXPECT_EQ(engine.SetMeasurementUnits(1), 1);
  EXPECT_NEAR(engine.PageWidth(), 210.0, 0.01);
  EXPECT_NEAR(engine.PageHeight(), 297.0, 0.01);
  engine.SetMeasurementUnits(2);
  EXPECT_NEAR(engine.PageWidth(), 8.27, 0.01);
  EXPECT_NEAR(engine.PageHeight(), 11.69, 0.01);
  EXPECT_EQ(engine.SetMeasurementUnits(7), 1);
  EXPECT_NEAR(engine.PageWidth(), 595.276, 1e-9);

  EXPECT_EQ(engine.SelectPage(2), 1);
  EXPECT_EQ(engine.SelectedPage(), 2);
  EXPECT_EQ(engine.SelectPage(0), 0);
  EXPECT_EQ(engine.SelectPage(4), 0);
  EXPECT_EQ(engine.SelectedPage(), 2);
  EXPECT_EQ(engine.SelectPage(2), 1);
}

// A file of one page whose page tree claims 2147483647: the count is
// reported as it stands, pages beyond the first cannot be selected, and the
// lookups keep nothing per missing page.
TEST_F(Facade, ACountFarBeyondThePagesHolds) {
  testing::TestPdf pdf;
  pdf.Objects = {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 2147483647 >>",
                 "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] >>"};
  const std::string file = pdf.Build();
  EXPECT_LT(file.size(), 400u);
  TVelcaniPDFLibrary1311 engine;
  ASSERT_EQ(LoadBytes(engine, file), 1);
  EXPECT_EQ(engine.PageCount(), 2147483647);
  int32_t walked = 0;
  for (int32_t page = 1; page <= engine.PageCount() && engine.SelectPage(page); ++page) ++walked;
  EXPECT_EQ(walked, 1);
  for (int32_t page : {2, 1000000, 2147483647}) EXPECT_EQ(engine.SelectPage(page), 0) << page;
  EXPECT_EQ(engine.SelectedPage(), 1);
  EXPECT_EQ(engine.SelectPage(1), 1);
  EXPECT_DOUBLE_EQ(engine.PageWidth(), 200);
  EXPECT_EQ(engine.SelectedDocument()->PageTree()->CachedPageCount(), 1u);
}

TEST_F(Facade, DocumentIDsAscendAndLoadsAreSelected) {
  TVelcaniPDFLibrary1311 engine;
  EXPECT_EQ(engine.DocumentID(engine.SelectedDocument()), 0x58000000);
  ASSERT_EQ(LoadBytes(engine, PagesPdf(1).Build()), 1);
  ASSERT_EQ(LoadBytes(engine, PagesPdf(2).Build()), 1);
  EXPECT_EQ(engine.DocumentCount(), 3u);
  EXPECT_EQ(engine.PageCount(), 2);
  EXPECT_EQ(engine.DocumentID(engine.SelectedDocument()), 0x58000002);
  EXPECT_EQ(engine.SelectDocument(0x58000001), 1);
  EXPECT_EQ(engine.PageCount(), 1);
  EXPECT_EQ(engine.SelectDocument(0x58000003), 0);
  EXPECT_EQ(engine.SelectDocument(0x12345678), 0);
  EXPECT_EQ(engine.SelectDocument(0), 0);
  EXPECT_EQ(engine.DocumentID(nullptr), 0);
  EXPECT_EQ(engine.PageCount(), 1);
}

TEST_F(Facade, LoadFromFileSetsTheSourceName) {
  char path[] = "/tmp/quendral-facade-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  const std::string bytes = std::string(300, 'j') + PagesPdf(2).Build();  // junk before the header
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  close(fd);
  TVelcaniPDFLibrary1311 engine;
  EXPECT_EQ(engine.LoadFromFile(UTF8ToWide(path), u""), 1);
  EXPECT_EQ(engine.SelectedDocument()->SourceFileName, UTF8ToWide(path));
  EXPECT_EQ(engine.PageCount(), 2);
  unlink(path);
}

// A stand-in renderer: records each request and the page selected while it
// runs, writes a marker, and raises when asked to.
class RecordingRenderer : public TPDFPageRendererBase {
 public:
  bool RenderPageToStream(TPDFPageTree& Tree, const TPDFPageRenderRequest& Request, TStream& Target,
                          std::string& RenderError) override {
    Requests.push_back(Request);
    SelectedDuring.push_back(Tree.Page());
    if (Raise) throw std::runtime_error("too large");
    Target.WriteBytes("BM");
    RenderError = Error;
    return Written;
  }
  std::vector<TPDFPageRenderRequest> Requests;
  std::vector<int32_t> SelectedDuring;
  bool Raise = false;
  bool Written = true;
  std::string Error;
};

class FacadeRender : public Facade {
 protected:
  void SetUp() override {
    renderer = std::make_shared<RecordingRenderer>();
    SetPageRenderer(renderer);
  }
  void TearDown() override { SetPageRenderer(nullptr); }
  std::shared_ptr<RecordingRenderer> renderer;
};

TEST_F(Facade, RenderWithoutARegisteredRendererFailsCleanly) {
  SetPageRenderer(nullptr);
  TVelcaniPDFLibrary1311 engine;
  TMemoryStream target;
  EXPECT_EQ(engine.RenderPageToStream(72, 1, 0, target), 0);
  EXPECT_EQ(engine.FLastRenderError, kNoPageRendererError);
  EXPECT_EQ(target.GetSize(), 0);
  EXPECT_EQ(engine.SelectedPage(), 1);
}

TEST_F(FacadeRender, PagesAreClampedScaledAndTheSelectionComesBack) {
  TVelcaniPDFLibrary1311 engine;
  ASSERT_EQ(LoadBytes(engine, PagesPdf(3).Build()), 1);
  ASSERT_EQ(engine.SelectPage(2), 1);
  engine.FRenderScale = 1.5;
  engine.FLastRenderError = "old";
  struct Case {
    int32_t asked, rendered;
  } cases[] = {{0, 1}, {-4, 1}, {1, 1}, {3, 3}, {9, 3}};
  for (const Case& c : cases) {
    TMemoryStream target;
    EXPECT_EQ(engine.RenderPageToStream(100, c.asked, 0, target), 1) << c.asked;
    EXPECT_EQ(renderer->Requests.back().Page, c.rendered) << c.asked;
    EXPECT_EQ(engine.SelectedPage(), 2) << c.asked;
    EXPECT_TRUE(engine.FLastRenderError.empty());
  }
  const TPDFPageRenderRequest& last = renderer->Requests.back();
  EXPECT_DOUBLE_EQ(last.DPI, 150);
  EXPECT_EQ(last.RenderCropType, 2);
  EXPECT_EQ(last.Options, 0);
  EXPECT_EQ(last.JPEGQuality, 75);
  ASSERT_NE(last.Settings, nullptr);
  ASSERT_NE(last.OCGStateList, nullptr);
}

TEST_F(FacadeRender, OnlyADocumentsFirstPageGivesItsBitmapBackAsItIsWritten) {
  // Each document's first rendered page asks for it, whatever its number;
  // the pages after it, the same page again included, keep the memory.
  TVelcaniPDFLibrary1311 first, second;
  ASSERT_EQ(LoadBytes(first, PagesPdf(3).Build()), 1);
  ASSERT_EQ(LoadBytes(second, PagesPdf(3).Build()), 1);
  struct Step {
    TVelcaniPDFLibrary1311* engine;
    int32_t page;
    bool release;
  } steps[] = {{&first, 3, true}, {&first, 3, false}, {&first, 1, false}, {&second, 2, true}, {&second, 1, false}};
  for (const Step& s : steps) {
    TMemoryStream target;
    EXPECT_EQ(s.engine->RenderPageToStream(72, s.page, 0, target), 1);
    EXPECT_EQ(renderer->Requests.back().ReleaseAsWritten, s.release) << s.page;
  }
}

TEST_F(FacadeRender, ContentErrorsAndWriteFailuresReachTheCaller) {
  TVelcaniPDFLibrary1311 engine;
  ASSERT_EQ(LoadBytes(engine, PagesPdf(2).Build()), 1);
  TMemoryStream target;
  renderer->Error = "Rendering exception: bad";
  EXPECT_EQ(engine.RenderPageToStream(72, 1, 0, target), 1);
  EXPECT_EQ(engine.FLastRenderError, "Rendering exception: bad");
  renderer->Written = false;
  EXPECT_EQ(engine.RenderPageToStream(72, 1, 0, target), 0);

  // An exception leaves the call, with the selected page given back.
  ASSERT_EQ(engine.SelectPage(2), 1);
  renderer->Raise = true;
  EXPECT_THROW(engine.RenderPageToStream(72, 1, 0, target), std::runtime_error);
  EXPECT_EQ(engine.SelectedPage(), 2);
}

}  // namespace
}  // namespace pdf
