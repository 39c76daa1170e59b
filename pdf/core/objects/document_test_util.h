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

// A one-page file (a 200 x 200 page painted red) and an incremental update
// in hybrid form: the update moves the page, object 3, into object stream 5
// with a size of 300 x 150 and new content (object 6, blue), and lists it in
// a cross-reference stream (object 7) that the update's classic trailer
// names through /XRefStm. The stream and the trailer both name the first
// section through /Prev; with BreakPrev that /Prev points at the file's
// first object instead, so the chain cannot be read to its end.
inline std::string HybridUpdateFile(bool BreakPrev = false) {
  auto obj = [](int N, const std::string& Body) { return std::to_string(N) + " 0 obj\n" + Body + "\nendobj\n"; };
  auto stream = [](const std::string& Dict, const std::string& Data) {
    return "<< " + Dict + " /Length " + std::to_string(Data.size()) + " >>\nstream\n" + Data + "\nendstream";
  };
  auto entry = [](size_t Offset) {
    char line[32];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", Offset);
    return std::string(line);
  };
  std::string f = "%PDF-1.5\n%\xE2\xE3\xCF\xD3\n";
  std::vector<size_t> at(8, 0);
  const std::string first[4] = {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>",
                                stream("", "1 0 0 rg 0 0 200 200 re f")};
  for (int n = 1; n <= 4; ++n) {
    at[size_t(n)] = f.size();
    f += obj(n, first[n - 1]);
  }
  const size_t xref1 = f.size();
  f += "xref\n0 5\n0000000000 65535 f \n";
  for (int n = 1; n <= 4; ++n) f += entry(at[size_t(n)]);
  f += "trailer\n<< /Size 5 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref1) + "\n%%EOF\n";
  const std::string prev = std::to_string(BreakPrev ? 1 : xref1);
  const std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 150] /Contents 6 0 R >>";
  at[5] = f.size();
  f += obj(5, stream("/Type /ObjStm /N 1 /First 4", "3 0 " + page));
  at[6] = f.size();
  f += obj(6, stream("", "0 0 1 rg 0 0 300 150 re f"));
  at[7] = f.size();
  const std::string entries = std::string("\x02\x00\x00\x00\x05\x00", 6);
  f += obj(7, stream("/Type /XRef /Size 8 /W [1 4 1] /Index [3 1] /Prev " + prev, entries));
  const size_t xref2 = f.size();
  f += "xref\n0 1\n0000000000 65535 f \n5 3\n" + entry(at[5]) + entry(at[6]) + entry(at[7]);
  f += "trailer\n<< /Size 8 /Root 1 0 R /Prev " + prev + " /XRefStm " + std::to_string(at[7]) +
       " >>\nstartxref\n" + std::to_string(xref2) + "\n%%EOF\n";
  return f;
}

}  // namespace pdf::testing
