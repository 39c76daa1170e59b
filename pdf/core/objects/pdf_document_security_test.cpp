// Encrypted and object-stream files made by qpdf from a plain fixture at test
// time (skipped without qpdf): they open and their decoded page contents equal
// the plain original's.

#include <gtest/gtest.h>

#include <string>

#include "pdf/core/objects/pdf_document.h"
#include "pdf/core/objects/pdf_objects.h"
#include "pdf/core/objects/qpdf_files_test_util.h"

namespace pdf {
namespace {

using testing::QpdfFiles;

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

}  // namespace
}  // namespace pdf
