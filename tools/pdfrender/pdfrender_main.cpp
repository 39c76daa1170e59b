// pdfrender FILE DPI OUT [--page N] [--password P] [--time]
//     renders one page (default 1) through the engine's facade, exactly as
//     the program does, and writes it as BMP (the facade's bytes), PPM or
//     PNG by OUT's extension.
// pdfrender FILE DPI OUTDIR --pages A-B [--password P] [--time]
//     renders pages A to B into OUTDIR/page-NNN.bmp.
// --time prints the load, render and save times in milliseconds.
//
// Page numbers are checked against the file before anything is rendered.
// Every page the facade draws as itself is written, whatever the /Count
// says: a page of the page tree, also one whose entry cannot be read, and
// the pages a tree holds under a /Count of 0 (no number, say), which the
// facade draws as it does for the program. A page it would replace by the
// nearest page (0, or above a page count of 1 or more) is reported as
// "pdfrender: FILE: page N does not exist (the file has M pages)", a page
// within the /Count that the tree does not hold as "... (the page tree
// claims M pages but holds fewer)". A range ends at the last page there is.
//
// Exit status: 0 rendered, 1 the load or a render failed, a page does not
// exist or memory ran out (each said in words on stderr), 2 bad usage. A
// content error of a page is reported on stderr; the page is still written.

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/canvas/bitmap.h"
#include "pdf/canvas/gfx/image.h"
#include "pdf/core/base/pdf_byte_stream.h"
#include "pdf/core/base/pdf_number_text.h"
#include "pdf/core/objects/pdf_document.h"
#include "pdf/core/objects/pdf_page_tree.h"
#include "pdf/core/pdf_facade.h"
#include "pdf/core/text/pdf_encoding.h"
#include "pdf/render/page_render_entry.h"
#include "tools/load_failure/load_failure.h"

namespace {

using Clock = std::chrono::steady_clock;

int Usage() {
  std::fprintf(stderr,
               "usage: pdfrender FILE DPI OUT [--page N] [--password P] [--time]\n"
               "       pdfrender FILE DPI OUTDIR --pages A-B [--password P] [--time]\n"
               "OUT ends in .bmp, .ppm or .png\n");
  return 2;
}

double Millis(Clock::time_point from) {
  return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

bool EndsWith(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool WriteFile(const std::string& name, const void* data, size_t size) {
  std::ofstream f(name, std::ios::binary | std::ios::trunc);
  f.write(static_cast<const char*>(data), std::streamsize(size));
  return bool(f);
}

uint32_t Le32(std::string_view b, size_t at) {
  return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
         uint32_t(uint8_t(b[at + 3])) << 24;
}

// The facade's BMP (24 bits, rows bottom-up, as TPDFBMPOutput writes it) as
// a PPM file: rows top-down, red-green-blue, written a block of rows at a
// time. False when the bytes are not such a BMP or the file cannot be
// written.
bool WritePPM(const std::string& name, std::string_view bmp) {
  if (bmp.size() < 54 || bmp[0] != 'B' || bmp[1] != 'M') return false;
  const uint32_t offset = Le32(bmp, 10), width = Le32(bmp, 18), height = Le32(bmp, 22);
  const uint16_t bits = uint16_t(uint8_t(bmp[28]) | uint8_t(bmp[29]) << 8);
  if (bits != 24 || Le32(bmp, 30) != 0 || width == 0 || height == 0 || width > 65535 || height > 65535) return false;
  const size_t stride = (size_t(width) * 3 + 3) & ~size_t(3), row = size_t(width) * 3;
  if (offset > bmp.size() || (bmp.size() - offset) / stride < height) return false;
  std::FILE* f = std::fopen(name.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fprintf(f, "P6\n%u %u\n255\n", width, height) > 0;
  const size_t rowsPerBlock = std::max<size_t>(1, (256u << 10) / row);
  std::vector<uint8_t> block(row * std::min<size_t>(rowsPerBlock, height));
  for (uint32_t y = 0; ok && y < height;) {
    size_t used = 0;
    for (size_t n = 0; n < rowsPerBlock && y < height; ++n, ++y, used += row) {
      const uint8_t* src = reinterpret_cast<const uint8_t*>(bmp.data()) + offset + size_t(height - 1 - y) * stride;
      uint8_t* dst = block.data() + used;
      for (uint32_t x = 0; x < width; ++x, src += 3, dst += 3) {
        dst[0] = src[2];
        dst[1] = src[1];
        dst[2] = src[0];
      }
    }
    ok = std::fwrite(block.data(), 1, used, f) == used;
  }
  return std::fclose(f) == 0 && ok;
}

// Writes the BMP bytes of the facade as the format OUT's extension names.
bool Save(const std::string& out, std::string_view bmp) {
  if (EndsWith(out, ".bmp")) return WriteFile(out, bmp.data(), bmp.size());
  if (EndsWith(out, ".ppm")) return WritePPM(out, bmp);
  pdf::TBitmap bitmap;
  bitmap.LoadFromBytes(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bmp.data()), bmp.size()));
  std::vector<uint8_t> png;
  if (pdf::gfx::Image::FromBitmap(bitmap)->Save(png, pdf::gfx::kPngEncoder) != pdf::TGPStatus::gsOk) return false;
  return WriteFile(out, png.data(), png.size());
}

// Renders one page into out; false when the render or the save failed.
// Running out of memory is passed on (std::bad_alloc).
bool RenderOne(pdf::TZerpaPDF& engine, double dpi, int page, const std::string& out, bool time) {
  pdf::TMemoryStream stream;
  const auto start = Clock::now();
  int32_t result = 0;
  try {
    result = engine.RenderPageToStream(dpi, page, 0, stream);
  } catch (const std::bad_alloc&) {
    throw;  // ends the program with "pdfrender: out of memory"
  } catch (const std::exception& e) {
    std::fprintf(stderr, "page %d: %s\n", page, e.what());
    return false;
  }
  const double render = Millis(start);
  if (!engine.FLastRenderError.empty()) std::fprintf(stderr, "page %d: %s\n", page, engine.FLastRenderError.c_str());
  if (result != 1) return false;
  const auto saveStart = Clock::now();
  bool saved = false;
  try {
    saved = Save(out, stream.Bytes());
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", out.c_str(), e.what());
  }
  if (!saved) std::fprintf(stderr, "%s: cannot be written\n", out.c_str());
  if (time) std::printf("page %d render %.1f ms save %.1f ms\n", page, render, Millis(saveStart));
  return saved;
}

// A page number: the whole of Text as a decimal integer.
bool ParsePage(std::string_view Text, int& Page) {
  const char* end = Text.data() + Text.size();
  const auto [stop, error] = std::from_chars(Text.data(), end, Page);
  return error == std::errc() && stop == end && !Text.empty();
}

// The pages the loaded file's page tree holds (TPDFPageTree::HeldPageCount),
// counted at the first question: one walk over the tree answers for every
// page of a range, where a walk per page took time in the square of the
// pages on a large tree whose /Count is no number.
class THeldPages {
 public:
  explicit THeldPages(pdf::TZerpaPDF& Engine) : FEngine(Engine) {}
  bool Holds(int Page) {
    if (!FCount) {
      pdf::TPDFDocument* doc = FEngine.SelectedDocument();
      FCount = doc && doc->PageTree() ? doc->PageTree()->HeldPageCount() : 0;
    }
    return Page >= 1 && Page <= *FCount;
  }

 private:
  pdf::TZerpaPDF& FEngine;
  std::optional<int64_t> FCount;
};

// Why the facade cannot draw page Page of the loaded file as that page;
// empty when it can. Within the page count it draws the page the page tree
// finds, or an empty page for an entry the tree holds but cannot give (an
// object that cannot be read). Under a page count of 0 it draws the empty
// page for every number: a page the tree holds all the same is written so,
// as the program shows it. Below 1, and above a page count of 1 or more, it
// would draw the nearest page instead.
std::string WhyNotDrawn(pdf::TZerpaPDF& Engine, THeldPages& Held, int Page) {
  const int32_t count = Engine.PageCount();
  const bool inRange = Page >= 1 && (Page <= count || count == 0);
  if (inRange && Page <= count && Engine.SelectPage(Page)) return {};
  if (inRange && Held.Holds(Page)) return {};
  const std::string pages = std::to_string(count) + (count == 1 ? " page" : " pages");
  if (Page >= 1 && Page <= count) return "the page tree claims " + pages + " but holds fewer";
  return "the file has " + pages;
}

// True when the facade draws page Page as that page; otherwise says why
// not on stderr.
bool PageExists(pdf::TZerpaPDF& Engine, THeldPages& Held, const std::string& File, int Page) {
  const std::string why = WhyNotDrawn(Engine, Held, Page);
  if (why.empty()) return true;
  std::fprintf(stderr, "pdfrender: %s: page %d does not exist (%s)\n", File.c_str(), Page, why.c_str());
  return false;
}

int Run(int argc, char** argv) {
  std::vector<std::string> positional;
  std::string password;
  int page = 1, first = 0, last = 0;
  bool time = false, range = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--password" && i + 1 < argc) {
      password = argv[++i];
    } else if (arg == "--page" && i + 1 < argc) {
      if (!ParsePage(argv[++i], page)) return Usage();
    } else if (arg == "--pages" && i + 1 < argc) {
      const std::string_view pages = argv[++i];
      const size_t dash = pages.find('-', 1);
      if (dash == std::string::npos || !ParsePage(pages.substr(0, dash), first) ||
          !ParsePage(pages.substr(dash + 1), last) || last < first)
        return Usage();
      range = true;
    } else if (arg == "--time") {
      time = true;
    } else if (!arg.empty() && arg[0] != '-') {
      positional.push_back(arg);
    } else {
      return Usage();
    }
  }
  if (positional.size() != 3) return Usage();
  const double dpi = pdf::FastStrToFloat(positional[1]);
  const std::string& file = positional[0];
  const std::string& out = positional[2];
  if (!range && !EndsWith(out, ".bmp") && !EndsWith(out, ".ppm") && !EndsWith(out, ".png")) return Usage();

  pdf::RegisterPageRenderer();
  pdf::TVelcaniPDFLibrary1311 engine;
  const auto loadStart = Clock::now();
  if (engine.LoadFromFile(pdf::UTF8ToWide(file), pdf::UTF8ToWide(password)) != 1) {
    std::fprintf(stderr, "%s: load failed, error %d\n", file.c_str(), engine.LastErrorCode());
    tools::ReportLoadFailure("pdfrender", file, engine.LastErrorCode());
    return 1;
  }
  if (time) std::printf("load %.1f ms\n", Millis(loadStart));
  // The facade's render entry draws the nearest page for one the file does
  // not have; a command-line user is told instead.
  THeldPages held(engine);
  if (!range) return PageExists(engine, held, file, page) && RenderOne(engine, dpi, page, out, time) ? 0 : 1;
  if (!PageExists(engine, held, file, first) ||
      (last > engine.PageCount() && !PageExists(engine, held, file, last)))
    return 1;

  std::error_code made;
  std::filesystem::create_directories(out, made);
  bool ok = true;
  for (int p = first; p <= last; ++p) {
    // A /Count beyond the pages that exist ends the range at the first page
    // that cannot be found.
    if (!WhyNotDrawn(engine, held, p).empty()) break;
    char name[32];
    std::snprintf(name, sizeof name, "/page-%03d.bmp", p);
    ok = RenderOne(engine, dpi, p, out + name, time) && ok;
  }
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  return tools::RunReportingOutOfMemory("pdfrender", [&] { return Run(argc, argv); });
}
