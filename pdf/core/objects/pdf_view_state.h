#pragma once
// Small value types that travel with a page render request: a rectangle in
// page units and the view state of the document's optional content groups.

#include <vector>

namespace pdf {

class TPDFIndRef;

struct TZJQFloatRect {
  double x = 0, y = 0, w = 0, h = 0;
};

// One optional content group and whether it is visible for viewing.
struct TZJQOCGState {
  TPDFIndRef* OCGIndRef = nullptr;  // null when the /OCGs item is no reference
  bool Show = true;
};
using TZJQOCGStateList = std::vector<TZJQOCGState>;

}  // namespace pdf
