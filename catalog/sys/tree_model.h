// A tree of records for the chapter and extra-materials trees: each node has
// a parent, a first child and a next sibling, a record of type R and a
// visible flag. Nodes are kept in one vector and named by index, so the model
// copies and moves as a value; every walk is iterative, so depth is bounded
// only by memory.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace catalog::sys {

template <typename R>
class TreeModel {
 public:
  using NodeId = std::size_t;
  static constexpr NodeId kNone = static_cast<NodeId>(-1);

  void clear() {
    fNodes.clear();
    fFirstTop = fLastTop = kNone;
  }
  std::size_t size() const { return fNodes.size(); }
  bool empty() const { return fNodes.empty(); }

  // Appends a child as the last child of parent (kNone: a new top-level node).
  NodeId addChild(NodeId parent, R record = R{}) {
    const NodeId id = fNodes.size();
    fNodes.push_back(Node{std::move(record), parent, kNone, kNone, kNone, true});
    if (parent == kNone) {
      if (fLastTop == kNone) {
        fFirstTop = id;
      } else {
        fNodes[fLastTop].next = id;
      }
      fLastTop = id;
    } else {
      Node& p = fNodes[parent];
      if (p.firstChild == kNone) {
        p.firstChild = id;
      } else {
        fNodes[p.lastChild].next = id;
      }
      p.lastChild = id;
    }
    return id;
  }

  NodeId parent(NodeId id) const { return fNodes[id].parent; }
  NodeId firstChild(NodeId id) const { return fNodes[id].firstChild; }
  NodeId nextSibling(NodeId id) const { return fNodes[id].next; }
  NodeId firstTopLevel() const { return fNodes.empty() ? kNone : fFirstTop; }

  R& data(NodeId id) { return fNodes[id].record; }
  const R& data(NodeId id) const { return fNodes[id].record; }

  bool visible(NodeId id) const { return fNodes[id].visible; }
  void setVisible(NodeId id, bool visible) { fNodes[id].visible = visible; }

  // The number of ancestors of id (0 for a top-level node).
  std::size_t level(NodeId id) const {
    std::size_t n = 0;
    for (NodeId p = fNodes[id].parent; p != kNone; p = fNodes[p].parent) ++n;
    return n;
  }

  // Visits every node, hidden ones included, parents before children and
  // siblings in order: fn(NodeId).
  template <typename Fn>
  void forEachPreOrder(Fn&& fn) const {
    NodeId id = firstTopLevel();
    while (id != kNone) {
      fn(id);
      if (fNodes[id].firstChild != kNone) {
        id = fNodes[id].firstChild;
        continue;
      }
      while (id != kNone && fNodes[id].next == kNone) id = fNodes[id].parent;
      if (id != kNone) id = fNodes[id].next;
    }
  }

 private:
  struct Node {
    R record;
    NodeId parent, firstChild, lastChild, next;
    bool visible;
  };
  std::vector<Node> fNodes;
  NodeId fFirstTop = kNone;
  NodeId fLastTop = kNone;
};

}  // namespace catalog::sys
