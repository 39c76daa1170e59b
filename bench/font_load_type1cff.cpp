// font_load_type1cff: loads the URW base-35 fonts as Type 1 programs and as
// OpenType-CFF programs with the engine's decoder and with FreeType, in two
// measures each: loading the program alone, and loading it and producing
// the unhinted outline of every glyph. Prints the times and their ratios.
// Loading alone is short, so each of its rounds loads every font several
// times and the time of one pass is shown.
//
//   font_load_type1cff [ROUNDS]    (default 5)
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "pdf/core/base/pdf_byte_stream.h"
#include "pdf/fonts/type1_decoder.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

struct FontFile {
  std::string Data;  // the file as installed
  std::string Pfb;   // Type 1: the same program as PFB segments (what a PDF's FontFile holds, split)
};

std::vector<FontFile> Load(const fs::path& Dir, const std::string& Extension) {
  std::vector<fs::path> paths;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(Dir, ec))
    if (entry.path().extension() == Extension) paths.push_back(entry.path());
  std::sort(paths.begin(), paths.end());
  std::vector<FontFile> fonts;
  for (const auto& path : paths) {
    std::ifstream in(path, std::ios::binary);
    FontFile f{std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), {}};
    if (Extension == ".t1") {
      size_t clear = f.Data.find("eexec");
      clear = clear == std::string::npos ? f.Data.size() : clear + 6;
      const auto segment = [&](int Type, std::string_view Bytes) {
        f.Pfb += '\x80';
        f.Pfb += static_cast<char>(Type);
        const auto n = static_cast<uint32_t>(Bytes.size());
        for (int k = 0; k < 4; ++k) f.Pfb += static_cast<char>((n >> (8 * k)) & 0xFF);
        f.Pfb += Bytes;
      };
      segment(1, std::string_view(f.Data).substr(0, clear));
      segment(2, std::string_view(f.Data).substr(clear));
      f.Pfb += "\x80\x03";
    }
    fonts.push_back(std::move(f));
  }
  return fonts;
}

// The engine: load, and with Outlines every glyph's shape. Returns a checksum.
// The OpenType fonts are read from memory streams made once beforehand, as
// FreeType reads them from memory.
double Engine(const std::vector<FontFile>& Fonts, std::vector<std::unique_ptr<pdf::TMemoryStream>>& Streams, bool Type1,
              bool Outlines) {
  double sum = 0;
  for (size_t i = 0; i < Fonts.size(); ++i) {
    const FontFile& f = Fonts[i];
    pdf::TPDFType1Decoder decoder;
    if (Type1) {
      decoder.LoadPFBFromString(f.Pfb);
      decoder.DecodeFontDict();
      decoder.DecodeEncryptedPortion();
    } else {
      Streams[i]->SetPosition(0);
      decoder.LoadCFFFromStream(*Streams[i]);
    }
    sum += decoder.CharStringCount();
    if (!Outlines) continue;
    for (int k = 0; k < decoder.CharStringCount(); ++k) {
      bool found = false;
      sum += decoder.GlyphShape(decoder.GetCharStringName(k), found).CommandCount();
    }
  }
  return sum;
}

double FreeType(FT_Library Library, const std::vector<FontFile>& Fonts, bool Outlines) {
  double sum = 0;
  for (const FontFile& f : Fonts) {
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(Library, reinterpret_cast<const FT_Byte*>(f.Data.data()), static_cast<FT_Long>(f.Data.size()),
                           0, &face) != 0)
      continue;
    sum += face->num_glyphs;
    if (Outlines) {
      for (FT_Long k = 0; k < face->num_glyphs; ++k) {
        if (FT_Load_Glyph(face, static_cast<FT_UInt>(k), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0)
          sum += face->glyph->outline.n_points;
      }
    }
    FT_Done_Face(face);
  }
  return sum;
}

// The best time of one pass over Rounds rounds of Passes passes each.
template <class F>
double Best(int Rounds, int Passes, F&& Run, double& Checksum) {
  double best = 1e9;
  for (int r = 0; r < Rounds; ++r) {
    const auto start = Clock::now();
    for (int p = 0; p < Passes; ++p) Checksum = Run();
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count() / Passes);
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const auto type1 = Load("/usr/share/fonts/type1/urw-base35", ".t1");
  const auto cff = Load("/usr/share/fonts/opentype/urw-base35", ".otf");
  if (type1.empty() || cff.empty()) {
    std::fprintf(stderr, "the URW base-35 fonts (fonts-urw-base35) are not installed\n");
    return 1;
  }
  FT_Library library = nullptr;
  FT_Init_FreeType(&library);
  std::printf("fonts: %zu Type 1, %zu OpenType-CFF; best of %d rounds\n", type1.size(), cff.size(), rounds);
  std::printf("%-28s %12s %12s %8s\n", "", "engine (ms)", "FreeType", "ratio");
  for (const bool outlines : {false, true}) {
    for (const bool isType1 : {true, false}) {
      const auto& fonts = isType1 ? type1 : cff;
      std::vector<std::unique_ptr<pdf::TMemoryStream>> streams;
      for (const FontFile& f : fonts) streams.push_back(std::make_unique<pdf::TMemoryStream>(f.Data));
      double a = 0, b = 0;
      const int passes = outlines || isType1 ? 1 : 20;
      const double own = Best(rounds, passes, [&] { return Engine(fonts, streams, isType1, outlines); }, a);
      const double peer = Best(rounds, passes, [&] { return FreeType(library, fonts, outlines); }, b);
      char label[64];
      std::snprintf(label, sizeof label, "%s, %s", isType1 ? "Type 1" : "OpenType-CFF",
                    outlines ? "load + all outlines" : "load");
      std::printf("%-28s %12.2f %12.2f %8.2f   (checksums %.0f / %.0f)\n", label, own * 1e3, peer * 1e3,
                  peer > 0 ? own / peer : 0.0, a, b);
    }
  }
  FT_Done_FreeType(library);
  return 0;
}
