// Pages of damaged files built in code, drawn through the facade and
// compared with pdftoppm's picture of the same file: an incremental update
// in hybrid form whose /XRefStm stream and trailer name the same earlier
// section, a content stream whose /Length is short and whose data holds
// "endobj", and trailers whose /Encrypt entry is no dictionary (the files
// open as plain ones).
#include <gtest/gtest.h>

#include <string>

#include "pdf/render/render_fixture_util.h"

namespace pdf::testing {
namespace {

// A 200 x 200 page whose content stream declares /Length 5.
std::string ShortLengthPage(const std::string& Content) {
  TestPdf pdf;
  pdf.Objects = {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                 "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>",
                 "<< /Length 5 >>\nstream\n" + Content + "\nendstream"};
  return pdf.Build();
}

// A 200 x 200 page with the trailer entry /Encrypt Entry and Object as
// object 5 when given.
std::string EncryptEntryPage(const std::string& Entry, const std::string& Object) {
  TestPdf pdf;
  pdf.Objects = {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                 "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>",
                 StreamObject("", "1 0 0 rg 10 10 120 80 re f 0 0 1 rg 60 60 120 120 re f")};
  if (!Object.empty()) pdf.Objects.push_back(Object);
  pdf.TrailerExtra = " /Encrypt " + Entry;
  return pdf.Build();
}

TEST(DamagedFilePages, MatchTheReference) {
  const struct {
    const char* Name;
    std::string File;
  } fixtures[] = {
      {"hybrid update", HybridUpdateFile()},
      {"short length, endobj in a string and a comment",
       ShortLengthPage("1 0 0 rg 10 10 80 80 re f\n/Span << /ActualText (endobj) >> BDC\n% endobj\n"
                       "0 0 1 rg 100 100 80 60 re f\nEMC\n0 1 0 rg 20 150 160 20 re f")},
      {"encrypt entry referring to a number", EncryptEntryPage("5 0 R", "12")},
      {"encrypt entry referring to a missing object", EncryptEntryPage("8 0 R", "")},
      {"encrypt entry of a direct number", EncryptEntryPage("4", "")},
  };
  for (const auto& f : fixtures) ExpectMatchesPdftoppm(f.Name, f.File, 72);
}

}  // namespace
}  // namespace pdf::testing
