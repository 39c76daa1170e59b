#include "pdf/fonts/cid_font_data.h"

#include <gtest/gtest.h>

#include <map>

#include "pdf/fonts/tounicode_ranges.h"

namespace pdf {
namespace {

class CIDFontDataTest : public ::testing::Test {
 protected:
  TPDFArray* Array(std::string_view text) { return PDFObjAs<TPDFArray>(store_.Decode(text)); }
  TPDFDictionary* Dict(std::string_view text) { return PDFObjAs<TPDFDictionary>(store_.Decode(text)); }
  TPDFStructure store_;
  TPDFFontHooks hooks_;
};

TEST_F(CIDFontDataTest, WidthsOfBothForms) {
  auto w = ParseCIDWidths(Array("[1 [500 600] 10 12 300 20 [7.5 (x) 9]]"), 1000, 1.0, hooks_);
  EXPECT_EQ(w->Default(), 1000);
  EXPECT_EQ(w->Find(1), 500);
  EXPECT_EQ(w->Find(2), 600);
  for (uint32_t cid : {10u, 11u, 12u}) EXPECT_EQ(w->Find(cid), 300);
  EXPECT_EQ(w->Find(20), 8);  // 7.5 rounds to even
  EXPECT_FALSE(w->Find(21).has_value());
  EXPECT_EQ(w->Find(22), 9);
  EXPECT_EQ(w->Count(), 7u);
}

TEST_F(CIDFontDataTest, WidthsStopAtTheFirstElementOfNoForm) {
  auto w = ParseCIDWidths(Array("[1 [500] /Name 5 [1] 7 8 9]"), 0, 1.0, hooks_);
  EXPECT_EQ(w->Count(), 1u);
  // A CID listed twice keeps its first width.
  auto twice = ParseCIDWidths(Array("[3 [100] 3 [200]]"), 0, 1.0, hooks_);
  EXPECT_EQ(twice->Find(3), 100);
}

TEST_F(CIDFontDataTest, HugeCIDRangesAreClamped) {
  auto w = ParseCIDWidths(Array("[0 4294967295 500 65530 [1 2 3 4 5 6 7 8 9 10]]"), 0, 1.0, hooks_);
  EXPECT_EQ(w->Count(), 65536u);
  EXPECT_EQ(w->Find(65535), 500);
  auto negative = ParseCIDWidths(Array("[-5 10 500]"), 0, 1.0, hooks_);
  EXPECT_EQ(negative->Count(), 0u);
  std::vector<TPDFW2Entry> w2;
  int32_t v = 0, w1 = 0;
  ReadVerticalMetrics(Dict("<< /W2 [0 4294967295 -1000 500 880] >>"), hooks_, v, w1, w2);
  ASSERT_EQ(w2.size(), 1u);
  EXPECT_EQ(w2[0].EndCID, 65535);
}

// Writers put widths, CIDs and whole sub-arrays behind references: each
// counts as the object it names.
TEST_F(CIDFontDataTest, ReferencesInWidthArraysAreResolved) {
  std::map<int, std::string> objects{{10, "278"}, {11, "667"}, {12, "[500 600]"}, {13, "36"}, {14, "(no number)"},
                                     {15, "[-900 400 700]"}};
  hooks_.OnFindObject = [&](TPDFIndRef* Ref) -> TPDFObject* {
    auto it = objects.find(Ref->ObjNum);
    return it == objects.end() ? nullptr : store_.Decode(it->second);
  };
  struct Case {
    const char* w;
    std::vector<std::pair<uint32_t, int32_t>> widths;  // expected CID widths
    std::vector<uint32_t> absent;
  };
  const Case cases[] = {
      {"[3 [10 0 R] 36 [11 0 R 722]]", {{3, 278}, {36, 667}, {37, 722}}, {4}},
      {"[3 5 10 0 R]", {{3, 278}, {4, 278}, {5, 278}}, {6}},
      {"[40 12 0 R 50 [10 0 R]]", {{40, 500}, {41, 600}, {50, 278}}, {42}},
      {"[13 0 R [11 0 R] 60 60 11 0 R]", {{36, 667}, {60, 667}}, {37}},
      // A reference to no number is none: the reading stops there, as for any
      // other element of no form.
      {"[3 3 14 0 R 8 [278]]", {}, {3, 8}},
      {"[3 [14 0 R 10 0 R]]", {{4, 278}}, {3}},
      {"[3 [99 0 R] 8 [278]]", {{8, 278}}, {3}},
  };
  for (const Case& c : cases) {
    auto w = ParseCIDWidths(Array(c.w), 1000, 1.0, hooks_);
    EXPECT_EQ(w->Count(), c.widths.size()) << c.w;
    for (const auto& [cid, width] : c.widths) EXPECT_EQ(w->Find(cid), width) << c.w << " CID " << cid;
    for (uint32_t cid : c.absent) EXPECT_FALSE(w->Find(cid).has_value()) << c.w << " CID " << cid;
  }
  std::vector<TPDFW2Entry> w2;
  int32_t v = 0, w1 = 0;
  ReadVerticalMetrics(Dict("<< /DW2 [10 0 R 11 0 R] /W2 [13 0 R 15 0 R 50 13 0 R -800 10 0 R 700] >>"), hooks_, v,
                      w1, w2);
  EXPECT_EQ(v, 278);
  EXPECT_EQ(w1, 667);
  ASSERT_EQ(w2.size(), 2u);
  EXPECT_EQ(w2[0].StartCID, 36);
  EXPECT_EQ(w2[0].w1y, -900);
  EXPECT_EQ(w2[1].StartCID, 50);
  EXPECT_EQ(w2[1].EndCID, 36);
  EXPECT_EQ(w2[1].v1x, 278);
}

TEST_F(CIDFontDataTest, VerticalMetrics) {
  std::vector<TPDFW2Entry> w2;
  int32_t v = 880, w1 = -1000;
  ReadVerticalMetrics(Dict("<< /DW2 [900 -1100] /W2 [120 [-1000 500 880 -900 500 880] 200 210 -800 400 700 x] >>"),
                      hooks_, v, w1, w2);
  EXPECT_EQ(v, 900);
  EXPECT_EQ(w1, -1100);
  ASSERT_EQ(w2.size(), 3u);
  EXPECT_EQ(w2[0].StartCID, 120);
  EXPECT_EQ(w2[1].StartCID, 121);
  EXPECT_EQ(w2[1].w1y, -900);
  EXPECT_EQ(w2[2].StartCID, 200);
  EXPECT_EQ(w2[2].EndCID, 210);
  EXPECT_EQ(w2[2].v1y, 700);
}

TEST_F(CIDFontDataTest, CIDToGIDMapStreamStopsAtSixtyFiveThousandPairs) {
  std::string data(2 * 70000, '\0');
  data[2 * 5 + 1] = 9;
  data[2 * 65535] = 1;
  auto map = ReadCIDToGIDMapStream(data);
  EXPECT_EQ(map->Count(), 65536);
  EXPECT_EQ(map->GetValue(5), 9);
  EXPECT_EQ(map->GetValue(65535), 256);
}

TEST_F(CIDFontDataTest, CIDSystemInfoAndDifferences) {
  EXPECT_EQ(CIDSystemInfoText(Dict("<< /Registry (Adobe) /Ordering (Japan1) /Supplement 6 >>"), hooks_),
            "Adobe-Japan1-6");
  EXPECT_EQ(CIDSystemInfoText(Dict("<< /Ordering (GB1) >>"), hooks_), "-GB1-");
  TPDFCharsetNames names;
  names.fill(".notdef");
  ApplyDifferences(Array("[-2 /a /b /c 255 /y /z 300 /q]"), hooks_, names);
  EXPECT_EQ(names[0], "c");
  EXPECT_EQ(names[255], "y");
}

TEST(ToUnicodeRanges, CharsRangesAndArrays) {
  bool single = true;
  const TPDFCMap map = ParseToUnicodeRanges(
      "begincodespacerange <0000> <FFFF> endcodespacerange\n"
      "2 beginbfchar <0003> <0020> <0004> <D835DC00> endbfchar\n"
      "2 beginbfrange <0010> <0012> <0041> <0020> <0021> [<0066> <00660069>] endbfrange\n"
      "1 beginbfchar <10000> <0041> endbfchar endcmap",
      single);
  EXPECT_FALSE(single);
  ASSERT_EQ(map.size(), 5u);
  EXPECT_EQ(map[0].ResultCodes, std::vector<int32_t>{0x20});
  EXPECT_EQ(map[1].ResultCodes, (std::vector<int32_t>{0xD835, 0xDC00}));
  EXPECT_EQ(map[2].StartCode, 0x10);
  EXPECT_EQ(map[2].EndCode, 0x12);
  EXPECT_EQ(map[4].ResultCodes, (std::vector<int32_t>{0x66, 0x69}));
  TPDFCharsetWide glyphs, result;
  glyphs.fill(u"?");
  ApplyToUnicodeRanges(map, glyphs, result);
  EXPECT_EQ(result[0x11], u"B");
  EXPECT_EQ(result[0x21], u"fi");
  EXPECT_EQ(result[0x30], u"?");
}

TEST(ToUnicodeRanges, SingleByteCodespaceAndHugeArrayRanges) {
  bool single = false;
  const TPDFCMap map = ParseToUnicodeRanges(
      "begincodespacerange <00> <FF> endcodespacerange\n"
      "1 beginbfrange <0000> <FFFFFFFF> [<0041> <0042>] endbfrange",
      single);
  EXPECT_TRUE(single);
  EXPECT_EQ(map.size(), 2u);
  EXPECT_TRUE(ParseToUnicodeRanges("beginbfchar <01> <41> endbfchar", single).empty());
}

}  // namespace
}  // namespace pdf
