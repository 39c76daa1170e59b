// Passwords through the facade: encrypted files made by qpdf at test time
// (skipped without qpdf), an encrypted file of the corpus, and trailers whose
// /Encrypt entry is no dictionary, against pdfinfo.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "pdf/core/base/pdf_byte_stream.h"
#include "pdf/core/base/pdf_unicode.h"
#include "pdf/core/crypto/crypto_test_util.h"
#include "pdf/core/objects/document_test_util.h"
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

// pdfinfo's page count of File, or -1 when it does not open it.
int PdfinfoPages(const testing::ScratchFolder& Scratch, const std::string& File) {
  Scratch.Write("file.pdf", File);
  FILE* pipe = popen(("pdfinfo '" + Scratch.path("file.pdf").string() + "' 2>/dev/null").c_str(), "r");
  if (!pipe) return -1;
  int pages = -1;
  char line[512];
  while (std::fgets(line, sizeof line, pipe)) std::sscanf(line, "Pages: %d", &pages);
  return pclose(pipe) == 0 ? pages : -1;
}

// Only an /Encrypt entry that is a dictionary or refers to one encrypts the
// file. Any other value holds nothing to decrypt with and opens as a plain
// file, as in pdfinfo; a real dictionary that the empty password does not
// open is refused, directly or by reference.
TEST(EncryptEntry, OnlyADictionaryEncrypts) {
  const std::string standard = "<< /Filter /Standard /V 1 /R 2 /O <" + std::string(64, '1') + "> /U <" +
                               std::string(64, '2') + "> /P -4 >>";
  const std::string id = " /ID [<00112233445566778899AABBCCDDEEFF> <00112233445566778899AABBCCDDEEFF>]";
  const struct {
    const char* Name;
    std::string Object;  // object 7, when given
    std::string Entry;
    bool Opens;
  } cases[] = {
      {"reference to a number", "7", "7 0 R", true},
      {"reference to a null", "null", "7 0 R", true},
      {"reference to a missing object", "", "9 0 R", true},
      {"reference to an array", "[1 2]", "7 0 R", true},
      {"direct number", "", "7", true},
      {"direct name", "", "/Standard", true},
      {"dictionary by reference, wrong password", standard, "7 0 R" + id, false},
      {"direct dictionary, wrong password", "", standard + id, false},
  };
  testing::ScratchFolder scratch("pdfinfo", "quendral-encrypt");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    testing::TestPdf pdf = testing::PagesPdf(2);
    if (!c.Object.empty()) pdf.Objects.push_back(c.Object);
    pdf.TrailerExtra = " /Encrypt " + c.Entry;
    const std::string file = pdf.Build();
    TVelcaniPDFLibrary1311 engine;
    TMemoryStream source(file);
    EXPECT_EQ(engine.LoadFromStream(source, u""), c.Opens ? 1 : 0);
    if (c.Opens) {
      EXPECT_EQ(engine.PageCount(), 2);
      EXPECT_FALSE(engine.SelectedDocument()->FileEncrypted());
      EXPECT_EQ(engine.SelectedDocument()->Encrypted(), peDecrypted);
    } else {
      EXPECT_EQ(engine.LastErrorCode(), TVelcaniPDFLibrary1311::kErrorPassword);
    }
    if (scratch.available()) {
      EXPECT_EQ(PdfinfoPages(scratch, file), c.Opens ? 2 : -1);
    }
  }
}

}  // namespace
}  // namespace pdf
