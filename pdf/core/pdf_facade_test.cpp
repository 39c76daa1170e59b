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

}  // namespace
}  // namespace pdf
