// Drawing of the open title's trees: the chapter tree (captions wrapped to
// at most four lines, nested rounded boxes in the hierarchical colour
// scheme, joined frames in the plain scheme, chapter buttons) and the
// extras tree, both from the tree styler and theme of the title's layout.
//
// The functions draw one row at a time from the row's record and a few
// facts about its neighbours, which the window collects from its tree.
#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QRect>
#include <QStringList>

#include "catalog/base/catalog_types.h"
#include "catalog/model/tree_node_data.h"
#include "catalog/model/zusatz_materialien.h"

class QFontMetrics;
class QPainter;

namespace catalog {
class TTreeViewStyler;
}

namespace ui::tree_painter {

// The lines of a caption: "|" ends a line (each trimmed), "||" stands for
// one "|" inside a line, and every line wider than `width` is wrapped at
// its last blanks, the rest moving to the front of the next line. A single
// word wider than the width stays whole.
QStringList wrapCellText(const QFontMetrics& metrics, int width, const QString& text);

// A caption as shown: the title reader doubles "&" (as menu captions need
// it), the trees show it single.
QString displayCaption(const std::string& caption);

// A colour of the catalog's data (0x00BBGGRR, or a desktop system colour).
QColor themeColor(catalog::TColor color);

// What the chapter and extras painters need to know about the title.
struct TreeStyle {
  const catalog::TTreeViewStyler* styler = nullptr;
  bool hierarchical = false;     // the theme's hierarchical colour scheme
  int fixedSelectionWidth = 0;   // the theme's fixed selection width; 0 none
  catalog::TLehrwerkLayout layout = catalog::TLehrwerkLayout::llDefault;
  catalog::TVendorID vendor = catalog::TVendorID::veUnDef;
  int textMargin = 4;
  QString fontOverride;  // replaces the styler's font name when set (primary-school font)
};

// The font of a chapter node.
QFont chapterNodeFont(const TreeStyle& style, const catalog::TTreeNodeData& node);

// Wraps the caption into the node's caption lines and returns the node's
// height. `mainColumnWidth` is the width of the tree's main column.
int measureChapterNode(const TreeStyle& style, int mainColumnWidth, catalog::TTreeNodeData& node);

// The width a chapter node reports for the tree's main column.
int chapterNodeWidth(const TreeStyle& style, int columnWidth, const catalog::TTreeNodeData& node);

// The neighbours of a row as far as the plain scheme's frames and the
// hierarchical boxes need them.
struct RowContext {
  bool expanded = false;          // the node is expanded (and has children)
  bool lastSibling = false;       // no next sibling
  bool aboveInBlock = false;      // previous sibling or parent highlighted
  bool belowInBlock = false;      // next sibling, visible first child or parent's next sibling highlighted
  bool parentMarked = false;      // the parent is selected or an ancestor of the selection (mark 1 or 6)
  bool hot = false;               // under the mouse
  int columnCount = 1;
  int firstColumnWidth = 0;
};

// The row background and borders of a chapter node (after the tree erased
// the row in `treeColor`).
void paintChapterRow(QPainter& painter, const TreeStyle& style, const QRect& rowRect, const QColor& treeColor,
                     const catalog::TTreeNodeData& node, const RowContext& row);

// The caption of a chapter node in the main column.
void paintChapterCaption(QPainter& painter, const TreeStyle& style, const QRect& contentRect, int columnWidth,
                         const catalog::TTreeNodeData& node, const RowContext& row);

// The chapter button in the other column (level-0 nodes): `buttons` holds
// the six stand-in pictures (normal, selected, hot; twice, the second three
// for Oderlin titles), `expand` the expanded and collapsed pictures of the
// primary-school layout.
struct ChapterButtons {
  QPixmap buttons[6];
  QPixmap expandActive[2];  // 0 collapsed (also hot), 1 expanded
  QPixmap expandInactive;
};
const ChapterButtons& chapterButtons();
void paintChapterButton(QPainter& painter, const TreeStyle& style, const QRect& contentRect, const QColor& treeColor,
                        const catalog::TTreeNodeData& node, const RowContext& row, bool selected);

// The extras tree: caption in the main column, expand picture in the other
// column (primary-school layout), borders of the level.
void paintExtrasCaption(QPainter& painter, const TreeStyle& style, const QRect& contentRect,
                        const catalog::TZTreeNodeData& node, bool selected, bool hot);
void paintExtrasExpander(QPainter& painter, const TreeStyle& style, const QRect& contentRect, bool expanded, bool hot);
void paintExtrasRow(QPainter& painter, const TreeStyle& style, const QRect& rowRect, int level, bool selected);

}  // namespace ui::tree_painter
