#pragma once
// Small PDF files built in code for the tests of the cross-reference reader,
// the document, the page tree and the facade: objects with a correct classic
// table, and the ways of damaging one.

#include <cstdio>
#include <string>
#include <vector>

namespace pdf::testing {

struct TestPdf {
  // Object i + 1 is Objects[i]: its value text (and stream) without header.
  std::vector<std::string> Objects;
  std::string TrailerExtra;         // more trailer entries
  int OffsetDelta = 0;              // added to every recorded offset
  bool WithXRef = true;             // false: no table, no trailer, no startxref
  bool WithTrailerKeyword = true;   // with WithXRef false: still write a trailer
  std::string Version = "1.4";

  // Offsets of the objects' headers in the last Build.
  std::vector<size_t> Offsets;

  std::string Build() {
    std::string text = "%PDF-" + Version + "\n%\xE2\xE3\xCF\xD3\n";
    Offsets.clear();
    for (size_t i = 0; i < Objects.size(); ++i) {
      Offsets.push_back(text.size());
      text += std::to_string(i + 1) + " 0 obj\n" + Objects[i] + "\nendobj\n";
    }
    const std::string trailer = "trailer\n<< /Size " + std::to_string(Objects.size() + 1) + " /Root 1 0 R" + TrailerExtra + " >>\n";
    if (!WithXRef) {
      if (WithTrailerKeyword) text += trailer;
      return text + "%%EOF\n";
    }
    const size_t xref = text.size();
    text += "xref\n0 " + std::to_string(Objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t off : Offsets) {
      char line[32];
      std::snprintf(line, sizeof line, "%010lld 00000 n \n", static_cast<long long>(off) + OffsetDelta);
      text += line;
    }
    text += trailer + "startxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return text;
  }
};

// A catalog, a /Pages node and Pages pages of the given MediaBox text.
inline TestPdf PagesPdf(int Pages, const std::string& MediaBox = "[0 0 595.276 841.89]") {
  TestPdf pdf;
  std::string kids;
  for (int i = 0; i < Pages; ++i) kids += std::to_string(3 + i) + " 0 R ";
  pdf.Objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.Objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(Pages) + " >>");
  for (int i = 0; i < Pages; ++i)
    pdf.Objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox " + MediaBox + " /Contents " +
                          std::to_string(3 + Pages + i) + " 0 R >>");
  for (int i = 0; i < Pages; ++i) {
    const std::string data = "BT /F1 12 Tf (page " + std::to_string(i + 1) + ") Tj ET";
    pdf.Objects.push_back("<< /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream");
  }
  return pdf;
}

}  // namespace pdf::testing
