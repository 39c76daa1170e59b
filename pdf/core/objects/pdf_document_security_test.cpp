// Encrypted and object-stream files made by qpdf from a plain fixture at test
// time (skipped without qpdf): they open and their decoded page contents equal
// the plain original's.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "pdf/core/objects/document_test_util.h"
#include "pdf/core/objects/pdf_document.h"
#include "pdf/core/base/pdf_unicode.h"
#include "pdf/core/pdf_facade.h"
#include "pdf/core/objects/pdf_objects.h"
#include "pdf/core/objects/pdf_page_tree.h"

namespace pdf {
namespace {

class QpdfFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("qpdf --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "qpdf missing";
    char dir[] = "/tmp/quendral-qpdf-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    FDir = dir;
    testing::TestPdf pdf = testing::PagesPdf(3);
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

TEST_F(QpdfFiles, EncryptedFilesOpenWithTheEmptyUserPassword) {
  TPDFDocument plain;
  ASSERT_EQ(plain.LoadFromBytes(Read(FPlain), u""), TZJQLoadResult::lrOkay);
  const std::string expected = Contents(plain);
  struct Case {
    const char* name;
    const char* options;
  } cases[] = {
      {"r2.pdf", "--allow-weak-crypto --encrypt '' owner 40 --"},
      {"r3.pdf", "--allow-weak-crypto --encrypt '' owner 128 --use-aes=n --"},
      {"r4.pdf", "--encrypt '' owner 128 --use-aes=y --"},
      {"r5.pdf", "--encrypt '' owner 256 --force-R5 --"},
      {"r6.pdf", "--encrypt '' owner 256 --"},
      {"r6-objstm.pdf", "--object-streams=generate --encrypt '' owner 256 --"},
      {"r4-objstm.pdf", "--object-streams=generate --encrypt '' owner 128 --use-aes=y --"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TPDFDocument doc;
    ASSERT_EQ(doc.LoadFromBytes(Read(Qpdf(c.name, c.options)), u""), TZJQLoadResult::lrOkay);
    EXPECT_TRUE(doc.FileEncrypted());
    EXPECT_EQ(doc.PageCount(), 3);
    EXPECT_EQ(Contents(doc), expected);
    // A string of an encrypted object reads as in the original.
    EXPECT_EQ(doc.RootDict()->StringValue("Lang"), "de-DE");
  }
}

TEST_F(QpdfFiles, UserPasswordIsNeeded) {
  const std::string file = Qpdf("secret.pdf", "--encrypt secret owner 256 --");
  TVelcaniPDFLibrary1311 engine;
  EXPECT_EQ(engine.LoadFromFile(UTF8ToWide(file), u""), 0);
  EXPECT_EQ(engine.LastErrorCode(), 404);
  EXPECT_EQ(engine.DocumentCount(), 1u);
  EXPECT_EQ(engine.LoadFromFile(UTF8ToWide(file), u"secret"), 1);
  EXPECT_EQ(engine.LoadFromFile(UTF8ToWide(file), u"owner"), 1);
  EXPECT_EQ(engine.PageCount(), 3);

  const std::string rc4 = Qpdf("secret-rc4.pdf", "--allow-weak-crypto --encrypt secret owner 128 --use-aes=n --");
  EXPECT_EQ(engine.LoadFromFile(UTF8ToWide(rc4), u""), 0);
  EXPECT_EQ(engine.LastErrorCode(), 404);
}

TEST_F(QpdfFiles, ObjectStreamsAndLinearizedFiles) {
  TPDFDocument plain;
  ASSERT_EQ(plain.LoadFromBytes(Read(FPlain), u""), TZJQLoadResult::lrOkay);
  const std::string expected = Contents(plain);
  for (const char* options : {"--object-streams=generate", "--linearize", "--qdf", "--object-streams=generate --linearize"}) {
    SCOPED_TRACE(options);
    TPDFDocument doc;
    ASSERT_EQ(doc.LoadFromBytes(Read(Qpdf("o.pdf", options)), u""), TZJQLoadResult::lrOkay);
    EXPECT_FALSE(doc.Repaired());
    EXPECT_EQ(doc.PageCount(), 3);
    EXPECT_EQ(Contents(doc), expected);
  }
}

TEST(CorpusEncrypted, RealFileOpensWithItsUserPassword) {
  const char* env = std::getenv("QUENDRAL_CORPUS_DIR");
  const std::string file = std::string(env && *env ? env : QUENDRAL_CORPUS_DIR) +
                           "/real/005-libreoffice-writer-password_libreoffice-writer-password.pdf";
  if (access(file.c_str(), R_OK) != 0) GTEST_SKIP() << "corpus file missing";
  TVelcaniPDFLibrary1311 engine;
  EXPECT_EQ(engine.LoadFromFile(UTF8ToWide(file), u""), 0);
  EXPECT_EQ(engine.LastErrorCode(), 404);
  ASSERT_EQ(engine.LoadFromFile(UTF8ToWide(file), u"openpassword"), 1);
  EXPECT_EQ(engine.PageCount(), 1);
  auto* page = engine.SelectedDocument()->PageTree()->GetPage(1);
  ASSERT_NE(page, nullptr);
  auto* contents = PDFObjAs<TPDFStream>(page->FindValueByKeyName("Contents", true));
  ASSERT_NE(contents, nullptr);
  const std::string data = contents->GetDecodedStream();
  EXPECT_NE(data.find("BT"), std::string::npos);
}

}  // namespace
}  // namespace pdf
