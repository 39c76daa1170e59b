/*
 * This file holds a fixed table of known file extensions, each with an icon index and a German
 * description, plus readers built on it. The two list functions copy the table and sort the copy
 * without regard to case. getIconIndex normalises its input and searches the table in table order.
 */
#include "catalog/base/known_extensions.h"

#include <algorithm>

#include "catalog/sys/text.h"

namespace catalog {

const std::vector<TExtIcon>& TKnownExtensions::table() {
  // This function-local static is built once on the first call, and every later call returns the
  // same vector. A lookup stops at the first match, so row order decides which icon an extension
  // gets.
  static const std::vector<TExtIcon> kTable = {
      {".xls", 1, "Tabellen-Dokument"},
      {".xlsx", 1, "Tabellen-Dokument"},
      {".doc", 2, "Text-Dokument"},
      {".docx", 2, "Text-Dokument"},
      {".dot", 2, "Format-Vorlage"},
      {".htm", 3, "Web-Seite"},
      {".html", 3, "Web-Seite"},
      {".exe", 4, "ausführbare Datei"},
      {".pdf", 6, ""},
      {".swf", 7, "Abobe Flash-Datei"},
      {".mpg", 14, "Video-Datei"},
      {".mpeg", 14, "Video-Datei"},
      {".avi", 14, "Video-Datei"},
      {".wmf", 14, "Video-Datei"},
      {".wmv", 14, "Video-Datei"},
      {".wav", 13, "Audio-Datei"},
      {".mp3", 13, "Audio-Datei"},
      {".msi", 4, "Windows Installer Datei"},
      {".bmp", 9, "Grafik-Datei"},
      {".gif", 9, "Grafik-Datei"},
      {".jpg", 9, "Grafik-Datei"},
      {".png", 9, "Grafik-Datei"},
      {".psd", 9, "Photoshop-Datei"},
      {".ppt", 10, "Präsentation"},
      {".pptx", 10, "Präsentation"},
      {".pot", 10, ""},
      {".potx", 10, ""},
      {".fsr", 11, "Trisolet-Datei"},
      {".gxt", 12, "GEONExT-Datei"},
      {".notebook", 16, "SMART-Notebokk-Datei"},
      {".ggb", 17, "GeoGebra-Datei"},
      {".geo", 18, "EUKLID DynaGeo-Datei"},
      {".thmx", 19, "MS Office Theme"},
      {".dotx", 20, "MS Word Template"},
      {".???", 15, "Internet-Link"},
  };
  return kTable;
}

namespace {

void sortCaseless(std::vector<std::string>& list) {
  // The stable sort keeps table order among entries that differ only in case.
  std::stable_sort(list.begin(), list.end(),
                   [](const std::string& a, const std::string& b) { return sys::compareCaseless(a, b) < 0; });
}

}  // namespace

std::vector<std::string> TKnownExtensions::getExtensionList() {
  std::vector<std::string> list;
  for (const auto& row : table()) list.push_back(row.extension);
  sortCaseless(list);
  return list;
}

std::vector<std::string> TKnownExtensions::getFullList() {
  std::vector<std::string> list;
  for (const auto& row : table()) list.push_back(row.extension + " | " + row.description);
  sortCaseless(list);
  return list;
}

int TKnownExtensions::getIconIndex(std::string_view extension) {
  // Returning here also protects the front() call below, which must not run on an empty string.
  if (extension.empty()) return -1;
  std::string ext = sys::toLower(extension);
  // For example, "PDF" becomes ".pdf" and finds icon 6.
  if (ext.front() != '.') ext.insert(ext.begin(), '.');
  for (const auto& row : table()) {
    if (row.extension == ext) return row.icon;
  }
  return -1;
}

}  // namespace catalog
