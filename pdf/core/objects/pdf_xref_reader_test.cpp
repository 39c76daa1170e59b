#include "pdf/core/objects/pdf_xref_reader.h"

#include <gtest/gtest.h>

#include "pdf/core/objects/document_test_util.h"
#include "pdf/core/objects/pdf_objects.h"

#include <string>
#include <vector>

namespace pdf {
namespace {

struct Item {
  int32_t o;
  int64_t n;
  int32_t g;
  char t;
  bool operator==(const Item&) const = default;
};

struct Recorder {
  std::vector<Item> items;
  std::vector<std::string> trailers;
  std::vector<int64_t> reads;
  void Attach(TPDFXRefReader& reader) {
    reader.OnXRefItem = [this](int32_t O, int64_t N, int32_t G, char T) { items.push_back({O, N, G, T}); };
    reader.OnXRefTrailer = [this](TPDFDictionary* T) { trailers.push_back(T->Output()); };
    reader.OnXRefRead = [this](int64_t P) { reads.push_back(P); };
  }
  std::vector<int32_t> Numbers() const {
    std::vector<int32_t> out;
    for (const auto& i : items) out.push_back(i.o);
    return out;
  }
};

int64_t StartOf(const std::string& file) { return TPDFXRefReader(file).FindXRefPos(); }

TEST(XRefReader, FindXRefPos) {
  struct Case {
    std::string tail;
    int64_t expected;
  } cases[] = {
      {"startxref\n1234\n%%EOF\n", 1234},
      {"startxref\r\n1234\r\n%%EOF", 1234},
      {"startxref\n1234\n%%EO", 1234},             // cut end marker
      {"startxref\n1234 % comment\n%%EOF\n", 1234},  // comment after the number
      {"startxref\n1234\n% comment\n%%EOF\n", 0},    // a comment line is the last line
      {"startxref\nabc\n%%EOF\n", 0},
      {"1234\n%%EOF\n", 0},                         // no startxref
      {"startxref\n1234\n", 0},                     // no end marker
      {"startxref\n1\n%%EOF\nstartxref\n2\n%%EOF\n" + std::string(3000, ' '), 2},
  };
  for (const auto& c : cases) EXPECT_EQ(StartOf("%PDF-1.4\n" + c.tail), c.expected) << c.tail;
}

// A classic table at the end of some filler, with startxref pointing at it.
std::string TableFile(const std::string& table, int64_t startDelta = 0) {
  std::string file = "%PDF-1.4\n" + std::string(100, '%') + "\n";
  const size_t xref = file.size();
  file += table;
  file += "startxref\n" + std::to_string(static_cast<int64_t>(xref) + startDelta) + "\n%%EOF\n";
  return file;
}

TEST(XRefReader, ClassicTables) {
  const std::string trailer = "trailer\n<< /Size 5 /Root 1 0 R >>\n";
  struct Case {
    const char* name;
    std::string file;
    std::vector<Item> items;
  } cases[] = {
      {"20-byte entries",
       TableFile("xref\n0 3\n0000000000 65535 f \n0000000015 00000 n \n0000000099 00002 n \n" + trailer),
       {{0, 0, 65535, 'f'}, {1, 15, 0, 'n'}, {2, 99, 2, 'n'}}},
      {"19-byte entries",
       TableFile("xref\n0 2\n0000000000 65535 f\n0000000015 00000 n\n" + trailer),
       {{0, 0, 65535, 'f'}, {1, 15, 0, 'n'}}},
      {"21-byte entries",
       TableFile("xref\n0 2\r\n0000000000 65535 f \r\n0000000015 00000 n \r\n" + trailer),
       {{0, 0, 65535, 'f'}, {1, 15, 0, 'n'}}},
      {"free-list head numbered 1",
       TableFile("xref\n1 2\n0000000000 65535 f \n0000000015 00000 n \n" + trailer),
       {{0, 0, 65535, 'f'}, {1, 15, 0, 'n'}}},
      {"two subsections",
       TableFile("xref\n0 1\n0000000000 65535 f \n7 1\n0000000042 00000 n \n" + trailer),
       {{0, 0, 65535, 'f'}, {7, 42, 0, 'n'}}},
      {"line feeds before the table",
       TableFile("\n\n\n\nxref\n0 1\n0000000000 65535 f \n" + trailer),
       {{0, 0, 65535, 'f'}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TPDFXRefReader reader(c.file);
    Recorder r;
    r.Attach(reader);
    EXPECT_TRUE(reader.ReadXRef(reader.FindXRefPos()));
    EXPECT_EQ(r.items, c.items);
    ASSERT_EQ(r.trailers.size(), 1u);
    EXPECT_NE(r.trailers[0].find("/Root 1 0 R"), std::string::npos);
  }
}

TEST(XRefReader, CountsBeyondTheDataStopWhereTheDataEnds) {
  const std::string file = TableFile("xref\n0 4000000000\n0000000000 65535 f \n0000000015 00000 n \ntrailer\n<< /Size 2 >>\n");
  TPDFXRefReader reader(file);
  Recorder r;
  r.Attach(reader);
  reader.ReadXRef(reader.FindXRefPos());
  EXPECT_LT(r.items.size(), 20u);
  ASSERT_GE(r.items.size(), 2u);
  EXPECT_EQ(r.items[1], (Item{1, 15, 0, 'n'}));
}

TEST(XRefReader, PrevCyclesEnd) {
  // Two sections whose /Prev point at each other, and one pointing at itself.
  std::string file = "%PDF-1.4\n";
  const size_t a = file.size();
  file += "xref\n0 1\n0000000000 65535 f \ntrailer\n<< /Size 1 /Prev BBBBB >>\n";
  const size_t b = file.size();
  file += "xref\n3 1\n0000000009 00000 n \ntrailer\n<< /Size 4 /Prev " + std::to_string(a) + " >>\n";
  const size_t at = file.find("BBBBB");
  file.replace(at, 5, std::to_string(b).insert(0, 5 - std::to_string(b).size(), '0'));
  file += "startxref\n" + std::to_string(b) + "\n%%EOF\n";
  // Each section is read once; the return to a section being read ends the
  // chain there.
  TPDFXRefReader reader(file);
  Recorder r;
  r.Attach(reader);
  EXPECT_TRUE(reader.ReadXRef(reader.FindXRefPos()));
  const std::vector<Item> both = {{3, 9, 0, 'n'}, {0, 0, 65535, 'f'}};
  EXPECT_EQ(r.items, both);

  const std::string self = TableFile("xref\n0 1\n0000000000 65535 f \ntrailer\n<< /Size 1 /Prev 110 >>\n");
  TPDFXRefReader selfReader(self);
  Recorder s;
  s.Attach(selfReader);
  EXPECT_TRUE(selfReader.ReadXRef(selfReader.FindXRefPos()));
  EXPECT_EQ(s.items.size(), 1u);
}

// A hybrid update whose /XRefStm stream and trailer both name the first
// section through /Prev: the first section is read once, after the
// update's table and stream, and the chain reads to its end.
TEST(XRefReader, HybridStreamAndTrailerNameTheSamePreviousSection) {
  const std::string file = testing::HybridUpdateFile();
  TPDFXRefReader reader(file);
  Recorder r;
  r.Attach(reader);
  EXPECT_TRUE(reader.ReadXRef(reader.FindXRefPos()));
  EXPECT_TRUE(reader.Hybrid());
  const std::vector<int32_t> order = {0, 5, 6, 7, 3, 0, 1, 2, 3, 4};
  EXPECT_EQ(r.Numbers(), order);
  EXPECT_EQ(r.items[4].t, 'c');
  EXPECT_EQ(r.trailers.size(), 3u);
  // A /Prev that leads nowhere still fails the chain.
  const std::string broken = testing::HybridUpdateFile(true);
  TPDFXRefReader brokenReader(broken);
  EXPECT_FALSE(brokenReader.ReadXRef(brokenReader.FindXRefPos()));
}

// An uncompressed cross-reference stream object "N 0 obj" at the end of the
// file with the given dictionary entries and data.
std::string StreamFile(const std::string& entries, const std::string& data, std::string prefix = "%PDF-1.5\n") {
  std::string file = std::move(prefix);
  const size_t at = file.size();
  file += "9 0 obj\n<< /Type /XRef " + entries + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
          "\nendstream\nendobj\nstartxref\n" + std::to_string(at) + "\n%%EOF\n";
  return file;
}

std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out += static_cast<char>(v);
  return out;
}

TEST(XRefReader, StreamsWithWidthsAndIndex) {
  // /W [1 2 1] /Index [0 3 10 2]: objects 0, 1, 2, 10, 11.
  const std::string data = Bytes({0, 0, 0, 255,  1, 0, 15, 0,  2, 0, 9, 3,  1, 1, 0, 0,  7, 0, 0, 0});
  const std::string file = StreamFile("/Size 12 /W [1 2 1] /Index [0 3 10 2]", data);
  TPDFXRefReader reader(file);
  Recorder r;
  r.Attach(reader);
  EXPECT_TRUE(reader.ReadXRef(reader.FindXRefPos()));
  EXPECT_TRUE(reader.HasXRefStream());
  const std::vector<Item> expected = {{0, 0, 255, 'f'}, {1, 15, 0, 'n'}, {2, 9, 3, 'c'}, {10, 256, 0, 'n'}, {11, 0, 0, ' '}};
  EXPECT_EQ(r.items, expected);
  ASSERT_EQ(r.trailers.size(), 1u);
  EXPECT_NE(r.trailers[0].find("/Size 12"), std::string::npos);
}

TEST(XRefReader, StreamCountsBeyondTheData) {
  struct Case {
    const char* name;
    std::string entries;
    std::string data;
    size_t items;
  } cases[] = {
      {"index count beyond the data", "/Size 5 /W [1 2 1] /Index [0 2000000000]", Bytes({1, 0, 15, 0, 1, 0, 20, 0}), 2},
      {"zero widths", "/Size 5 /W [0 0 0] /Index [0 2000000000 5 2000000000]", "", 0},
      {"half an entry at the end", "/Size 5 /W [1 2 1]", Bytes({1, 0, 15, 0, 1, 0}), 1},
      {"negative first number", "/Size 5 /W [1 2 1] /Index [-3 2]", Bytes({1, 0, 15, 0, 1, 0, 20, 0}), 0},
      {"widths above 8", "/Size 2 /W [1 9 1]", Bytes({1, 0, 15, 0, 1, 0, 20, 0}), 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = StreamFile(c.entries, c.data);
    TPDFXRefReader reader(file);
    Recorder r;
    r.Attach(reader);
    reader.ReadXRef(reader.FindXRefPos());
    EXPECT_EQ(r.items.size(), c.items);
  }
}

TEST(XRefReader, HybridTableComesBeforeItsStream) {
  std::string file = "%PDF-1.5\n";
  const size_t stm = file.size();
  const std::string data = Bytes({2, 0, 8, 0,  1, 0, 77, 0});
  file += "9 0 obj\n<< /Type /XRef /Size 6 /W [1 2 1] /Index [4 2] /Length 8 >>\nstream\n" + data + "\nendstream\nendobj\n";
  const size_t table = file.size();
  file += "xref\n0 1\n0000000000 65535 f \n5 1\n0000000033 00000 n \ntrailer\n<< /Size 6 /XRefStm " + std::to_string(stm) +
          " >>\nstartxref\n" + std::to_string(table) + "\n%%EOF\n";
  TPDFXRefReader reader(file);
  Recorder r;
  r.Attach(reader);
  EXPECT_TRUE(reader.ReadXRef(reader.FindXRefPos()));
  EXPECT_TRUE(reader.Hybrid());
  const std::vector<Item> expected = {{0, 0, 65535, 'f'}, {5, 33, 0, 'n'}, {4, 8, 0, 'c'}, {5, 77, 0, 'n'}};
  EXPECT_EQ(r.items, expected);
}

TEST(XRefReader, MissingSectionsFail) {
  for (const std::string& tail : {std::string("startxref\n0\n%%EOF\n"), std::string("startxref\n99999\n%%EOF\n")}) {
    const std::string file = "%PDF-1.4\n1 0 obj\n<<>>\nendobj\n" + tail;
    TPDFXRefReader reader(file);
    Recorder r;
    r.Attach(reader);
    EXPECT_FALSE(reader.ReadXRef(reader.FindXRefPos()));
    ASSERT_FALSE(r.reads.empty());
    EXPECT_LT(r.reads.back(), 1);
  }
}

}  // namespace
}  // namespace pdf
