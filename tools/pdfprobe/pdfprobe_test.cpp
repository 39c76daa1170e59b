// Runs pdfprobe on files that do not load: the line on standard output stays
// as it always was (the error code for programs), and standard error says
// why in words. Also on images written where no file can be written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "catalog/sys/unprivileged_child_test_util.h"
#include "pdf/core/objects/document_test_util.h"
#include "tools/testing/program_test_util.h"

namespace {

namespace fs = std::filesystem;

class PdfprobeTest : public tools::testing::ProgramTest {
 protected:
  PdfprobeTest() : ProgramTest("pdfprobe") {}
};

TEST_F(PdfprobeTest, SaysInWordsWhyAFileDoesNotLoad) {
  write("text.pdf", "Das ist kein PDF.\n");
  write("damaged.pdf", "%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R");
  write("empty.pdf", "");
  fs::create_directory(dir_ / "folder.pdf");
  const struct {
    const char* file;
    const char* reason;
  } cases[] = {
      {"missing.pdf", "cannot open the file: No such file or directory"},
      {"text.pdf", "not a PDF file (no %PDF- header)"},
      {"damaged.pdf", "a damaged PDF file"},
      {"empty.pdf", "an empty file"},
      {"folder.pdf", "a folder, not a file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(run(c.file), 1);
    EXPECT_EQ(out_, "load=0 error=401 pages=0 encrypted=0 repaired=0\n");
    EXPECT_EQ(err_.rfind(std::string("pdfprobe: ") + c.file + ": " + c.reason, 0), 0u) << err_;
  }
  // The other commands keep their error line and add the reason.
  for (const char* command : {"--stream 1", "--image 1 x.png", "--images .", "--fonts"}) {
    SCOPED_TRACE(command);
    EXPECT_EQ(run(std::string("text.pdf ") + command), 1);
    EXPECT_EQ(err_, "load=0 error=401\npdfprobe: text.pdf: not a PDF file (no %PDF- header)\n");
  }
}

// A file of one page whose page tree claims 2147483647: every command ends
// after the one page there is.
TEST_F(PdfprobeTest, ACountFarBeyondThePagesEndsAtTheLastPage) {
  pdf::testing::TestPdf pdf;
  pdf.Objects = {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 2147483647 >>",
                 "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 20 10] /Resources << /XObject << /I 4 0 R >> >> >>",
                 "<< /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 /Length 1 >>\n"
                 "stream\n\x80\nendstream"};
  write("count.pdf", pdf.Build());
  EXPECT_EQ(run("count.pdf"), 0);
  EXPECT_EQ(out_.substr(0, out_.find('\n')), "load=1 error=0 pages=2147483647 encrypted=0 repaired=0");
  EXPECT_EQ(out_.find("page=2 "), std::string::npos);
  EXPECT_EQ(run("count.pdf --images ."), 0);
  EXPECT_EQ(out_, "page=1 obj=4 width=1 height=1 status=ok file=p1-x4.png\n");
  EXPECT_EQ(run("count.pdf --fonts"), 0);
  EXPECT_EQ(err_, "");
}

// A small PNG that fits the stream's buffer and then cannot be written is
// reported as not written.
TEST_F(PdfprobeTest, AnImageThatCannotBeWrittenIsReported) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  pdf::testing::TestPdf pdf;
  pdf.Objects = {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                 "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 20 10] /Resources << /XObject << /I 4 0 R >> >> >>",
                 "<< /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 /Length 1 >>\n"
                 "stream\n\x80\nendstream"};
  write("one.pdf", pdf.Build());
  EXPECT_EQ(run("one.pdf --image 4 /dev/full"), 1);
  EXPECT_EQ(out_, "");
  EXPECT_EQ(err_, "cannot write /dev/full\n");
}

// --images into a folder that takes no files: every image that gives a PNG
// is reported as not written, on both outputs, and the run fails; an image
// that gives no PNG keeps its report. (A folder that is a file or missing
// refuses root too; a full disk is /dev/full behind each file name; a folder
// without the write permission is tried from a child that the modes bind.)
TEST_F(PdfprobeTest, ImagesThatCannotBeWrittenAreReportedAndFailTheRun) {
  pdf::testing::TestPdf pdf;
  const std::string gray =
      "<< /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 /Length 1 >>\n"
      "stream\n\x80\nendstream";
  pdf.Objects = {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                 "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 20 10] "
                 "/Resources << /XObject << /I 4 0 R /J 5 0 R /K 6 0 R >> >> >>",
                 gray, gray,
                 "<< /Subtype /Image /Width 0 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 /Length 1 >>\n"
                 "stream\n\x80\nendstream"};
  write("three.pdf", pdf.Build());
  const std::string noPng = "page=1 obj=6 width=0 height=1 status=invalid file=-\n";
  // Into a folder that takes files, the two images are written.
  fs::create_directory(dir_ / "images");
  EXPECT_EQ(run("three.pdf --images images"), 0) << err_;
  EXPECT_EQ(out_, "page=1 obj=4 width=1 height=1 status=ok file=p1-x4.png\n"
                  "page=1 obj=5 width=1 height=1 status=ok file=p1-x5.png\n" + noPng);
  EXPECT_EQ(err_, "");
  EXPECT_TRUE(fs::exists(dir_ / "images/p1-x4.png") && fs::exists(dir_ / "images/p1-x5.png"));

  // What a run into each folder gave: its exit code, standard output and error.
  struct Outcome {
    std::string folder;
    int exit;
    std::string out, err;
  };
  std::vector<Outcome> outcomes;
  write("file", "a file, no folder");
  std::vector<std::string> folders = {"file", "missing"};
  if (fs::exists("/dev/full")) {
    fs::create_directory(dir_ / "full");
    for (const char* name : {"p1-x4.png", "p1-x5.png"}) fs::create_symlink("/dev/full", dir_ / "full" / name);
    folders.push_back("full");
  }
  for (const std::string& folder : folders) {
    const int exit = run("three.pdf --images " + folder);
    outcomes.push_back({folder, exit, out_, err_});
  }
  // A folder without the write permission, run where the modes bind (root too).
  fs::create_directory(dir_ / "readonly");
  fs::permissions(dir_ / "readonly", fs::perms::owner_read | fs::perms::owner_exec);
  const catalog::testing::ChildRun child = catalog::testing::runUnprivileged([&](catalog::testing::ChildReport& report) {
    report["exit"] = std::to_string(run("three.pdf --images readonly"));
    report["out"] = out_;
    report["err"] = err_;
  });
  fs::permissions(dir_ / "readonly", fs::perms::owner_all);
  ASSERT_TRUE(child.ran) << child.error;
  catalog::testing::ChildReport report = child.report;
  outcomes.push_back({"readonly", std::stoi(report["exit"]), report["out"], report["err"]});

  for (const Outcome& o : outcomes) {
    SCOPED_TRACE(o.folder);
    EXPECT_EQ(o.exit, 1);
    EXPECT_EQ(o.out, "page=1 obj=4 width=1 height=1 status=unwritten file=-\n"
                     "page=1 obj=5 width=1 height=1 status=unwritten file=-\n" + noPng);
    EXPECT_EQ(o.err, "cannot write " + o.folder + "/p1-x4.png\ncannot write " + o.folder + "/p1-x5.png\n");
  }
  EXPECT_TRUE(fs::is_empty(dir_ / "readonly"));
}

// --images where some names take a file and others do not (a folder stands
// at the name, which refuses root too): the others are still written, each
// as in a folder that takes them all, the refused ones are reported, and
// the run fails wherever the refused one stands among them.
TEST_F(PdfprobeTest, ImagesWrittenBesideRefusedOnesStillFailTheRun) {
  pdf::testing::TestPdf pdf;
  const std::string gray =
      "<< /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 /Length 1 >>\n"
      "stream\n\x80\nendstream";
  pdf.Objects = {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                 "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 20 10] "
                 "/Resources << /XObject << /I 4 0 R /J 5 0 R /K 6 0 R >> >> >>",
                 gray, gray,
                 "<< /Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Length 6 >>\n"
                 "stream\n\xFF\x01\x01\x01\x01\xFF\nendstream"};
  write("three.pdf", pdf.Build());
  const std::string names[] = {"p1-x4.png", "p1-x5.png", "p1-x6.png"};
  const std::string lines[] = {"page=1 obj=4 width=1 height=1 ", "page=1 obj=5 width=1 height=1 ",
                               "page=1 obj=6 width=2 height=1 "};
  // Every image written, for the bytes each must have.
  fs::create_directory(dir_ / "all");
  ASSERT_EQ(run("three.pdf --images all"), 0) << err_;
  std::string written[3];
  for (int i = 0; i < 3; ++i) {
    written[i] = tools::testing::readAll(dir_ / "all" / names[i]);
    ASSERT_EQ(written[i].substr(0, 8), "\x89PNG\r\n\x1a\n") << names[i];
  }

  // Which of the three is refused: the first, the middle or the last.
  for (int refused = 0; refused < 3; ++refused) {
    SCOPED_TRACE(names[refused] + " refused");
    const std::string folder = "some" + std::to_string(refused);
    fs::create_directories(dir_ / folder / names[refused]);
    EXPECT_EQ(run("three.pdf --images " + folder), 1);
    std::string expected;
    for (int i = 0; i < 3; ++i) {
      expected += lines[i] + (i == refused ? "status=unwritten file=-\n" : "status=ok file=" + names[i] + "\n");
      if (i == refused) {
        EXPECT_TRUE(fs::is_directory(dir_ / folder / names[i]));
      } else {
        EXPECT_TRUE(tools::testing::readAll(dir_ / folder / names[i]) == written[i]) << names[i] << " not as written";
      }
    }
    EXPECT_EQ(out_, expected);
    EXPECT_EQ(err_, "cannot write " + folder + "/" + names[refused] + "\n");
  }
}

TEST_F(PdfprobeTest, ALoadedFileGivesNoReason) {
  write("page.pdf", pdf::testing::PagesPdf(1, "[0 0 200 100]").Build());
  EXPECT_EQ(run("page.pdf"), 0);
  EXPECT_EQ(out_.substr(0, out_.find('\n')), "load=1 error=0 pages=1 encrypted=0 repaired=0");
  EXPECT_EQ(err_, "");
}

}  // namespace
