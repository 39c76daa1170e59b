/*
 * Gives the chapter-tree and extra-materials readers one way to load their file into a
 * TXmlStreamParser and to move it to the treeview element.
 */
#include "catalog/model/treeview_reader.h"

#include <string>

#include "catalog/sys/paths.h"

namespace catalog {

int loadTreeviewFile(std::string_view dataBasePath, std::string_view dataBaseFile, TXmlStreamParser& parser) {
  if (dataBaseFile.empty()) return -3;
  const std::string fileName = sys::XMLPathToPath(std::string(dataBasePath) + std::string(dataBaseFile));
  if (!sys::fileExists(fileName)) return 2;
  // The existence test comes first, so a missing file returns 2 without the parser being asked to
  // load it.
  return parser.loadFromFile(fileName) ? 0 : 2;
}

bool skipToTreeview(TXmlStreamParser& parser) {
  while (parser.Scan()) {
    if (parser.CurPartType() == TPartType::ptStartTag && parser.CurName() == "treeview") return true;
  }
  return false;
}

}  // namespace catalog
