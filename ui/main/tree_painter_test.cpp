#include "ui/main/tree_painter.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include "catalog/user/tree_view_styler.h"
#include "ui/platform/test_app.h"

namespace ui::tree_painter {
namespace {

class TreePainterTest : public ::testing::Test, platform::testing::WithApp {
 protected:
  QFont font() const {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(12);
    return f;
  }
};

TEST_F(TreePainterTest, WrapCellTextSplitsAtBarsAndBlanks) {
  const QFontMetrics m(font());
  const int wide = 10000;
  struct Case {
    const char* text;
    int width;
    QStringList lines;
  };
  const int twoWords = std::max(m.horizontalAdvance(QStringLiteral("Alpha Beta")),
                                m.horizontalAdvance(QStringLiteral("Gamma Delta")));
  const Case cases[] = {
      {"Alpha|Beta", wide, {"Alpha", "Beta"}},
      {"Alpha | Beta", wide, {"Alpha", " Beta"}},  // the rest after the last bar is not trimmed
      {"Alpha||Beta", wide, {"Alpha|Beta"}},
      {"Alpha||Beta|Gamma", wide, {"Alpha|Beta", "Gamma"}},
      {"Alpha|", wide, {"Alpha"}},
      {"", wide, {}},
      {"Alpha Beta Gamma", twoWords, {"Alpha Beta", "Gamma"}},
      // Wrapped text moves to the front of the next line.
      {"Alpha Beta Gamma|Delta", twoWords, {"Alpha Beta", "Gamma Delta"}},
      // A single word wider than the width stays whole.
      {"Donaudampfschifffahrt", 20, {"Donaudampfschifffahrt"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(wrapCellText(m, c.width, QString::fromUtf8(c.text)), c.lines) << c.text;
}

TEST_F(TreePainterTest, MeasureKeepsFourLinesButCountsAll) {
  catalog::TTreeViewStyler styler("Tramwick");
  styler.applyPreset("Tramwick");
  TreeStyle style;
  style.styler = &styler;
  style.hierarchical = true;
  catalog::TTreeNodeData node;
  node.level = 1;
  node.caption = "eins|zwei|drei|vier|fünf|sechs";
  const int height = measureChapterNode(style, 300, node);
  EXPECT_EQ(node.linesUsed, 4);
  EXPECT_EQ(node.capLines[3], "vier");
  EXPECT_TRUE(node.heightComputed);
  const QFontMetrics metrics(chapterNodeFont(style, node));
  EXPECT_EQ(height, int(std::lround(4 * style.textMargin + 6 * 1.2 * metrics.height())));
  // The title reader's doubled "&" shows single.
  node.caption = "Leben && Zellen";
  measureChapterNode(style, 300, node);
  EXPECT_EQ(node.capLines[0], "Leben & Zellen");
}

TEST_F(TreePainterTest, PlainSchemeJoinsHighlightedRowsIntoOneFrame) {
  catalog::TTreeViewStyler styler("Oderlin");
  styler.applyPreset("Oderlin");  // one-pixel red selection frames on levels 0 to 4
  TreeStyle style;
  style.styler = &styler;
  QImage image(200, 40, QImage::Format_ARGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  catalog::TTreeNodeData node;
  node.level = 1;
  node.heighlight = 1;
  RowContext upper, lower;
  upper.belowInBlock = true;
  lower.aboveInBlock = true;
  paintChapterRow(painter, style, QRect(0, 0, 200, 20), Qt::gray, node, upper);
  paintChapterRow(painter, style, QRect(0, 20, 200, 20), Qt::gray, node, lower);
  painter.end();
  const QRgb frame = qRgb(255, 0, 0);
  EXPECT_EQ(image.pixel(100, 0), frame);    // top of the block
  EXPECT_EQ(image.pixel(100, 39), frame);   // bottom of the block
  EXPECT_NE(image.pixel(100, 19), frame);   // no line between the rows
  EXPECT_NE(image.pixel(100, 20), frame);
  EXPECT_EQ(image.pixel(0, 10), frame);     // the left side runs through
  EXPECT_EQ(image.pixel(199, 30), frame);   // and the right side

  // A styler with round corners paints nothing in the plain scheme.
  styler.setRoundCorners(true);
  QImage blank(200, 20, QImage::Format_ARGB32);
  blank.fill(Qt::white);
  QPainter p2(&blank);
  paintChapterRow(p2, style, QRect(0, 0, 200, 20), Qt::gray, node, RowContext{});
  p2.end();
  EXPECT_EQ(blank.pixel(100, 0), qRgb(255, 255, 255));
  EXPECT_EQ(blank.pixel(100, 10), qRgb(255, 255, 255));
}

TEST_F(TreePainterTest, HierarchicalSelectedNodeIsARoundBoxInItsLevel) {
  catalog::TTreeViewStyler styler("Tramwick");
  styler.applyPreset("Tramwick");
  TreeStyle style;
  style.styler = &styler;
  style.hierarchical = true;
  QImage image(200, 30, QImage::Format_ARGB32);
  image.fill(Qt::black);
  QPainter painter(&image);
  catalog::TTreeNodeData node;
  node.level = 1;
  node.heighlight = 1;
  RowContext row;
  paintChapterRow(painter, style, QRect(0, 0, 200, 30), Qt::black, node, row);
  painter.end();
  // Level 0's box fills the row; level 1's rounded box lies inside it, its
  // corner not filled.
  const int left1 = styler.getLevelShrinkLeft(0) + styler.getLevelShrinkLeft(1);
  EXPECT_EQ(QColor(image.pixel(left1 + 20, 15)), themeColor(styler.getLevelBgColor(1)));
  EXPECT_EQ(QColor(image.pixel(1, 15)), themeColor(styler.getLevelBgColor(0)));
  EXPECT_NE(QColor(image.pixel(left1, 0)), themeColor(styler.getLevelBgColor(1)));
}

TEST_F(TreePainterTest, EveryLayoutValueDrawsItsCaptions) {
  // Titles of the Ebbensol and the reserved layout values open in the first
  // screen layout: their chapter and extras captions are drawn as there.
  catalog::TTreeViewStyler styler("Maubrecht");
  styler.applyPreset("Maubrecht");
  using L = catalog::TLehrwerkLayout;
  const L layouts[] = {L::llDefault, L::llMaubrecht, L::llOderlin,   L::llHalvestrup, L::llEbbensol,
                       L::llTramwick, L::llReserved1, L::llReserved4, L::llOderlinGrundschule};
  for (const L layout : layouts) {
    SCOPED_TRACE(int(layout));
    TreeStyle style;
    style.styler = &styler;
    style.layout = layout;
    const auto inked = [](const QImage& image) {
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
          if (image.pixel(x, y) != qRgb(255, 255, 255)) return true;
      return false;
    };
    catalog::TTreeNodeData node;
    node.level = 1;
    node.caption = "1.1 Kennzeichen";
    measureChapterNode(style, 300, node);
    QImage chapter(300, 40, QImage::Format_RGB32);
    chapter.fill(Qt::white);
    QPainter painter(&chapter);
    paintChapterCaption(painter, style, QRect(0, 0, 300, 40), 300, node, RowContext{});
    painter.end();
    EXPECT_TRUE(inked(chapter));
    if (layout == L::llTramwick) continue;  // no extras view
    catalog::TZTreeNodeData extra;
    extra.caption = "Lehrerband";
    QImage extras(300, 30, QImage::Format_RGB32);
    extras.fill(Qt::white);
    QPainter p2(&extras);
    paintExtrasCaption(p2, style, QRect(0, 0, 300, 30), extra, false, false);
    p2.end();
    EXPECT_TRUE(inked(extras));
  }
}

}  // namespace
}  // namespace ui::tree_painter
