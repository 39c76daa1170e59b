// Thumbnails of a materials grid made from scanned-book-like JPEGs
// (1,500 x 2,100 pixels: paper tone, noise, lines of text, a picture), each
// read from disk and rendered into a 120 x 160 cell with a shadow, on one
// core; printed beside a full decode of the same files. Goal: under 5 ms per
// thumbnail.
//
//   catalog_thumbs [files]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/catalog_bench_util.h"
#include "catalog/sys/jpeg_image.h"
#include "catalog/sys/paths.h"
#include "catalog/threads/thumb_thread.h"

namespace {

catalog::sys::Bitmap24 scannedPage(int w, int h, uint32_t seed) {
  catalog::sys::Bitmap24 b(w, h);
  for (int y = 0; y < h; ++y) {
    uint8_t* row = b.row(y);
    for (int x = 0; x < w; ++x) {
      seed = seed * 1103515245u + 12345u;
      // Paper grain: a little brightness noise, as a scanner at about 180 dpi gives.
      const int noise = static_cast<int>((seed >> 16) & 7) - 4;
      row[3 * x] = static_cast<uint8_t>(226 + noise);
      row[3 * x + 1] = static_cast<uint8_t>(240 + noise);
      row[3 * x + 2] = static_cast<uint8_t>(244 + noise);
    }
  }
  // Lines of "words" and a picture block.
  for (int line = 0; line < 60; ++line) {
    const int y = 150 + line * 30;
    if (y > 700 && y < 1150) continue;
    for (int x = 120; x < w - 120;) {
      seed = seed * 1103515245u + 12345u;
      const int word = 20 + static_cast<int>((seed >> 16) % 90);
      b.fillRect(x, y, std::min(x + word, w - 120), y + 14, 0x202020);
      x += word + 12;
    }
  }
  for (int y = 720; y < 1130; ++y) {
    uint8_t* row = b.row(y);
    for (int x = 200; x < w - 200; ++x) {
      row[3 * x] = static_cast<uint8_t>(x * 255 / w);
      row[3 * x + 1] = static_cast<uint8_t>(y * 255 / h);
      row[3 * x + 2] = static_cast<uint8_t>((x + y) & 255);
    }
  }
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  const int files = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
  bench::TempDir dir;
  std::vector<std::string> names;
  std::size_t bytes = 0;
  for (int i = 0; i < files; ++i) {
    // A handful of different pages, each file a distinct copy on disk.
    static std::vector<std::string> encoded;
    if (encoded.size() < 8) encoded.push_back(catalog::sys::encodeJpeg(scannedPage(1500, 2100, 17 + i), {.quality = 85}));
    names.push_back(dir.path("thumbs/p" + std::to_string(i) + ".jpg"));
    bench::writeFile(names.back(), encoded[static_cast<std::size_t>(i) % encoded.size()]);
    bytes += encoded[static_cast<std::size_t>(i) % encoded.size()].size();
  }
  catalog::TThumbStyle style;
  style.width = 120;
  style.height = 160;
  style.withShadow = true;

  std::size_t check = 0;
  auto t0 = bench::Clock::now();
  for (const auto& name : names) {
    const auto data = catalog::sys::readWholeFile(name);
    const auto cell = catalog::TThumbThread::renderThumbFile(*data, style);
    if (cell) check += static_cast<std::size_t>(cell->width());
  }
  const double thumbs = bench::msSince(t0);

  t0 = bench::Clock::now();
  for (const auto& name : names) {
    const auto data = catalog::sys::readWholeFile(name);
    const auto reduced = catalog::sys::decodeJpeg(*data, {.minWidth = style.width, .minHeight = style.height});
    if (reduced) check += static_cast<std::size_t>(reduced->width());
  }
  const double reducedDecode = bench::msSince(t0);

  t0 = bench::Clock::now();
  for (const auto& name : names) {
    const auto data = catalog::sys::readWholeFile(name);
    const auto full = catalog::sys::decodeJpeg(*data);
    if (full) check += static_cast<std::size_t>(full->width());
  }
  const double decode = bench::msSince(t0);
  std::printf("files: %d JPEGs of 1500x2100, %zu KB on average\n", files, bytes / 1024 / static_cast<std::size_t>(files));
  std::printf("thumbnails into 120x160 cells:  %6.2f ms each  (goal < 5 ms)\n", thumbs / files);
  std::printf("of which the reduced decode:     %6.2f ms each\n", reducedDecode / files);
  std::printf("full decode of the same files:  %6.2f ms each  (checksum %zu)\n", decode / files, check);
  return 0;
}
