// The JBIG2 decoder beside jbig2dec on the same streams, in one run; prints
// each time and the ratio (ours / theirs, lower is better).
//
// Streams: every JBIG2Decode image of the corpus (with its globals), and a
// 300 ppi A4 page coded as one generic region (template 0, typical
// prediction), the common case of scanned books. The peer is jbig2dec's
// library decoding the same bytes into its page image; without the library
// the jbig2dec tool is timed instead (process start and PBM output included).
//
//   codec_jbig2 [CORPUS_DIR]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "pdf/images/jbig2/jbig2_decoder.h"
#include "pdf/images/jbig2/jbig2_test_encoder.h"
#include "pdf/images/jbig2/jbig2_test_util.h"

#ifdef QUENDRAL_HAVE_LIBJBIG2DEC
#include <cstdint>
extern "C" {
#include <jbig2.h>
}
#endif

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using pdf::testing::TJbig2Stream;

namespace {

template <typename F>
double Best(int Runs, F&& f) {
  double best = 1e30;
  for (int i = 0; i < Runs; ++i) {
    const auto t0 = Clock::now();
    f();
    best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
  }
  return best;
}

std::span<const uint8_t> Bytes(const std::string& s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

// The decoded page as packed rows (empty when there is none).
using TPage = std::vector<uint8_t>;

TPage Ours(const TJbig2Stream& s) {
  pdf::TZJQJBIG2Decoder d;
  TPage page;
  if (!d.LoadFromByteArray(Bytes(s.Data), Bytes(s.Globals))) return page;
  for (int y = 0; y < d.Height(); ++y) page.insert(page.end(), d.PackedScanline(y), d.PackedScanline(y) + d.PackedRowBytes());
  return page;
}

#ifdef QUENDRAL_HAVE_LIBJBIG2DEC
void Quiet(void*, const char*, Jbig2Severity, uint32_t) {}

TPage Theirs(const TJbig2Stream& s) {
  Jbig2GlobalCtx* globals = nullptr;
  if (!s.Globals.empty()) {
    Jbig2Ctx* g = jbig2_ctx_new(nullptr, JBIG2_OPTIONS_EMBEDDED, nullptr, Quiet, nullptr);
    jbig2_data_in(g, reinterpret_cast<const unsigned char*>(s.Globals.data()), s.Globals.size());
    globals = jbig2_make_global_ctx(g);
  }
  Jbig2Ctx* ctx = jbig2_ctx_new(nullptr, JBIG2_OPTIONS_EMBEDDED, globals, Quiet, nullptr);
  jbig2_data_in(ctx, reinterpret_cast<const unsigned char*>(s.Data.data()), s.Data.size());
  jbig2_complete_page(ctx);
  Jbig2Image* page = jbig2_page_out(ctx);
  TPage out;
  if (page) {
    const size_t rowBytes = (page->width + 7) / 8;
    const uint8_t pad = (page->width & 7) ? uint8_t(0xFF00 >> (page->width & 7)) : 0xFF;
    for (uint32_t y = 0; y < page->height; ++y) {
      out.insert(out.end(), page->data + y * page->stride, page->data + y * page->stride + rowBytes);
      out.back() &= pad;
    }
    jbig2_release_page(ctx, page);
  }
  jbig2_ctx_free(ctx);
  if (globals) jbig2_global_ctx_free(globals);
  return out;
}
const char* kPeer = "libjbig2dec";
#else
pdf::testing::ScratchFolder* gDir = nullptr;
TPage Theirs(const TJbig2Stream& s) {
  const auto page = pdf::testing::Jbig2decDecode(*gDir, s.Data, s.Globals);
  return page ? page->Bits : TPage();
}
const char* kPeer = "jbig2dec tool";
#endif

}  // namespace

int main(int argc, char** argv) {
  const std::string corpus = argc > 1 ? argv[1] : QUENDRAL_CORPUS_DIR;
#ifndef QUENDRAL_HAVE_LIBJBIG2DEC
  pdf::testing::ScratchFolder dir("jbig2dec", "quendral-bench-jbig2");
  if (!dir.available()) {
    std::printf("jbig2dec not available\n");
    return 0;
  }
  gDir = &dir;
#endif
  std::vector<TJbig2Stream> streams;
  for (const auto& f : pdf::testing::CorpusJbig2Files())
    for (auto& s : pdf::testing::Jbig2StreamsOf(f)) streams.push_back(std::move(s));
  {
    const pdf::testing::TBilevelPicture page = pdf::testing::PagePicture(2480, 3508, 300);
    pdf::testing::TGenericEncoding e;
    e.TPGDON = true;
    streams.push_back(TJbig2Stream{"300 ppi A4 generic page", pdf::testing::GenericPageStream(page, e), ""});
  }
  std::printf("JBIG2 decoding, ours against %s (best of several runs)\n", kPeer);
  // Totals count only streams both decode to the same page: where the peer
  // fails or gives another page, its time says nothing.
  double totalOurs = 0, totalTheirs = 0, corpusOurs = 0, corpusTheirs = 0;
  size_t agreed = 0;
  for (const TJbig2Stream& s : streams) {
    const int rounds = s.Data.size() > 100000 ? 15 : 30;
    const bool same = Ours(s) == Theirs(s) && !Ours(s).empty();
    // Rounds alternate between the two decoders, so that a change of the
    // machine's load hits both; each keeps its best time.
    double ours = 1e30, theirs = 1e30;
    for (int r = 0; r < rounds; ++r) {
      ours = std::min(ours, Best(1, [&] { Ours(s); }));
      theirs = std::min(theirs, Best(1, [&] { Theirs(s); }));
    }
    std::printf("  %-52s %9.3f ms %9.3f ms  ratio %6.2f%s\n", s.Name.c_str(), ours * 1e3, theirs * 1e3, ours / theirs,
                same ? "" : "  (pages differ: not counted)");
    if (!same) continue;
    totalOurs += ours;
    totalTheirs += theirs;
    if (&s != &streams.back()) corpusOurs += ours, corpusTheirs += theirs, ++agreed;
  }
  std::printf("corpus images with equal pages (%zu of %zu): ours %.3f ms, %s %.3f ms, ratio %.2f\n", agreed,
              streams.size() - 1, corpusOurs * 1e3, kPeer, corpusTheirs * 1e3, corpusOurs / corpusTheirs);
  std::printf("all with equal pages: ours %.3f ms, %s %.3f ms, ratio %.2f\n", totalOurs * 1e3, kPeer,
              totalTheirs * 1e3, totalOurs / totalTheirs);
  return 0;
}
