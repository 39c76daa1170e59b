/*
 * Tests TZJQRawAnalyser on byte strings, reading back each found header's object number,
 * generation and 0-based offset, and the trailer text. A table covers which "N G obj" shapes are
 * accepted. Other tests check file order, the 50-byte window, use of the last trailer with nested
 * dictionaries, stream input and out-of-range indices.
 */
#include "pdf/core/objects/pdf_raw_analyser.h"

#include <gtest/gtest.h>

#include <string>

#include "pdf/core/base/pdf_byte_stream.h"

namespace pdf {
namespace {

struct Header {
  int32_t num;
  int32_t gen;
  int64_t location;
};

std::vector<Header> Scan(const std::string& bytes) {
  TZJQRawAnalyser scan;
  scan.LoadFromBytes(bytes);
  std::vector<Header> out;
  for (int32_t i = 0; i < scan.ObjectCount(); ++i) out.push_back({scan.GetObjNum(i), scan.GetGenNum(i), scan.GetLocation(i)});
  return out;
}

TEST(RawAnalyser, HeaderShapes) {
  struct Case {
    const char* text;
    int found;  // headers found
    int32_t num, gen;
    // location is the offset of the number's first digit: after the 9-byte "%PDF-1.4\n", "12"
    // starts at 9.
    int64_t location;
  } cases[] = {
      {"%PDF-1.4\n12 0 obj\n<<>>\nendobj\n", 1, 12, 0, 9},
      {"%PDF-1.4\nendobj12 0 obj\n", 0, 0, 0, 0},           // no white-space before the number
      {"%PDF-1.4\n7  3\r\nobj\n", 1, 7, 3, 9},               // any white-space between the parts
      {"12 0 obj\n", 0, 0, 0, 0},                            // number at offset 0
      {"x\n5 0 obj<<>>", 1, 5, 0, 2},                        // "obj<<" directly
      {"x\n5 0 objection", 1, 5, 0, 2},                      // only "obj" is looked at
      {"x\n5 0obj", 0, 0, 0, 0},                             // no white-space before "obj"
      {"x\n99999999999 0 obj", 1, -1, 0, 2},                 // number beyond 32 bits
      {"x\n1 0 ob", 0, 0, 0, 0},                             // cut
  };
  // Only the first header found is compared.
  for (const auto& c : cases) {
    auto found = Scan(c.text);
    ASSERT_EQ(static_cast<int>(found.size()), c.found) << c.text;
    if (c.found) {
      EXPECT_EQ(found[0].num, c.num) << c.text;
      EXPECT_EQ(found[0].gen, c.gen) << c.text;
      EXPECT_EQ(found[0].location, c.location) << c.text;
    }
  }
}

TEST(RawAnalyser, HeadersInFileOrderAndLongPaddingRefused) {
  std::string text = "%PDF\n1 0 obj\nnull\nendobj\n1 0 obj\ntrue\nendobj\n";
  auto found = Scan(text);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_LT(found[0].location, found[1].location);
  // White-space running past the 50-byte window refuses the header.
  std::string padded = "%PDF\n1" + std::string(60, ' ') + "0 obj\n";
  EXPECT_TRUE(Scan(padded).empty());
}

TEST(RawAnalyser, TrailerIsTheLastOneAndKeepsNestedDictionaries) {
  TZJQRawAnalyser scan;
  // Two trailers: the last one is kept.
  scan.LoadFromBytes("trailer\n<< /Size 3 >>\n%%EOF\ntrailer\r\n<< /Size 9 /Root 1 0 R >>\nstartxref\n0\n%%EOF");
  EXPECT_EQ(scan.Trailer(), "<< /Size 9 /Root 1 0 R >>");

  TZJQRawAnalyser nested;
  // The ">>" inside the literal string does not close the dictionary.
  nested.LoadFromBytes("trailer << /Info << /Title (a>>b) >> /Root 1 0 R >>\n");
  EXPECT_EQ(nested.Trailer(), "<< /Info << /Title (a>>b) >> /Root 1 0 R >>");

  TZJQRawAnalyser none;
  none.LoadFromBytes("1 0 obj << >> endobj");
  EXPECT_EQ(none.Trailer(), "");
  TZJQRawAnalyser open;
  // No ">>" at all gives empty text.
  open.LoadFromBytes("trailer << /Size 3");
  EXPECT_EQ(open.Trailer(), "");
}

TEST(RawAnalyser, StreamInputAndOutOfRangeIndex) {
  TMemoryStream stream(std::string("%PDF\n3 0 obj\nnull\nendobj\n"));
  TZJQRawAnalyser scan;
  scan.LoadFromStream(stream);
  ASSERT_EQ(scan.ObjectCount(), 1);
  EXPECT_EQ(scan.GetObjNum(0), 3);
  // Indices past the end or below 0 give 0.
  EXPECT_EQ(scan.GetObjNum(1), 0);
  EXPECT_EQ(scan.GetLocation(-1), 0);
}

}  // namespace
}  // namespace pdf
