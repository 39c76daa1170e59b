#include "catalog/user/user_xml.h"

#include <gtest/gtest.h>

#include "catalog/user/user_test_util.h"

namespace catalog {
namespace {

using testing::TempFolder;

// Texts that must come back exactly from an attribute and from an element.
const char* const kTexts[] = {
    "plain",
    "Quote \" and apostrophe '",
    "a < b > c & d &amp; e",
    "Umlaute äöü ÄÖÜ ß €",
    "line one\r\nline two\nline three\r",
    "\ttab\tand  two blanks ",
    " leading blank",
    "ends with ]]> and ]]]]> inside\nand a line break",
    "",
};

TEST(UserXmlTest, AttributesAndElementTextsReadBackExactly) {
  TempFolder dir;
  TUserXmlWriter w;
  w.declaration();
  w.line("<root>");
  for (const char* text : kTexts) {
    w.line("<item " + userXmlAttr("value", text) + ">" + userXmlText(text) + "</item>", 2);
  }
  w.line("</root>");
  const std::string file = dir.path("texts.xml");
  ASSERT_TRUE(saveUserFile(file, w.data()));

  const auto nodes = loadUserXmlNodeList(file);
  ASSERT_TRUE(nodes.has_value());
  ASSERT_EQ(nodes->size(), std::size(kTexts) + 1);
  for (std::size_t i = 0; i < std::size(kTexts); ++i) {
    const TXMLNode& node = (*nodes)[i + 1];
    EXPECT_EQ(node.getAttibuteValue(0), kTexts[i]) << "attribute " << i;
    EXPECT_EQ(node.Content, kTexts[i]) << "element " << i;
  }
  // The shared reader gives the same attribute values.
  const auto shared = LoadXMLNodeList(file);
  ASSERT_TRUE(shared.has_value());
  for (std::size_t i = 0; i < std::size(kTexts); ++i) EXPECT_EQ((*shared)[i + 1].getAttibuteValue(0), kTexts[i]);
  if (const auto ok = testing::xmllintAccepts(file)) {
    EXPECT_TRUE(*ok);
  }
}

TEST(UserXmlTest, ControlCharactersAreDroppedAndBadBytesRepaired) {
  EXPECT_EQ(userXmlAttrValue(std::string("a\x01" "b\x1f" "c", 5)), "abc");
  EXPECT_EQ(userXmlText("x\x7fy"), "x\x7fy");
  // U+FFFE and U+FFFF, which XML does not allow either.
  EXPECT_EQ(userXmlAttrValue("a\xEF\xBF\xBE" "b\xEF\xBF\xBF"), "ab");
  EXPECT_EQ(userXmlText(" \xEF\xBF\xBF "), "<![CDATA[  ]]>");
  // A lone Windows-1252 byte becomes its character.
  EXPECT_EQ(userXmlAttrValue("caf\xe9"), "caf\xc3\xa9");
}

TEST(UserXmlTest, WriterFramesEveryLineWithCrLfAfterAByteOrderMark) {
  TUserXmlWriter w;
  w.declaration();
  w.line("<x/>", 2);
  EXPECT_EQ(w.data(), "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n  <x/>\r\n");
}

TEST(UserXmlTest, SaveCreatesMissingFoldersAndFailsWhenAFolderIsAFile) {
  TempFolder dir;
  EXPECT_TRUE(saveUserFile(dir.path("a/b/c.xml"), "data"));
  EXPECT_EQ(testing::readFileBytes(dir.path("a/b/c.xml")), "data");
  dir.write("blocker", "I am a file");
  std::string error;
  EXPECT_FALSE(saveUserFile(dir.path("blocker/c.xml"), "data", &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace catalog
