/*
 * Builds extra-file entries that hold their folder in stored form and a bare file name, and finds
 * entries by index or by type.
 */
#include "catalog/model/extra_file.h"

#include "catalog/sys/paths.h"

namespace catalog {

TExtraFile::TExtraFile(int32_t aTyp, std::string_view aPath, std::string_view aFileName, std::string_view aCaption)
    : fTyp(aTyp), fPathName(sys::IncludeTrailingSlash(sys::PathToXMLPath(aPath))), fCaption(aCaption) {
  // The name is turned into plain form so its folder part can be split off at the last '/':
  // "docs/a.pdf" adds "docs/" to the path and leaves "a.pdf".
  const std::string name = sys::XMLPathToPath(aFileName);
  const std::size_t sep = name.find_last_of('/');
  if (sep == std::string::npos) {
    // With no folder part, the name is kept exactly as given.
    fFileName = aFileName;
  } else {
    fPathName += sys::PathToXMLPath(name.substr(0, sep + 1));
    fFileName = name.substr(sep + 1);
  }
}

TExtraFile* TExtraFiles::getExtraFile(int index) const {
  if (index < 0 || index >= count()) return nullptr;
  return fFiles[static_cast<std::size_t>(index)].get();
}

TExtraFile* TExtraFiles::firstOfType(int32_t typ) const {
  for (const auto& f : fFiles) {
    // Entries are searched in the order they were added, so the first of a type wins.
    if (f->typ() == typ) return f.get();
  }
  return nullptr;
}

}  // namespace catalog
