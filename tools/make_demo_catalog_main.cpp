// make-demo-catalog DIR: writes the demo catalog and its robustness variant
// into DIR (see tools/demo/demo_catalog.h for the layout) and marks the
// finished folder with DIR/.complete.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/demo/demo_catalog.h"

int main(int argc, char** argv) {
  if (argc != 2 || argv[1][0] == '-') {
    std::fprintf(stderr, "usage: make-demo-catalog DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  std::error_code ec;
  std::filesystem::remove(std::filesystem::path(dir) / ".complete", ec);
  std::string error;
  if (!demo::writeDemoCatalog(dir, &error) || !demo::writeRobustCatalog(dir, &error)) {
    std::fprintf(stderr, "make-demo-catalog: %s\n", error.c_str());
    return 1;
  }
  std::ofstream(std::filesystem::path(dir) / ".complete") << "demo catalog\n";
  std::printf("make-demo-catalog: demo catalog written to %s\n", dir.c_str());
  return 0;
}
