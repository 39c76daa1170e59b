#include "catalog/sys/xml_node.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>

#include "catalog/sys/paths.h"

namespace catalog {
namespace {

// Node list as "name{content}[attr lines]" joined by " | ".
std::string nodes(std::string_view xml) {
  std::string out;
  for (const auto& n : LoadXMLNodeListFromMemory(xml)) {
    if (!out.empty()) out += " | ";
    out += n.Name + "{" + n.Content + "}";
    if (!n.Attr.empty()) {
      out += "[";
      for (std::size_t i = 0; i < n.Attr.size(); ++i) out += (i ? "," : "") + n.Attr[i];
      out += "]";
    }
  }
  return out;
}

TEST(XmlNodeListTest, BuildsFlatDocumentOrderedNodes) {
  const struct {
    const char* what;
    std::string xml, expected;
  } cases[] = {
      {"text, empty child, more text", "<a>first<b/>second</a>", "a{first\r\nsecond} | b{}"},
      {"indented children", "<a>\n  <b x=\"1\"/>\n  <c>t</c>\n</a>", "a{} | b{}[x=1] | c{t}"},
      {"text over several lines", "<a>line one\n      line two</a>", "a{line one line two}"},
      {"cdata between text runs", "<a>x<![CDATA[ keep  blanks ]]>y</a>", "a{x\r\n keep  blanks \r\ny}"},
      {"empty file", "", ""},
      {"declaration and comments only", "<?xml version=\"1.0\"?>\n<!-- a -->\n<!-- b -->", ""},
      {"surplus end tag ends the list", "<a><b/></a></x><c/>", "a{} | b{}"},
      {"text outside the root is dropped", "pre<a>in</a>post<b/>", "a{in} | b{}"},
      {"nesting returns to the outer element", "<a>1<b>2</b>3</a>", "a{1\r\n3} | b{2}"},
      {"unclosed elements", "<a><b>t", "a{} | b{t}"},
      {"accented letters stay, also outside Windows-1252",
       "<a t=\"\xC3\xA4\">\xC3\x9C\x62ung \xC5\x91</a>", "a{\xC3\x9C\x62ung \xC5\x91}[t=\xC3\xA4]"},
  };
  for (const auto& c : cases) EXPECT_EQ(nodes(c.xml), c.expected) << c.what;
}

TEST(XmlNodeListTest, AttributeLinesSplitAtTheFirstEquals) {
  const auto list = LoadXMLNodeListFromMemory("<a href=\"x?a=b&amp;c=d\" empty=\"\"/>");
  ASSERT_EQ(list.size(), 1u);
  const TXMLNode& n = list[0];
  EXPECT_EQ(n.getAttibuteName(0), "href");
  EXPECT_EQ(n.getAttibuteValue(0), "x?a=b&c=d");
  EXPECT_EQ(n.getAttibuteName(1), "empty");
  EXPECT_EQ(n.getAttibuteValue(1), "");
  for (int bad : {-1, 2, 100}) {
    EXPECT_EQ(n.getAttibuteName(bad), "");
    EXPECT_EQ(n.getAttibuteValue(bad), "");
  }
}

TEST(XmlNodeListTest, DeepNestingBuildsWithoutRecursion) {
  std::string xml;
  for (int i = 0; i < 200000; ++i) xml += "<n>";
  xml += "leaf";
  const auto list = LoadXMLNodeListFromMemory(xml);
  ASSERT_EQ(list.size(), 200000u);
  EXPECT_EQ(list.back().Content, "leaf");
}

// The nodes of a list as "name{content}[attr lines]" joined by " | ".
std::string rendered(const TXMLNodeList& list) {
  std::string out;
  for (const auto& n : list) {
    if (!out.empty()) out += " | ";
    out += n.Name + "{" + n.Content + "}";
    for (const auto& a : n.Attr) out += "[" + a + "]";
  }
  return out;
}

// The damage the builder finds in the data, described; "" for none. The
// nodes must be the same whether or not the damage is asked for.
std::string damageOf(std::string_view xml) {
  std::optional<TXmlDamage> damage;
  const TXMLNodeList checked = LoadXMLNodeListFromMemory(xml, &damage);
  EXPECT_EQ(rendered(checked), rendered(LoadXMLNodeListFromMemory(xml))) << xml;
  return damage ? damage->describe() : std::string();
}

TEST(XmlNodeListTest, DamageIsWhereTheDataStopsBeingWellFormed) {
  const struct {
    const char* what;
    std::string xml, expected;
  } cases[] = {
      {"stray ampersand in the declaration, broken tag further on",
       "<?xml version=\"1.0\" &encoding=\"UTF-8\"?><bookmarks><bookmar/ <title>t</title></bookmarks>",
       "attribute name that is no name at byte 20"},
      {"tag cut short by the next one", "<a><b x=\"1\" <c/></b></a>", "tag cut short by the next one at byte 12"},
      {"tag not closed at the end", "<a><b x=\"1\"", "tag not closed at byte 3"},
      {"stray slash", "<a><b/ x=\"1\"></b></a>", "stray \"/\" in a tag at byte 5"},
      {"stray quote", "<a x=\"1\"\"></a>", "stray character in a tag at byte 8"},
      {"attribute value not closed", "<a><b x=\"1/></a>", "tag not closed at byte 3"},
      {"tag name that is no name", "<a><1b/></a>", "tag name that is no name at byte 3"},
      {"attribute without a value", "<a x y=\"1\"/>", "attribute without a value at byte 3"},
      {"attribute value without quotes", "<a x=1/>", "attribute value without quotes at byte 5"},
      {"end tag holding more than a name", "<a></a x>", "end tag holding more than a name at byte 7"},
      {"end tag not closed", "<a></a", "end tag not closed at byte 3"},
      {"end tag without a name", "<a></></a>", "end tag without a name at byte 3"},
      {"less-than that begins no markup", "<a>1 < 2</a>", "\"<\" that begins no markup at byte 5"},
      {"comment not closed", "<a/><!-- x", "comment not closed at byte 4"},
      {"CDATA section not closed", "<a><![CDATA[x</a>", "CDATA section not closed at byte 3"},
      {"processing instruction not closed", "<a/><?pi x", "processing instruction not closed at byte 4"},
      {"processing instruction without a name", "<a/><? x?>", "processing instruction without a name at byte 4"},
      {"processing instruction name that is no name", "<a/><?p<i?>",
       "processing instruction name that is no name at byte 7"},
      {"declaration in upper case", "<?XML version=\"1.0\"?><a/>", "declaration not read as one at byte 0"},
      {"declaration not at the start", "<a/>\n<?xml version=\"1.0\"?>", "declaration not at the start at byte 5"},
      {"declaration not closed", "<?xml version=\"1.0\"", "declaration not closed at byte 0"},
      {"declaration closed by \">\"", "<?xml version=\"1.0\"><a/>", "declaration not closed by \"?>\" at byte 19"},
      {"document type not closed", "<!DOCTYPE a [ <a/>", "document type declaration not closed at byte 0"},
      {"unknown markup", "<!x><a/>", "\"<!\" that begins no known markup at byte 0"},
      {"zero byte with data after it", std::string("<a>x\0</a>", 9), "zero byte at byte 4"},
      {"zero bytes at the end", std::string("<a/>\0\0\0", 7), "zero byte at byte 4"},
      {"utf-16", std::string("\xFF\xFE<\0a\0/\0>\0", 10), "byte 0xFF that is not UTF-8 at byte 0"},
      {"less-than in an attribute value", "<a><b t=\"1<2\"/></a>", "\"<\" in an attribute value at byte 10"},
      {"control character in text", "<a>x\x01</a>", "control character 0x01 at byte 4"},
      {"end tag of another element", "<a><b></c></a>", "end tag </c> in <b> at byte 6"},
      {"end tag with no element open, then more", "<a/></x><c/>", "end tag </x> with no element open at byte 4"},
      {"end tag before the root", "</x><a/>", "end tag </x> with no element open at byte 0"},
      {"text outside the root element", "<a/>tail", "text outside the root element at byte 4"},
      {"cdata outside the root element", "<![CDATA[]]><a/>", "text outside the root element at byte 0"},
      {"second root element", "<a/>\n<b/>", "second root element <b> at byte 5"},
      {"root element cut short", "<a><b>t</b>", "element <a> not closed at byte 11"},
      {"declaration and comment only", "<?xml version=\"1.0\"?>\n<!-- c -->\n", "no element at byte 33"},
      {"the earlier of two faults counts", "<a><b></c>x<</a>", "end tag </c> in <b> at byte 6"},
  };
  for (const auto& c : cases) EXPECT_EQ(damageOf(c.xml), c.expected) << c.what;
}

TEST(XmlNodeListTest, WellFormedAndLenientlyWrittenDataIsNoDamage) {
  const struct {
    const char* what;
    std::string xml;
  } cases[] = {
      {"empty", ""},
      {"blanks only", " \r\n\t"},
      {"byte-order mark only", "\xEF\xBB\xBF"},
      {"declaration, comments, instructions and document type around the root",
       "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!DOCTYPE a [<!ENTITY e \"x\">]>\r\n<!-- c -->"
       "<?pi d?><a>&e;</a>\r\n<!-- after -->\r\n"},
      {"blanks around attributes and before the end", "<a  x = \"1\"\ty='2'  ><b /></a >"},
      {"lone ampersands and unknown entities", "<a t=\"a & b &x;\">R&D &nbsp; &#</a>"},
      {"markup characters inside values and sections", "<a t=\"b>\" u='\"'><![CDATA[</a> <b]]></a>"},
      {"names with letters outside ASCII", "<\xC3\xA4><b\xC3\xBC/></\xC3\xA4>"},
      {"end tag with no element open, then only comments", "<a/></x>\r\n<!-- c -->\r\n"},
      {"one zero byte at the very end", std::string("<a/>\0", 5)},
  };
  for (const auto& c : cases) EXPECT_EQ(damageOf(c.xml), "") << c.what;
}

// A file cut short anywhere before its root element's end tag is complete is
// damaged; cut after it, nothing is lost.
TEST(XmlNodeListTest, EveryCutBeforeTheRootsEndIsDamage) {
  const std::string xml =
      "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!--\r\n*   Do not edit this file.\r\n-->\r\n"
      "<bookmarks version=\"1.2\">\r\n  <folder id=\"{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}\" >\r\n"
      "    <title>Mathe &amp; mehr</title>\r\n    <bookmark tab=\"1\" added=\"1\" visited=\"0\" modified=\"0\">\r\n"
      "      <desc><![CDATA[ zwei  Blanks ]]></desc>\r\n      <info>\r\n"
      "        <metadata owner=\"qv\" mode=\"2\" page=\"12\"/>\r\n      </info>\r\n    </bookmark>\r\n"
      "  </folder>\r\n</bookmarks>\r\n";
  const std::size_t rootEnd = xml.rfind("</bookmarks>") + std::string_view("</bookmarks>").size();
  for (std::size_t cut = 0; cut <= xml.size(); ++cut) {
    const std::string damage = damageOf(std::string_view(xml).substr(0, cut));
    // Nothing, the byte-order mark alone, or the whole root element.
    const bool whole = cut == 0 || cut == 3 || cut >= rootEnd;
    EXPECT_EQ(damage.empty(), whole) << "cut at " << cut << ": " << damage;
  }
}

TEST(XmlNodeListTest, FilesAreFoundCaselessAndUnreadableOnesReportAnError) {
  char tmpl[] = "/tmp/catxml-XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  std::ofstream(dir + "/Book.XML", std::ios::binary) << "<b v=\"\xC3\xBC\"/>";
  const auto list = LoadXMLNodeList(dir + "/book.xml");
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 1u);
  EXPECT_EQ((*list)[0].Attr[0], "v=\xC3\xBC");
  // UTF-16 with a byte-order mark, as some editors save it, reads but gives
  // no element.
  std::ofstream(dir + "/Wide.xml", std::ios::binary)
      << std::string("\xFF\xFE<\0b\0 \0v\0=\0\"\0\xFC\0\"\0/\0>\0", 22);
  const auto wide = LoadXMLNodeList(dir + "/wide.xml");
  ASSERT_TRUE(wide);
  EXPECT_TRUE(wide->empty());

  std::string error;
  EXPECT_FALSE(LoadXMLNodeList(dir + "/missing.xml", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(LoadXMLNodeList(dir, &error));  // a folder
  std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
}  // namespace catalog
