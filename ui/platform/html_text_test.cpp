/*
 * Checks HtmlText in two ways. The static toRichText is checked by loading its output into a fresh
 * QTextDocument and reading back formats or plain text. Live widgets are checked for anchor
 * hit-testing and clicks, wheel scrolling and its limits, where textRect places text compared with
 * the painted pixels, and editing of the line list. Widgets are created only inside tests, after
 * SetUp has called testing::testApp().
 */
#include "ui/platform/html_text.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "ui/platform/test_app.h"

namespace ui::platform {
namespace {

class HtmlTextTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::testApp(); }
};

// The character format at the first occurrence of `word` in the rendered text.
QTextCharFormat formatOf(const QString& html, const QString& word) {
  // The result is what Qt itself makes of the translated rich text, so the checks below test the
  // translation as Qt renders it, not the dialect.
  QTextDocument doc;
  doc.setHtml(HtmlText::toRichText(html));
  QTextCursor found = doc.find(word);
  // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function that returns void.
  EXPECT_FALSE(found.isNull()) << word.toStdString();
  QTextCursor at(&doc);
  // A cursor's charFormat is the format of the character before its position, so one past the
  // start of the match reads the word's first character.
  at.setPosition(found.selectionStart() + 1);
  return at.charFormat();
}

TEST_F(HtmlTextTest, FontSizesArePointsAndColoursAcceptPaletteNames) {
  // Qt's own rich text would clamp size="10" to its largest HTML size step.
  const QTextCharFormat big = formatOf(
      "<font size=\"10\" color=\"#FF0000\"><b>Es sind keine installierten \"Ferrolin (2.0)\"-Titel verfügbar!</b></font>",
      "keine");
  // The header defines font sizes as points, so "10" must come out as 10 pt even though it is far
  // above HTML's size steps.
  EXPECT_DOUBLE_EQ(big.fontPointSize(), 10.0);
  EXPECT_EQ(big.foreground().color(), QColor(255, 0, 0));
  EXPECT_EQ(big.fontWeight(), QFont::Bold);

  const QTextCharFormat named = formatOf("<FONT color=clNavy size=14 face=\"Arial\">Nachricht</FONT>", "Nachricht");
  // A "cl" palette name without quotes must resolve like a hex colour; clNavy gives (0, 0, 128).
  EXPECT_EQ(named.foreground().color(), QColor(0, 0, 128));
  EXPECT_DOUBLE_EQ(named.fontPointSize(), 14.0);
  EXPECT_TRUE(named.fontFamilies().toStringList().contains("Arial"));
}

TEST_F(HtmlTextTest, TranslatesTheDialectAndKeepsStrayBracketsAsText) {
  struct Case {
    QString html;
    QString plain;  // the text a reader sees
  };
  // Trailing <br/> becomes a final line feed. Unknown tags are dropped but their content is kept.
  // Brackets that open no tag, even an unclosed "<b", stay text. Entities decode, list items
  // become separate blocks without bullet text, and the three blanks in a row survive.
  const Case cases[] = {
      {"Zeile 1<br>Zeile 2<br/>", "Zeile 1\nZeile 2\n"},
      {"<IND x=\"20\">eingerückt <SHAD>Schatten</SHAD>", "eingerückt Schatten"},
      {"3 < 4 und 5 > 4", "3 < 4 und 5 > 4"},
      {"offen <b", "offen <b"},
      {"A &amp; B &lt;x&gt;", "A & B <x>"},
      {"<ul><li>eins</li><li>zwei</li></ul>", "eins\nzwei"},
      {"Dateiname:   buch.xml", "Dateiname:   buch.xml"},
  };
  for (const Case& c : cases) {
    QTextDocument doc;
    doc.setHtml(HtmlText::toRichText(c.html));
    // Streaming the input into the failure message shows which case failed.
    EXPECT_EQ(doc.toPlainText(), c.plain) << c.html.toStdString();
  }
}

TEST_F(HtmlTextTest, AClickOnAnAnchorReportsItsHref) {
  HtmlText text;
  text.resize(300, 100);
  // Joined by a line feed, the second line's leading <br/> puts "Text" on a new row, leaving the
  // link alone at the start of the first row.
  text.setLines({"<a href=\"details\" title=\"mehr\">Details</a> ...", "<br/>Text"});
  text.show();
  QStringList clicked, rightClicked;
  text.onAnchorClick = [&](const QString& href) { clicked << href; };
  text.onAnchorRightClick = [&](const QString& href) { rightClicked << href; };

  // (8, 8) falls on the start of "Details". (250, 8) lies right of the short first row in a
  // control 300 pixels wide.
  const QPoint onLink(8, 8);
  ASSERT_EQ(text.anchorAt(onLink), "details");
  EXPECT_EQ(text.anchorAt(QPoint(250, 8)), "");
  // Where each anchor is shown: on the link, none for an href not shown.
  const std::optional<QPoint> found = text.anchorPoint(QStringLiteral("details"));
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(text.anchorAt(*found), "details");
  // "mehr" is only the anchor's title, not an href, so nothing is found.
  EXPECT_EQ(text.anchorPoint(QStringLiteral("mehr")), std::nullopt);
  // anchorAt returns an empty string off every anchor, so an empty href must not count as found at
  // those points.
  EXPECT_EQ(text.anchorPoint(QString()), std::nullopt);
  QTest::mouseClick(&text, Qt::LeftButton, {}, onLink);
  QTest::mouseClick(&text, Qt::LeftButton, {}, QPoint(250, 8));
  QTest::mouseClick(&text, Qt::RightButton, {}, onLink);
  // The click at (250, 8) reports nothing, so each list holds exactly one href.
  EXPECT_EQ(clicked, QStringList{"details"});
  EXPECT_EQ(rightClicked, QStringList{"details"});
}

TEST_F(HtmlTextTest, ScrollsByWheelStepsWithinTheContent) {
  HtmlText text;
  text.resize(200, 60);
  QStringList lines;
  // Thirty rows separated by <br/> are far taller than the 60-pixel control.
  for (int i = 0; i < 30; ++i) lines << QStringLiteral("Zeile %1<br/>").arg(i);
  text.setLines(lines);
  text.show();
  ASSERT_GT(text.contentHeight(), 200);
  // viewHeight is the control's height, so the deepest offset leaves the last row at the bottom
  // edge.
  const int max = text.contentHeight() - text.viewHeight();
  EXPECT_EQ(text.maxScrollOffset(), max);

  auto wheel = [&](int delta) {
    // The angle delta is in eighths of a degree; 120 is one notch, and negative values scroll
    // towards the end.
    QWheelEvent e(QPointF(10, 10), QPointF(text.mapToGlobal(QPoint(10, 10))), QPoint(), QPoint(0, delta),
                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&text, &e);
  };
  wheel(120);  // towards the start: stays at 0
  EXPECT_EQ(text.scrollOffset(), 0);
  wheel(-120);
  wheel(-120);
  // Two notches at the default step of 20 pixels give 40.
  EXPECT_EQ(text.scrollOffset(), 40);
  for (int i = 0; i < 100; ++i) wheel(-120);
  // A hundred notches would be 2000 pixels; the offset stops at max.
  EXPECT_EQ(text.scrollOffset(), max);
  text.setScrollOffset(-5);
  EXPECT_EQ(text.scrollOffset(), 0);

  // Short content does not scroll and lets the wheel pass on.
  text.setLines({"kurz"});
  EXPECT_EQ(text.maxScrollOffset(), 0);
  QWheelEvent e(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120), Qt::NoButton,
                Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(&text, &e);
  // With nothing to scroll the event stays unaccepted, so a parent can take the wheel.
  EXPECT_FALSE(e.isAccepted());
}

// The place of a piece of text is where it is painted, at the current
// scroll offset; a piece wrapped over two lines covers both.
TEST_F(HtmlTextTest, TextRectIsWhereTheTextIsPaintedAtTheScrollOffset) {
  HtmlText text;
  text.resize(200, 60);
  QStringList lines;
  for (int i = 0; i < 10; ++i) lines << QStringLiteral("Zeile %1<br/>").arg(i);
  // At 200 pixels wide this sentence wraps, which the multi-row check below relies on.
  lines << QStringLiteral("Seite trotzdem verlassen? Die Zeichnungen gehen dann verloren.");
  text.setLines(lines);
  text.show();
  const QRect first = text.textRect(QStringLiteral("Zeile 0")), fifth = text.textRect(QStringLiteral("Zeile 5"));
  ASSERT_FALSE(first.isEmpty());
  EXPECT_TRUE(text.textArea().contains(first));
  EXPECT_GT(fifth.top(), first.bottom());
  // "Zeile 5" starts below the 60-pixel view at offset 0, so it is not contained.
  EXPECT_FALSE(text.textArea().contains(fifth));
  EXPECT_TRUE(text.textRect(QStringLiteral("Zeile 99")).isNull());
  const QRect wrapped = text.textRect(QStringLiteral("trotzdem verlassen? Die Zeichnungen gehen"));
  // A piece that spans a wrap covers both rows, so it is at least twice as tall as a single row.
  EXPECT_GE(wrapped.height(), 2 * first.height());

  text.setScrollOffset(fifth.top());
  ASSERT_EQ(text.scrollOffset(), fifth.top());
  const QRect shown = text.textRect(QStringLiteral("Zeile 5"));
  // Scrolling only shifts the rectangle up by the offset; its size and horizontal place stay the
  // same.
  EXPECT_EQ(shown, fifth.translated(0, -fifth.top()));
  // Dark pixels of the text inside it, none beside it on its lines.
  const QImage picture = text.grab().toImage();
  int inside = 0, beside = 0;
  for (int y = shown.top(); y <= shown.bottom(); ++y)
    for (int x = 0; x < text.textArea().width(); ++x)
      if (qGray(picture.pixel(x, y)) < 128) ++(shown.contains(x, y) ? inside : beside);
  EXPECT_GT(inside, 20);
  EXPECT_EQ(beside, 0);
}

TEST_F(HtmlTextTest, LineEditingKeepsTheListAndIgnoresBadIndices) {
  HtmlText text;
  text.setLines({"a", "b"});
  text.addLine("c");
  text.setLine(1, "B");
  // Index 7 is past the end and -1 is negative; both calls leave the list unchanged.
  text.setLine(7, "x");
  text.removeLine(-1);
  EXPECT_EQ(text.lines(), QStringList({"a", "B", "c"}));
  EXPECT_EQ(text.text(), "a\nB\nc");
  text.clear();
  EXPECT_EQ(text.lineCount(), 0);
}

}  // namespace
}  // namespace ui::platform
