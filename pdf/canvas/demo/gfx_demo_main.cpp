// gfx-demo OUT.bmp: draws the canvas's fixed test scene into a 24-bit BMP.
// An argument that starts with "-" is an option, never a file name:
// --help (or -h) prints the usage, any other option is refused.
#include <cstdio>
#include <exception>
#include <string_view>

#include "pdf/canvas/demo/gfx_demo_scene.h"

int main(int argc, char** argv) {
  static const char kUsage[] = "usage: gfx-demo OUT.bmp\n";
  const std::string_view argument = argc == 2 ? argv[1] : "";
  if (argument == "--help" || argument == "-h") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc != 2 || argument.empty() || argument.front() == '-') {
    std::fputs(kUsage, stderr);
    return 2;
  }
  try {
    pdf::demo::DrawDemoScene().SaveToFile(argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "gfx-demo: %s\n", e.what());
    return 1;
  }
  return 0;
}
