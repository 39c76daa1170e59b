/*
 * Tests notes against their file form: the exact lines the writer produces, reading CR LF ended
 * text back, texts that must survive repeated write and read rounds unchanged, the box-size limits
 * of reader and setter, and the drawn icon with its hit area. readBack joins the written lines as
 * a file would hold them and parses the first node at scaling 1, so each round goes through both
 * asXMLText and parseTag.
 */
#include "ui/kiosk/notiz.h"

#include <gtest/gtest.h>

#include "ui/kiosk/kiosk_canvas.h"
#include "ui/kiosk/kiosk_test_util.h"

namespace ui {
namespace {

using kiosk_testing::firstNode;
using Lines = std::vector<std::string>;

// Ends every line with CR LF, as the page file writer does, so the text section ends with the one
// empty line that the reader drops.
std::string joined(const Lines& lines) {
  std::string text;
  for (const std::string& line : lines) text.append(line).append("\r\n");
  return text;
}

// Null when the written lines do not parse back into a note; the round-trip test stops its rounds
// on null and then fails its ASSERT.
std::unique_ptr<TNotiz> readBack(const TNotiz& note) { return TNotiz::parseTag(firstNode(joined(note.asXMLText())), 1); }

TEST(NotizTest, WritesTextAsOneSectionWithoutTrailingEmptyLines) {
  TNotiz note;
  note.setLeft(10);
  note.setTop(20);
  // Both empty last lines are dropped on writing, so the section closes right after the second
  // line.
  note.setText({"erste Zeile", "zweite Zeile", "", ""});
  EXPECT_EQ(note.asXMLText(), (Lines{"<annotation x=\"10\" y=\"20\" tb-width=\"250\" tb-height=\"200\">",
                                     "<![CDATA[erste Zeile", "zweite Zeile", "]]>", "</annotation>"}));
  note.setText({"Wort", "", ""});
  EXPECT_EQ(note.asXMLText()[1], "<![CDATA[Wort");
  EXPECT_EQ(note.asXMLText()[2], "]]>");
  // With no lines at all, no CDATA section is written, only the opening and closing tags; a single
  // empty line would still write one.
  note.setText({});
  EXPECT_EQ(note.asXMLText(), (Lines{"<annotation x=\"10\" y=\"20\" tb-width=\"250\" tb-height=\"200\">",
                                     "</annotation>"}));
}

TEST(NotizTest, ReadsLinesEndedByCrLf) {
  // Trace: the content splits at the line feeds into "zwei", "Worte" and an empty last line, which
  // dropTrailingEmptyLines removes.
  auto note = TNotiz::parseTag(firstNode("<annotation x=\"1\"><![CDATA[zwei\r\nWorte\r\n]]></annotation>"), 1);
  ASSERT_TRUE(note);
  EXPECT_EQ(note->text(), (Lines{"zwei", "Worte"}));
  // Text without attributes is ignored.
  EXPECT_FALSE(TNotiz::parseTag(firstNode("<annotation><![CDATA[x]]></annotation>"), 1));
}

// Whatever the text holds, writing and reading it any number of times gives
// it back unchanged: no growing blank lines, no broken section.
TEST(NotizTest, TextRoundTripsUnchangedAndDoesNotGrow) {
  // The cases cover a "]]>" in the text, which is split over two sections, a leading empty line,
  // tabs and blanks, a text of one empty line (the first line is kept), and CDATA markup inside
  // the text.
  const std::vector<Lines> texts = {
      {"a < b && c > d", "x]]>y", "]]>", "ends with ]]", "]", "Grüße ✓ 😀"},
      {"", "leading empty line"},
      {"  indented", "\ttab", "trailing blanks  "},
      {""},
      {"<![CDATA[ inside ]]>"},
  };
  for (const Lines& text : texts) {
    TNotiz note;
    note.setText(text);
    std::unique_ptr<TNotiz> current = readBack(note);
    // Five more rounds after the first: an extra empty line per round, or a broken section, would
    // show up as a mismatch below.
    for (int round = 0; round < 5 && current; ++round) current = readBack(*current);
    ASSERT_TRUE(current);
    EXPECT_EQ(current->text(), text);
  }
}

TEST(NotizTest, BoxSizeLimits) {
  auto note = TNotiz::parseTag(firstNode("<annotation x=\"2\" tb-width=\"31\" tb-height=\"40\"/>"), 1);
  ASSERT_TRUE(note);
  EXPECT_EQ(note->textBoxWidth(), 31);
  EXPECT_EQ(note->textBoxHeight(), 200);  // 40 passes the reader, not the setter (> 50)
  note = TNotiz::parseTag(firstNode("<annotation x=\"2\" tb-width=\"1000\" tb-height=\"999\"/>"), 1);
  EXPECT_EQ(note->textBoxWidth(), 250);
  EXPECT_EQ(note->textBoxHeight(), 999);
  // setText removes the CR, the LF, the 0x01 and the encoded U+FFFF, and keeps the tab.
  note->setText({"a\rb\nc\x01\td\xEF\xBF\xBF"});
  EXPECT_EQ(note->text(), Lines{"abc\td"});
}

TEST(NotizTest, IconAndHits) {
  TNotiz note;
  note.setLeft(10);
  note.setTop(10);
  // Both edges count: 10 + 32 = 42 hits, 43 does not.
  EXPECT_TRUE(note.hitTest(42, 42));
  EXPECT_FALSE(note.hitTest(43, 20));
  QImage page = kiosk_testing::whitePage(60, 60);
  note.setMarked(true);
  {
    KioskCanvas canvas(page);
    note.draw(canvas);
  }
  // The pen colour WinColor{0xD7B990} comes out as qRgb(0x90, 0xB9, 0xD7); (18, 14) lies on the
  // top edge of the outermost frame rectangle.
  EXPECT_EQ(page.pixel(10 + 8, 10 + 4), qRgb(0x90, 0xB9, 0xD7));  // frame, light blue
  EXPECT_EQ(page.pixel(10 + 15, 10 + 10), qRgb(255, 255, 255));  // inside
  EXPECT_EQ(page.pixel(10 + 15, 10 + 13), qRgb(0x90, 0xB9, 0xD7));  // a text row
  // The mark is the red square from (x + 2, y + 4) to (x + 6, y + 8), drawn only because
  // setMarked(true) came before draw.
  EXPECT_EQ(page.pixel(10 + 3, 10 + 5), qRgb(255, 0, 0));          // the mark
}

}  // namespace
}  // namespace ui
