/*
 * Tests the CMap parser and lookups in pdf_cmap.h. CMap programs are built as text, parsed with
 * ParseCMapString or through a stream buffer, and then checked: codes mapped through bf and CID
 * sections, header facts, codespace code lengths, hostile or truncated input, the predefined CMaps
 * and the CID-to-Unicode tables. GetValue reports how many 16-bit units it wrote, or -1 when a
 * code is unmapped, and the tests read all four output slots. The table-driven tests parse each
 * case on its own, so the cases share no state.
 */
#include "pdf/core/text/pdf_cmap.h"

#include <gtest/gtest.h>

#include "pdf/core/text/pdf_buffer.h"
#include "pdf/core/base/pdf_byte_stream.h"
#include "pdf/core/base/pdf_errors.h"
#include "pdf/core/text/pdf_resources.h"
#include "pdf/core/base/pdf_word_pair_list.h"

namespace pdf {
namespace {

using Values = std::array<uint16_t, 4>;

// Wraps a body in the boilerplate of a CMap resource. The header comes before the opening lines,
// so that a /CMapType line appears ahead of begincmap.
std::string Program(const std::string& body, const std::string& header = "") {
  return header + "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n" + body +
         "\nendcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
}

// One expected lookup. The result is what GetValue returns: the number of units written, or -1
// when the code is unmapped. The values are all four output slots after the call.
struct Lookup {
  uint32_t code;
  int result;
  Values values;
};

struct CMapCase {
  const char* what;
  std::string program;
  std::vector<Lookup> lookups;
};

TEST(CMapTest, MappingTable) {
  const std::string toUnicode = "/CMapType 2 def\n";
  // Worked numbers: a bf range adds the code's offset to the target, so 0x11 in <0010>-<0012>
  // gives 0x41+1=0x42. A CID range adds the offset to its start CID, so 0x10 gives 100+16=116. In
  // "first matching range wins", 0x10 lies in both ranges and the first gives 1+16=17, while 0x100
  // lies only in the second and gives 500+256=756.
  const CMapCase cases[] = {
      {"bf char", Program("1 beginbfchar\n<0003> <0020>\nendbfchar", toUnicode),
       {{3, 1, {0x20, 0, 0, 0}}, {4, -1, {0, 0, 0, 0}}}},
      {"bf range", Program("1 beginbfrange\n<0010> <0012> <0041>\nendbfrange", toUnicode),
       {{0x11, 1, {0x42, 0, 0, 0}}, {0x12, 1, {0x43, 0, 0, 0}}, {0x13, -1, {}}}},
      {"bf range array and a second entry",
       Program("2 beginbfrange\n<0001> <0003> [<0041> <0042> <0043>]\n<0010> <0010> <0058>\nendbfrange",
               toUnicode),
       {{1, 1, {0x41, 0, 0, 0}}, {2, 1, {0x42, 0, 0, 0}}, {3, 1, {0x43, 0, 0, 0}}, {0x10, 1, {0x58, 0, 0, 0}}}},
      {"two-unit target", Program("1 beginbfchar\n<0005> <D835DC00>\nendbfchar", toUnicode),
       {{5, 2, {0xD835, 0xDC00, 0, 0}}}},
      {"count limits the entries",
       Program("2 beginbfchar\n<01> <0041>\n<02> <0042>\n<03> <0043>\nendbfchar", toUnicode),
       {{1, 1, {0x41, 0, 0, 0}}, {2, 1, {0x42, 0, 0, 0}}, {3, -1, {}}}},
      {"section without a count is skipped", Program("beginbfchar\n<01> <0041>\nendbfchar", toUnicode),
       {{1, -1, {}}}},
      {"one-byte target gives no units", Program("1 beginbfchar\n<01> <41>\nendbfchar", toUnicode),
       {{1, -1, {}}}},
      {"decimal target", Program("1 beginbfchar\n<01> 66\nendbfchar", toUnicode), {{1, 1, {66, 0, 0, 0}}}},
      {"CID range", Program("1 begincidrange\n<0000> <00FF> 100\nendcidrange"), {{0x10, 1, {116, 0, 0, 0}}}},
      {"CID range in a ToUnicode map is not consulted",
       Program("1 begincidrange\n<0000> <00FF> 100\nendcidrange", toUnicode), {{0x10, -1, {}}}},
      {"CID char", Program("1 begincidchar\n<8140> 633\nendcidchar"), {{0x8140, 1, {633, 0, 0, 0}}}},
      {"CID array form ignores the section's rest",
       Program("2 begincidrange\n<00> <01> [1 2]\n<10> <20> 5\nendcidrange"), {{0x10, -1, {}}}},
      {"first matching range wins",
       Program("2 begincidrange\n<0000> <00FF> 1\n<0000> <0FFF> 500\nendcidrange"),
       {{0x10, 1, {17, 0, 0, 0}}, {0x100, 1, {756, 0, 0, 0}}}},
      {"mismatched source lengths are dropped", Program("1 beginbfchar\n<01> <0041>\nendbfchar"
                                                        "\n1 beginbfrange\n<01> <0002> <0041>\nendbfrange",
                                                        toUnicode),
       {{1, 1, {0x41, 0, 0, 0}}, {2, -1, {}}}},
      {"comments count as tokens once the count is used up",
       Program("1 beginbfchar\n<01> <0041>\n%c\nendbfchar", toUnicode), {{1, 1, {0x41, 0, 0, 0}}}},
      {"no begincmap", "/CMapType 2 def 1 beginbfchar <01> <0041> endbfchar\n", {{1, -1, {}}}},
  };
  for (const auto& c : cases) {
    const auto cmap = ParseCMapString(c.program);
    ASSERT_TRUE(cmap) << c.what;
    for (const auto& l : c.lookups) {
      // Prefilled with 9s, so the comparison shows that GetValue overwrites every slot, zeroing
      // unused ones even for an unmapped code.
      Values v = {9, 9, 9, 9};
      EXPECT_EQ(cmap->GetValue(l.code, v), l.result) << c.what << " code " << l.code;
      EXPECT_EQ(v, l.values) << c.what << " code " << l.code;
    }
  }
}

TEST(CMapTest, HeaderFacts) {
  auto cmap = ParseCMapString(Program("1 beginbfchar\n<20> <0020>\nendbfchar", "/CMapType 2 def\n"));
  EXPECT_EQ(cmap->CMapType(), TPDFVelcaniPDFLibraryCMapType::cmapToUnicode);
  // The only source code, <20>, is one byte long.
  EXPECT_TRUE(cmap->SingleByteCMap());
  // -1 stands for no usecmap.
  EXPECT_EQ(cmap->UseCMap(), -1);

  cmap = ParseCMapString(Program("1 beginbfchar\n<0020> <0020>\nendbfchar"));
  EXPECT_FALSE(cmap->SingleByteCMap());
  // Without a /CMapType line the type is cmapToCode.
  EXPECT_EQ(cmap->CMapType(), TPDFVelcaniPDFLibraryCMapType::cmapToCode);

  cmap = ParseCMapString("/CMapType 1 def\n/UniJIS-UCS2-H usecmap\n");
  EXPECT_EQ(cmap->UseCMapName(), "UniJIS-UCS2-H");
  EXPECT_EQ(cmap->CMapType(), TPDFVelcaniPDFLibraryCMapType::cmapGIDToCID);

  cmap = ParseCMapString(Program("2 begincodespacerange\n<00> <80>\n<8140> <9FFC>\nendcodespacerange"));
  ASSERT_EQ(cmap->CodespaceRanges().size(), 2u);
  EXPECT_EQ(cmap->CodespaceRanges()[1].StartCode, 0x8140u);
  EXPECT_EQ(cmap->CodespaceRanges()[1].EndCode, 0x9FFCu);

  TVelcaniPDFLibraryCMap identity;
  identity.SetIdentityMapping();
  Values v;
  // The identity mapping returns the code itself instead of a unit count, and puts the code in
  // v[0].
  EXPECT_EQ(identity.GetValue(0x1234, v), 0x1234);
  EXPECT_EQ(v[0], 0x1234);
}

// A CMap may map a one-byte code and a two-byte code of the same value
// apart (<20> and <0020>); the codespace ranges tell how long a code is.
TEST(CMapTest, CodesOfOneValueButTwoLengthsStayApart) {
  // The codespace makes <20> a one-byte code and <0000>-<19FF> two-byte codes, so the value 0x20
  // exists at both lengths and each length has its own CID.
  const auto cmap = ParseCMapString(Program(
      "2 begincodespacerange\n<20> <20>\n<0000> <19FF>\nendcodespacerange\n"
      "2 begincidchar\n<0020> 32\n<20> 229\nendcidchar\n"
      "1 begincidrange\n<0041> <0042> 65\nendcidrange"));
  Values v;
  EXPECT_EQ(cmap->GetValue(0x20, 1, v), 1);
  EXPECT_EQ(v[0], 229);
  EXPECT_EQ(cmap->GetValue(0x20, 2, v), 1);
  EXPECT_EQ(v[0], 32);
  // The cidrange source <0041> is two bytes, so the length-1 lookup finds nothing.
  EXPECT_EQ(cmap->GetValue(0x41, 1, v), -1);
  // 0x42 is the second code of the range, so it maps to 65+1=66.
  EXPECT_EQ(cmap->GetValue(0x42, 2, v), 1);
  EXPECT_EQ(v[0], 66);
  EXPECT_EQ(cmap->GetValue(0x20, v), 1);  // without a length the first range holding it
  EXPECT_EQ(v[0], 32);

  struct Split {
    std::string bytes;
    int length;
  } const splits[] = {
      {" ", 1},                     // the one-byte space
      {std::string("\x00\x20", 2), 2},  // a full two-byte match
      {"\x19\xFF", 2},
      {"\x21", 1},                 // no range takes its first byte: the shortest length
      {std::string("\x00", 1), 2},  // cut off: longer than what is left
      {"", 0},
  };
  // Each case gives the byte count of the code at the start of the string, as the codespace ranges
  // decide it.
  for (const auto& s : splits) EXPECT_EQ(cmap->CodeLengthAt(s.bytes), s.length) << s.bytes.size();

  // The array form keeps the range's code length; decimal sources have none.
  const auto toUnicode = ParseCMapString(
      Program("1 beginbfrange\n<20> <21> [<0041> <0042>]\nendbfrange\n1 beginbfchar\n32 <0058>\nendbfchar",
              "/CMapType 2 def\n"));
  // Each target of the array form becomes its own single-code entry, and the bfchar adds a third.
  // Entry [1] holds 0x21.
  ASSERT_EQ(toUnicode->BFRanges().size(), 3u);
  EXPECT_EQ(toUnicode->BFRanges()[1].CodeLength, 1);
  // Entry [1] keeps the one-byte length of <21>, so a two-byte lookup of the same value misses it.
  EXPECT_EQ(toUnicode->GetValue(0x21, 2, v), -1);
  EXPECT_EQ(toUnicode->GetValue(0x21, 1, v), 1);
  EXPECT_EQ(v[0], 0x42);
  EXPECT_EQ(toUnicode->BFRanges()[2].CodeLength, 0);
  // Decimal sources and bf sections declare no codespace, so CodeLengthAt has nothing to measure
  // and gives 0.
  EXPECT_TRUE(toUnicode->CodespaceRanges().empty());
  EXPECT_EQ(toUnicode->CodeLengthAt(" "), 0);
}

// Hostile programs: an array range over 2^32 codes, a truncated program, and
// decimal garbage where a number is needed (a conversion error, as the
// integer reader gives).
TEST(CMapTest, HostilePrograms) {
  // The array form yields one entry per array element instead of one per code in the range. So a
  // range over 2^32 codes stores only 2 entries: code 1 maps to the second element, 0x42, and code
  // 2 is unmapped.
  auto cmap = ParseCMapString(Program("1 beginbfrange\n<0000> <FFFFFFFF> [<0041> <0042>]\nendbfrange",
                                      "/CMapType 2 def\n"));
  Values v;
  EXPECT_EQ(cmap->GetValue(1, v), 1);
  EXPECT_EQ(v[0], 0x42);
  EXPECT_EQ(cmap->GetValue(2, v), -1);
  EXPECT_EQ(cmap->BFRanges().size(), 2u);

  // The data ends inside the array; the one target already read is kept.
  cmap = ParseCMapString("begincmap 1 beginbfrange <0000> <FFFFFFFF> [ <0041>");  // data end inside
  EXPECT_EQ(cmap->BFRanges().size(), 1u);

  // Cut or empty programs must parse without raising.
  for (const std::string cut : {"begincmap 1 beginbfchar <01", "%", "", "\n\n  ",
                                "begincmap 3 beginbfrange <01> <02>", "begincmap 1 begincidrange <<01>"}) {
    EXPECT_NO_THROW(ParseCMapString(cut)) << cut;
  }
  // Text that is neither hexadecimal nor a decimal number where an entry
  // needs a number: a comment, a cut "<", letters.
  for (const std::string body : {"1 begincidrange\n<00> <10> 1x\nendcidrange",
                                 "1 beginbfchar\n%c\n<01> <0041>\nendbfchar", "1 beginbfchar <01> <"}) {
    // Each body puts non-numeric text where an entry needs a number, so parsing must raise
    // EConvertError.
    EXPECT_THROW(ParseCMapString(Program(body)), EConvertError) << body;
  }
}

TEST(CMapTest, ParsesFromAStreamBuffer) {
  TMemoryStream stream(Program("1 beginbfchar\n<0003> <0020>\nendbfchar", "/CMapType 2 def\n"));
  // The buffer reads the same program from a memory stream, which checks that the parser's stream
  // path gives the same mapping as the string path.
  TZJQBuffer buffer;
  buffer.SetStreamSource(&stream);
  TVelcaniPDFLibraryCMapParser parser;
  const auto cmap = parser.ParseCMap(buffer);
  Values v;
  EXPECT_EQ(cmap->GetValue(3, v), 1);
  EXPECT_EQ(v[0], 0x20);
}

TEST(CMapTest, AllPredefinedCMapsLoad) {
  for (int k = 1; k <= kPredefinedCMapCount; ++k) {
    // Indexes are 1-based, while kPredefinedCMapNames is 0-based.
    const std::string name(kPredefinedCMapNames[size_t(k - 1)]);
    EXPECT_EQ(PredefinedCMapIndex(name), k);
    const std::string program = PredefinedCMapProgram(k);
    // Each program must declare the name that the table lists for it.
    ASSERT_NE(program.find("/CMapName /" + name + " def"), std::string::npos) << name;
    std::unique_ptr<TVelcaniPDFLibraryCMap> cmap;
    ASSERT_NO_THROW(cmap = ParseCMapString(program)) << name;
    const bool chained = !cmap->UseCMapName().empty();
    // Each predefined map either chains to another map through usecmap or holds ranges of its own.
    EXPECT_TRUE(chained || !cmap->CIDRanges().empty() || !cmap->BFRanges().empty()) << name;
  }
  EXPECT_EQ(PredefinedCMapIndex("Identity-H"), 98);
  // The name lookup is case-sensitive and gives 0 for an unknown name.
  EXPECT_EQ(PredefinedCMapIndex("identity-h"), 0);
  // Index 0 and index 166 both raise EResNotFound.
  EXPECT_THROW(PredefinedCMapProgram(0), EResNotFound);
  EXPECT_THROW(PredefinedCMapProgram(166), EResNotFound);

  // Spot checks: 90ms-RKSJ-H maps the Shift-JIS code of the full-width "A"
  // (0x8260) to CID 790 and the one-byte "A" to the proportional CID 264; its
  // vertical variant names it in usecmap.
  const auto h = ParseCMapString(PredefinedCMapProgram(PredefinedCMapIndex("90ms-RKSJ-H")));
  Values v;
  EXPECT_EQ(h->GetValue(0x8260, v), 1);
  EXPECT_EQ(v[0], 790);
  EXPECT_EQ(h->GetValue(0x41, v), 1);
  EXPECT_EQ(v[0], 264);
  const auto vertical = ParseCMapString(PredefinedCMapProgram(PredefinedCMapIndex("90ms-RKSJ-V")));
  EXPECT_EQ(vertical->UseCMapName(), "90ms-RKSJ-H");
}

TEST(CMapTest, CIDToUnicodeTables) {
  TZJQWordPairList& japan = GetCIDToUnicodeMap(932);
  // Repeated calls return the same object, so each code page's table is built once and shared.
  EXPECT_EQ(&japan, &GetCIDToUnicodeMap(932));
  EXPECT_EQ(&GetCIDToUnicodeMap(936), &GetCIDToUnicodeMap(936));
  EXPECT_NE(&GetCIDToUnicodeMap(936), &japan);
  EXPECT_EQ(japan.GetValue(34), 0x41);
  // Found reports whether the last GetValue hit. A CID of 60000 misses, so it clears Found.
  EXPECT_TRUE(japan.Found());
  EXPECT_EQ(japan.Count(), 23058);
  EXPECT_EQ(GetCIDToUnicodeMap(949).GetValue(34), 0x41);
  EXPECT_EQ(GetCIDToUnicodeMap(950).GetValue(34), 0x41);
  EXPECT_EQ(GetCIDToUnicodeMap(936).GetValue(34), 0x41);
  japan.GetValue(60000);
  EXPECT_FALSE(japan.Found());
}

}  // namespace
}  // namespace pdf
