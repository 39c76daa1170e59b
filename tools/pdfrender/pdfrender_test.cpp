// Runs pdfrender on files that do not load (standard error says why in
// words, as pdfprobe does), on pages and ranges the file does not have, on
// pages the facade draws whatever the /Count says, on a page tree that
// claims far more pages than it holds (a range ends at the last page there
// is) and with too little memory for the page.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "pdf/core/base/pdf_byte_stream.h"
#include "pdf/core/objects/document_test_util.h"
#include "pdf/core/pdf_facade.h"
#include "pdf/core/text/pdf_encoding.h"
#include "tools/testing/program_test_util.h"

namespace {

namespace fs = std::filesystem;

class PdfrenderTest : public tools::testing::ProgramTest {
 protected:
  PdfrenderTest() : ProgramTest("pdfrender") {}

  // A file of one page of 20 x 10 points whose page tree claims Count pages.
  void writeCountFile(const std::string& Name, const std::string& Count) {
    pdf::testing::TestPdf pdf;
    pdf.Objects = {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count " + Count + " >>",
                   "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 20 10] >>"};
    write(Name, pdf.Build());
  }

  // The BMP the facade draws for page Page of the file at 72 DPI, as the
  // program asks for it; a text saying why when there is none.
  std::string facadePicture(const std::string& Name, int Page) {
    pdf::TVelcaniPDFLibrary1311 engine;
    if (engine.LoadFromFile(pdf::UTF8ToWide((dir_ / Name).string()), u"") != 1) return "no load";
    pdf::TMemoryStream stream;
    if (engine.RenderPageToStream(72, Page, 0, stream) != 1) return "no picture";
    return std::string(stream.Bytes());
  }
};

TEST_F(PdfrenderTest, SaysInWordsWhyAFileDoesNotLoad) {
  write("text.pdf", "Das ist kein PDF.\n");
  write("empty.pdf", "");
  // Beyond the first mebibyte the reason is looked for block by block: a
  // header across two blocks still counts, a large text file is still none.
  const size_t block = size_t(1) << 20;
  write("late-header.pdf", std::string(block - 2, 'x') + "%PDF-1.4\n" + std::string(100, 'x'));
  write("large-text.pdf", std::string(3 * block + 7, 'x'));
  const struct {
    const char* File;
    const char* Reason;
  } cases[] = {
      {"missing.pdf", "cannot open the file: No such file or directory"},
      {"text.pdf", "not a PDF file (no %PDF- header)"},
      {"empty.pdf", "an empty file"},
      {"late-header.pdf", "a damaged PDF file: its cross-reference data, objects or page tree cannot be read"},
      {"large-text.pdf", "not a PDF file (no %PDF- header)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    EXPECT_EQ(run(std::string(c.File) + " 72 out.png"), 1);
    EXPECT_EQ(err_, std::string(c.File) + ": load failed, error 401\npdfrender: " + c.File + ": " + c.Reason + "\n");
  }
}

// The facade draws the nearest page for one the file does not have; the
// tool says so instead, before it writes anything.
TEST_F(PdfrenderTest, APageTheFileDoesNotHaveIsNamedWithThePageCount) {
  write("three.pdf", pdf::testing::PagesPdf(3, "[0 0 20 10]").Build());
  write("one.pdf", pdf::testing::PagesPdf(1, "[0 0 20 10]").Build());
  writeCountFile("count.pdf", "5");
  const struct {
    const char* Arguments;
    const char* Message;
  } cases[] = {
      {"three.pdf 72 out.bmp --page 4", "three.pdf: page 4 does not exist (the file has 3 pages)"},
      {"three.pdf 72 out.bmp --page 9999", "three.pdf: page 9999 does not exist (the file has 3 pages)"},
      {"three.pdf 72 out.bmp --page 0", "three.pdf: page 0 does not exist (the file has 3 pages)"},
      {"three.pdf 72 out.bmp --page -2", "three.pdf: page -2 does not exist (the file has 3 pages)"},
      {"one.pdf 72 out.png --page 2", "one.pdf: page 2 does not exist (the file has 1 page)"},
      {"three.pdf 72 pages --pages 2-4", "three.pdf: page 4 does not exist (the file has 3 pages)"},
      {"three.pdf 72 pages --pages 4-6", "three.pdf: page 4 does not exist (the file has 3 pages)"},
      {"three.pdf 72 pages --pages 0-2", "three.pdf: page 0 does not exist (the file has 3 pages)"},
      {"count.pdf 72 out.bmp --page 2", "count.pdf: page 2 does not exist (the page tree claims 5 pages but holds fewer)"},
      {"count.pdf 72 pages --pages 2-3", "count.pdf: page 2 does not exist (the page tree claims 5 pages but holds fewer)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Arguments);
    EXPECT_EQ(run(c.Arguments), 1);
    EXPECT_EQ(err_, std::string("pdfrender: ") + c.Message + "\n");
    EXPECT_FALSE(fs::exists(dir_ / "out.bmp") || fs::exists(dir_ / "out.png") || fs::exists(dir_ / "pages"));
  }
  // Page numbers that are not numbers are bad usage.
  for (const char* arguments : {"three.pdf 72 out.bmp --page two", "three.pdf 72 out.bmp --page 1x",
                                "three.pdf 72 pages --pages 1-", "three.pdf 72 pages --pages 3-2"}) {
    SCOPED_TRACE(arguments);
    EXPECT_EQ(run(arguments), 2);
  }
  // The pages the file has are drawn.
  EXPECT_EQ(run("three.pdf 72 out.bmp --page 3"), 0) << err_;
  EXPECT_TRUE(fs::exists(dir_ / "out.bmp"));
  EXPECT_EQ(run("three.pdf 72 pages --pages 2-3"), 0) << err_;
  EXPECT_TRUE(fs::exists(dir_ / "pages/page-002.bmp") && fs::exists(dir_ / "pages/page-003.bmp"));
}

// The facade draws a page as that page whatever the /Count says, and so
// does the tool: the page a tree holds under a /Count that is no number (a
// count of 0; the facade draws the page without a dictionary, as the
// program shows it), and a page object that cannot be read because its
// /Contents stream is written inside it (the facade draws an empty page
// there, as mutool does). Pages the tree does not hold are still refused.
TEST_F(PdfrenderTest, APageTheFacadeDrawsIsWrittenWhateverTheCountSays) {
  const std::string content = "0 0 1 rg 20 20 160 60 re f";
  const std::string stream = "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream";
  const auto onePage = [&](const std::string& Name, const std::string& Count, const std::string& Contents) {
    pdf::testing::TestPdf pdf;
    pdf.Objects = {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R]" + Count + " >>",
                   "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents " + Contents + " >>", stream};
    write(Name, pdf.Build());
  };
  onePage("null.pdf", " /Count null", "4 0 R");
  onePage("nocount.pdf", "", "4 0 R");
  onePage("direct.pdf", " /Count 1", stream);
  const struct {
    const char* Arguments;
    const char* Picture;
    const char* File;
  } drawn[] = {
      {"null.pdf 72 out.bmp", "out.bmp", "null.pdf"},
      {"null.pdf 72 out.bmp --page 1", "out.bmp", "null.pdf"},
      {"null.pdf 72 pages --pages 1-1", "pages/page-001.bmp", "null.pdf"},
      {"nocount.pdf 72 out.bmp", "out.bmp", "nocount.pdf"},
      {"direct.pdf 72 out.bmp", "out.bmp", "direct.pdf"},
      {"direct.pdf 72 pages --pages 1-1", "pages/page-001.bmp", "direct.pdf"},
  };
  for (const auto& c : drawn) {
    SCOPED_TRACE(c.Arguments);
    fs::remove_all(dir_ / "pages");
    fs::remove(dir_ / "out.bmp");
    EXPECT_EQ(run(c.Arguments), 0);
    EXPECT_EQ(err_, "");
    const std::string picture = tools::testing::readAll(dir_ / c.Picture), facade = facadePicture(c.File, 1);
    EXPECT_TRUE(picture == facade) << picture.size() << " bytes written, the facade's " << facade.size();
  }
  // A PNG of the page, too.
  EXPECT_EQ(run("null.pdf 72 out.png"), 0) << err_;
  EXPECT_TRUE(fs::exists(dir_ / "out.png"));

  fs::remove_all(dir_ / "pages");
  fs::remove(dir_ / "out.bmp");
  const struct {
    const char* Arguments;
    const char* Message;
  } refused[] = {
      {"null.pdf 72 out.bmp --page 2", "null.pdf: page 2 does not exist (the file has 0 pages)"},
      {"null.pdf 72 out.bmp --page 0", "null.pdf: page 0 does not exist (the file has 0 pages)"},
      {"null.pdf 72 pages --pages 1-2", "null.pdf: page 2 does not exist (the file has 0 pages)"},
      {"direct.pdf 72 out.bmp --page 2", "direct.pdf: page 2 does not exist (the file has 1 page)"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.Arguments);
    EXPECT_EQ(run(c.Arguments), 1);
    EXPECT_EQ(err_, std::string("pdfrender: ") + c.Message + "\n");
    EXPECT_FALSE(fs::exists(dir_ / "out.bmp") || fs::exists(dir_ / "pages"));
  }
}

// A range over a tree whose /Count is no number (a count of 0, which the
// facade draws as a page without dictionary) is the pages the tree holds:
// in nested nodes with wrong counts of their own, and an entry that cannot
// be read. Each is written as the facade draws it; one more is refused.
TEST_F(PdfrenderTest, ARangeUnderACountThatIsNoNumberIsThePagesTheTreeHolds) {
  const std::string page = "<< /Type /Page /MediaBox [0 0 20 10] >>";
  pdf::testing::TestPdf pdf;
  pdf.Objects = {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 4 0 R 9 0 R] /Count null >>",
                 "<< /Type /Pages /Kids [5 0 R 6 0 R] /Count 7 >>", "<< /Kids [7 0 R 8 0 R] >>", page, page, page,
                 page};
  write("nested.pdf", pdf.Build());
  EXPECT_EQ(run("nested.pdf 72 pages --pages 1-5"), 0) << err_;
  EXPECT_EQ(err_, "");
  for (int p = 1; p <= 5; ++p) {
    SCOPED_TRACE(p);
    char name[32];
    std::snprintf(name, sizeof name, "pages/page-%03d.bmp", p);
    const std::string picture = tools::testing::readAll(dir_ / name), facade = facadePicture("nested.pdf", p);
    EXPECT_FALSE(picture.empty());
    EXPECT_TRUE(picture == facade) << picture.size() << " bytes written, the facade's " << facade.size();
  }
  fs::remove_all(dir_ / "pages");
  EXPECT_EQ(run("nested.pdf 72 pages --pages 3-6"), 1);
  EXPECT_EQ(err_, "pdfrender: nested.pdf: page 6 does not exist (the file has 0 pages)\n");
  EXPECT_FALSE(fs::exists(dir_ / "pages"));
}

TEST_F(PdfrenderTest, ARangeEndsAtTheLastPageThereIs) {
  writeCountFile("count.pdf", "2147483647");
  EXPECT_EQ(run("count.pdf 72 pages --pages 1-2147483647"), 0) << err_;
  int files = 0;
  for (const auto& entry : fs::directory_iterator(dir_ / "pages")) {
    EXPECT_EQ(entry.path().filename(), "page-001.bmp");
    ++files;
  }
  EXPECT_EQ(files, 1);
}

// A page of 10 x 10 inches at 1000 DPI needs a bitmap of 400 MB; with at
// most 100 MB for one allocation (under the address sanitizer) or 300 MB of
// address space, the render runs out of memory and the tool says so.
TEST_F(PdfrenderTest, RunningOutOfMemoryIsSaidInWords) {
  write("large.pdf", pdf::testing::PagesPdf(1, "[0 0 720 720]").Build());
#if defined(__SANITIZE_ADDRESS__)
  const std::string limit = "ASAN_OPTIONS=\"${ASAN_OPTIONS}:allocator_may_return_null=1:max_allocation_size_mb=100\" ";
#else
  const std::string limit = "ulimit -v 300000 && ";
#endif
  EXPECT_EQ(run("large.pdf 1000 out.bmp", limit), 1);
  EXPECT_NE(err_.find("pdfrender: out of memory\n"), std::string::npos) << err_;
  EXPECT_EQ(err_.find("bad_alloc"), std::string::npos) << err_;
  EXPECT_FALSE(fs::exists(dir_ / "out.bmp"));
}

}  // namespace
