// Passwords through the facade: encrypted files made by qpdf at test time
// (skipped without qpdf) and an encrypted file of the corpus.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "pdf/core/base/pdf_unicode.h"
#include "pdf/core/objects/pdf_document.h"
#include "pdf/core/objects/pdf_objects.h"
#include "pdf/core/objects/pdf_page_tree.h"
#include "pdf/core/objects/qpdf_files_test_util.h"
#include "pdf/core/pdf_facade.h"

namespace pdf {
namespace {

using testing::QpdfFiles;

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
