// Runs pdfrender on files that do not load (standard error says why in
// words, as pdfprobe does) and on a page tree that claims far more pages
// than it holds (a range ends at the last page there is).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/testing/program_test_util.h"

namespace {

namespace fs = std::filesystem;

class PdfrenderTest : public tools::testing::ProgramTest {
 protected:
  PdfrenderTest() : ProgramTest("pdfrender") {}
};

TEST_F(PdfrenderTest, SaysInWordsWhyAFileDoesNotLoad) {
  write("text.pdf", "Das ist kein PDF.\n");
  write("empty.pdf", "");
  const struct {
    const char* File;
    const char* Reason;
  } cases[] = {
      {"missing.pdf", "cannot open the file: No such file or directory"},
      {"text.pdf", "not a PDF file (no %PDF- header)"},
      {"empty.pdf", "an empty file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    EXPECT_EQ(run(std::string(c.File) + " 72 out.png"), 1);
    EXPECT_EQ(err_, std::string(c.File) + ": load failed, error 401\npdfrender: " + c.File + ": " + c.Reason + "\n");
  }
}

TEST_F(PdfrenderTest, ARangeEndsAtTheLastPageThereIs) {
  std::string pdf = "%PDF-1.4\n";
  std::string xref = "xref\n0 4\n0000000000 65535 f \n";
  const char* objects[] = {"<< /Type /Catalog /Pages 2 0 R >>",
                           "<< /Type /Pages /Kids [3 0 R] /Count 2147483647 >>",
                           "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 20 10] >>"};
  for (int i = 0; i < 3; ++i) {
    char entry[32];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", pdf.size());
    xref += entry;
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t start = pdf.size();
  pdf += xref + "trailer\n<< /Size 4 /Root 1 0 R >>\nstartxref\n" + std::to_string(start) + "\n%%EOF\n";
  write("count.pdf", pdf);
  EXPECT_EQ(run("count.pdf 72 pages --pages 1-2147483647"), 0) << err_;
  int files = 0;
  for (const auto& entry : fs::directory_iterator(dir_ / "pages")) {
    EXPECT_EQ(entry.path().filename(), "page-001.bmp");
    ++files;
  }
  EXPECT_EQ(files, 1);
}

}  // namespace
