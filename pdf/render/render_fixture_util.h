// Test helpers of the page renderer: one-page files built in code, drawn
// through the facade and compared with pdftoppm's picture of the same file
// (see page_metrics.h for the measures).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "pdf/core/base/pdf_byte_stream.h"
#include "pdf/core/crypto/crypto_test_util.h"
#include "pdf/core/objects/document_test_util.h"
#include "pdf/core/pdf_facade.h"
#include "pdf/render/page_metrics.h"
#include "pdf/render/page_render_entry.h"

namespace pdf::testing {

// A one-page file of 200 x 200 points: the catalog's and the page's extra
// entries, the page's content and further objects numbered from 5.
inline std::string OnePageFile(const std::string& CatalogEntries, const std::string& PageEntries,
                               const std::string& Content, const std::vector<std::string>& Objects = {}) {
  TestPdf pdf;
  pdf.Objects.push_back("<< /Type /Catalog /Pages 2 0 R " + CatalogEntries + " >>");
  pdf.Objects.push_back("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.Objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R " + PageEntries +
                        " >>");
  pdf.Objects.push_back("<< /Length " + std::to_string(Content.size()) + " >>\nstream\n" + Content +
                        "\nendstream");
  for (const std::string& o : Objects) pdf.Objects.push_back(o);
  return pdf.Build();
}

inline std::string StreamObject(const std::string& Dict, const std::string& Data) {
  return "<< " + Dict + " /Length " + std::to_string(Data.size()) + " >>\nstream\n" + Data + "\nendstream";
}

// Renders File through the facade at DPI; the error text in Error.
inline TRGBPicture RenderThroughFacade(const std::string& File, double DPI, std::string& Error) {
  RegisterPageRenderer();
  TRGBPicture picture;
  TVelcaniPDFLibrary1311 engine;
  TMemoryStream source(File);
  if (engine.LoadFromStream(source, u"") != 1) return picture;
  TMemoryStream bmp;
  if (engine.RenderPageToStream(DPI, 1, 0, bmp) != 1) return picture;
  Error = engine.FLastRenderError;
  picture.LoadBMP(std::string(bmp.Bytes()));
  return picture;
}

// Expects File drawn at DPI to match pdftoppm's picture (pixels that differ
// by more than 64 after a one-pixel match at most 0.5 %, mean error after
// 4 x 4 averaging at most 8) and to draw without an error text.
inline void ExpectMatchesPdftoppm(const std::string& Name, const std::string& File, double DPI) {
  ScratchFolder scratch("pdftoppm", "quendral-render");
  if (!scratch.available()) GTEST_SKIP() << "pdftoppm missing";
  std::string error;
  const TRGBPicture ours = RenderThroughFacade(File, DPI, error);
  EXPECT_EQ(error, "") << Name;
  scratch.Write("page.pdf", File);
  // To look at a fixture: QUENDRAL_KEEP_FIXTURES=folder keeps its file there.
  if (const char* keep = std::getenv("QUENDRAL_KEEP_FIXTURES"))
    std::ofstream(std::string(keep) + "/" + Name + ".pdf", std::ios::binary) << File;
  const std::string file = scratch.path("page.pdf").string(), ref = scratch.path("ref").string();
  ASSERT_EQ(std::system(("pdftoppm -q -cropbox -r " + std::to_string(DPI) + " -singlefile '" + file + "' '" + ref +
                         "'").c_str()),
            0)
      << Name;
  TRGBPicture reference;
  ASSERT_TRUE(reference.LoadPPM(ref + ".ppm")) << Name;
  const TPageMetrics m = ComparePictures(ours, reference);
  EXPECT_TRUE(m.SameSize) << Name;
  EXPECT_LE(m.ShareOff, 0.005) << Name;
  EXPECT_LE(m.MeanError, 8) << Name;
}

}  // namespace pdf::testing
