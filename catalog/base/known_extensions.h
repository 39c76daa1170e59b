// The file extensions the program knows, with the index of their icon in the
// user interface's file-type image list and a German description.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace catalog {

struct TExtIcon {
  std::string extension;  // lower case with its leading "."
  int icon;
  std::string description;
};

class TKnownExtensions {
 public:
  // The 35 rows in table order.
  static const std::vector<TExtIcon>& table();
  // The extensions, sorted without regard to case.
  static std::vector<std::string> getExtensionList();
  // One line per row, "extension | description", sorted without regard to case.
  static std::vector<std::string> getFullList();
  // The icon of the first row whose extension equals the text lower-cased,
  // with a "." put in front when it has none; -1 for none or an empty text.
  static int getIconIndex(std::string_view extension);
};

}  // namespace catalog
