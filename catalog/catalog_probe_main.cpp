// catalog-probe: command-line checks of the catalog layer.
//
//   catalog-probe xml FILE   the file's node list, one JSON object per line
//   catalog-probe folders    the special folders, one JSON object per line
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "catalog/sys/special_folders.h"
#include "catalog/xml_node.h"

namespace {

std::string json(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned char>(c));
          out += buf;
        } else {
          out.push_back(c);
        }
    }
  }
  out.push_back('"');
  return out;
}

int usage() {
  std::fprintf(stderr,
               "usage: catalog-probe xml FILE    print the XML file's node list as JSON lines\n"
               "       catalog-probe folders     print the special folders as JSON lines\n");
  // Exit status is 2 for wrong usage, 1 for an unreadable file and 0 on success.
  return 2;
}

int xmlCommand(const char* file) {
  std::string error;
  // When no list comes back, the message placed in error is printed to stderr.
  const auto list = catalog::LoadXMLNodeList(file, &error);
  if (!list) {
    std::fprintf(stderr, "catalog-probe: %s\n", error.c_str());
    return 1;
  }
  for (const auto& node : *list) {
    // One line per node, holding name, content and the attributes as [name, value] pairs in index
    // order.
    std::string line = "{\"name\":" + json(node.Name) + ",\"content\":" + json(node.Content) + ",\"attr\":[";
    for (int i = 0; i < node.attrCount(); ++i) {
      if (i > 0) line += ",";
      line += "[" + json(node.getAttibuteName(i)) + "," + json(node.getAttibuteValue(i)) + "]";
    }
    line += "]}\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
  }
  return 0;
}

int foldersCommand() {
  using catalog::sys::SpecialFolder;
  const catalog::sys::XdgSpecialFolders folders;
  // Seven folders are printed, in this fixed order.
  for (const auto f : {SpecialFolder::AppData, SpecialFolder::Personal, SpecialFolder::CommonDocuments,
                       SpecialFolder::LocalAppData, SpecialFolder::ProgramFiles, SpecialFolder::CommonFiles,
                       SpecialFolder::ExeFolder}) {
    std::printf("{\"folder\":%s,\"path\":%s}\n", json(catalog::sys::specialFolderName(f)).c_str(),
                json(folders.folder(f)).c_str());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Extra arguments are ignored, and "xml" without a file falls through to usage.
  if (argc >= 3 && std::strcmp(argv[1], "xml") == 0) return xmlCommand(argv[2]);
  if (argc >= 2 && std::strcmp(argv[1], "folders") == 0) return foldersCommand();
  return usage();
}
