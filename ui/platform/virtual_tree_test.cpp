/*
 * Exercises VirtualTree<Row> through a fixture that sizes the widget to 200 x 100 with 20-pixel
 * default rows and adds captioned nodes. The tests cover hit testing under scroll offsets and a
 * header, the top node and offset clamping, offset notifications including batch updates, the
 * focus veto from code, keyboard and mouse, paint order, expand buttons and tree lines, deletion
 * clearing focus and hot node, and trees 200000 levels deep.
 */
#include "ui/platform/virtual_tree.h"

#include <gtest/gtest.h>

#include <map>

#include <QPainter>
#include <QTest>

#include "ui/platform/test_app.h"

namespace ui::platform {
namespace {

// Per-node payload; the focus test's veto accepts only nodes whose installed flag is true.
struct Row {
  QString caption;
  bool installed = true;
};

using Tree = VirtualTree<Row>;

class VirtualTreeTest : public ::testing::Test, private testing::WithApp {
 protected:
  void SetUp() override {
    testing::testApp();
    // With 20-pixel rows, five rows fill this 100-pixel page, so ten rows (200 pixels) can scroll
    // by at most 100.
    tree_.resize(200, 100);
    tree_.setDefaultNodeHeight(20);
  }

  // A height of -1 keeps the default row height; any height of 0 or more is set on the node.
  VirtualNode* add(VirtualNode* parent, const QString& caption, int height = -1) {
    VirtualNode* n = tree_.addChild(parent);
    Tree::data(n)->caption = caption;
    if (height >= 0) tree_.setNodeHeight(n, height);
    return n;
  }

  Tree tree_;
};

TEST_F(VirtualTreeTest, FindsNodesByPositionWithMixedHeightsAndOffsets) {
  VirtualNode* a = add(nullptr, "a");       // 0..19
  VirtualNode* b = add(nullptr, "b", 50);   // 20..69
  VirtualNode* b1 = add(b, "b1");           // hidden until b is expanded
  VirtualNode* c = add(nullptr, "c", 5);    // 70..74
  VirtualNode* d = add(nullptr, "d", 40);   // 75..114
  // 20 + 50 + 5 + 40 = 115; b1 and b11 add nothing while b is collapsed.
  EXPECT_EQ(tree_.totalHeight(), 115);
  EXPECT_EQ(a->level(), 0);
  EXPECT_EQ(b1->level(), 1);
  EXPECT_EQ(add(b1, "b11")->level(), 2);

  struct Case {
    int offset;
    int y;
    VirtualNode* expected;
  };
  // A negative offset scrolls content up, so y hits content row y - offset: at -15, y 5 is content
  // 20, the top of b; at -10, y 60 is content 70 (c) and y 65 is 75 (d).
  const Case cases[] = {
      {0, 0, a},    {0, 19, a},  {0, 20, b},  {0, 69, b}, {0, 70, c},
      {0, 74, c},   {0, 75, d},  {0, 99, d},  {0, -1, nullptr},
      {-15, 0, a},  {-15, 4, a}, {-15, 5, b},  {-15, 99, d},
      {-10, 59, b}, {-10, 60, c}, {-10, 65, d},
  };
  for (const Case& c : cases) {
    tree_.setOffsetY(c.offset);
    EXPECT_EQ(tree_.nodeAt(QPoint(5, c.y)), c.expected) << "offset " << c.offset << " y " << c.y;
  }
  // The offset is clamped to -(115 - 100) .. 0, that is -15 .. 0.
  tree_.setOffsetY(-1000);
  EXPECT_EQ(tree_.offsetY(), -15);
  tree_.setOffsetY(30);
  EXPECT_EQ(tree_.offsetY(), 0);

  // Expanding b shows b1 (20 pixels) but not b11, as b1 stays collapsed: b1 spans 70..89 and c
  // moves to 90.
  tree_.setExpanded(b, true);
  EXPECT_EQ(tree_.totalHeight(), 135);
  EXPECT_EQ(tree_.nodeAt(QPoint(5, 75)), b1);
  EXPECT_EQ(tree_.nodeTop(c), 90);
  // Hiding b removes it with its subtree: 135 - 50 - 20 = 65; a node no longer visible has top -1.
  tree_.setHidden(b, true);
  EXPECT_EQ(tree_.totalHeight(), 65);
  EXPECT_EQ(tree_.nodeTop(b1), -1);

  // The header moves the rows down.
  tree_.setHidden(b, false);
  tree_.setColumnCount(1);
  tree_.setHeaderVisible(true);
  tree_.setHeaderHeight(25);
  tree_.setOffsetY(0);
  // The 25-pixel header covers y 0..24, so rows start at 25.
  EXPECT_EQ(tree_.nodeAt(QPoint(5, 10)), nullptr);
  EXPECT_EQ(tree_.nodeAt(QPoint(5, 25)), a);
}

TEST_F(VirtualTreeTest, TopNodeFollowsTheOffset) {
  std::vector<VirtualNode*> rows;
  for (int i = 0; i < 10; ++i) rows.push_back(add(nullptr, QString::number(i)));
  // rows[3] starts at content 60, so the offset becomes -60.
  tree_.setTopNode(rows[3]);
  EXPECT_EQ(tree_.offsetY(), -60);
  EXPECT_EQ(tree_.topNode(), rows[3]);
  // Offset -67 still lies inside rows[3]'s band 60..79.
  tree_.setOffsetY(-3 * 20 - 7);
  EXPECT_EQ(tree_.topNode(), rows[3]);
  tree_.setTopNode(rows[9]);  // cannot scroll beyond the last full page
  EXPECT_EQ(tree_.offsetY(), -(200 - 100));
  // 200 - 100 = 100 pixels at most; content 100 is the top of rows[5].
  EXPECT_EQ(tree_.topNode(), rows[5]);
}

// Whatever moves the offset tells the listener once, with the new offset in
// place: scrolling, clearing, a refill that leaves less to scroll (at the
// end of its batch update), a resize.
TEST_F(VirtualTreeTest, EveryChangeOfTheOffsetIsTold) {
  tree_.show();  // a hidden widget hears of its resize only when shown
  std::vector<int> told;
  // Records the offset at the moment of each call, showing the new value is already set.
  tree_.onOffsetChanged = [&] { told.push_back(tree_.offsetY()); };
  std::vector<VirtualNode*> rows;
  for (int i = 0; i < 10; ++i) rows.push_back(add(nullptr, QString::number(i)));
  tree_.setOffsetY(-40);
  tree_.setOffsetY(-40);  // no change, nothing told
  tree_.setTopNode(rows[6]);
  tree_.scrollIntoView(rows[0]);
  // setTopNode(rows[6]) would need -120 and is clamped to -100; scrollIntoView(rows[0]) returns to
  // 0.
  EXPECT_EQ(told, (std::vector<int>{-40, -100, 0}));

  told.clear();
  tree_.setOffsetY(-100);
  // A 150-pixel page leaves 200 - 150 = 50 to scroll, so -100 is clamped to -50.
  tree_.resize(200, 150);  // 50 pixels less to scroll
  tree_.clear();
  EXPECT_EQ(told, (std::vector<int>{-100, -50, 0}));

  // A batch update tells only its outcome.
  for (int i = 0; i < 10; ++i) rows[std::size_t(i)] = add(nullptr, QString::number(i));
  // Ten rows again: -50 is the largest scroll in a 150-pixel page.
  tree_.setOffsetY(-50);
  told.clear();
  tree_.beginUpdate();
  tree_.deleteChildren(nullptr);
  for (int i = 0; i < 8; ++i) add(nullptr, QString::number(i));
  // Eight rows are 160 pixels, leaving 10 to scroll, so the -50 offset ends as -10 and only that
  // outcome is told.
  tree_.endUpdate();
  EXPECT_EQ(told, (std::vector<int>{-10}));
}

TEST_F(VirtualTreeTest, FocusChangesCanBeVetoedAndSetSilently) {
  VirtualNode* a = add(nullptr, "a");
  VirtualNode* b = add(nullptr, "b");
  Tree::data(b)->installed = false;
  VirtualNode* c = add(nullptr, "c");
  std::vector<VirtualNode*> changed;
  int asked = 0;
  // Vetoes a null next node or one not installed; asked counts every consultation.
  tree_.onFocusChanging = [&](VirtualNode*, VirtualNode* next, int, int) {
    ++asked;
    return next && Tree::data(next)->installed;
  };
  tree_.onFocusChanged = [&](VirtualNode* n, int) { changed.push_back(n); };

  EXPECT_TRUE(tree_.setFocusedNode(a));
  EXPECT_FALSE(tree_.setFocusedNode(b));
  EXPECT_EQ(tree_.focusedNode(), a);
  EXPECT_TRUE(tree_.setFocusedNode(b, -1, false));  // silently: no veto, no event
  EXPECT_EQ(tree_.focusedNode(), b);
  // Only the two non-silent calls consulted the veto.
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(changed, std::vector<VirtualNode*>{a});

  // Keyboard and mouse go through the veto as well.
  tree_.setFocusedNode(a, -1, false);
  tree_.show();
  tree_.setFocus();
  // Down from a would focus b, which the veto refuses, so focus stays on a.
  QTest::keyClick(&tree_, Qt::Key_Down);
  EXPECT_EQ(tree_.focusedNode(), a);
  // Without a header, y 45 falls in c's row 40..59; c passes the veto and the click also moves the
  // selection.
  QTest::mouseClick(&tree_, Qt::LeftButton, {}, QPoint(5, 45));
  EXPECT_EQ(tree_.focusedNode(), c);
  EXPECT_TRUE(c->isSelected());
  EXPECT_FALSE(a->isSelected());
}

TEST_F(VirtualTreeTest, PaintsRowBackgroundsBeforeCellsAndTheHeaderLast) {
  add(nullptr, "a");
  add(nullptr, "b");
  tree_.setColumnCount(2);
  tree_.setColumnWidth(0, 120);
  tree_.setAutoSizeColumn(1);
  tree_.setHeaderVisible(true);
  tree_.setHeaderHeight(25);
  // The auto-size column takes what remains of the width: 200 - 120 = 80.
  EXPECT_EQ(tree_.columnWidth(1), 80);

  QStringList calls;
  tree_.onAfterItemErase = [&](const VirtualPaintInfo& i) {
    calls << QStringLiteral("erase %1").arg(Tree::data(i.node)->caption);
    i.painter->fillRect(i.cellRect, Qt::yellow);
  };
  tree_.onPaintNode = [&](const VirtualPaintInfo& i) {
    calls << QStringLiteral("cell %1 %2 %3").arg(Tree::data(i.node)->caption).arg(i.column).arg(i.cellRect.left());
  };
  tree_.onHeaderPaint = [&](const VirtualHeaderPaintInfo& i) {
    calls << QStringLiteral("header %1").arg(i.column);
    i.painter->fillRect(i.rect, Qt::blue);
  };
  const QImage image = tree_.grab().toImage();
  EXPECT_EQ(calls, QStringList({"erase a", "cell a 0 0", "cell a 1 120", "erase b", "cell b 0 0",
                                "cell b 1 120", "header 0", "header 1"}));
  // The header covers y 0..24 and paints last; row a at 25..44 is filled yellow by its erase
  // handler.
  EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::blue));
  EXPECT_EQ(image.pixelColor(5, 30), QColor(Qt::yellow));
  // Two rows end at 25 + 40 = 65.
  EXPECT_EQ(image.pixelColor(5, 90), QColor(Qt::white));  // below the rows: the tree colour
}

TEST_F(VirtualTreeTest, ExpandButtonsAndTreeLinesTakeOneIndentStep) {
  VirtualNode* a = add(nullptr, "a");
  VirtualNode* a1 = add(a, "a1");
  VirtualNode* b = add(nullptr, "b");
  tree_.setIndent(18);
  std::map<QString, QRect> contents;
  tree_.onPaintNode = [&](const VirtualPaintInfo& i) { contents[Tree::data(i.node)->caption] = i.contentRect; };
  VirtualTreeBase::Options options = tree_.options();
  struct Case {
    bool buttons, lines;
    int contentLeft;  // of a root node
    bool buttonOnA;
  };
  for (const Case c : {Case{false, false, 0, false}, Case{true, false, 18, true}, Case{false, true, 18, false},
                       Case{true, true, 18, true}}) {
    SCOPED_TRACE(int(c.buttons) * 10 + int(c.lines));
    options.showButtons = c.buttons;
    options.showTreeLines = c.lines;
    options.treeLineColor = QColor(Qt::red);
    tree_.setOptions(options);
    contents.clear();
    const QImage image = tree_.grab().toImage();
    // The left margin before any indent, derived from a's content left minus the expected indent
    // of this case.
    const int margin = contents["a"].left() - c.contentLeft;
    EXPECT_EQ(contents["b"].left(), contents["a"].left());
    EXPECT_EQ(tree_.expandButtonRect(a).isEmpty(), !c.buttonOnA);
    EXPECT_TRUE(tree_.expandButtonRect(b).isEmpty());  // no children, no button
    // The elbow of "b" runs from its slot's centre to its content.
    const QRect bCell = tree_.cellRect(b, 0);
    const int elbowY = bCell.top() + bCell.height() / 2;
    bool red = false;
    // With an indent of 18 the slot's centre is at 9, so x 11..16 lies on the elbow between centre
    // and content.
    for (int x = margin + 11; x <= margin + 16; ++x) red = red || image.pixelColor(x, elbowY) == QColor(Qt::red);
    EXPECT_EQ(red, c.lines);

  }
  // A click on the button opens and closes the node.
  ASSERT_FALSE(tree_.isVisibleNode(a1));
  // The button exists because the last case left showButtons on.
  QTest::mouseClick(&tree_, Qt::LeftButton, {}, tree_.expandButtonRect(a).center());
  EXPECT_TRUE(a->isExpanded());
  EXPECT_TRUE(tree_.isVisibleNode(a1));
  QTest::mouseClick(&tree_, Qt::LeftButton, {}, tree_.expandButtonRect(a).center());
  EXPECT_FALSE(a->isExpanded());
}

TEST_F(VirtualTreeTest, DeletingNodesForgetsFocusAndHotNode) {
  VirtualNode* a = add(nullptr, "a");
  VirtualNode* a1 = add(a, "a1");
  add(a1, "a11");
  tree_.setExpanded(a, true);
  tree_.setFocusedNode(a1, -1, false);
  tree_.show();
  // a spans 0..19, so y 25 is in a1's row 20..39.
  QTest::mouseMove(&tree_, QPoint(5, 25));
  EXPECT_EQ(tree_.hotNode(), a1);
  // Deleting a1 takes a11 with it and leaves only a; focus and hot node both pointed at a1.
  tree_.deleteNode(a1);
  EXPECT_EQ(tree_.focusedNode(), nullptr);
  EXPECT_EQ(tree_.hotNode(), nullptr);
  EXPECT_EQ(tree_.nodeCount(), 1);
  tree_.clear();
  EXPECT_EQ(tree_.rootCount(), 0);
  EXPECT_EQ(tree_.totalHeight(), 0);
}

// A chain 200000 levels deep, each level expanded, so every node is a visible row.
TEST_F(VirtualTreeTest, VeryDeepTreesNeitherRecurseNorOverflow) {
  VirtualNode* n = nullptr;
  for (int i = 0; i < 200000; ++i) {
    n = tree_.addChild(n);
    tree_.setExpanded(n, true);
  }
  EXPECT_EQ(tree_.nodeCount(), 200000);
  EXPECT_EQ(tree_.visibleRowCount(), 200000);
  tree_.clear();
  EXPECT_EQ(tree_.nodeCount(), 0);
  // A second collapsed chain of the same depth, left for the destructor to free.
  for (int i = 0; i < 200000; ++i) n = tree_.addChild(i == 0 ? nullptr : n);
  // Freed by the tree's destructor.
}

}  // namespace
}  // namespace ui::platform
