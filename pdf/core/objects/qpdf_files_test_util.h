#pragma once
// A test fixture of encrypted and object-stream files made by qpdf from a
// plain fixture at test time (the test is skipped without qpdf).

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "pdf/core/objects/document_test_util.h"
#include "pdf/core/objects/pdf_document.h"
#include "pdf/core/objects/pdf_objects.h"
#include "pdf/core/objects/pdf_page_tree.h"

namespace pdf::testing {

class QpdfFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("qpdf --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "qpdf missing";
    char dir[] = "/tmp/quendral-qpdf-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    FDir = dir;
    TestPdf pdf = PagesPdf(3);
    pdf.Objects[0] = "<< /Type /Catalog /Pages 2 0 R /Lang (de-DE) >>";
    FPlain = FDir + "/plain.pdf";
    std::ofstream(FPlain, std::ios::binary) << pdf.Build();
  }
  void TearDown() override {
    if (!FDir.empty()) std::system(("rm -rf '" + FDir + "'").c_str());
  }

  // Runs qpdf with Options on the plain file; the path of the result.
  std::string Qpdf(const std::string& Name, const std::string& Options) {
    const std::string out = FDir + "/" + Name;
    const std::string command = "qpdf " + Options + " '" + FPlain + "' '" + out + "' >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(status == 0 || WEXITSTATUS(status) == 3) << command;
    return out;
  }

  static std::string Read(const std::string& Path) {
    std::ifstream in(Path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  // The decoded /Contents of every page, joined.
  static std::string Contents(TPDFDocument& Doc) {
    std::string all;
    for (int32_t page = 1; page <= Doc.PageCount(); ++page) {
      TPDFDictionary* dict = Doc.PageTree()->GetPage(page);
      if (!dict) return "<page missing>";
      auto* stream = PDFObjAs<TPDFStream>(dict->FindValueByKeyName("Contents", true));
      all += stream ? stream->GetDecodedStream() : std::string("<no contents>");
      all += '|';
    }
    return all;
  }

  std::string FDir, FPlain;
};

}  // namespace pdf::testing
