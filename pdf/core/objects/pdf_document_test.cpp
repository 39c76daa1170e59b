#include "pdf/core/objects/pdf_document.h"

#include <gtest/gtest.h>

#include <array>

#include <string>
#include <vector>

#include "pdf/core/objects/document_test_util.h"
#include "pdf/core/base/pdf_byte_stream.h"
#include "pdf/core/objects/pdf_objects.h"
#include "pdf/core/objects/pdf_page_tree.h"

namespace pdf {
namespace {

using testing::PagesPdf;
using testing::TestPdf;

struct Loaded {
  std::unique_ptr<TPDFDocument> doc = std::make_unique<TPDFDocument>();
  TZJQLoadResult result;
  explicit Loaded(const std::string& bytes, std::u16string_view password = u"") {
    result = doc->LoadFromBytes(bytes, password);
  }
};

std::string StreamData(TPDFDocument& doc, int32_t num) {
  auto* stream = PDFObjAs<TPDFStream>(doc.LookupObject(num, 0));
  return stream ? stream->GetDecodedStream() : std::string("<no stream>");
}

TEST(DocumentLoad, PlainFile) {
  TestPdf pdf = PagesPdf(3);
  Loaded l(pdf.Build());
  ASSERT_EQ(l.result, TZJQLoadResult::lrOkay);
  EXPECT_EQ(l.doc->PageCount(), 3);
  EXPECT_FALSE(l.doc->Repaired());
  EXPECT_EQ(l.doc->Version(), "1.4");
  EXPECT_EQ(l.doc->PageTree()->Page(), 1);
  EXPECT_EQ(StreamData(*l.doc, 7), "BT /F1 12 Tf (page 2) Tj ET");
}

// Damaged files that a viewer opens: each loads with its pages and its data.
TEST(DocumentLoad, DamagedFilesOpen) {
  struct Case {
    std::string name;
    std::string bytes;
    bool repaired;
  };
  std::vector<Case> cases;
  {
    TestPdf pdf = PagesPdf(2);
    cases.push_back({"junk 300, offsets without it", std::string(300, 'x') + pdf.Build(), true});
    cases.push_back({"junk 2000, offsets from the header", std::string(2000, '#') + pdf.Build(), false});
  }
  // Objects away from their recorded offsets are found (by the header search
  // nearby or by a scan of the file) and the document is marked repaired.
  for (int delta : {-10, -3, 3, 10}) {
    TestPdf pdf = PagesPdf(2);
    pdf.OffsetDelta = delta;
    cases.push_back({"offsets off by " + std::to_string(delta), pdf.Build(), true});
  }
  {
    TestPdf pdf = PagesPdf(2);
    pdf.WithXRef = false;
    cases.push_back({"no table", pdf.Build(), true});
  }
  {
    TestPdf pdf = PagesPdf(2);
    std::string bytes = pdf.Build();
    bytes.resize(bytes.size() - 2);  // "%%EOF\n" cut to "%%EO"
    cases.push_back({"cut end marker", bytes, false});
  }
  {
    TestPdf pdf = PagesPdf(2);
    std::string bytes = pdf.Build();
    const size_t at = bytes.find("startxref\n") + 10;
    bytes.replace(at, bytes.find('\n', at) - at, "999999999");
    cases.push_back({"startxref past the end", bytes, true});
  }
  {
    // The trailer's /Prev points back at its own table: a section already
    // read ends the chain, which is then whole.
    TestPdf pdf = PagesPdf(2);
    pdf.TrailerExtra = " /Prev 0000000000";
    std::string bytes = pdf.Build();
    const size_t start = bytes.rfind("startxref\n") + 10;
    std::string xref = bytes.substr(start, bytes.find('\n', start) - start);
    xref.insert(0, 10 - xref.size(), '0');
    bytes.replace(bytes.find("/Prev ") + 6, 10, xref);
    cases.push_back({"prev loop", bytes, false});
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Loaded l(c.bytes);
    ASSERT_EQ(l.result, TZJQLoadResult::lrOkay);
    EXPECT_EQ(l.doc->PageCount(), 2);
    EXPECT_EQ(l.doc->Repaired(), c.repaired);
    EXPECT_NEAR(l.doc->PageTree()->PageWidth(), 595.276, 1e-9);
    EXPECT_EQ(StreamData(*l.doc, 6), "BT /F1 12 Tf (page 2) Tj ET");
  }
}

TEST(DocumentLoad, WrongStreamLengths) {
  const std::string data = "0123456789 stream data";
  // Without a usable /Length the data runs up to "endstream", line end
  // included.
  struct Case {
    std::string length;
    std::string extra;  // objects appended
    std::string expected;
  } cases[] = {
      {"/Length 42", "", data},                 // 20 too large: cut before "endstream"
      {"/Length 2", "", data},                  // too small
      {"/Length 5 0 R", "22", data},            // indirect, after the stream
      {"", "", data + "\r\n"},                  // missing
      {"/Length 4 0 R", "", data + "\r\n"},     // refers to itself
      {"/Length 9 0 R", "", data + "\r\n"},     // refers to no object
      {"/Length (x)", "", ""},                  // no number: no stream
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    TestPdf pdf = PagesPdf(1);
    pdf.Objects[3] = "<< " + c.length + " >>\nstream\r\n" + data + "\r\nendstream";
    if (!c.extra.empty()) pdf.Objects.push_back(c.extra);
    Loaded l(pdf.Build());
    ASSERT_EQ(l.result, TZJQLoadResult::lrOkay);
    if (c.length == "/Length (x)") {
      EXPECT_NE(PDFObjAs<TPDFDictionary>(l.doc->LookupObject(4, 0)), nullptr);
      continue;
    }
    EXPECT_EQ(StreamData(*l.doc, 4), c.expected);
    auto* stream = PDFObjAs<TPDFStream>(l.doc->LookupObject(4, 0));
    ASSERT_NE(stream, nullptr);
    auto* length = PDFObjAs<TPDFNumeric>(stream->Dictionary()->FindValueByKeyName("Length", false));
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(length->AsInteger(), static_cast<int32_t>(c.expected.size()));
  }
}

// A /Length too short for the data, with "endobj" inside the data: the data
// still runs up to its "endstream". Only when a further object's header
// comes before any "endstream" is the object its dictionary alone.
TEST(DocumentLoad, ShortLengthsLookPastEndobjInTheData) {
  struct TCase {
    const char* Name;
    std::string Data;    // the stream's data (object 4), /Length 3
    std::string After;   // what follows object 4's "endstream" line (if any)
    bool Stream;         // object 4 is a stream holding Data
  };
  const std::string content = "0 0 1 rg 10 10 50 50 re f";
  const TCase cases[] = {
      {"endobj in a string", "/Span << /ActualText (endobj) >> BDC " + content + " EMC", "\nendstream", true},
      {"endobj in a comment line", "% endobj\n" + content, "\nendstream", true},
      {"endobj and an object header in a string", "/Span << /ActualText (endobj 5 0 obj) >> BDC EMC", "\nendstream",
       true},
      {"no endstream before the next object", content + "\nendobj\n9 0 obj\n<< /Length 1 >>\nstream\nx", "\nendstream",
       false},
      {"no endstream at all", content, "", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TestPdf pdf = PagesPdf(1);
    pdf.Objects[3] = "<< /Length 3 >>\nstream\n" + c.Data + c.After;
    Loaded l(pdf.Build());
    ASSERT_EQ(l.result, TZJQLoadResult::lrOkay);
    auto* stream = PDFObjAs<TPDFStream>(l.doc->LookupObject(4, 0));
    EXPECT_EQ(stream != nullptr, c.Stream);
    if (stream && c.Stream) {
      EXPECT_EQ(stream->GetDecodedStream(), c.Data);
    }
    if (!c.Stream) {
      EXPECT_NE(PDFObjAs<TPDFDictionary>(l.doc->LookupObject(4, 0)), nullptr);
    }
  }
}

TEST(DocumentLoad, LengthChainsAreBounded) {
  // Every stream's /Length is the next stream: a deep chain of first-time
  // parses ends in a null lookup instead of a deep recursion. A /Length that
  // is a stream is no number, so those objects stay dictionaries.
  TestPdf pdf = PagesPdf(1);
  const int chain = 3000;
  for (int i = 0; i < chain; ++i) {
    const int self = static_cast<int>(pdf.Objects.size()) + 1;
    pdf.Objects.push_back("<< /Length " + std::to_string(self + 1) + " 0 R >>\nstream\nabc\nendstream");
  }
  pdf.Objects.push_back("3");
  Loaded l(pdf.Build());
  ASSERT_EQ(l.result, TZJQLoadResult::lrOkay);
  EXPECT_NE(PDFObjAs<TPDFDictionary>(l.doc->LookupObject(5, 0)), nullptr);
  EXPECT_EQ(StreamData(*l.doc, 4 + chain), "abc");
}

TEST(DocumentLoad, HeaderTest) {
  struct Case {
    std::string head;
    bool ok;
    const char* version;
  } cases[] = {
      {"%PDF-1.7", true, "1.7"},
      {"%PDF-1.4.1", false, ""},
      {"%PDF- ", true, ""},
      {"%!PS-Adobe-3.0 PDF-1.3", true, "1.3"},
      {"%PDX-1.4", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.head);
    TestPdf pdf = PagesPdf(1);
    std::string bytes = pdf.Build();
    bytes.replace(0, 8, c.head);  // the offsets then miss: the rebuild finds the objects
    Loaded l(bytes);
    EXPECT_EQ(l.result == TZJQLoadResult::lrOkay, c.ok);
    if (c.ok) {
      EXPECT_EQ(l.doc->Version(), c.version);
    }
  }
}

TEST(DocumentLoad, FailuresLeaveNothing) {
  TestPdf noPages;
  noPages.Objects = {"<< /Type /Catalog >>"};
  TestPdf notPdf = PagesPdf(1);
  const std::string cases[] = {"", "hello", noPages.Build(), "%PDF-1.4\n1 0 obj\n<<>>\nendobj\n"};
  for (const auto& bytes : cases) {
    Loaded l(bytes);
    EXPECT_EQ(l.result, TZJQLoadResult::lrError);
    EXPECT_EQ(l.doc->PageCount(), 0);
    EXPECT_EQ(l.doc->IndirectObjectCount(), 0u);
  }
}

TEST(DocumentLoad, NumberingRepairAndDuplicates) {
  // A table that reports object 2 at the offset of "1 0 obj".
  TestPdf pdf = PagesPdf(1);
  std::string bytes = pdf.Build();
  const size_t xref = bytes.find("xref\n0 ");
  const size_t entries = bytes.find('\n', xref + 5) + 1;
  // Drop the free entry and renumber the table from 2: "xref\n2 4\n".
  std::string table = bytes.substr(entries + 20, bytes.find("trailer") - entries - 20);
  std::string fixed = bytes.substr(0, xref) + "xref\n2 4\n" + table + bytes.substr(bytes.find("trailer"));
  // startxref still points at xref (unchanged offset); /Size 5 = 4 entries + 1.
  Loaded l(fixed);
  ASSERT_EQ(l.result, TZJQLoadResult::lrOkay);
  EXPECT_FALSE(l.doc->Repaired());
  EXPECT_EQ(l.doc->PageCount(), 1);
  ASSERT_FALSE(l.doc->XRefTable().empty());
  EXPECT_EQ(l.doc->XRefTable()[0].ObjNum, 1);
}

// An incremental update in hybrid form whose /XRefStm stream and trailer
// both name the first section: the chain reads cleanly and the update's page
// (in an object stream) is shown. When the chain breaks, the rebuild still
// keeps the page of the object stream, which lies after the old plain page.
TEST(DocumentLoad, HybridUpdatesShowTheirNewestRevision) {
  for (const bool broken : {false, true}) {
    SCOPED_TRACE(broken ? "chain broken" : "chain whole");
    Loaded l(testing::HybridUpdateFile(broken));
    ASSERT_EQ(l.result, TZJQLoadResult::lrOkay);
    EXPECT_EQ(l.doc->Repaired(), broken);
    EXPECT_EQ(l.doc->PageCount(), 1);
    EXPECT_DOUBLE_EQ(l.doc->PageTree()->PageWidth(), 300);
    EXPECT_DOUBLE_EQ(l.doc->PageTree()->PageHeight(), 150);
    EXPECT_NE(StreamData(*l.doc, 6).find("0 0 1 rg"), std::string::npos);
  }
}

// A rebuild over an updated file without cross-reference data: the last copy
// of an object number in the file wins, unless an earlier copy has a higher
// generation.
TEST(DocumentLoad, RebuildTakesTheNewestCopy) {
  struct TCase {
    const char* Name;
    std::string Later;  // a further copy of object 3, after the first
    double Width;
  };
  const TCase cases[] = {
      {"a later copy", "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 100] >>\nendobj\n", 300},
      {"a later copy of a higher generation", "3 1 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 100] >>\nendobj\n",
       400},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TestPdf pdf;
    pdf.Objects = {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                   "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] >>"};
    pdf.WithXRef = false;
    std::string bytes = pdf.Build();
    bytes.insert(bytes.find("trailer"), c.Later);
    Loaded l(bytes);
    ASSERT_EQ(l.result, TZJQLoadResult::lrOkay);
    EXPECT_TRUE(l.doc->Repaired());
    EXPECT_DOUBLE_EQ(l.doc->PageTree()->PageWidth(), c.Width);
  }
  // An earlier copy of a higher generation stays.
  TestPdf pdf;
  pdf.Objects = {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"};
  pdf.WithXRef = false;
  std::string bytes = pdf.Build();
  bytes.insert(bytes.find("trailer"), "3 2 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 500 100] >>\nendobj\n"
                                      "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 100] >>\nendobj\n");
  Loaded l(bytes);
  ASSERT_EQ(l.result, TZJQLoadResult::lrOkay);
  EXPECT_DOUBLE_EQ(l.doc->PageTree()->PageWidth(), 500);
}

TEST(DocumentLoad, AllZeroOffsetsAreRebuilt) {
  TestPdf pdf = PagesPdf(3);  // 8 objects
  std::string bytes = pdf.Build();
  const size_t first = bytes.find("0000000000 65535 f \n") + 20;
  for (size_t i = 0; i < pdf.Objects.size(); ++i) bytes.replace(first + i * 20, 10, "0000000000");
  Loaded l(bytes);
  ASSERT_EQ(l.result, TZJQLoadResult::lrOkay);
  EXPECT_TRUE(l.doc->Repaired());
  EXPECT_EQ(l.doc->PageCount(), 3);
}

TEST(DocumentLoad, PagesWithoutTheirTreeAreGathered) {
  // The page tree's root was overwritten: its pages are still in the file.
  TestPdf pdf;
  pdf.Objects = {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Length 0 >>\nstream\n\nendstream",
                 "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 200] >>",
                 "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] >>"};
  Loaded l(pdf.Build());
  ASSERT_EQ(l.result, TZJQLoadResult::lrOkay);
  EXPECT_EQ(l.doc->PageCount(), 2);
  // Without any page object the file still fails to load.
  pdf.Objects.resize(2);
  EXPECT_EQ(Loaded(pdf.Build()).result, TZJQLoadResult::lrError);
}

TEST(DocumentLoad, PagesWithWrongTypeAndNewObjects) {
  TestPdf pdf = PagesPdf(1);
  pdf.Objects[0] = "<< /Type /Catalog /Pages 5 0 R >>";
  pdf.Objects.push_back("<< /Type /Catalog /Count 7 >>");  // object 5: not the page tree
  Loaded l(pdf.Build());
  ASSERT_EQ(l.result, TZJQLoadResult::lrOkay);
  EXPECT_EQ(l.doc->PageCount(), 1);

  TPDFDictionary* dict = l.doc->Structure()->NewDictionary();
  int32_t num = 0, gen = -1;
  l.doc->RegisterNewObject(dict, num, gen);
  EXPECT_EQ(num, 6);
  EXPECT_EQ(gen, 0);
  EXPECT_EQ(l.doc->LookupObject(6, 0), dict);
  auto* size = PDFObjAs<TPDFNumeric>(l.doc->Trailer()->FindValueByKeyName("Size", false));
  ASSERT_NE(size, nullptr);
  EXPECT_EQ(size->AsInteger(), 7);
}

TEST(DocumentLoad, TooLargeIsRefused) {
  // The size check comes before any byte is looked at.
  class HugeStream : public TStream {
   public:
    int64_t Read(void*, int64_t) override { return 0; }
    int64_t Write(const void*, int64_t) override { return 0; }
    int64_t Seek(int64_t, TSeekOrigin) override { return 0; }
    void SetSize(int64_t) override {}
    int64_t GetSize() override { return int64_t{3} << 30; }
  } huge;
  TPDFDocument doc;
  EXPECT_EQ(doc.LoadFromStream(huge, u""), TZJQLoadResult::lrError);
}

}  // namespace
}  // namespace pdf

namespace pdf {
namespace {

// One entry of a cross-reference stream with /W [1 4 Field3Bytes], big-endian.
std::string XRefStreamEntry(int Type, uint32_t Field2, int Field3, int Field3Bytes) {
  std::string e(1, static_cast<char>(Type));
  for (int shift = 24; shift >= 0; shift -= 8) e += static_cast<char>((Field2 >> shift) & 0xFF);
  for (int shift = 8 * (Field3Bytes - 1); shift >= 0; shift -= 8) e += static_cast<char>((Field3 >> shift) & 0xFF);
  return e;
}

// Objects 1 to 3 of a one-page file, then a cross-reference stream that puts
// objects 4 and 5 into object streams 4 and 5 as given.
std::string CompactFile(int StreamOf4, int StreamOf5) {
  std::string file = "%PDF-1.5\n";
  const char* bodies[] = {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                          "<< /Type /Page /MediaBox [0 0 200 100] >>"};
  std::vector<size_t> offsets;
  for (int i = 0; i < 3; ++i) {
    offsets.push_back(file.size());
    file += std::to_string(i + 1) + " 0 obj\n" + bodies[i] + "\nendobj\n";
  }
  auto entry = [](int type, uint32_t field2, int field3) { return XRefStreamEntry(type, field2, field3, 1); };
  std::string data = entry(0, 0, 0);
  for (size_t off : offsets) data += entry(1, static_cast<uint32_t>(off), 0);
  data += entry(2, static_cast<uint32_t>(StreamOf4), 0);
  data += entry(2, static_cast<uint32_t>(StreamOf5), 0);
  const size_t at = file.size();
  file += "9 0 obj\n<< /Type /XRef /Size 10 /Root 1 0 R /W [1 4 1] /Index [0 6] /Length " + std::to_string(data.size()) +
          " >>\nstream\n" + data + "\nendstream\nendobj\nstartxref\n" + std::to_string(at) + "\n%%EOF\n";
  return file;
}

TEST(DocumentLoad, ObjectStreamsThatContainThemselves) {
  for (auto [of4, of5] : {std::pair{4, 5}, std::pair{5, 4}, std::pair{4, 4}}) {
    SCOPED_TRACE(std::to_string(of4) + " " + std::to_string(of5));
    TPDFDocument doc;
    ASSERT_EQ(doc.LoadFromBytes(CompactFile(of4, of5), u""), TZJQLoadResult::lrOkay);
    EXPECT_FALSE(doc.Repaired());
    EXPECT_EQ(doc.PageCount(), 1);
    EXPECT_DOUBLE_EQ(doc.PageTree()->PageWidth(), 200);
    for (int32_t n : {4, 5}) {
      TPDFObject* obj = doc.LookupObject(n, 0);
      ASSERT_NE(obj, nullptr);
      EXPECT_EQ(obj->SpyType(), kSpyNull);
    }
  }
}

// Catalog, page tree and page in object stream 4, listed in its header in
// the order 3 1 2; the cross-reference entries give the indices Indices.
std::string FileWithObjectStream(const int (&Indices)[3]) {
  std::string file = "%PDF-1.5\n";
  const std::string page = "<< /Type /Page /MediaBox [0 0 300 100] >> ", catalog = "<< /Type /Catalog /Pages 2 0 R >> ";
  const std::string objects = page + catalog + "<< /Type /Pages /Kids [3 0 R] /Count 1 >>";
  const std::string head = "3 0 1 " + std::to_string(page.size()) + " 2 " + std::to_string(page.size() + catalog.size()) + " ";
  const size_t streamAt = file.size();
  file += "4 0 obj\n<< /Type /ObjStm /N 3 /First " + std::to_string(head.size()) + " /Length " +
          std::to_string(head.size() + objects.size()) + " >>\nstream\n" + head + objects + "\nendstream\nendobj\n";
  auto entry = [](int type, uint32_t field2, int field3) { return XRefStreamEntry(type, field2, field3, 1); };
  std::string data = entry(0, 0, 0);
  for (int index : Indices) data += entry(2, 4, index);
  data += entry(1, static_cast<uint32_t>(streamAt), 0);
  const size_t at = file.size();
  file += "5 0 obj\n<< /Type /XRef /Size 6 /Root 1 0 R /W [1 4 1] /Index [0 5] /Length " + std::to_string(data.size()) +
          " >>\nstream\n" + data + "\nendstream\nendobj\nstartxref\n" + std::to_string(at) + "\n%%EOF\n";
  return file;
}

TEST(DocumentLoad, ObjectStreamIndicesThatNameOtherObjects) {
  // Right indices, and indices that point at other objects (a writer that
  // wraps them at 16 bits): the stream's header finds each object.
  for (const auto& indices : {std::array<int, 3>{1, 2, 0}, std::array<int, 3>{0, 0, 7}}) {
    TPDFDocument doc;
    const int given[3] = {indices[0], indices[1], indices[2]};
    ASSERT_EQ(doc.LoadFromBytes(FileWithObjectStream(given), u""), TZJQLoadResult::lrOkay);
    EXPECT_FALSE(doc.Repaired());
    EXPECT_EQ(doc.PageCount(), 1);
    EXPECT_DOUBLE_EQ(doc.PageTree()->PageWidth(), 300);
  }
}

TEST(DocumentLoad, ObjectStreamIndexIsNoObjectsOfTheStore) {
  // Catalog, page tree, page and 3000 small dictionaries in object stream
  // 4; a cross-reference stream lists them all.
  constexpr int kExtra = 3000;
  std::vector<std::string> bodies = {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                     "<< /Type /Page /MediaBox [0 0 300 100] >>"};
  for (int i = 0; i < kExtra; ++i) bodies.push_back("<< /K " + std::to_string(i) + " >>");
  std::string head, objects;
  std::vector<int> numbers;
  for (size_t i = 0; i < bodies.size(); ++i) {
    const int number = i < 3 ? static_cast<int>(i) + 1 : static_cast<int>(i) + 3;  // 1-3, then 6 on
    numbers.push_back(number);
    head += std::to_string(number) + " " + std::to_string(objects.size()) + " ";
    objects += bodies[i] + " ";
  }
  std::string file = "%PDF-1.5\n";
  const size_t streamAt = file.size();
  file += "4 0 obj\n<< /Type /ObjStm /N " + std::to_string(bodies.size()) + " /First " + std::to_string(head.size()) +
          " /Length " + std::to_string(head.size() + objects.size()) + " >>\nstream\n" + head + objects +
          "\nendstream\nendobj\n";
  auto entry = [](int type, uint32_t field2, int field3) { return XRefStreamEntry(type, field2, field3, 2); };
  const int size = numbers.back() + 1;
  std::vector<std::string> entries(static_cast<size_t>(size), entry(0, 0, 0));
  for (size_t i = 0; i < numbers.size(); ++i) entries[static_cast<size_t>(numbers[i])] = entry(2, 4, static_cast<int>(i));
  entries[4] = entry(1, static_cast<uint32_t>(streamAt), 0);
  const size_t at = file.size();
  entries[5] = entry(1, static_cast<uint32_t>(at), 0);
  std::string data;
  for (const std::string& e : entries) data += e;
  file += "5 0 obj\n<< /Type /XRef /Size " + std::to_string(size) + " /Root 1 0 R /W [1 4 2] /Length " +
          std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream\nendobj\nstartxref\n" +
          std::to_string(at) + "\n%%EOF\n";

  TPDFDocument doc;
  ASSERT_EQ(doc.LoadFromBytes(file, u""), TZJQLoadResult::lrOkay);
  EXPECT_FALSE(doc.Repaired());
  EXPECT_DOUBLE_EQ(doc.PageTree()->PageWidth(), 300);
  auto* last = PDFObjAs<TPDFDictionary>(doc.LookupObject(numbers.back(), 0));
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->IntValue("K", -1), kExtra - 1);
  // The stream's 6006 index numbers are kept as a table, not as objects of
  // the document's store: what the store holds is the few objects parsed.
  EXPECT_LT(doc.Structure()->ObjectCount(), 100);
}

// A one-page file whose objects 6 and 7 sit in object stream 4, whose
// header (the pairs) is Head, with /N N; the cross-reference entries give
// them the indices Index6 and Index7. The stream's objects are
// "<< /K 1 >> " at offset 0 and "<< /K 2 >>" at offset 11.
std::string FileWithObjectStreamHead(const std::string& Head, int N, int Index6, int Index7) {
  std::string file = "%PDF-1.5\n";
  const char* bodies[] = {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                          "<< /Type /Page /MediaBox [0 0 300 100] >>"};
  std::vector<size_t> offsets;
  for (int i = 0; i < 3; ++i) {
    offsets.push_back(file.size());
    file += std::to_string(i + 1) + " 0 obj\n" + bodies[i] + "\nendobj\n";
  }
  const std::string objects = "<< /K 1 >> << /K 2 >>";
  offsets.push_back(file.size());
  file += "4 0 obj\n<< /Type /ObjStm /N " + std::to_string(N) + " /First " + std::to_string(Head.size()) +
          " /Length " + std::to_string(Head.size() + objects.size()) + " >>\nstream\n" + Head + objects +
          "\nendstream\nendobj\n";
  auto entry = [](int type, uint32_t field2, int field3) { return XRefStreamEntry(type, field2, field3, 2); };
  std::string data = entry(0, 0, 0);
  for (size_t off : offsets) data += entry(1, static_cast<uint32_t>(off), 0);
  const size_t at = file.size();
  data += entry(1, static_cast<uint32_t>(at), 0);
  data += entry(2, 4, Index6);
  data += entry(2, 4, Index7);
  file += "5 0 obj\n<< /Type /XRef /Size 8 /Root 1 0 R /W [1 4 2] /Length " + std::to_string(data.size()) +
          " >>\nstream\n" + data + "\nendstream\nendobj\nstartxref\n" + std::to_string(at) + "\n%%EOF\n";
  return file;
}

TEST(DocumentLoad, ObjectStreamHeadersThatAreDamaged) {
  // Each object's /K, or 0 when it is no dictionary (a damaged entry gives
  // the null object); the page loads either way.
  struct Case {
    const char* name;
    std::string head;
    int n, index6, index7;
    int k6, k7;
  };
  const std::string deep(600, '[');
  const Case cases[] = {
      {"well-formed", "6 0 7 11 ", 2, 0, 1, 1, 2},
      {"indices swapped: found by number", "6 0 7 11 ", 2, 1, 0, 1, 2},
      {"indices out of range: found by number", "6 0 7 11 ", 2, 300, 65535, 1, 2},
      {"a number listed twice: the entry's own pair, else the first", "6 0 6 11 ", 2, 1, 1, 2, 0},
      {"a number that is a name", "6 0 /X 11 ", 2, 0, 1, 1, 0},
      {"an offset that is a name: the one before reads to the end", "6 0 7 /X ", 2, 0, 1, 1, 0},
      {"a reference shifts the pairs: too few", "6 0 R 7 11 ", 2, 0, 1, 0, 0},
      {"/N beyond the pairs", "6 0 7 11 ", 3, 0, 1, 0, 0},
      {"/N zero", "6 0 7 11 ", 0, 0, 1, 0, 0},
      {"/N negative", "6 0 7 11 ", -2, 0, 1, 0, 0},
      {"an offset past the data", "6 0 7 5000 ", 2, 0, 1, 1, 0},
      {"an offset beyond 32 bits", "6 0 7 99999999999 ", 2, 0, 1, 1, 0},
      {"a header nested too deep to parse", deep, 2, 0, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPDFDocument doc;
    ASSERT_EQ(doc.LoadFromBytes(FileWithObjectStreamHead(c.head, c.n, c.index6, c.index7), u""),
              TZJQLoadResult::lrOkay);
    EXPECT_DOUBLE_EQ(doc.PageTree()->PageWidth(), 300);
    const int want[2] = {c.k6, c.k7};
    for (int32_t num : {6, 7}) {
      TPDFObject* obj = doc.LookupObject(num, 0);
      ASSERT_NE(obj, nullptr);
      auto* dict = PDFObjAs<TPDFDictionary>(obj);
      EXPECT_EQ(dict ? dict->IntValue("K", -1) : 0, want[num - 6]) << "object " << num;
    }
  }
}

}  // namespace
}  // namespace pdf
