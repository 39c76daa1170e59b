#include "ui/platform/virtual_tree.h"

#include <algorithm>

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "ui/platform/exception_guard.h"

namespace ui::platform {

// ---- VirtualNode --------------------------------------------------------------

VirtualNode::~VirtualNode() = default;

VirtualNode* VirtualNode::child(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return children_[size_t(index)].get();
}

int VirtualNode::level() const {
  // Root nodes have no parent (the tree's hidden root is not linked).
  int level = 0;
  for (const VirtualNode* n = parent_; n; n = n->parent_) ++level;
  return level;
}

// ---- Structure ------------------------------------------------------------------

VirtualTreeBase::VirtualTreeBase(QWidget* parent)
    : QWidget(parent), root_(std::make_unique<VirtualNode>()) {
  root_->expanded_ = true;
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  headerFont_ = font();
  headerColor_ = palette().color(QPalette::Button);
}

VirtualTreeBase::~VirtualTreeBase() {
  std::vector<std::unique_ptr<VirtualNode>> all;
  all.push_back(std::move(root_));
  releaseNodes(std::move(all));
}

// Each node is stripped of its children before it is freed, so that a very
// deep tree cannot exhaust the stack.
void VirtualTreeBase::releaseNodes(std::vector<std::unique_ptr<VirtualNode>>&& nodes) {
  std::vector<std::unique_ptr<VirtualNode>> work = std::move(nodes);
  while (!work.empty()) {
    std::unique_ptr<VirtualNode> node = std::move(work.back());
    work.pop_back();
    if (!node) continue;
    for (auto& child : node->children_) work.push_back(std::move(child));
    node->children_.clear();
  }
}


VirtualNode* VirtualTreeBase::addChild(VirtualNode* parent) {
  VirtualNode* owner = parent ? parent : root_.get();
  std::unique_ptr<VirtualNode> node = createNode();
  node->parent_ = owner == root_.get() ? nullptr : owner;
  node->index_ = owner->childCount();
  VirtualNode* raw = node.get();
  owner->children_.push_back(std::move(node));
  markDirty();
  return raw;
}

bool VirtualTreeBase::isInSubtree(const VirtualNode* node, const VirtualNode* subtreeRoot) const {
  for (const VirtualNode* n = node; n; n = n->parent_) {
    if (n == subtreeRoot) return true;
  }
  return false;
}

void VirtualTreeBase::forgetSubtree(const VirtualNode* node) {
  if (isInSubtree(focused_, node)) focused_ = nullptr;
  if (isInSubtree(hot_, node)) {
    hot_ = nullptr;
    hotColumn_ = -1;
  }
}

void VirtualTreeBase::deleteNode(VirtualNode* node) {
  if (!node || node == root_.get()) return;
  forgetSubtree(node);
  VirtualNode* owner = node->parent_ ? node->parent_ : root_.get();
  auto& siblings = owner->children_;
  const int index = node->index_;
  if (index < 0 || index >= int(siblings.size()) || siblings[size_t(index)].get() != node) return;
  std::vector<std::unique_ptr<VirtualNode>> doomed;
  doomed.push_back(std::move(siblings[size_t(index)]));
  siblings.erase(siblings.begin() + index);
  releaseNodes(std::move(doomed));
  for (size_t i = size_t(index); i < siblings.size(); ++i) siblings[i]->index_ = int(i);
  markDirty();
}

void VirtualTreeBase::deleteChildren(VirtualNode* node) {
  VirtualNode* owner = node ? node : root_.get();
  for (auto& child : owner->children_) forgetSubtree(child.get());
  releaseNodes(std::move(owner->children_));
  owner->children_.clear();
  markDirty();
}

void VirtualTreeBase::clear() {
  deleteChildren(nullptr);
  focused_ = nullptr;
  hot_ = nullptr;
  hotColumn_ = -1;
  offsetY_ = 0;
  markDirty();
  tellOffset();
}

int VirtualTreeBase::nodeCount() const {
  int count = 0;
  forEachNode([&](VirtualNode&) {
    ++count;
    return true;
  });
  return count;
}

void VirtualTreeBase::forEachNode(const std::function<bool(VirtualNode& node)>& visit) const {
  // Iterative, so deep trees cannot exhaust the stack.
  std::vector<std::pair<const VirtualNode*, size_t>> stack{{root_.get(), 0}};
  while (!stack.empty()) {
    auto& [node, next] = stack.back();
    if (next >= node->children_.size()) {
      stack.pop_back();
      continue;
    }
    VirtualNode* child = node->children_[next++].get();
    if (!visit(*child)) return;
    stack.emplace_back(child, 0);
  }
}

// ---- Visibility, expansion and heights ------------------------------------------

void VirtualTreeBase::setExpanded(VirtualNode* node, bool expanded) {
  if (!node || node->expanded_ == expanded) return;
  node->expanded_ = expanded;
  markDirty();
  if (onExpandedChanged) {
    auto handler = onExpandedChanged;
    guarded([&] { handler(node); });
  }
  tellOffset();
}

void VirtualTreeBase::setHidden(VirtualNode* node, bool hidden) {
  if (!node || node->hidden_ == hidden) return;
  node->hidden_ = hidden;
  markDirty();
  tellOffset();
}

bool VirtualTreeBase::isVisibleNode(const VirtualNode* node) const {
  if (!node || node->hidden_) return false;
  for (const VirtualNode* p = node->parent_; p; p = p->parent_) {
    if (p->hidden_ || !p->expanded_) return false;
  }
  return true;
}

void VirtualTreeBase::setDefaultNodeHeight(int height) {
  height = std::max(1, height);
  if (height == defaultHeight_) return;
  defaultHeight_ = height;
  markDirty();
}

int VirtualTreeBase::nodeHeight(const VirtualNode* node) const {
  if (!node) return 0;
  return node->height_ < 0 ? defaultHeight_ : node->height_;
}

void VirtualTreeBase::setNodeHeight(VirtualNode* node, int height) {
  if (!node) return;
  node->height_ = height < 0 ? -1 : height;
  markDirty();
}

void VirtualTreeBase::ensureRows() const {
  if (!dirty_) return;
  rows_.clear();
  int top = 0;
  std::vector<std::pair<const VirtualNode*, size_t>> stack{{root_.get(), 0}};
  while (!stack.empty()) {
    auto& [node, next] = stack.back();
    if (next >= node->children_.size()) {
      stack.pop_back();
      continue;
    }
    VirtualNode* child = node->children_[next++].get();
    if (child->hidden_) continue;
    const int h = nodeHeight(child);
    child->row_ = int(rows_.size());
    rows_.push_back({child, top, h});
    top += h;
    if (child->expanded_ && !child->children_.empty()) stack.emplace_back(child, 0);
  }
  totalHeight_ = top;
  dirty_ = false;
  clampOffset();
}

int VirtualTreeBase::totalHeight() const {
  ensureRows();
  return totalHeight_;
}

int VirtualTreeBase::visibleRowCount() const {
  ensureRows();
  return int(rows_.size());
}

VirtualNode* VirtualTreeBase::visibleNode(int row) const {
  ensureRows();
  if (row < 0 || row >= int(rows_.size())) return nullptr;
  return rows_[size_t(row)].node;
}

const VirtualTreeBase::Row* VirtualTreeBase::rowOf(const VirtualNode* node) const {
  if (!node) return nullptr;
  ensureRows();
  const int index = node->row_;
  if (index < 0 || index >= int(rows_.size()) || rows_[size_t(index)].node != node) return nullptr;
  return &rows_[size_t(index)];
}

int VirtualTreeBase::nodeTop(const VirtualNode* node) const {
  const Row* row = rowOf(node);
  return row ? row->top : -1;
}

int VirtualTreeBase::rowIndexAtContentY(int y) const {
  ensureRows();
  if (y < 0 || y >= totalHeight_) return -1;
  auto it = std::upper_bound(rows_.begin(), rows_.end(), y,
                             [](int value, const Row& r) { return value < r.top; });
  return int(it - rows_.begin()) - 1;
}

// ---- Scrolling ------------------------------------------------------------------

int VirtualTreeBase::clientRowsHeight() const { return std::max(0, height() - effectiveHeaderHeight()); }

void VirtualTreeBase::clampOffset() const {
  const int lowest = std::min(0, clientRowsHeight() - totalHeight());
  offsetY_ = std::clamp(offsetY_, lowest, 0);
}

int VirtualTreeBase::offsetY() const {
  ensureRows();
  return offsetY_;
}

void VirtualTreeBase::setOffsetY(int offset) {
  const int before = offsetY();
  offsetY_ = offset;
  clampOffset();
  if (offsetY_ != before) invalidate();
  tellOffset();
}

void VirtualTreeBase::tellOffset() {
  // Without a listener nothing is measured: the rows stay unbuilt until
  // they are needed.
  if (updateCount_ > 0 || !onOffsetChanged) return;
  const int now = offsetY();
  if (now == toldOffsetY_) return;
  toldOffsetY_ = now;
  if (onOffsetChanged) {
    auto handler = onOffsetChanged;
    guarded([&] { handler(); });
  }
}

VirtualNode* VirtualTreeBase::topNode() const {
  const int index = rowIndexAtContentY(-offsetY());
  return index < 0 ? nullptr : rows_[size_t(index)].node;
}

void VirtualTreeBase::setTopNode(VirtualNode* node) {
  const int top = nodeTop(node);
  if (top >= 0) setOffsetY(-top);
}

void VirtualTreeBase::scrollIntoView(const VirtualNode* node) {
  const Row* row = rowOf(node);
  if (!row) return;
  const int viewTop = -offsetY();
  const int viewBottom = viewTop + clientRowsHeight();
  if (row->top < viewTop) setOffsetY(-row->top);
  else if (row->top + row->height > viewBottom) setOffsetY(-(row->top + row->height - clientRowsHeight()));
}

// ---- Hit testing ------------------------------------------------------------------

VirtualNode* VirtualTreeBase::nodeAt(const QPoint& pos) const {
  if (pos.y() < effectiveHeaderHeight() || pos.y() >= height()) return nullptr;
  const int index = rowIndexAtContentY(pos.y() - effectiveHeaderHeight() - offsetY());
  return index < 0 ? nullptr : rows_[size_t(index)].node;
}

int VirtualTreeBase::columnAt(int x) const {
  if (columns_.empty()) return (x >= 0 && x < width()) ? 0 : -1;
  for (int i = 0; i < columnCount(); ++i) {
    if (!columns_[size_t(i)].visible) continue;
    const int left = columnLeft(i);
    if (x >= left && x < left + columnWidth(i)) return i;
  }
  return -1;
}

QRect VirtualTreeBase::nodeRect(const VirtualNode* node) const {
  const Row* row = rowOf(node);
  if (!row) return {};
  return QRect(0, effectiveHeaderHeight() + offsetY() + row->top, std::max(width(), columnsRight()),
               row->height);
}

QRect VirtualTreeBase::cellRect(const VirtualNode* node, int column) const {
  const QRect row = nodeRect(node);
  if (row.isEmpty()) return {};
  if (columns_.empty()) return column == 0 ? QRect(0, row.top(), width(), row.height()) : QRect();
  if (column < 0 || column >= columnCount() || !columns_[size_t(column)].visible) return {};
  return QRect(columnLeft(column), row.top(), columnWidth(column), row.height());
}

// ---- Expand buttons and tree lines -------------------------------------------------

namespace {

constexpr int kButtonSize = 9;

bool hasVisibleChild(const VirtualNode* node) {
  for (int i = 0; i < node->childCount(); ++i)
    if (!node->child(i)->isHidden()) return true;
  return false;
}

}  // namespace

int VirtualTreeBase::decorationSteps() const { return options_.showButtons || options_.showTreeLines ? 1 : 0; }

bool VirtualTreeBase::hasNextVisibleSibling(const VirtualNode* node) const {
  const VirtualNode* parent = node->parent() ? node->parent() : root_.get();
  for (int i = node->index() + 1; i < parent->childCount(); ++i)
    if (!parent->child(i)->isHidden()) return true;
  return false;
}

QRect VirtualTreeBase::expandButtonRect(const VirtualNode* node) const {
  if (!options_.showButtons || !node || !hasVisibleChild(node)) return {};
  const QRect cell = cellRect(node, mainColumn_);
  if (cell.isEmpty()) return {};
  const int cx = cell.left() + margin_ + node->level() * indent_ + indent_ / 2;
  const int cy = cell.top() + cell.height() / 2;
  return QRect(cx - kButtonSize / 2, cy - kButtonSize / 2, kButtonSize, kButtonSize);
}

void VirtualTreeBase::paintDecorations(QPainter& p, const VirtualNode* node, const QRect& cell) const {
  const int cy = cell.top() + cell.height() / 2;
  const auto slotCentre = [&](int level) { return cell.left() + margin_ + level * indent_ + indent_ / 2; };
  if (options_.showTreeLines) {
    p.setPen(QPen(options_.treeLineColor, 1, Qt::DotLine));
    const int level = node->level();
    const int cx = slotCentre(level);
    // The node's own elbow: up to its previous sibling or parent, on to the
    // next sibling, and across to its content.
    const bool first = !node->parent() && node->index() == 0;
    p.drawLine(cx, first ? cy : cell.top(), cx, hasNextVisibleSibling(node) ? cell.bottom() : cy);
    p.drawLine(cx, cy, cx + indent_ / 2, cy);
    // The lines of the ancestors that have siblings below.
    int l = level - 1;
    for (const VirtualNode* a = node->parent(); a; a = a->parent(), --l)
      if (hasNextVisibleSibling(a)) p.drawLine(slotCentre(l), cell.top(), slotCentre(l), cell.bottom());
  }
  const QRect button = expandButtonRect(node);
  if (!button.isEmpty()) {
    const QRect box = button.translated(0, cell.top() - cellRect(node, mainColumn_).top());
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.setBrush(Qt::white);
    p.drawRect(box.adjusted(0, 0, -1, -1));
    p.setPen(Qt::black);
    const int mid = box.top() + box.height() / 2;
    p.drawLine(box.left() + 2, mid, box.right() - 2, mid);
    if (!node->isExpanded()) {
      const int centre = box.left() + box.width() / 2;
      p.drawLine(centre, box.top() + 2, centre, box.bottom() - 2);
    }
  }
}

VirtualHit VirtualTreeBase::hitAt(const QPoint& pos) const {
  VirtualHit hit;
  hit.pos = pos;
  hit.node = nodeAt(pos);
  hit.column = hit.node ? columnAt(pos.x()) : -1;
  return hit;
}

// ---- Columns and header ---------------------------------------------------------

void VirtualTreeBase::setColumnCount(int count) {
  count = std::max(0, count);
  while (columnCount() > count) columns_.pop_back();
  while (columnCount() < count) {
    VirtualColumn c;
    c.caption = QStringLiteral("Spalte");
    columns_.push_back(c);
  }
  if (autoSizeColumn_ >= count) autoSizeColumn_ = -1;
  if (focusedColumn_ >= std::max(1, count)) focusedColumn_ = 0;
  updateAutoSize();
  invalidate();
}

VirtualColumn& VirtualTreeBase::column(int index) { return columns_.at(size_t(index)); }

const VirtualColumn& VirtualTreeBase::column(int index) const { return columns_.at(size_t(index)); }

void VirtualTreeBase::setColumnWidth(int index, int width) {
  if (index < 0 || index >= columnCount()) return;
  VirtualColumn& c = columns_[size_t(index)];
  c.width = std::max(c.minWidth, width);
  updateAutoSize();
  invalidate();
}

int VirtualTreeBase::columnLeft(int index) const {
  int left = 0;
  for (int i = 0; i < index && i < columnCount(); ++i) {
    if (columns_[size_t(i)].visible) left += columns_[size_t(i)].width;
  }
  return left;
}

int VirtualTreeBase::columnWidth(int index) const {
  if (columns_.empty()) return index == 0 ? width() : 0;
  if (index < 0 || index >= columnCount() || !columns_[size_t(index)].visible) return 0;
  return columns_[size_t(index)].width;
}

int VirtualTreeBase::columnsRight() const {
  if (columns_.empty()) return width();
  return columnLeft(columnCount());
}

void VirtualTreeBase::setAutoSizeColumn(int index) {
  autoSizeColumn_ = (index >= 0 && index < columnCount()) ? index : -1;
  updateAutoSize();
  invalidate();
}

void VirtualTreeBase::updateAutoSize() {
  if (autoSizeColumn_ < 0 || autoSizeColumn_ >= columnCount()) return;
  int others = 0;
  for (int i = 0; i < columnCount(); ++i) {
    if (i != autoSizeColumn_ && columns_[size_t(i)].visible) others += columns_[size_t(i)].width;
  }
  VirtualColumn& c = columns_[size_t(autoSizeColumn_)];
  c.width = std::max(c.minWidth, width() - others);
}

void VirtualTreeBase::setHeaderVisible(bool visible) {
  headerVisible_ = visible;
  clampOffset();
  invalidate();
  tellOffset();
}

void VirtualTreeBase::setHeaderHeight(int height) {
  headerHeight_ = std::max(0, height);
  clampOffset();
  invalidate();
  tellOffset();
}

int VirtualTreeBase::effectiveHeaderHeight() const {
  return headerVisible_ && !columns_.empty() ? headerHeight_ : 0;
}

void VirtualTreeBase::setHeaderFont(const QFont& font) {
  headerFont_ = font;
  invalidate();
}

void VirtualTreeBase::setHeaderColor(const QColor& color) {
  headerColor_ = color;
  invalidate();
}

// ---- Look -------------------------------------------------------------------------

void VirtualTreeBase::setOptions(const Options& options) {
  options_ = options;
  invalidate();
}

void VirtualTreeBase::setColor(const QColor& color) {
  color_ = color;
  invalidate();
}

void VirtualTreeBase::setMargin(int margin) {
  margin_ = std::max(0, margin);
  invalidate();
}

void VirtualTreeBase::setIndent(int indent) {
  indent_ = std::max(0, indent);
  invalidate();
}

// ---- Focus, selection and hot node ------------------------------------------------

bool VirtualTreeBase::setFocusedNode(VirtualNode* node, int column, bool notify) {
  if (column < 0) column = focusedColumn_;
  if (!columns_.empty()) column = std::clamp(column, 0, columnCount() - 1);
  else column = 0;
  if (node == focused_ && column == focusedColumn_) return false;
  if (notify && onFocusChanging) {
    auto handler = onFocusChanging;
    const bool allowed = guardedOr(false, [&] { return handler(focused_, node, focusedColumn_, column); });
    if (!allowed) return false;
  }
  invalidateNode(focused_);
  focused_ = node;
  focusedColumn_ = column;
  invalidateNode(focused_);
  if (notify && onFocusChanged) {
    auto handler = onFocusChanged;
    guarded([&] { handler(node, column); });
  }
  return true;
}

void VirtualTreeBase::setSelected(VirtualNode* node, bool selected) {
  if (!node || node->selected_ == selected) return;
  node->selected_ = selected;
  invalidateNode(node);
}

void VirtualTreeBase::clearSelection() {
  forEachNode([this](VirtualNode& n) {
    setSelected(&n, false);
    return true;
  });
}

void VirtualTreeBase::setHot(VirtualNode* node, int column) {
  if (node == hot_ && column == hotColumn_) return;
  if (options_.hotTrack) invalidateNode(hot_);
  hot_ = node;
  hotColumn_ = node ? column : -1;
  if (options_.hotTrack) invalidateNode(hot_);
}

// ---- Painting ---------------------------------------------------------------------

void VirtualTreeBase::markDirty() {
  // The rows are rebuilt (and the offset clamped) lazily, on the next query
  // or paint, so that building a large tree stays linear.
  dirty_ = true;
  if (updateCount_ == 0) update();
}

void VirtualTreeBase::beginUpdate() { ++updateCount_; }

void VirtualTreeBase::endUpdate() {
  if (updateCount_ == 0) return;
  if (--updateCount_ == 0) {
    update();
    tellOffset();
  }
}

void VirtualTreeBase::invalidateNode(const VirtualNode* node) {
  if (!node || updateCount_ > 0) return;
  const QRect r = nodeRect(node);
  if (!r.isEmpty()) update(r.intersected(rect()));
}

void VirtualTreeBase::invalidate() {
  if (updateCount_ == 0) update();
}

void VirtualTreeBase::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  updateAutoSize();
  clampOffset();
  tellOffset();
}

void VirtualTreeBase::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  p.fillRect(event->rect(), color_);
  ensureRows();
  const int headerH = effectiveHeaderHeight();
  const QRect rowsArea(0, headerH, width(), height() - headerH);
  p.save();
  p.setClipRect(rowsArea.intersected(event->rect()));

  const int firstY = std::max(0, event->rect().top() - headerH) - offsetY_;
  int index = std::max(0, rowIndexAtContentY(firstY));
  const int rowWidth = std::max(width(), columnsRight());
  const int visibleColumns = columns_.empty() ? 1 : columnCount();
  for (; index < int(rows_.size()); ++index) {
    const Row& row = rows_[size_t(index)];
    const int y = headerH + offsetY_ + row.top;
    if (y > event->rect().bottom()) break;
    if (y + row.height <= event->rect().top()) continue;
    const QRect rowRect(0, y, rowWidth, row.height);
    VirtualNode* node = row.node;

    if (onAfterItemErase) {
      VirtualPaintInfo info{&p, node, -1, rowRect, rowRect};
      p.save();
      guarded([&] { onAfterItemErase(info); });
      p.restore();
    }
    for (int c = 0; c < visibleColumns; ++c) {
      if (!columns_.empty() && !columns_[size_t(c)].visible) continue;
      const QRect cell(columns_.empty() ? 0 : columnLeft(c), y, columnWidth(c), row.height);
      const bool selectedCell = node->selected_ && (options_.fullRowSelect || c == focusedColumn_);
      if (options_.paintSelection && selectedCell) {
        p.fillRect(cell, palette().color(hasFocus() ? QPalette::Active : QPalette::Inactive,
                                         QPalette::Highlight));
      }
      const int indentation = c == mainColumn_ ? (node->level() + decorationSteps()) * indent_ : 0;
      const QRect content = cell.adjusted(margin_ + indentation, 0, -margin_, 0);
      p.save();
      p.setClipRect(cell.intersected(rowsArea), Qt::IntersectClip);
      if (onPaintNode) {
        VirtualPaintInfo info{&p, node, c, cell, content};
        guarded([&] { onPaintNode(info); });
      } else if (onGetText) {
        const QString text = guardedOr(QString(), [&] { return onGetText(node, c); });
        p.setPen(options_.paintSelection && selectedCell ? palette().color(QPalette::HighlightedText)
                                                         : palette().color(QPalette::Text));
        const Qt::Alignment align =
            columns_.empty() ? Qt::AlignLeft | Qt::AlignVCenter : columns_[size_t(c)].alignment;
        p.drawText(content, int(align) | Qt::TextSingleLine,
                   p.fontMetrics().elidedText(text, Qt::ElideRight, content.width()));
      }
      p.restore();
      if (c == mainColumn_ && decorationSteps() > 0) {
        p.save();
        p.setClipRect(cell.intersected(rowsArea), Qt::IntersectClip);
        paintDecorations(p, node, cell);
        p.restore();
      }
      if (options_.verticalGridLines) {
        p.setPen(QColor(0xE0, 0xE0, 0xE0));
        p.drawLine(cell.right(), cell.top(), cell.right(), cell.bottom());
      }
      if (options_.paintSelection && node == focused_ && hasFocus() &&
          (!options_.cellFocus || c == focusedColumn_)) {
        p.setPen(QPen(palette().color(QPalette::Text), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(cell.adjusted(0, 0, -1, -1));
      }
    }
    if (options_.horizontalGridLines) {
      p.setPen(QColor(0xE0, 0xE0, 0xE0));
      p.drawLine(0, rowRect.bottom(), rowWidth, rowRect.bottom());
    }
  }
  p.restore();
  if (headerH > 0) paintHeader(p);
}

void VirtualTreeBase::paintHeader(QPainter& p) {
  const int headerH = effectiveHeaderHeight();
  p.save();
  p.setFont(headerFont_);
  auto paintOne = [&](int column, const QRect& r) {
    if (onHeaderPaint) {
      VirtualHeaderPaintInfo info{&p, column, r};
      p.save();
      p.setClipRect(r);
      guarded([&] { onHeaderPaint(info); });
      p.restore();
      return;
    }
    p.fillRect(r, headerColor_);
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    p.drawLine(r.right(), r.top(), r.right(), r.bottom());
    if (column >= 0) {
      p.setPen(palette().color(QPalette::ButtonText));
      const QRect text = r.adjusted(5, 0, -5, 0);
      p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                 p.fontMetrics().elidedText(columns_[size_t(column)].caption, Qt::ElideRight,
                                            text.width()));
    }
  };
  for (int c = 0; c < columnCount(); ++c) {
    if (!columns_[size_t(c)].visible) continue;
    paintOne(c, QRect(columnLeft(c), 0, columnWidth(c), headerH));
  }
  const int right = columnsRight();
  if (right < width()) paintOne(-1, QRect(right, 0, width() - right, headerH));
  p.restore();
}

// ---- Mouse and keys -----------------------------------------------------------------

int VirtualTreeBase::dividerAt(const QPoint& pos) const {
  if (!options_.columnsResizable || pos.y() >= effectiveHeaderHeight()) return -1;
  for (int c = 0; c < columnCount(); ++c) {
    if (!columns_[size_t(c)].visible || c == autoSizeColumn_) continue;
    const int right = columnLeft(c) + columnWidth(c);
    if (std::abs(pos.x() - right) <= 3) return c;
  }
  return -1;
}

void VirtualTreeBase::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  const QPoint pos = event->position().toPoint();
  if (event->button() == Qt::LeftButton) {
    const int divider = dividerAt(pos);
    if (divider >= 0) {
      resizingColumn_ = divider;
      resizeStartX_ = pos.x();
      resizeStartWidth_ = columns_[size_t(divider)].width;
      return;
    }
  }
  const VirtualHit hit = hitAt(pos);
  if (hit.node && event->button() == Qt::LeftButton && expandButtonRect(hit.node).contains(pos)) {
    setExpanded(hit.node, !hit.node->isExpanded());
    return;
  }
  if (hit.node && (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)) {
    int column = hit.column;
    if (column >= 0 && !columns_.empty() && !columns_[size_t(column)].focusable) column = -1;
    if (!options_.cellFocus) column = -1;
    setFocusedNode(hit.node, column, true);
    if (focused_ == hit.node) {
      clearSelection();
      setSelected(hit.node, true);
    }
  }
  if (onMouseDown) {
    auto handler = onMouseDown;
    guarded([&] { handler(*event, hit); });
  }
}

void VirtualTreeBase::mouseReleaseEvent(QMouseEvent* event) {
  if (resizingColumn_ >= 0) {
    const int column = std::exchange(resizingColumn_, -1);
    if (onColumnResized) {
      auto handler = onColumnResized;
      guarded([&] { handler(column); });
    }
    return;
  }
  if (onMouseUp) {
    const VirtualHit hit = hitAt(event->position().toPoint());
    auto handler = onMouseUp;
    guarded([&] { handler(*event, hit); });
  }
}

void VirtualTreeBase::mouseMoveEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  if (resizingColumn_ >= 0) {
    setColumnWidth(resizingColumn_, resizeStartWidth_ + pos.x() - resizeStartX_);
    return;
  }
  if (pos.y() < effectiveHeaderHeight()) {
    setCursor(dividerAt(pos) >= 0 ? Qt::SplitHCursor : Qt::ArrowCursor);
    setHot(nullptr, -1);
    if (onHeaderMouseMove) {
      auto handler = onHeaderMouseMove;
      guarded([&] { handler(*event); });
    }
    return;
  }
  const VirtualHit hit = hitAt(pos);
  setHot(hit.node, hit.column);
  if (onMouseMove) {
    auto handler = onMouseMove;
    guarded([&] { handler(*event, hit); });
  }
}

void VirtualTreeBase::mouseDoubleClickEvent(QMouseEvent* event) {
  if (onDoubleClick) {
    const VirtualHit hit = hitAt(event->position().toPoint());
    auto handler = onDoubleClick;
    guarded([&] { handler(*event, hit); });
  }
}

void VirtualTreeBase::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  setHot(nullptr, -1);
  if (onMouseLeave) guarded(onMouseLeave);
}

void VirtualTreeBase::wheelEvent(QWheelEvent* event) {
  if (onMouseWheel) {
    auto handler = onMouseWheel;
    if (guardedOr(false, [&] { return handler(*event); })) {
      event->accept();
      return;
    }
  }
  const int delta = event->angleDelta().y();
  if (delta == 0 || totalHeight() <= clientRowsHeight()) {
    event->ignore();
    return;
  }
  setOffsetY(offsetY() + (delta > 0 ? 3 : -3) * defaultHeight_);
  event->accept();
}

int VirtualTreeBase::firstFocusableColumn(int from, int step) const {
  for (int c = from; c >= 0 && c < columnCount(); c += step) {
    if (columns_[size_t(c)].visible && columns_[size_t(c)].focusable) return c;
  }
  return -1;
}

void VirtualTreeBase::navigate(int rowDelta, int columnDelta, bool toEnd, bool toStart) {
  ensureRows();
  if (rows_.empty()) return;
  const Row* current = rowOf(focused_);
  int row = current ? int(current - rows_.data()) : -1;
  int column = focusedColumn_;
  if (toStart) row = 0;
  else if (toEnd) row = int(rows_.size()) - 1;
  else if (row < 0) row = 0;
  else row = std::clamp(row + rowDelta, 0, int(rows_.size()) - 1);
  if (columnDelta != 0) {
    const int next = firstFocusableColumn(column + columnDelta, columnDelta);
    if (next >= 0) column = next;
  }
  VirtualNode* target = rows_[size_t(row)].node;
  if (setFocusedNode(target, column, true) || target == focused_) {
    clearSelection();
    setSelected(focused_, true);
    scrollIntoView(focused_);
  }
}

void VirtualTreeBase::keyPressEvent(QKeyEvent* event) {
  if (onKeyDown) {
    auto handler = onKeyDown;
    if (guardedOr(false, [&] { return handler(*event); })) return;
  }
  const int pageRows = std::max(1, clientRowsHeight() / std::max(1, defaultHeight_));
  switch (event->key()) {
    case Qt::Key_Up: navigate(-1, 0, false, false); break;
    case Qt::Key_Down: navigate(1, 0, false, false); break;
    case Qt::Key_PageUp: navigate(-pageRows, 0, false, false); break;
    case Qt::Key_PageDown: navigate(pageRows, 0, false, false); break;
    case Qt::Key_Home: navigate(0, 0, false, true); break;
    case Qt::Key_End: navigate(0, 0, true, false); break;
    case Qt::Key_Left:
      if (options_.cellFocus) navigate(0, -1, false, false);
      else if (focused_ && focused_->expanded_) setExpanded(focused_, false);
      break;
    case Qt::Key_Right:
      if (options_.cellFocus) navigate(0, 1, false, false);
      else if (focused_ && !focused_->children_.empty()) setExpanded(focused_, true);
      break;
    default:
      QWidget::keyPressEvent(event);
      return;
  }
  event->accept();
}

void VirtualTreeBase::keyReleaseEvent(QKeyEvent* event) {
  if (onKeyUp) {
    auto handler = onKeyUp;
    guarded([&] { handler(*event); });
    return;
  }
  QWidget::keyReleaseEvent(event);
}

void VirtualTreeBase::contextMenuEvent(QContextMenuEvent* event) {
  if (!onContextPopup) {
    event->ignore();
    return;
  }
  VirtualHit hit;
  hit.pos = event->pos();
  if (event->reason() == QContextMenuEvent::Keyboard && focused_) {
    hit.node = focused_;
    hit.column = focusedColumn_;
  } else {
    hit = hitAt(event->pos());
  }
  auto handler = onContextPopup;
  guarded([&] { handler(event->globalPos(), hit); });
  event->accept();
}

void VirtualTreeBase::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  invalidateNode(focused_);
}

void VirtualTreeBase::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  invalidateNode(focused_);
}

}  // namespace ui::platform
