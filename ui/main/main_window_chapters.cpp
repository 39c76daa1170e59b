// The chapter tree, the extras tree and the page navigation of an open
// title: choosing a chapter filters every materials list to it, choosing a
// page filters them to the page and marks the chapter nodes of the page.
#include <algorithm>
#include <cmath>

#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QWheelEvent>

#include "catalog/model/lehrwerk.h"
#include "catalog/model/lehrwerk_details.h"
#include "catalog/model/mat_filter_settings.h"
#include "catalog/model/materialien.h"
#include "catalog/sys/text.h"
#include "catalog/user/data_module.h"
#include "catalog/user/tree_view_styler.h"
#include "ui/dialogs/message_dlg_linux.h"
#include "ui/main/main_window.h"
#include "ui/platform/edit.h"
#include "ui/platform/html_text.h"
#include "ui/platform/image_view.h"
#include "ui/platform/panel.h"
#include "ui/platform/poly_menu.h"
#include "ui/platform/smooth_button.h"
#include "ui/platform/tab_control.h"
#include "ui/platform/tool_bar.h"
#include "ui/platform/track_bar.h"

namespace ui {
namespace {

using platform::VirtualNode;

// How far one press of a scroll button moves the tree, and one wheel step
// the Tramwick chapter tree.
constexpr int kScrollStep = 2;
constexpr int kTramwickWheelStep = 18;

// Two overloads so that helpers taking a const node, such as mark, can read the chapter data
// without a cast.
catalog::TTreeNodeData* chapterData(VirtualNode* node) { return TfrmMain::ChapterTree::data(node); }
const catalog::TTreeNodeData* chapterData(const VirtualNode* node) { return TfrmMain::ChapterTree::data(node); }

// Returns nullptr for a top-level node even when more top-level nodes follow, because the lookup
// goes through the parent.
VirtualNode* nextSibling(const VirtualNode* node) {
  if (!node || !node->parent()) return nullptr;
  return node->parent()->child(node->index() + 1);
}

// Returns nullptr for a first child and for any top-level node.
VirtualNode* previousSibling(const VirtualNode* node) {
  if (!node || !node->parent() || node->index() == 0) return nullptr;
  return node->parent()->child(node->index() - 1);
}

// A missing node or a node without data counts as 0. Callers can therefore pass the result of
// nextSibling, previousSibling or parent() without checking it first.
int mark(const VirtualNode* node) {
  const catalog::TTreeNodeData* d = chapterData(node);
  return d ? d->heighlight : 0;
}

// The top-level ancestor of a node (the node itself on level 0).
VirtualNode* topLevelOf(VirtualNode* node) {
  while (node && node->parent()) node = node->parent();
  return node;
}

// Gives an empty optional when the text is not a whole number; gotoSeite then leaves that node out
// of the numeric pair comparison.
std::optional<int> wholeNumber(const std::string& text) { return catalog::sys::parseWholeNumber(text); }

}  // namespace

// ---- Look and events ------------------------------------------------------------------

tree_painter::TreeStyle TfrmMain::treeStyle() const {
  // Built fresh on every call from the current styler, theme and selected title. Fields whose
  // source is null keep their defaults, so the painters always get a complete style.
  tree_painter::TreeStyle style;
  style.styler = lehrwerkTreeViewStyler;
  if (lehrwerkTheme) {
    style.hierarchical = lehrwerkTheme->ftvUseHierarchicalColorScheme;
    style.fixedSelectionWidth = lehrwerkTheme->fTVFocusedSelectionWidth;
  }
  if (lehrwerkDetailsSelected) style.layout = lehrwerkDetailsSelected->layout();
  if (lehrwerkSelected) style.vendor = lehrwerkSelected->vendor();
  style.textMargin = vdtInhalt->textMargin();
  // The Grundschule font replaces the styler's level-0 font only when that font is "Calibri" and
  // the configured font is something else.
  if (lehrwerkTreeViewStyler && lehrwerkTreeViewStyler->getFontName(0) == "Calibri" &&
      grundschulFontName != QLatin1String("Calibri"))
    style.fontOverride = grundschulFontName;
  return style;
}

int TfrmMain::chapterMainColumnWidth() const {
  // The same width is used to measure node heights and to paint captions, so wrapped captions fit
  // the heights measured for them. Without columns the whole tree width is used.
  return vdtInhalt->columnCount() > 0 ? vdtInhalt->columnWidth(vdtInhalt->mainColumn()) : vdtInhalt->width();
}

void TfrmMain::bindTreeEvents() {
  ChapterTree& tree = *vdtInhalt;
  // Focus may move to a node but never to nothing, so once a chapter is focused the tree keeps
  // one.
  tree.onFocusChanging = [this](VirtualNode*, VirtualNode* node, int, int) { return node != nullptr; };
  // Every focus change runs the full chapter selection: marks, reveal, filter and refresh.
  tree.onFocusChanged = [this](VirtualNode* node, int) { chapterFocusChanged(node); };
  tree.onMouseMove = [this](QMouseEvent&, const platform::VirtualHit& hit) {
    vdtInhalt->setCursor(hit.node ? Qt::PointingHandCursor : Qt::ArrowCursor);
  };
  tree.onMouseUp = [this](QMouseEvent& event, const platform::VirtualHit& hit) { chapterMouseUp(event, hit); };
  tree.onMouseWheel = [this](QWheelEvent& event) { return chapterMouseWheel(event); };
  // Expanding or collapsing changes the total height, so the scroll buttons are re-evaluated.
  tree.onExpandedChanged = [this](VirtualNode*) { updateScrollButtons(); };
  tree.onAfterItemErase = [this](const platform::VirtualPaintInfo& info) { paintChapterRow(info); };
  tree.onPaintNode = [this](const platform::VirtualPaintInfo& info) { paintChapterCell(info); };

  ExtrasTree& extras = *vdtZusatz;
  extras.onFocusChanged = [this](VirtualNode* node, int) { showZusatzInfo(node); };
  extras.onMouseMove = [this](QMouseEvent&, const platform::VirtualHit& hit) {
    vdtZusatz->setCursor(hit.node ? Qt::PointingHandCursor : Qt::ArrowCursor);
  };
  extras.onMouseUp = [this](QMouseEvent& event, const platform::VirtualHit& hit) {
    // Only left clicks on a node are handled here; clicks on empty space do nothing.
    if (event.button() != Qt::LeftButton || !hit.node) return;
    const bool firstColumn = formLayout == TFormLayout::flOderlinGrundschule && hit.column == 0;
    // In the OderlinGrundschule layout, a click in column 0 toggles a node that has children. In
    // the other layouts a click toggles only a node that is already focused, so the first click
    // focuses the node (showing its info) and a second click opens or closes it.
    if ((firstColumn || formLayout != TFormLayout::flOderlinGrundschule) && hit.node->childCount() > 0 &&
        (firstColumn || vdtZusatz->focusedNode() == hit.node))
      vdtZusatz->setExpanded(hit.node, !hit.node->isExpanded());
  };
  extras.onExpandedChanged = [this](VirtualNode*) { updateScrollButtons(); };
  extras.onAfterItemErase = [this](const platform::VirtualPaintInfo& info) { paintExtrasRow(info); };
  extras.onPaintNode = [this](const platform::VirtualPaintInfo& info) { paintExtrasCell(info); };
}

tree_painter::RowContext TfrmMain::chapterRowContext(VirtualNode* node) const {
  tree_painter::RowContext row;
  // A node without children never counts as expanded, even if its expanded flag is set.
  row.expanded = node->isExpanded() && node->childCount() > 0;
  VirtualNode* next = nextSibling(node);
  row.lastSibling = next == nullptr;
  // A row joins the marked block above it when its previous sibling or its parent carries any
  // mark.
  row.aboveInBlock = mark(previousSibling(node)) != 0 || mark(node->parent()) != 0;
  bool below = mark(next) != 0;
  // For an expanded node, the next painted row is its first child, so a marked first child also
  // continues the block downward.
  if (row.expanded) below = below || mark(node->child(0)) != 0;
  // For a last sibling, the row after it may be its parent's next sibling. Example: when the last
  // child of chapter 2 sits above a marked chapter 3, belowInBlock is true.
  if (!next && node->parent()) below = below || mark(nextSibling(node->parent())) != 0;
  row.belowInBlock = below;
  const int parentMark = mark(node->parent());
  // Only marks 1 and 6 count here. These are the values given to the selected node and to its
  // ancestors below the top level.
  row.parentMarked = parentMark == 1 || parentMark == 6;
  row.hot = vdtInhalt->hotNode() == node;
  row.columnCount = vdtInhalt->columnCount();
  // A first-column width is passed only when there is more than one column; otherwise it is 0.
  row.firstColumnWidth = vdtInhalt->columnCount() > 1 ? vdtInhalt->columnWidth(0) : 0;
  return row;
}

void TfrmMain::paintChapterRow(const platform::VirtualPaintInfo& info) {
  const catalog::TTreeNodeData* d = chapterData(info.node);
  // Nodes without data, and any paint before a styler is loaded, are skipped.
  if (!d || !info.painter || !lehrwerkTreeViewStyler) return;
  tree_painter::paintChapterRow(*info.painter, treeStyle(), info.cellRect, vdtInhalt->color(), *d,
                                chapterRowContext(info.node));
}

void TfrmMain::paintChapterCell(const platform::VirtualPaintInfo& info) {
  const catalog::TTreeNodeData* d = chapterData(info.node);
  if (!d || !info.painter || !lehrwerkTreeViewStyler) return;
  const tree_painter::TreeStyle style = treeStyle();
  // The main column, or the only column, gets the caption inset by the style's text margin. Any
  // other column gets the button, shifted 6 pixels right, painted in its focused state for the
  // focused node.
  if (info.column == vdtInhalt->mainColumn() || vdtInhalt->columnCount() <= 1) {
    QRect content = info.cellRect;
    content.setLeft(info.cellRect.left() + style.textMargin);
    tree_painter::paintChapterCaption(*info.painter, style, content, chapterMainColumnWidth(), *d,
                                      chapterRowContext(info.node));
  } else {
    tree_painter::paintChapterButton(*info.painter, style, info.cellRect.adjusted(6, 0, 0, 0), vdtInhalt->color(), *d,
                                     chapterRowContext(info.node), vdtInhalt->focusedNode() == info.node);
  }
}

void TfrmMain::paintExtrasRow(const platform::VirtualPaintInfo& info) {
  if (!info.painter || !lehrwerkTreeViewStyler) return;
  // Extras rows depend only on the node's level and on whether it is focused.
  tree_painter::paintExtrasRow(*info.painter, treeStyle(), info.cellRect, info.node->level(),
                               vdtZusatz->focusedNode() == info.node);
}

void TfrmMain::paintExtrasCell(const platform::VirtualPaintInfo& info) {
  const catalog::TZTreeNodeData* d = ExtrasTree::data(info.node);
  if (!d || !info.painter || !lehrwerkTreeViewStyler) return;
  const tree_painter::TreeStyle style = treeStyle();
  const bool hot = vdtZusatz->hotNode() == info.node;
  if (info.column == vdtZusatz->mainColumn() || vdtZusatz->columnCount() <= 1) {
    tree_painter::paintExtrasCaption(*info.painter, style, info.contentRect, *d, vdtZusatz->focusedNode() == info.node,
                                     hot);
  } else if (info.node->level() == 0 && info.node->childCount() > 0) {
    tree_painter::paintExtrasExpander(*info.painter, style, info.cellRect, info.node->isExpanded(), hot);
  }
}

// ---- Filling the trees --------------------------------------------------------------------

void TfrmMain::fillTitleTrees() {
  ChapterTree& tree = *vdtInhalt;
  // The rebuild runs between beginUpdate and endUpdate so the tree is not repainted once per added
  // node.
  tree.beginUpdate();
  tree.clear();
  tree.setColor(tree_painter::themeColor(lehrwerkTreeViewStyler->color()));
  // Node height is at least 8 pixels, whatever minimum the styler reports.
  tree.setDefaultNodeHeight(std::max(8, lehrwerkTreeViewStyler->getMinNodeHeight(0)));
  catalog::TChapterTree chapters;
  lehrwerkDetailsSelected->loadTreeview(chapters);
  // Tree nodes are looked up by NodeId. A pre-order walk visits every parent before its children,
  // so nodes[parent] is already filled when a child is added.
  std::vector<VirtualNode*> nodes(chapters.size(), nullptr);
  chapters.forEachPreOrder([&](catalog::TChapterTree::NodeId id) {
    const catalog::TChapterTree::NodeId parent = chapters.parent(id);
    VirtualNode* node = tree.addChild(parent == catalog::TChapterTree::kNone ? nullptr : nodes[parent]);
    *chapterData(node) = chapters.data(id);
    nodes[id] = node;
  });
  tree.endUpdate();
  // Heights are measured only after the whole tree exists, with the current column width.
  measureChapterTree();

  ExtrasTree& extras = *vdtZusatz;
  extras.beginUpdate();
  extras.clear();
  extras.setColor(tree_painter::themeColor(lehrwerkTreeViewStyler->color()));
  catalog::TZTree items;
  lehrwerkDetailsSelected->loadZTreeview(items);
  std::vector<VirtualNode*> extraNodes(items.size(), nullptr);
  items.forEachPreOrder([&](catalog::TZTree::NodeId id) {
    const catalog::TZTree::NodeId parent = items.parent(id);
    VirtualNode* node = extras.addChild(parent == catalog::TZTree::kNone ? nullptr : extraNodes[parent]);
    *ExtrasTree::data(node) = items.data(id);
    extraNodes[id] = node;
  });
  // A second pass sets expansion and visibility once every node exists. A node is hidden when its
  // own flag is false or when the model reports it not visible.
  items.forEachPreOrder([&](catalog::TZTree::NodeId id) {
    const catalog::TZTreeNodeData& d = items.data(id);
    if (d.isExpanded) extras.setExpanded(extraNodes[id], true);
    if (!d.isVisible || !items.visible(id)) extras.setHidden(extraNodes[id], true);
  });
  extras.endUpdate();
  // The Tramwick trackbar spans from minus the total tree height up to 0. Position 0 is the top of
  // the tree.
  if (formLayout == TFormLayout::flTramwick) {
    trackbarTramwickVdtInhalt->setRange(-vdtInhalt->totalHeight(), 0);
    trackbarTramwickVdtInhalt->setPosition(0, false);
  }
}

// Sets each chapter node's height from its caption, using the same style and width that painting
// uses. Call it again after the column width or the theme changes.
void TfrmMain::measureChapterTree() {
  if (!lehrwerkTreeViewStyler) return;
  const tree_painter::TreeStyle style = treeStyle();
  const int width = chapterMainColumnWidth();
  vdtInhalt->beginUpdate();
  // The forEachNode callback returns true to continue; findChapterNode returns false to stop
  // early.
  vdtInhalt->forEachNode([&](VirtualNode& node) {
    vdtInhalt->setNodeHeight(&node, tree_painter::measureChapterNode(style, width, *chapterData(&node)));
    return true;
  });
  vdtInhalt->endUpdate();
}

// ---- Chapter selection -------------------------------------------------------------------

void TfrmMain::clearMarks() {
  // Every mark is reset to 0. Chapter and page selection rebuild all marks from this blank state.
  vdtInhalt->forEachNode([](VirtualNode& node) {
    chapterData(&node)->heighlight = 0;
    return true;
  });
}

void TfrmMain::markSubtree(VirtualNode* first) {
  // Every node of the sibling run of `first` and all their descendants:
  // unmarked nodes become 2, the last node of each run 3 (unless it is the
  // selected node or an ancestor of it). Iterative: runs are kept on a stack.
  std::vector<VirtualNode*> runs{first};
  while (!runs.empty()) {
    VirtualNode* start = runs.back();
    runs.pop_back();
    // A start without a parent is skipped, so top-level runs are never marked here.
    if (!start || !start->parent()) continue;
    VirtualNode* parent = start->parent();
    VirtualNode* last = nullptr;
    // The run goes from the start node to the last child of its parent.
    for (int i = start->index(); i < parent->childCount(); ++i) {
      VirtualNode* node = parent->child(i);
      catalog::TTreeNodeData& d = *chapterData(node);
      // Existing marks survive. Only unmarked nodes get 2, so the selected node keeps 1 and the
      // ancestors between it and the top keep 6.
      if (d.heighlight == 0) d.heighlight = 2;
      // Each child run is pushed and handled later. The order of handling does not matter, because
      // every run is marked independently.
      if (node->childCount() > 0) runs.push_back(node->child(0));
      last = node;
    }
    if (last) {
      // Example: for children A, B, C with nothing selected, A and B get 2 and C gets 3. If C is
      // the selected node (1), it stays 1.
      int& m = chapterData(last)->heighlight;
      if (m != 1 && m != 6) m = 3;
    }
  }
}

// For a nested node, the ancestors between it and its top-level node get 6 and the top-level node
// gets 7; then the top-level node's whole subtree is marked. For a top-level node, only its
// descendants are marked, and the node itself keeps the 1 set by its caller.
void TfrmMain::markHierarchy(VirtualNode* node) {
  if (!node) return;
  VirtualNode* first = nullptr;
  if (!node->parent()) {
    first = node->childCount() > 0 ? node->child(0) : nullptr;
  } else {
    VirtualNode* top = topLevelOf(node);
    for (VirtualNode* p = node->parent(); p && p != top; p = p->parent()) chapterData(p)->heighlight = 6;
    // Example: in top T > S > N with N selected, S gets 6, T gets 7, and N keeps 1.
    chapterData(top)->heighlight = 7;
    first = top->childCount() > 0 ? top->child(0) : nullptr;
  }
  // markSubtree needs a node with a parent; for a top-level start the run is
  // the children of that top-level node, which always have one.
  if (first) markSubtree(first);
}

void TfrmMain::selectChapterNode(VirtualNode* node) {
  catalog::TTreeNodeData& d = *chapterData(node);
  // The chapter's page is looked up by the chapter's first page number.
  seiteSelected = lehrwerkDetailsSelected->pageInfos().getSeiteExact(d.pageRangeMin);
  // The selected node is set to 1 before markHierarchy runs, so the subtree pass leaves it
  // unchanged.
  d.heighlight = 1;
  if (lehrwerkTheme && lehrwerkTheme->ftvUseHierarchicalColorScheme) markHierarchy(node);
  nodeDataSelected = &d;
}

void TfrmMain::revealNode(VirtualNode* node) {
  // The path to the node is opened; other branches close so the tree stays
  // short (the trees have no expand buttons).
  std::vector<VirtualNode*> path;
  // The path holds the node and all of its ancestors up to the top level.
  for (VirtualNode* n = node; n; n = n->parent()) path.push_back(n);
  const auto onPath = [&](VirtualNode* n) { return std::find(path.begin(), path.end(), n) != path.end(); };
  for (int i = 0; i < vdtInhalt->rootCount(); ++i) {
    std::vector<VirtualNode*> stack{vdtInhalt->root(i)};
    while (!stack.empty()) {
      VirtualNode* n = stack.back();
      stack.pop_back();
      // Leaves have no expansion state to change.
      if (n->childCount() == 0) continue;
      const bool open = onPath(n);
      // Expansion is changed only when it differs. Each change fires onExpandedChanged and so
      // updateScrollButtons.
      if (n->isExpanded() != open) vdtInhalt->setExpanded(n, open);
      chapterData(n)->isOpened = open;
      // The walk goes only into open nodes. Descendants of a closed branch keep their own expanded
      // state.
      if (open)
        for (int c = 0; c < n->childCount(); ++c) stack.push_back(n->child(c));
    }
  }
  vdtInhalt->scrollIntoView(node);
}

void TfrmMain::applyFilterToLists() {
  if (!lehrwerkDetailsSelected) return;
  // The thumbnail thread walks the filtered list: it stops before the filter changes.
  stopThumbThread();
  // Every materials tab gets the same filter settings. Mode fmNone removes the filter; any other
  // mode applies it.
  for (int i = 0; i < lehrwerkDetailsSelected->tabCount(); ++i) {
    catalog::TMaterialien* list = lehrwerkDetailsSelected->getMaterialien(i);
    if (!list) continue;
    list->setFilterSettings(*filterSettingsSelected);
    if (filterSettingsSelected->filterMode() == catalog::TMatFilterMode::fmNone) list->releaseFilter();
    else list->applyFilter();
  }
  // List captions and the results tab are refreshed after all lists are filtered, so their counts
  // match the new filter.
  refreshListCaptions();
  refreshResultsTab();
}

void TfrmMain::selectChapter(VirtualNode* node) {
  if (!node) return;
  // When the node is already focused, the handler is called directly so that a repeat selection
  // still re-filters. Otherwise, focusing the node runs the handler through onFocusChanged.
  if (vdtInhalt->focusedNode() == node) chapterFocusChanged(node);
  else vdtInhalt->setFocusedNode(node, -1, true);
}

void TfrmMain::chapterFocusChanged(VirtualNode* node) {
  if (!node || !lehrwerkDetailsSelected) return;
  updateTitleShape();
  vdtInhalt->beginUpdate();
  // Marks are cleared before the new selection is marked. All of this happens inside one update,
  // so the tree repaints once.
  clearMarks();
  selectChapterNode(node);
  revealNode(node);
  vdtInhalt->endUpdate();

  filterSettingsSelected->setFilterMode(catalog::TMatFilterMode::fmKapitel);
  // The filter holds exactly one chapter id: the one of the chosen node.
  filterSettingsSelected->setChapters({chapterData(node)->itemChap});
  applyFilterToLists();
  chapterSelected();
  updateBookmarkSetItem();
}

void TfrmMain::chapterSelected() {
  // The materials grid is rebuilt only when the book pages are hidden and a materials list is
  // selected.
  if (!lwPagesVisible && materialienSelected) {
    startThumbThread();
    fillMaterialsGrid(true);
  }
  updateLWInfoText();
  updateScrollButtons();
  updatePageNaviActions();
  showPagePreview();
  updateTitleShape();
  // The Tramwick trackbar follows the tree offset. Example: total height 1000 and default node
  // height 20 give d = 980. With a visible height of 480 and an offset of -250, the position is
  // round(980 × -250 / 500) = -490.
  if (lehrwerkDetailsSelected && lehrwerkDetailsSelected->layout() == catalog::TLehrwerkLayout::llTramwick) {
    const int d = vdtInhalt->totalHeight() - vdtInhalt->defaultNodeHeight();
    // The trackbar is moved only when the scrollable content is taller than the visible tree.
    if (vdtInhalt->height() < d && d - vdtInhalt->height() != 0)
      trackbarTramwickVdtInhalt->setPosition(
          int(std::nearbyint(double(d) * vdtInhalt->offsetY() / double(d - vdtInhalt->height()))), false);
  }
}

void TfrmMain::chapterMouseUp(QMouseEvent& event, const platform::VirtualHit& hit) {
  if (!hit.node) return;
  // In the OderlinGrundschule layout, column 0 of a node with children only toggles its expansion;
  // the selection stays as it is.
  if (formLayout == TFormLayout::flOderlinGrundschule && hit.column == 0 && hit.node->childCount() > 0) {
    vdtInhalt->setExpanded(hit.node, !hit.node->isExpanded());
    return;
  }
  // A click on the focused chapter selects it again (it may have been
  // left for a page of another chapter).
  if (event.button() == Qt::LeftButton && vdtInhalt->focusedNode() == hit.node && nodeDataSelected != chapterData(hit.node))
    chapterFocusChanged(hit.node);
  updateTitleShape();
}

bool TfrmMain::chapterMouseWheel(QWheelEvent& event) {
  // The wheel is taken over only when both the form and the title use the Tramwick layout. The
  // return value says whether it was handled.
  if (formLayout != TFormLayout::flTramwick || !lehrwerkDetailsSelected ||
      lehrwerkDetailsSelected->layout() != catalog::TLehrwerkLayout::llTramwick)
    return false;
  const int delta = event.angleDelta().y();
  // A zero vertical delta counts as handled and moves nothing.
  if (delta == 0) return true;
  // Each wheel event moves the view by one fixed step, whatever its size. A delta of 240 moves 18
  // pixels, just as 120 does.
  const int step = delta > 0 ? kTramwickWheelStep : -kTramwickWheelStep;
  // The tree offset and the trackbar move by the same amount, so they stay in step.
  vdtInhalt->setOffsetY(vdtInhalt->offsetY() + step);
  trackbarTramwickVdtInhalt->setPosition(trackbarTramwickVdtInhalt->position() + step, false);
  return true;
}

// Turns a trackbar position back into a tree offset, the inverse of the mapping in
// chapterSelected. With d = 980 and a height of 480, position -490 gives an offset of round(500 /
// 980 × -490) = -250.
void TfrmMain::trackbarTramwickChange(int position) {
  const int d = vdtInhalt->totalHeight() - vdtInhalt->defaultNodeHeight();
  // When the content is no taller than one default row, the tree is reset to the top. This also
  // prevents a division by zero.
  if (d <= 0) {
    vdtInhalt->setOffsetY(0);
    return;
  }
  vdtInhalt->setOffsetY(int(std::nearbyint(double(d - vdtInhalt->height()) / d * position)));
}

// Returns the first node, in forEachNode order, whose chapter id equals the text, or nullptr when
// none matches.
VirtualNode* TfrmMain::findChapterNode(const QString& chapterId) const {
  const std::string id = chapterId.toStdString();
  VirtualNode* found = nullptr;
  vdtInhalt->forEachNode([&](VirtualNode& node) {
    if (chapterData(&node)->itemChap != id) return true;
    found = &node;
    return false;
  });
  return found;
}

// ---- Pages ---------------------------------------------------------------------------------

void TfrmMain::gotoSeite(catalog::TPageInfo* page) {
  if (lehrwerkDetailsSelected && page) {
    catalog::TPageList& pages = lehrwerkDetailsSelected->pageInfos();
    // The U1 page removes all filtering and resets the chapter tree instead of looking for a
    // chapter.
    if (page == pages.U1()) {
      filterSettingsSelected->setFilterMode(catalog::TMatFilterMode::fmNone);
      resetVdtInhalt();
    } else {
      vdtInhalt->beginUpdate();
      clearMarks();
      const int p = page->min();
      VirtualNode* found = nullptr;
      vdtInhalt->forEachNode([&](VirtualNode& node) {
        const catalog::TTreeNodeData& d = *chapterData(&node);
        // A chapter with children holds the page only when it starts on it. A leaf holds the page
        // when the page falls within its range. Example: for page 12, a parent starting at 12 or a
        // leaf covering 10–13 matches. The first match wins.
        const bool holds = node.childCount() > 0 ? d.pageRangeMin == p : d.pageRangeMin <= p && p <= d.pageRangeMax;
        if (!holds) return true;
        found = &node;
        return false;
      });
      if (found) {
        catalog::TTreeNodeData& f = *chapterData(found);
        revealNode(found);
        vdtInhalt->setFocusedNode(found, -1, false);
        nodeDataSelected = &f;
        // The found node is marked like a chosen chapter, but focus is set without the event that
        // would filter by chapter. The page filter is set next instead.
        f.heighlight = 1;
        if (lehrwerkTheme && lehrwerkTheme->ftvUseHierarchicalColorScheme) markHierarchy(found);
        filterSettingsSelected->setFilterMode(catalog::TMatFilterMode::fmSeite);
        filterSettingsSelected->addPageInterval({page->min(), page->max()});
        const std::optional<int> fNumber = wholeNumber(f.pageNumStr);
        vdtInhalt->forEachNode([&](VirtualNode& node) {
          if (&node == found) return true;
          catalog::TTreeNodeData& d = *chapterData(&node);
          // Level-0 nodes are never marked by the page.
          if (d.level == 0) return true;
          if (d.level != f.level) {
            const bool child = node.parent() == found;
            // Among nodes on other levels, only the found node's own children are marked: those
            // starting on its first page, or on the odd page right after it. Example: with f
            // starting at 10, a child starting at 11 is marked and one starting at 12 is not.
            if (child && (d.pageRangeMin == f.pageRangeMin || (d.pageRangeMin % 2 != 0 && d.pageRangeMin == f.pageRangeMin + 1)))
              d.heighlight = 1;
            return true;
          }
          if (d.pageNumStr == f.pageNumStr) {
            d.heighlight = 1;
            return true;
          }
          const std::optional<int> number = wholeNumber(d.pageNumStr);
          // On the found node's level, a node is also marked when both page numbers lie in the
          // same pair {2k, 2k+1}. Example: 12 and 13 both give 12 and are marked together; 11
          // gives 10 and is not marked.
          if (number && fNumber && *number / 2 * 2 == *fNumber / 2 * 2) d.heighlight = 1;
          return true;
        });
        applyFilterToLists();
      } else {
        // When no chapter holds the page, the marks stay cleared, no node data stays selected, and
        // the filter is left as it was.
        nodeDataSelected = nullptr;
      }
      vdtInhalt->endUpdate();
    }
    // The page becomes the selected page even when no chapter holds it.
    seiteSelected = page;
    updatePageNaviActions();
    showPagePreview();
    updateLWInfoText();
    if (!lwPagesVisible && materialienSelected) {
      startThumbThread();
      fillMaterialsGrid(true);
    }
    updateTitleShape();
  }
  // Both jump edits are cleared in every case, even when no title or page was given.
  edtJumpToPage->clear();
  edtCurvyJumpToPage->clear();
  updateBookmarkSetItem();
}

void TfrmMain::resetVdtInhalt() {
  vdtInhalt->beginUpdate();
  clearMarks();
  // Every node is collapsed and its isOpened flag cleared, so the tree shows only the top level.
  vdtInhalt->forEachNode([this](VirtualNode& node) {
    if (node.isExpanded()) vdtInhalt->setExpanded(&node, false);
    chapterData(&node)->isOpened = false;
    return true;
  });
  vdtInhalt->setOffsetY(0);
  vdtInhalt->clearSelection();
  vdtInhalt->setFocusedNode(nullptr, -1, false);
  vdtInhalt->endUpdate();
  if (lehrwerkDetailsSelected && lehrwerkDetailsSelected->layout() == catalog::TLehrwerkLayout::llTramwick) {
    trackbarTramwickVdtInhalt->setRange(-vdtInhalt->totalHeight(), 0);
    trackbarTramwickVdtInhalt->setPosition(0, false);
  }
  // seiteSelected ends as U1 when a title is open, and as nullptr otherwise.
  seiteSelected = nullptr;
  nodeDataSelected = nullptr;
  edtJumpToPage->clear();
  filterSettingsSelected->setFilterMode(catalog::TMatFilterMode::fmNone);
  if (!lehrwerkDetailsSelected) return;
  seiteSelected = lehrwerkDetailsSelected->pageInfos().U1();
  applyFilterToLists();
}

// Resets the tree to its unfiltered top level, then refreshes every view that depends on the
// selected page or chapter.
void TfrmMain::gotoRootVdtInhalt() {
  if (!lehrwerkDetailsSelected) return;
  resetVdtInhalt();
  updatePageNaviActions();
  updateTitleShape();
  showPagePreview();
  filterSettingsSelected->setFilterMode(catalog::TMatFilterMode::fmNone);
  updateScrollButtons();
  updateLWInfoText();
  if (!lwPagesVisible && materialienSelected) {
    startThumbThread();
    fillMaterialsGrid(true);
  }
  updateBookmarkSetItem();
}

void TfrmMain::turnPage(int direction) {
  if (!lehrwerkDetailsSelected) return;
  catalog::TPageList& pages = lehrwerkDetailsSelected->pageInfos();
  catalog::TPageInfo* target = nullptr;
  // Without a selected page, either direction goes to U1.
  if (!seiteSelected) {
    target = pages.U1();
  } else if (seiteSelected == pages.U1()) {
    // From U1, only a forward turn moves, to the first indexed page.
    if (direction > 0) target = pages.pageInfoFromIndex(0);
  } else {
    const int a = pages.indexOf(seiteSelected);
    // A selected page that is not in the page list leaves the view unchanged.
    if (a < 0) return;
    if (direction > 0) target = pages.pageInfoFromIndex(a + 1);
    else target = a == 0 ? pages.U1() : pages.pageInfoFromIndex(a - 1);
  }
  if (target) gotoSeite(target);
}

void TfrmMain::jumpToPage() {
  if (!lehrwerkDetailsSelected) return;
  // The text comes from whichever jump edit is visible, or is empty when neither is visible.
  const QString text = edtJumpToPage->isVisible() ? edtJumpToPage->text()
                       : edtCurvyJumpToPage->isVisible() ? edtCurvyJumpToPage->text()
                                                          : QString();
  bool ok = false;
  const int number = text.trimmed().toInt(&ok);
  // Text that is not a number does nothing. A number inside the title's range that matches no
  // exact page also does nothing. Only numbers outside the range bring up the message.
  if (ok) {
    catalog::TPageInfo* page = lehrwerkDetailsSelected->pageInfos().getSeiteExact(number);
    if (page) {
      if (page != seiteSelected) gotoSeite(page);
    } else if (number < lehrwerkDetailsSelected->minPage() || number > lehrwerkDetailsSelected->maxPage()) {
      TfrmMessageDlgLinux box(this);
      box.init(QStringLiteral("Gehe zu Seite..."));
      box.addLine(QStringLiteral("Die eingegebene Seitenzahl liegt"), true);
      box.addLine(QStringLiteral("nicht im verfügbaren Bereich!"), true);
      box.showModal();
      edtJumpToPage->clear();
    }
  }
  // Focus moves to the toolbar's parent, so the edit no longer keeps it.
  if (QWidget* parent = toolbarGoToPage->parentWidget()) parent->setFocus();
}

void TfrmMain::updatePageNaviActions() {
  if (!seiteSelected || !lehrwerkDetailsSelected) return;
  catalog::TPageList& pages = lehrwerkDetailsSelected->pageInfos();
  // On U1, Back is disabled and Next is enabled when any pages exist.
  if (seiteSelected == pages.U1()) {
    atnLWNextPage->setEnabled(pages.count() > 0);
    atnLWPrevPage->setEnabled(false);
  } else {
    // Back is always possible from an indexed page, since turnPage leads from the first one to U1.
    // Next is enabled while a following index exists.
    atnLWPrevPage->setEnabled(true);
    atnLWNextPage->setEnabled(pages.indexOf(seiteSelected) + 1 < pages.count());
  }
  // The kiosk action is disabled first and re-enabled only when the page has a high-resolution
  // file and the pages are shown.
  atnLWShowKiosk->setEnabled(false);
  if (!seiteSelected->fileNameHiRes().empty() && lwPagesVisible) enableKioskAction();
}

// ---- Scrolling the trees ------------------------------------------------------------------

void TfrmMain::scrollTrees(int tag) {
  // Scrolls whichever tree is visible. The tag's sign sets the direction: tag -1 raises the offset
  // by 2 pixels, tag 1 lowers it by 2.
  platform::VirtualTreeBase* tree = lwInhaltVisible ? static_cast<platform::VirtualTreeBase*>(vdtInhalt)
                                                    : static_cast<platform::VirtualTreeBase*>(vdtZusatz);
  tree->setOffsetY(tree->offsetY() - kScrollStep * tag);
  updateScrollButtons();
}

void TfrmMain::updateScrollButtons() {
  if (!lehrwerkSelected) return;
  platform::VirtualTreeBase* tree = lwInhaltVisible ? static_cast<platform::VirtualTreeBase*>(vdtInhalt)
                                                    : static_cast<platform::VirtualTreeBase*>(vdtZusatz);
  // The lowest offset is client height minus total height, capped at 0. Example: a client height
  // of 300 and a total of 500 give -200.
  const int lowest = std::min(0, tree->clientRowsHeight() - tree->totalHeight());
  atnVdtInhaltScrollDown->setEnabled(tree->offsetY() != 0);
  // ScrollUp is enabled only when the content overflows and the offset has not yet reached the
  // lowest value. ScrollDown is enabled whenever the offset is away from 0.
  atnVdtInhaltScrollUp->setEnabled(tree->totalHeight() > tree->clientRowsHeight() && tree->offsetY() > lowest);
  // The Tramwick trackbar range is reset only when the tree height changed.
  if (lehrwerkDetailsSelected && lehrwerkDetailsSelected->layout() == catalog::TLehrwerkLayout::llTramwick &&
      trackbarTramwickVdtInhalt->minimum() != -vdtInhalt->totalHeight())
    trackbarTramwickVdtInhalt->setRange(-vdtInhalt->totalHeight(), 0);
}

// ---- Book view and extras view --------------------------------------------------------------

void TfrmMain::setInhaltVisible(bool inhalt) {
  // The flag is set first, because switchInhaltZusatz and updateScrollButtons both read it.
  lwInhaltVisible = inhalt;
  // The view's selectors show the view (when it was chosen elsewhere).
  if (formLayout == TFormLayout::flMaubrechtOderlin) pgcLWMaubrechtOderlinLeft->setActiveIndex(inhalt ? 0 : 1);
  // The Grundschule menu is updated only when its selection differs. The chosen item gets tag 1
  // and height 64; the other gets tag 0 and height 35.
  if (formLayout == TFormLayout::flOderlinGrundschule && polyMnGrundschule->selectedIndex() != (inhalt ? 0 : 1)) {
    const int index = inhalt ? 0 : 1;
    polyMnGrundschule->setSelectedIndex(index);
    polyMnGrundschule->item(index).tag = 1;
    polyMnGrundschule->item(1 - index).tag = 0;
    polyMnGrundschule->setItemHeight(index, 64);
    polyMnGrundschule->setItemHeight(1 - index, 35);
  }
  switchInhaltZusatz();
  updateScrollButtons();
}

void TfrmMain::switchInhaltZusatz() {
  // Nothing is switched without a title or on the title-selection form.
  if (!lehrwerkSelected || formLayout == TFormLayout::flTitleSelect) return;
  const bool layout1 = formLayout == TFormLayout::flMaubrechtOderlin;
  const bool layout3 = formLayout == TFormLayout::flOderlinGrundschule;
  if (lwInhaltVisible) {
    vdtInhalt->show();
    panelLWInfoText->show();
    toolbarViewMode->show();
    toolbarGoToPage->show();
    if (layout1) {
      toolBtnLWMauberchtOderlinOver->show();
      toolBtnLWMauberchtOderlinUnder->show();
      pgcLWMaubrechtOderlinRight->show();
      shapeLWRight->hide();
    }
    if (layout3) {
      panelLWGrundschuleNuetzTop->hide();
      btnGrundschuleLehrwerk->show();
      for (platform::SmoothButton* button : materialienBtns) button->show();
    }
    vdtZusatz->hide();
    smPanelZusatz->hide();
    htStaticNPInfoText->hide();
    // The quick finder and the search dialog come back where the title
    // offers searching; the bookmark menu where it has entries.
    const bool searchable = lehrwerkDetailsSelected && lehrwerkDetailsSelected->searchOptionAvail();
    // The quick finder is placed again only for a title that offers searching, and the finder
    // action follows the same condition.
    if (searchable) placeQuickFinder();
    atnMainMenuBearbFinder->setEnabled(searchable);
    mmiBearbLesezeichen->menuAction()->setEnabled(!mmiBearbLesezeichen->actions().isEmpty());
    atnMainMenuBearbGoTopage->setEnabled(true);
    if (lwPagesVisible) {
      imagePage->show();
      // The page shown again offers the presentation view as its preview
      // did (its high-resolution file exists).
      TPreviewFile file;
      if (getPreviewFile(file) && file.hiResExists) enableKioskAction();
      else disableKioskAction();
    } else {
      imagePage->hide();
      vdtMaterialien->show();
      fillMaterialsGrid(false);
    }
    updateBookmarkSetItem();
    return;
  }
  // No book page in the extras: no presentation view (F11, the full-screen
  // button, the preview's double click).
  disableKioskAction();
  // The extras tree takes the chapter tree's place and size.
  vdtZusatz->setGeometry(vdtInhalt->geometry());
  vdtZusatz->show();
  vdtInhalt->hide();
  if (layout1) {
    toolBtnLWMauberchtOderlinOver->hide();
    toolBtnLWMauberchtOderlinUnder->hide();
    pgcLWMaubrechtOderlinRight->hide();
    shapeLWRight->show();
  }
  toolbarViewMode->hide();
  toolbarGoToPage->hide();
  toolBarQuickFinder->hide();
  edtCurvyQuickFinder->hide();
  imagePage->hide();
  panelLWInfoText->hide();
  vdtMaterialien->hide();
  trackBarMaterialien->hide();
  atnMainMenuBearbFinder->setEnabled(false);
  atnMainMenuBearbGoTopage->setEnabled(false);
  mmiBearbLesezeichen->menuAction()->setEnabled(false);
  mmiBearbLesezeichenSetzen->setEnabled(false);
  if (layout3) {
    panelLWGrundschuleNuetzTop->show();
    panelLWGrundschuleNuetzTop->raise();
    btnGrundschuleLehrwerk->hide();
    for (platform::SmoothButton* button : materialienBtns) button->hide();
  }
  // The panel grows once by 10 pixels on entering the view (not on every
  // entry).
  smPanelZusatz->resize(smPanelZusatz->width(), zusatzPanelBaseHeight_ + 10);
  smPanelZusatz->show();
  htStaticZusatzInfo->clear();
  htStaticNPInfoText->clear();
  placeZusatzTexts();
  htStaticNPInfoText->setScrollOffset(0);
  htStaticNPInfoText->show();
  // The info panel shows the focused extras node or, when nothing is focused, a prompt to choose a
  // folder.
  if (vdtZusatz->focusedNode()) showZusatzInfo(vdtZusatz->focusedNode());
  else htStaticZusatzInfo->setLines({QStringLiteral("<b>Bitte wählen Sie links den gewünschten Ordner.</b>")});
}

void TfrmMain::updateTitleShape() {
  if (!lehrwerkDetailsSelected || !lehrwerkTreeViewStyler || !lehrwerkTheme) return;
  // Title colors are set only in layouts other than OderlinGrundschule.
  if (lehrwerkDetailsSelected->layout() != catalog::TLehrwerkLayout::llOderlinGrundschule) {
    const catalog::TTreeViewStyler& s = *lehrwerkTreeViewStyler;
    // The title is shown as selected when the chapter view is visible and U1 is the selected page.
    // It then uses the selected level-0 colors and the active font color.
    const bool front = lwInhaltVisible && seiteSelected == lehrwerkDetailsSelected->pageInfos().U1();
    shapeLWTitle->setBorderColor(tree_painter::themeColor(front ? s.getSelectedLevelTopBorderColor(0)
                                                                : s.getLevelTopBorderColor(0)));
    shapeLWTitle->setColor(tree_painter::themeColor(front ? s.getLevelSelectedBgColor(0) : s.getLevelBgColor(0)));
    const QColor label = tree_painter::themeColor(front ? lehrwerkTheme->fmfBuchTitelActiveFontColor
                                                        : lehrwerkTheme->fmfBuchTitelInactiveFontColor);
    lblLWTitle->setStyleSheet(QStringLiteral("color: %1;").arg(label.name()));
  }
  // The title and its button show a pointing hand only while the chapter view is visible.
  const Qt::CursorShape cursor = lwInhaltVisible ? Qt::PointingHandCursor : Qt::ArrowCursor;
  lblLWTitle->setCursor(cursor);
  imgTitleBtn->setCursor(cursor);
}

}  // namespace ui
