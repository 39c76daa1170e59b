// gfx-demo OUT.bmp: draws the canvas's fixed test scene into a 24-bit BMP.
#include <cstdio>
#include <exception>

#include "pdf/canvas/demo/gfx_demo_scene.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gfx-demo OUT.bmp\n");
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
