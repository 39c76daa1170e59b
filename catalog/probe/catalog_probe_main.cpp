// catalog-probe: command-line checks of the catalog layer.
//
//   catalog-probe xml FILE   the file's node list, one JSON object per line
//   catalog-probe folders    the special folders, one JSON object per line
//   catalog-probe scan DIR... [--base DIR]...
//                            the titles found in the scan folders, one JSON
//                            object per line
//   catalog-probe open DIR... --isbn ISBN [--base DIR]...
//                            the title with that ISBN opened, as one JSON object
//   catalog-probe prefs      the current user's preferences, as one JSON object
//   catalog-probe bookmarks  the current user's bookmarks, as one JSON object
//   catalog-probe drives     the drives, as one JSON object
//
// Without --base the base folders are those of an installation:
// the public data folder and the user's data folder, each followed by
// "Brakenhold Dadarovevereraza/", and the vendors' folders below the common
// files folder.
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/probe/catalog_probe.h"
#include "catalog/model/projekt.h"
#include "catalog/sys/paths.h"
#include "catalog/sys/special_folders.h"
#include "catalog/sys/xml_node.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: catalog-probe xml FILE    print the XML file's node list as JSON lines\n"
               "       catalog-probe folders     print the special folders as JSON lines\n"
               "       catalog-probe scan DIR... [--base DIR]...\n"
               "                                 print the titles found in the folders as JSON lines\n"
               "       catalog-probe open DIR... --isbn ISBN [--base DIR]...\n"
               "                                 open the title and print what was read as JSON\n"
               "       catalog-probe prefs       print the current user's preferences as JSON\n"
               "       catalog-probe bookmarks   print the current user's bookmarks as JSON\n"
               "       catalog-probe drives      print the drives as JSON\n");
  return 2;
}

std::vector<std::string> installationBaseFolders() {
  using catalog::sys::SpecialFolder;
  const catalog::sys::XdgSpecialFolders folders;
  const std::string maker = "Brakenhold Dadarovevereraza/";
  const std::string common = catalog::sys::IncludeTrailingSlash(folders.folder(SpecialFolder::CommonFiles));
  std::vector<std::string> bases = {folders.folder(SpecialFolder::CommonDocuments) + maker,
                                    folders.folder(SpecialFolder::AppData) + maker};
  for (const char* vendor : {"maubrecht/", "oderlin/", "halvestrup/", "tramwick/"}) bases.push_back(common + vendor);
  for (auto& b : bases) b = catalog::sys::PathToXMLPath(b);
  return bases;
}

struct CatalogArgs {
  std::vector<std::string> scanDirs;
  std::vector<std::string> baseDirs;
  std::string isbn;
  bool ok = true;
};

CatalogArgs parseCatalogArgs(int argc, char** argv) {
  CatalogArgs args;
  for (int i = 2; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--base" || a == "--isbn") {
      if (i + 1 >= argc) {
        args.ok = false;
        break;
      }
      (a == "--base" ? args.baseDirs.emplace_back() : args.isbn) = argv[++i];
    } else if (a.rfind("--", 0) == 0) {
      args.ok = false;
    } else {
      args.scanDirs.emplace_back(a);
    }
  }
  if (args.scanDirs.empty()) args.ok = false;
  return args;
}

void scanFolders(catalog::TFR2ProjektListe& list, const CatalogArgs& args) {
  for (const auto& dir : args.scanDirs) list.directoriesToScan().push_back(catalog::sys::PathToXMLPath(dir));
  list.basicDirectories() = args.baseDirs.empty() ? installationBaseFolders() : args.baseDirs;
  for (auto& b : list.basicDirectories()) b = catalog::sys::IncludeTrailingSlash(catalog::sys::PathToXMLPath(b));
  list.scanDirectories();
  for (const auto& message : list.scanMessages()) std::fprintf(stderr, "catalog-probe: %s\n", message.c_str());
}

int scanCommand(int argc, char** argv) {
  const CatalogArgs args = parseCatalogArgs(argc, argv);
  if (!args.ok || !args.isbn.empty()) return usage();
  catalog::TFR2ProjektListe list;
  scanFolders(list, args);
  for (const auto& line : catalog::probeScanLines(list)) std::printf("%s\n", line.c_str());
  return 0;
}

int openCommand(int argc, char** argv) {
  const CatalogArgs args = parseCatalogArgs(argc, argv);
  if (!args.ok || args.isbn.empty()) return usage();
  catalog::TFR2ProjektListe list;
  scanFolders(list, args);
  catalog::TLehrwerk* title = catalog::findTitleByISBN(list, args.isbn);
  if (!title) {
    std::fprintf(stderr, "catalog-probe: no title with ISBN %s\n", args.isbn.c_str());
    return 1;
  }
  std::printf("%s\n", catalog::probeOpenJson(*title).c_str());
  return 0;
}

// The data module as the program creates it at start, for the current user
// and working folder.
int userDataCommand(std::string (*describe)(catalog::TdModule&)) {
  catalog::TdModule module;
  std::printf("%s\n", describe(module).c_str());
  return 0;
}

int xmlCommand(const char* file) {
  std::string error;
  const auto list = catalog::LoadXMLNodeList(file, &error);
  if (!list) {
    std::fprintf(stderr, "catalog-probe: %s\n", error.c_str());
    return 1;
  }
  for (const auto& node : *list) {
    std::string line = "{\"name\":" + catalog::jsonString(node.Name) +
                       ",\"content\":" + catalog::jsonString(node.Content) + ",\"attr\":[";
    for (int i = 0; i < node.attrCount(); ++i) {
      if (i > 0) line += ",";
      line += "[" + catalog::jsonString(node.getAttibuteName(i)) + "," +
              catalog::jsonString(node.getAttibuteValue(i)) + "]";
    }
    line += "]}\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
  }
  return 0;
}

int foldersCommand() {
  using catalog::sys::SpecialFolder;
  const catalog::sys::XdgSpecialFolders folders;
  for (const auto f : {SpecialFolder::AppData, SpecialFolder::Personal, SpecialFolder::CommonDocuments,
                       SpecialFolder::LocalAppData, SpecialFolder::ProgramFiles, SpecialFolder::CommonFiles,
                       SpecialFolder::ExeFolder}) {
    std::printf("{\"folder\":%s,\"path\":%s}\n", catalog::jsonString(catalog::sys::specialFolderName(f)).c_str(),
                catalog::jsonString(folders.folder(f)).c_str());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "xml") == 0) return xmlCommand(argv[2]);
  if (argc >= 2 && std::strcmp(argv[1], "folders") == 0) return foldersCommand();
  if (argc >= 2 && std::strcmp(argv[1], "scan") == 0) return scanCommand(argc, argv);
  if (argc >= 2 && std::strcmp(argv[1], "open") == 0) return openCommand(argc, argv);
  if (argc == 2 && std::strcmp(argv[1], "prefs") == 0) return userDataCommand(catalog::probePreferencesJson);
  if (argc == 2 && std::strcmp(argv[1], "bookmarks") == 0) return userDataCommand(catalog::probeBookmarksJson);
  if (argc == 2 && std::strcmp(argv[1], "drives") == 0) return userDataCommand(catalog::probeDrivesJson);
  return usage();
}
