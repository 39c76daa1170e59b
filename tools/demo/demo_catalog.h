// The demo catalog: a catalog laid out as an installation on Linux would lay
// it, with the companions of three school books (biology, physics, primary
// science) of three vendors, written from fixed texts so that the same folder
// always receives the same bytes.
//
//   DIR/products/                  scan folder: product files, title files,
//     <product>.xml                and below them each title's ISBN folder
//     <code>.xml                   with the materials lists, page previews
//     titlepreviews/<code>_i.bmp   (JPEG) and one-page PDF pages, material
//     <ISBN>/pages/NNN.jpg|pdf     thumbnails, the title picture and the
//     <ISBN>/thumbs/<tab>/*.jpg    extra files
//   DIR/share/Brakenhold Dadarovevereraza/<product title>/<vendor>/<code>/<tab>/
//                                  the installed material files; DIR/share
//                                  serves as a public data folder
//   DIR/robust/products/           the robustness variant: product and title
//                                  files in odd encodings and shapes
//
// One title of the biology product is listed but not installed.
#pragma once

#include <string>

namespace demo {

// Writes the demo catalog below dir (made absolute). Returns false and says
// why in *error when a file cannot be written.
bool writeDemoCatalog(const std::string& dir, std::string* error);

// Writes the robustness variant into dir/robust/products/, a scan folder
// whose files use a byte-order mark, ISO-8859-1, entities, CDATA, UTF-16, a
// NUL byte, a stray end tag, an unknown federal state and upper-case names
// on disk, beside a foreign XML file, binary rubbish and titles whose files
// are missing, empty, foreign or cut off.
bool writeRobustCatalog(const std::string& dir, std::string* error);

}  // namespace demo
