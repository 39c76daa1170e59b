// An owner-drawn tree (or list, or grid) of nodes that each carry a record
// of the program's own type.
//
// The tree keeps the structure, per-node heights, expansion, focus,
// selection and hot tracking, and its columns and header; what a row looks
// like is painted by the program's callbacks:
//   1. the row background is erased in the tree colour,
//   2. onAfterItemErase paints row backgrounds and borders,
//   3. for every column onPaintNode paints the cell (or, without it, the
//      text that onGetText gives is drawn),
//   4. the header is painted by onHeaderPaint (or a plain default).
//
// The tree has no scroll bars: it scrolls by a vertical offset, which is 0
// at the top and negative when scrolled down (offsetY()), so that a track bar
// or the program can drive it; onOffsetChanged tells such a bar whenever the
// offset has moved. Without columns the tree has one implicit
// column 0 as wide as the control.
//
// Every callback runs inside the program's exception guard.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QColor>
#include <QFont>
#include <QWidget>

class QPainter;

namespace ui::platform {

class VirtualTreeBase;


class VirtualNode {
 public:
  virtual ~VirtualNode();

  VirtualNode* parent() const { return parent_; }  // null for a root node
  int index() const { return index_; }             // position among its siblings
  int childCount() const { return int(children_.size()); }
  VirtualNode* child(int index) const;
  int level() const;  // 0 for root nodes
  bool isExpanded() const { return expanded_; }
  bool isHidden() const { return hidden_; }
  bool isSelected() const { return selected_; }

 private:
  friend class VirtualTreeBase;
  VirtualNode* parent_ = nullptr;
  std::vector<std::unique_ptr<VirtualNode>> children_;
  int index_ = 0;
  int height_ = -1;  // -1: the tree's default node height
  bool expanded_ = false;
  bool hidden_ = false;
  bool selected_ = false;
  mutable int row_ = -1;  // position in the tree's list of visible rows
};

struct VirtualColumn {
  QString caption;
  int width = 100;
  int minWidth = 10;
  bool visible = true;
  bool focusable = true;
  Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

// What a paint callback draws: one cell (column >= 0) or a whole row.
struct VirtualPaintInfo {
  QPainter* painter = nullptr;
  VirtualNode* node = nullptr;
  int column = -1;
  QRect cellRect;     // the cell, or the row for the after-erase callback
  QRect contentRect;  // the cell without its margins and indentation
};

struct VirtualHeaderPaintInfo {
  QPainter* painter = nullptr;
  int column = -1;  // -1: the header area right of the last column
  QRect rect;
};

// Where a mouse event hit the tree.
struct VirtualHit {
  VirtualNode* node = nullptr;  // null: no row
  int column = -1;              // -1: no column
  QPoint pos;
};

class VirtualTreeBase : public QWidget {
  Q_OBJECT

 public:
  struct Options {
    bool cellFocus = false;            // the focus moves from cell to cell, not row to row
    bool hotTrack = false;             // the row under the pointer is repainted as it changes
    bool horizontalGridLines = false;
    bool verticalGridLines = false;
    bool paintSelection = true;        // selected rows and the focus are drawn by the tree
    bool fullRowSelect = true;         // the selection covers all columns
    bool columnsResizable = false;     // header dividers can be dragged
    // Expand buttons (on nodes with children) and dotted tree lines in the
    // main column; either takes one indent step before a node's content.
    bool showButtons = false;
    bool showTreeLines = false;
    QColor treeLineColor{0x80, 0x80, 0x80};
  };

  explicit VirtualTreeBase(QWidget* parent = nullptr);
  ~VirtualTreeBase() override;

  // ---- Structure ----------------------------------------------------------
  // Adds a node at the end of `parent`'s children (null: a root node).
  VirtualNode* addChild(VirtualNode* parent);
  // Removes a node and its subtree.
  void deleteNode(VirtualNode* node);
  void deleteChildren(VirtualNode* node);
  void clear();
  int rootCount() const { return root_->childCount(); }
  VirtualNode* root(int index) const { return root_->child(index); }
  int nodeCount() const;  // all nodes

  // Frees nodes and their subtrees without recursion.
  static void releaseNodes(std::vector<std::unique_ptr<VirtualNode>>&& nodes);

  // Visits every node depth-first in order; returning false stops.
  void forEachNode(const std::function<bool(VirtualNode& node)>& visit) const;

  // ---- Visibility, expansion and heights ----------------------------------
  void setExpanded(VirtualNode* node, bool expanded);
  void setHidden(VirtualNode* node, bool hidden);
  // Not hidden and all ancestors expanded and not hidden.
  bool isVisibleNode(const VirtualNode* node) const;

  int defaultNodeHeight() const { return defaultHeight_; }
  void setDefaultNodeHeight(int height);
  int nodeHeight(const VirtualNode* node) const;
  void setNodeHeight(VirtualNode* node, int height);  // < 0: back to the default

  // Sum of the heights of the visible nodes.
  int totalHeight() const;
  int visibleRowCount() const;
  // The visible node at a row position (0 = first visible row); null out of range.
  VirtualNode* visibleNode(int row) const;
  // Top of a visible node measured from the first row, without scrolling;
  // -1 when the node is not visible.
  int nodeTop(const VirtualNode* node) const;

  // ---- Scrolling ----------------------------------------------------------
  // 0 at the top, negative when scrolled down; clamped to the content.
  int offsetY() const;
  void setOffsetY(int offset);
  // The first visible row at the top edge (partly shown counts).
  VirtualNode* topNode() const;
  void setTopNode(VirtualNode* node);
  void scrollIntoView(const VirtualNode* node);
  // Height of the area that shows rows (below the header).
  int clientRowsHeight() const;

  // ---- Hit testing ----------------------------------------------------------
  VirtualNode* nodeAt(const QPoint& pos) const;
  int columnAt(int x) const;  // -1 beyond the columns
  // The node's row in control coordinates; empty when not visible.
  QRect nodeRect(const VirtualNode* node) const;
  QRect cellRect(const VirtualNode* node, int column) const;
  // The expand button of a node with visible children (with the option
  // showButtons); empty without one.
  QRect expandButtonRect(const VirtualNode* node) const;

  // ---- Columns and header -------------------------------------------------
  int columnCount() const { return int(columns_.size()); }
  void setColumnCount(int count);  // new columns: caption "Spalte"
  VirtualColumn& column(int index);
  const VirtualColumn& column(int index) const;
  void setColumnWidth(int index, int width);
  int columnLeft(int index) const;
  int columnWidth(int index) const;  // implicit column 0: the control's width
  // The column that takes the width left over by the others; -1 none.
  void setAutoSizeColumn(int index);
  int autoSizeColumn() const { return autoSizeColumn_; }
  int mainColumn() const { return mainColumn_; }
  void setMainColumn(int index) { mainColumn_ = index; }

  void setHeaderVisible(bool visible);
  bool headerVisible() const { return headerVisible_; }
  void setHeaderHeight(int height);
  int headerHeight() const { return headerHeight_; }
  // Height the header takes now (0 when hidden or without columns).
  int effectiveHeaderHeight() const;
  void setHeaderFont(const QFont& font);
  QFont headerFont() const { return headerFont_; }
  void setHeaderColor(const QColor& color);
  QColor headerColor() const { return headerColor_; }

  // ---- Look ---------------------------------------------------------------
  void setOptions(const Options& options);
  const Options& options() const { return options_; }
  void setColor(const QColor& color);  // background
  QColor color() const { return color_; }
  // Horizontal space between a cell's edge and its content.
  void setMargin(int margin);
  int margin() const { return margin_; }
  // Space a painter keeps around text (used by the program's painters).
  void setTextMargin(int margin) { textMargin_ = margin; }
  int textMargin() const { return textMargin_; }
  // Indentation per level of the main column's content.
  void setIndent(int indent);
  int indent() const { return indent_; }

  // ---- Focus, selection and hot node ------------------------------------
  VirtualNode* focusedNode() const { return focused_; }
  int focusedColumn() const { return focusedColumn_; }
  // Moves the focus. With `notify` the veto callback runs first (returning
  // false there keeps the focus where it was) and onFocusChanged after.
  // column -1 keeps the focused column. Returns whether the focus moved.
  bool setFocusedNode(VirtualNode* node, int column = -1, bool notify = true);
  void setSelected(VirtualNode* node, bool selected);
  void clearSelection();
  VirtualNode* hotNode() const { return hot_; }
  int hotColumn() const { return hotColumn_; }

  // ---- Painting -----------------------------------------------------------
  void beginUpdate();
  void endUpdate();
  bool isUpdating() const { return updateCount_ > 0; }
  void invalidateNode(const VirtualNode* node);
  void invalidate();

  // ---- Callbacks ----------------------------------------------------------
  std::function<void(const VirtualPaintInfo&)> onAfterItemErase;
  std::function<void(const VirtualPaintInfo&)> onPaintNode;
  std::function<QString(VirtualNode* node, int column)> onGetText;
  std::function<void(const VirtualHeaderPaintInfo&)> onHeaderPaint;

  // Returning false vetoes the focus change.
  std::function<bool(VirtualNode* oldNode, VirtualNode* newNode, int oldColumn, int newColumn)>
      onFocusChanging;
  std::function<void(VirtualNode* node, int column)> onFocusChanged;
  std::function<void(VirtualNode* node)> onExpandedChanged;
  std::function<void(int column)> onColumnResized;
  // The vertical offset has changed: scrolled by the program or the user, or
  // moved back into the content after the tree was cleared, refilled (told
  // at the end of the batch update) or resized.
  std::function<void()> onOffsetChanged;

  std::function<void(QMouseEvent& event, const VirtualHit& hit)> onMouseDown;
  std::function<void(QMouseEvent& event, const VirtualHit& hit)> onMouseUp;
  std::function<void(QMouseEvent& event, const VirtualHit& hit)> onMouseMove;
  std::function<void(QMouseEvent& event, const VirtualHit& hit)> onDoubleClick;
  std::function<void(QMouseEvent& event)> onHeaderMouseMove;
  std::function<void()> onMouseLeave;
  // Returning true marks the wheel event handled (no default scrolling).
  std::function<bool(QWheelEvent& event)> onMouseWheel;
  // Returning true eats the key (no default navigation).
  std::function<bool(QKeyEvent& event)> onKeyDown;
  std::function<void(QKeyEvent& event)> onKeyUp;
  std::function<void(const QPoint& globalPos, const VirtualHit& hit)> onContextPopup;

 protected:
  virtual std::unique_ptr<VirtualNode> createNode() = 0;

  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  struct Row {
    VirtualNode* node;
    int top;
    int height;
  };

  void markDirty();
  void ensureRows() const;
  const Row* rowOf(const VirtualNode* node) const;
  int rowIndexAtContentY(int y) const;
  void clampOffset() const;
  // Runs onOffsetChanged when the offset differs from the one told last
  // (not during a batch update).
  void tellOffset();
  void updateAutoSize();
  void forgetSubtree(const VirtualNode* node);
  bool isInSubtree(const VirtualNode* node, const VirtualNode* subtreeRoot) const;
  VirtualHit hitAt(const QPoint& pos) const;
  int decorationSteps() const;
  bool hasNextVisibleSibling(const VirtualNode* node) const;
  void paintDecorations(QPainter& p, const VirtualNode* node, const QRect& cell) const;
  void setHot(VirtualNode* node, int column);
  void navigate(int rowDelta, int columnDelta, bool toEnd, bool toStart);
  int firstFocusableColumn(int from, int step) const;
  int dividerAt(const QPoint& pos) const;
  void paintHeader(QPainter& p);
  int columnsRight() const;

  std::unique_ptr<VirtualNode> root_;
  std::vector<VirtualColumn> columns_;
  mutable std::vector<Row> rows_;
  mutable bool dirty_ = true;
  mutable int totalHeight_ = 0;

  Options options_;
  QColor color_{Qt::white};
  QColor headerColor_;
  QFont headerFont_;
  int defaultHeight_ = 18;
  mutable int offsetY_ = 0;
  int headerHeight_ = 19;
  bool headerVisible_ = false;
  int margin_ = 4;
  int textMargin_ = 4;
  int indent_ = 0;
  int autoSizeColumn_ = -1;
  int mainColumn_ = 0;
  int updateCount_ = 0;
  // The offset last told to onOffsetChanged.
  int toldOffsetY_ = 0;

  VirtualNode* focused_ = nullptr;
  int focusedColumn_ = 0;
  VirtualNode* hot_ = nullptr;
  int hotColumn_ = -1;

  int resizingColumn_ = -1;
  int resizeStartX_ = 0;
  int resizeStartWidth_ = 0;
};

// A virtual tree whose nodes each carry a Record (default-constructed when
// the node is added).
template <class Record>
class VirtualTree : public VirtualTreeBase {
 public:
  using VirtualTreeBase::VirtualTreeBase;

  // The record of a node of this tree; null for null.
  static Record* data(VirtualNode* node) {
    return node ? &static_cast<RecordNode*>(node)->record : nullptr;
  }
  static const Record* data(const VirtualNode* node) {
    return node ? &static_cast<const RecordNode*>(node)->record : nullptr;
  }

 protected:
  std::unique_ptr<VirtualNode> createNode() override { return std::make_unique<RecordNode>(); }

 private:
  struct RecordNode final : VirtualNode {
    Record record{};
  };
};

}  // namespace ui::platform
