// font_load: parses every installed Liberation and DejaVu TrueType font and
// converts the outline of each of its glyphs into a recorded path, with the
// engine's TrueType parser and rasterizer and with FreeType (face from
// memory, every glyph loaded unscaled and unhinted, outline decomposed into
// a path), in one run; prints both times and their ratio (goal: the engine
// at most 1.5 times FreeType).
//
//   font_load [REPEATS]    (default 5; the best time of each side counts)
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pdf/fonts/truetype_rasterizer.h"

namespace {

using Clock = std::chrono::steady_clock;

std::vector<std::string> FontFiles() {
  std::vector<std::string> files;
  for (const char* dir : {"/usr/share/fonts/truetype/liberation2", "/usr/share/fonts/truetype/liberation",
                          "/usr/share/fonts/truetype/dejavu"}) {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
      if (e.path().extension() == ".ttf") files.push_back(e.path().string());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Path commands as FreeType's decomposition delivers them.
struct Path {
  struct Command {
    char kind;
    double v[6];
  };
  std::vector<Command> commands;
};
int Move(const FT_Vector* to, void* user) {
  static_cast<Path*>(user)->commands.push_back({'M', {double(to->x), double(to->y)}});
  return 0;
}
int Line(const FT_Vector* to, void* user) {
  static_cast<Path*>(user)->commands.push_back({'L', {double(to->x), double(to->y)}});
  return 0;
}
int Conic(const FT_Vector* c, const FT_Vector* to, void* user) {
  static_cast<Path*>(user)->commands.push_back({'Q', {double(c->x), double(c->y), double(to->x), double(to->y)}});
  return 0;
}
int Cubic(const FT_Vector* a, const FT_Vector* b, const FT_Vector* to, void* user) {
  static_cast<Path*>(user)->commands.push_back(
      {'C', {double(a->x), double(a->y), double(b->x), double(b->y), double(to->x), double(to->y)}});
  return 0;
}

// Returns the number of path commands made, so that nothing is optimised away.
size_t RunEngine(const std::vector<std::string>& fonts) {
  size_t commands = 0;
  for (const std::string& data : fonts) {
    pdf::TPDFTrueTypeRasterizer2 rasterizer;
    rasterizer.LoadFromProgram(data);
    for (int32_t g = 0; g < rasterizer.GlyphCount(); ++g) {
      if (const pdf::TPDFGlyphOutline* shape = rasterizer.GlyphShape("GID:" + std::to_string(g))) {
        commands += shape->CommandCount();
      }
    }
  }
  return commands;
}

size_t RunFreeType(const std::vector<std::string>& fonts) {
  size_t commands = 0;
  FT_Library library;
  FT_Init_FreeType(&library);
  const FT_Outline_Funcs funcs{Move, Line, Conic, Cubic, 0, 0};
  for (const std::string& data : fonts) {
    FT_Face face;
    if (FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(data.data()), FT_Long(data.size()), 0, &face)) {
      continue;
    }
    // One recorded path per glyph, kept, as the engine keeps its outlines.
    std::vector<Path> paths(size_t(face->num_glyphs));
    for (FT_Long g = 0; g < face->num_glyphs; ++g) {
      if (FT_Load_Glyph(face, FT_UInt(g), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP)) continue;
      FT_Outline_Decompose(&face->glyph->outline, &funcs, &paths[size_t(g)]);
      commands += paths[size_t(g)].commands.size();
    }
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return commands;
}

template <class F>
double BestSeconds(int repeats, F run, size_t& result) {
  double best = 1e30;
  for (int i = 0; i < repeats; ++i) {
    const auto start = Clock::now();
    result = run();
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  std::vector<std::string> fonts;
  size_t bytes = 0;
  for (const std::string& file : FontFiles()) {
    fonts.push_back(Read(file));
    bytes += fonts.back().size();
  }
  if (fonts.empty()) {
    std::fprintf(stderr, "font_load: no Liberation or DejaVu fonts installed\n");
    return 1;
  }
  size_t engineCommands = 0, freetypeCommands = 0;
  const double freetype = BestSeconds(repeats, [&] { return RunFreeType(fonts); }, freetypeCommands);
  const double engine = BestSeconds(repeats, [&] { return RunEngine(fonts); }, engineCommands);
  std::printf("fonts: %zu files, %.1f MB\n", fonts.size(), bytes / 1e6);
  std::printf("freetype: %.1f ms (%zu path commands)\n", freetype * 1000, freetypeCommands);
  std::printf("engine:   %.1f ms (%zu path commands)\n", engine * 1000, engineCommands);
  std::printf("ratio engine/freetype: %.2f (goal <= 1.50)\n", engine / freetype);
  return 0;
}
