// Paths and files of the catalog.
//
// Catalog data is often made on systems whose file names ignore case and use
// "\" as separator, so every test for existence and every open of a catalog
// file goes through resolveCaseless: the exact path first, then each path
// component without regard to case.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace catalog::sys {

// Stored form of a path to a file-system path: "|" becomes ":" and "\"
// becomes "/".
std::string XMLPathToPath(std::string_view stored);
// File-system path to the stored form: ":" becomes "|" and "\" becomes "/".
std::string PathToXMLPath(std::string_view path);
// Appends "/" when path is not empty and does not end with "/".
std::string IncludeTrailingSlash(std::string_view path);

// "a" + "/" + "b" with exactly one separator between them; an empty folder
// gives name unchanged.
std::string joinPath(std::string_view folder, std::string_view name);

// The existing path that names what `path` names, or nullopt. "\" counts as
// a separator. Each component that does not exist as written is matched
// without regard to case against the entries of its folder; among several
// matches the first in byte order wins. "." and ".." are kept as written. A
// trailing "/" is kept.
std::optional<std::string> resolveCaseless(std::string_view path);

// Existence tests through resolveCaseless.
bool fileExists(std::string_view path);
bool directoryExists(std::string_view path);

// The regular files directly inside folder (resolved caselessly) whose names
// end in `suffix` without regard to case (for example ".xml"), as full paths
// sorted by file name. An unreadable or missing folder gives an empty list.
std::vector<std::string> listFilesWithSuffix(std::string_view folder, std::string_view suffix);

// Reads a whole file (resolved caselessly). Returns nullopt and sets *error
// when it cannot be opened or read, or is larger than maxBytes.
std::optional<std::string> readWholeFile(std::string_view path, std::string* error = nullptr,
                                         std::size_t maxBytes = std::size_t{1} << 31);

// Writes data to path atomically: a temporary file in the same folder is
// written, flushed to disk and renamed over path. On failure the old file is
// left as it was, the temporary file is removed and false is returned with a
// reason in *error.
bool writeFileAtomic(const std::string& path, std::string_view data, std::string* error = nullptr);

// Creates the folder and its missing parents; true when it exists afterwards.
bool forceDirectories(const std::string& path);

}  // namespace catalog::sys
