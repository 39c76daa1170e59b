// A clip region of the drawing layer. A clip is a chain of nodes, each
// intersecting one device-space path (with its fill rule and antialiasing)
// into the clip of its parent; the empty chain is the unlimited clip. Nodes
// are immutable and shared, so capturing the clip of a graphics, or setting
// a captured clip again, costs no path copies.
#pragma once

#include <cairo.h>

#include <cstddef>
#include <memory>

namespace pdf::gfx {

struct ClipNode {
  ClipNode(std::shared_ptr<const ClipNode> parentNode, cairo_path_t* devicePath, cairo_fill_rule_t fillRule,
           cairo_antialias_t aa);
  ~ClipNode();  // releases long parent chains without recursion
  ClipNode(const ClipNode&) = delete;
  ClipNode& operator=(const ClipNode&) = delete;

  mutable std::shared_ptr<const ClipNode> parent;
  cairo_path_t* path;  // owned
  cairo_fill_rule_t rule;
  cairo_antialias_t antialias;
  size_t depth;  // number of nodes in the chain up to and including this one
};

class Region {
 public:
  Region() = default;  // the unlimited clip
  explicit Region(std::shared_ptr<const ClipNode> node) : fNode(std::move(node)) {}

  bool IsInfinite() const { return !fNode; }
  void MakeInfinite() { fNode.reset(); }
  const std::shared_ptr<const ClipNode>& Node() const { return fNode; }
  void SetNode(std::shared_ptr<const ClipNode> node) { fNode = std::move(node); }

 private:
  std::shared_ptr<const ClipNode> fNode;
};

}  // namespace pdf::gfx
