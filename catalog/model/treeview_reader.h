// What the chapter-tree and extra-materials-tree readers share: both walk the
// content of the first "treeview" element of their file with the scanner.
#pragma once

#include <string_view>

#include "catalog/sys/xml_stream_parser.h"

namespace catalog {

// Loads the file dataBasePath + dataBaseFile (stored form) into the scanner:
// 0 loaded, -3 no file name, 2 the file does not exist or cannot be read.
int loadTreeviewFile(std::string_view dataBasePath, std::string_view dataBaseFile, TXmlStreamParser& parser);

// Moves the scanner past the first start tag "treeview"; false when there is
// none (the scanner is then at the end).
bool skipToTreeview(TXmlStreamParser& parser);

}  // namespace catalog
