#include "pdf/canvas/gfx/region.h"

namespace pdf::gfx {

ClipNode::ClipNode(std::shared_ptr<const ClipNode> parentNode, cairo_path_t* devicePath, cairo_fill_rule_t fillRule,
                   cairo_antialias_t aa)
    : parent(std::move(parentNode)),
      path(devicePath),
      rule(fillRule),
      antialias(aa),
      depth(parent ? parent->depth + 1 : 1) {}

ClipNode::~ClipNode() {
  if (path) cairo_path_destroy(path);
  // Unlink parents that only this node keeps alive one by one, so that
  // destroying a chain of any length does not recurse.
  std::shared_ptr<const ClipNode> p = std::move(parent);
  while (p && p.use_count() == 1) {
    std::shared_ptr<const ClipNode> next = std::move(p->parent);
    p = std::move(next);
  }
}

}  // namespace pdf::gfx
