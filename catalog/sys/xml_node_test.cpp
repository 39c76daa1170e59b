#include "catalog/sys/xml_node.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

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
