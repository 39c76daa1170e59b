/*
 * Reads a fallback XML file and resolves the folder it names. loadFallback clears the state flags,
 * checks that the file exists, and takes the path attribute of each matching entry after the root,
 * where the last one read wins. fallbackPath32 then turns that path into an existing folder,
 * trying a relative path against the working folder.
 */
#include "catalog/model/fallback.h"

#include <unistd.h>

#include "catalog/sys/paths.h"
#include "catalog/sys/xml_node.h"

namespace catalog {

namespace {

std::string currentFolder() {
  std::string buf(4096, '\0');
  // On failure, for example for a longer path, the result is empty.
  if (!::getcwd(buf.data(), buf.size())) return {};
  // Cuts the string at the terminating NUL that getcwd wrote.
  buf.resize(buf.find('\0'));
  return buf;
}

}  // namespace

void TFallback::setDataBasePath(std::string_view path) { fDataBasePath = sys::PathToXMLPath(path); }

int TFallback::loadFallback(std::string_view rootName, std::string_view entryName) {
  fDataValid = false;
  fDataLoaded = false;
  fEmpty = true;
  // The flags are reset above, so every early return leaves the reader unloaded and empty.
  if (fDataBaseFile.empty()) return -6;
  const std::string file = sys::XMLPathToPath(fDataBasePath + fDataBaseFile);
  if (!sys::fileExists(file)) {
    // A missing file gives 2 or 3, depending on whether its folder exists.
    return sys::directoryExists(sys::XMLPathToPath(fDataBasePath)) ? 2 : 3;
  }
  const auto list = LoadXMLNodeList(file);
  if (!list) return -7;
  if (list->empty()) return -1;
  // Only the first node is compared with the root name. A mismatch still returns 0, with dataValid
  // false.
  if (list->front().Name == rootName) {
    fDataValid = true;
    for (std::size_t i = 1; i < list->size(); ++i) {
      const TXMLNode& node = (*list)[i];
      if (node.Name != entryName) continue;
      for (int a = 0; a < node.attrCount(); ++a) {
        // The attribute name is compared exactly, with no case folding.
        if (node.getAttibuteName(a) != "path") continue;
        fFallbackPath = sys::PathToXMLPath(node.getAttibuteValue(a));
        fEmpty = false;
      }
    }
  }
  fDataLoaded = true;
  return 0;
}

std::string TFallback::fallbackPath32() const {
  if (fFallbackPath.empty()) return {};
  const std::string path = sys::XMLPathToPath(fFallbackPath);
  if (sys::directoryExists(path)) return sys::IncludeTrailingSlash(path);
  // Only a path that does not start with '/' is tried again against the working folder.
  if (path.front() != '/') {
    const std::string expanded = sys::joinPath(currentFolder(), path);
    if (sys::directoryExists(expanded)) return sys::IncludeTrailingSlash(expanded);
  }
  return {};
}

std::string TFallback::fallbackPathU() const { return sys::PathToXMLPath(fallbackPath32()); }

}  // namespace catalog
