// The record of one node of a title's chapter tree. The catalog fills the
// chapter's texts, pages and look; the user interface completes the display
// fields (caption lines, height, open state, highlight).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "catalog/sys/tree_model.h"
#include "catalog/base/tools.h"

namespace catalog {

struct TTreeNodeData {
  int32_t level = 0;        // 0 for items directly under treeview
  std::string caption;
  std::array<std::string, 4> capLines;
  int32_t linesUsed = 0;
  std::string itemChap;     // chapter key matched against the materials (ichap)
  std::string kapNumBuch;   // chapter number as printed in the book (chap)
  std::string pageNumStr;   // the page attribute as written
  int32_t pageRangeMin = 0;
  int32_t pageRangeMax = 0;
  std::string fontWeight;   // "bold", "normal" or empty
  std::string fontStyle;    // "italic", "oblique", "normal" or empty
  TColor fontColor = 0;
  bool isOpened = false;
  int32_t imageIndex = 0;
  int32_t stateIndex = 0;
  int32_t heighlight = 0;
  bool hasChilds = false;
  bool heightComputed = false;
};

using TChapterTree = sys::TreeModel<TTreeNodeData>;

}  // namespace catalog
