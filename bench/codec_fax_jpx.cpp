// The fax decoder beside libtiff and the JPEG 2000 bitmap beside OpenJPEG
// alone, in one run; prints each time and the ratio (ours / theirs, lower is
// better).
//
// Fax: a 300 ppi A4 page (a text page of the corpus rendered 1-bit by
// pdftoppm, or a made-up page when that is not possible), coded Group 4 by
// libtiff; our decoder on the strip against libtiff decoding the TIFF from
// memory.
// JPEG 2000: every JPXDecode image of the corpus; our bitmap (decode and
// mapping onto pixels) against OpenJPEG's decode alone with the same
// settings, and against the opj_decompress command (which also writes a PNM
// file) once per image.
//
//   codec_fax_jpx [CORPUS_DIR]

#include <openjpeg.h>
#include <tiffio.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pdf/core/objects/pdf_document.h"
#include "pdf/core/objects/pdf_objects.h"
#include "pdf/images/ccitt/ccitt_decoder.h"
#include "pdf/images/ccitt/ccitt_test_util.h"
#include "pdf/images/jpx/jpeg2000_bitmap.h"

#ifndef QUENDRAL_CORPUS_DIR
#define QUENDRAL_CORPUS_DIR ""
#endif

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Best times of Runs calls of each, the two taking turns so that a busy
// machine slows both alike.
template <typename F, typename G>
std::pair<double, double> BestOfBoth(int Runs, F&& f, G&& g) {
  double bestF = 1e30, bestG = 1e30;
  for (int i = 0; i < Runs; ++i) {
    auto t0 = Clock::now();
    f();
    bestF = std::min(bestF, Seconds(t0, Clock::now()));
    t0 = Clock::now();
    g();
    bestG = std::min(bestG, Seconds(t0, Clock::now()));
  }
  return {bestF, bestG};
}

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A 1-bit page of the corpus at 300 ppi through pdftoppm, as rows with
// 1 = black; empty when pdftoppm or the file is missing.
pdf::testing::TBilevel RenderedPage(const std::string& corpus) {
  // Page 1 of one fixed corpus file; the scale flags force 2480 x 3508 pixels, which is A4 (8.27 x
  // 11.69 in) at 300 ppi.
  const fs::path pdf = fs::path(corpus) / "real" / "026-latex-multicolumn_multicolumn.pdf";
  pdf::testing::ScratchFolder dir("pdftoppm", "quendral-bench-fax");
  // Without the tool or the file, the empty result makes BenchFax fall back to a made-up page.
  if (!dir.available() || !fs::exists(pdf)) return {};
  const std::string cmd = "pdftoppm -mono -r 300 -f 1 -l 1 -scale-to-x 2480 -scale-to-y 3508 '" + pdf.string() +
                          "' '" + dir.path("page").string() + "' >/dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) return {};
  // pdftoppm adds its own page suffix to the output name, so the file is found by its .pbm
  // extension, and the first one found is used.
  for (const auto& e : fs::directory_iterator(dir.dir())) {
    if (e.path().extension() != ".pbm") continue;
    const std::string pbm = ReadFile(e.path());
    int w = 0, h = 0, n = 0;
    // %n records how many bytes the "P4 width height" header used. The +1 below skips the single
    // whitespace byte that comes before the packed rows.
    if (std::sscanf(pbm.c_str(), "P4 %d %d%n", &w, &h, &n) != 2 || w <= 0 || h <= 0) return {};
    pdf::testing::TBilevel img(w, h);
    // The rows are copied byte for byte, so Bits must use the same packed layout as P4 (MSB first,
    // 1 = black). For 2480 pixels that is 310 bytes per row.
    const size_t at = size_t(n) + 1;
    // A file shorter than the header plus the pixel bytes gives an empty page instead of a partial
    // one.
    if (pbm.size() < at + img.Bits.size()) return {};
    std::copy(pbm.begin() + long(at), pbm.begin() + long(at + img.Bits.size()), img.Bits.begin());
    return img;
  }
  return {};
}

void BenchFax(const std::string& corpus) {
  pdf::testing::TBilevel page = RenderedPage(corpus);
  const char* source = "corpus text page";
  // The made-up page has the same A4 300 ppi size, so the two sources give comparable times.
  if (page.Width == 0) {
    page = pdf::testing::ScannedImage(2480, 3508, 1);
    source = "made-up page";
  }
  const std::string tiff = pdf::testing::WriteTiff(page, COMPRESSION_CCITTFAX4);
  // Our decoder gets only the bare Group 4 strip, while libtiff reads the whole TIFF and pays for
  // parsing its header too.
  const std::vector<uint8_t> strip = pdf::testing::RawStrip(tiff);

  std::vector<uint8_t> ours;
  bool ok = true;
  std::vector<uint8_t> theirs(page.Bits.size());
  const auto [tOurs, tLibtiff] = BestOfBoth(
      25,
      [&] {
        ours.assign(ours.size(), 0);
        // The decoder is built inside each timed run, so its setup cost counts, just as libtiff's
        // open does in the other lambda.
        pdf::TZJQCCITTDecoder decoder(page.Width, page.Height, 1, false, false);
        // Written as "&& ok" so that a failure in any one run stays recorded.
        ok = decoder.DecodeT6(ours, strip) && ok;
      },
      [&] {
        pdf::testing::TMemoryTiff file{tiff, 0};
        TIFF* t = pdf::testing::OpenMemoryTiff(file, "r");
        // TIFFReadEncodedStrip writes at most theirs.size() bytes. A negative return or a failed
        // open marks the comparison as failed.
        if (!t || TIFFReadEncodedStrip(t, 0, theirs.data(), tmsize_t(theirs.size())) < 0) ok = false;
        if (t) TIFFClose(t);
      });
  // Only the output of the last run is compared with the source bits. A mismatch is printed next
  // to the times and does not suppress them.
  ok = ok && ours == page.Bits && theirs == page.Bits;
  std::printf("fax G4 %dx%d (%s, %zu bytes): ours %.2f ms, libtiff %.2f ms, ratio %.2f%s\n", page.Width,
              page.Height, source, strip.size(), tOurs * 1e3, tLibtiff * 1e3, tOurs / tLibtiff,
              ok ? "" : "  (MISMATCH)");
}

// The raw data of every stream whose only filter is JPXDecode.
std::vector<std::pair<std::string, std::string>> CorpusJpx(const std::string& corpus) {
  std::vector<std::pair<std::string, std::string>> images;
  std::error_code ec;
  std::vector<fs::path> files;
  // An error_code is used instead of exceptions, so a missing or unreadable corpus simply ends the
  // walk with no files.
  for (auto it = fs::recursive_directory_iterator(corpus, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    if (it->is_regular_file() && it->path().extension() == ".pdf") files.push_back(it->path());
  // Sorted so that the images are listed in the same order on every run.
  std::sort(files.begin(), files.end());
  for (const auto& f : files) {
    const std::string bytes = ReadFile(f);
    // A byte search for the filter name skips whole files before the more costly full parse.
    if (bytes.find("JPXDecode") == std::string::npos) continue;
    pdf::TPDFDocument doc;
    if (doc.LoadFromBytes(bytes, u"") != pdf::TZJQLoadResult::lrOkay) continue;
    for (const auto& entry : doc.XRefTable()) {
      if (!entry.InUse) continue;
      pdf::TPDFObject* obj = doc.LookupObject(entry.ObjNum, entry.GenNum);
      if (!obj || obj->SpyType() != pdf::kSpyStream) continue;
      auto* stream = static_cast<pdf::TPDFStream*>(obj);
      // Each image is labelled with its file name and object number, for example "a.pdf 12".
      if (stream->Dictionary() && stream->Dictionary()->StringValue("Filter") == "JPXDecode")
        images.emplace_back(f.filename().string() + " " + std::to_string(entry.ObjNum), stream->Stream());
    }
  }
  return images;
}

// user points to a pair of the data and a read cursor. At the end it returns (OPJ_SIZE_T)-1, which
// OpenJPEG treats as end of stream.
OPJ_SIZE_T Read(void* buf, OPJ_SIZE_T n, void* user) {
  auto* s = static_cast<std::pair<const std::string*, size_t>*>(user);
  if (s->second >= s->first->size()) return OPJ_SIZE_T(-1);
  const size_t k = std::min(n, s->first->size() - s->second);
  std::copy_n(s->first->data() + s->second, k, static_cast<char*>(buf));
  s->second += k;
  return k;
}
OPJ_OFF_T Skip(OPJ_OFF_T n, void* user) {
  auto* s = static_cast<std::pair<const std::string*, size_t>*>(user);
  // The cursor is clamped to [0, size], yet the full n is reported as skipped.
  s->second = size_t(std::clamp<OPJ_OFF_T>(OPJ_OFF_T(s->second) + n, 0, OPJ_OFF_T(s->first->size())));
  return n;
}
OPJ_BOOL Seek(OPJ_OFF_T n, void* user) {
  // The position is stored without a check. A position past the end makes the next Read report end
  // of stream.
  static_cast<std::pair<const std::string*, size_t>*>(user)->second = size_t(n);
  return OPJ_TRUE;
}
void Quiet(const char*, void*) {}

// OpenJPEG alone: the decode the bitmap runs, without the pixel mapping.
bool OpenJpegDecode(const std::string& data) {
  // A JP2 file starts with a signature box whose type "jP  " begins at byte 4. Anything else is
  // decoded as a raw J2K codestream.
  const bool jp2 = data.size() > 4 && data[4] == 'j';
  opj_codec_t* codec = opj_create_decompress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
  opj_set_error_handler(codec, Quiet, nullptr);
  opj_set_warning_handler(codec, Quiet, nullptr);
  opj_set_info_handler(codec, Quiet, nullptr);
  std::pair<const std::string*, size_t> user{&data, 0};
  opj_stream_t* stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE);
  opj_stream_set_read_function(stream, Read);
  opj_stream_set_skip_function(stream, Skip);
  opj_stream_set_seek_function(stream, Seek);
  opj_stream_set_user_data(stream, &user, nullptr);
  // Tells OpenJPEG the total length, so it knows the stream size without reading to the end.
  opj_stream_set_user_data_length(stream, data.size());
  opj_dparameters_t parameters;
  opj_set_default_decoder_parameters(&parameters);
  opj_setup_decoder(codec, &parameters);
  // Non-strict mode lets OpenJPEG decode what it can from a truncated codestream instead of
  // failing outright.
  opj_decoder_set_strict_mode(codec, OPJ_FALSE);
  opj_image_t* image = nullptr;
  // opj_decode runs only after the header has been read, and opj_end_decompress only after a
  // successful decode.
  bool ok = opj_read_header(stream, codec, &image) && opj_decode(codec, stream, image);
  if (ok) opj_end_decompress(codec, stream);
  opj_image_destroy(image);
  opj_stream_destroy(stream);
  opj_destroy_codec(codec);
  return ok;
}

void BenchJpx(const std::string& corpus) {
  const auto images = CorpusJpx(corpus);
  if (images.empty()) {
    std::printf("jpx: no JPXDecode images found under %s\n", corpus.c_str());
    return;
  }
  // If opj_decompress is not available, the tool times stay 0 and the tool ratio prints as 0.
  pdf::testing::ScratchFolder dir("opj_decompress", "quendral-bench-jpx");
  double totalOurs = 0, totalOpj = 0, totalTool = 0;
  for (const auto& [name, data] : images) {
    const bool jp2 = data.size() > 4 && data[4] == 'j';
    // Streams over 200,000 bytes get 7 runs instead of 25, to keep the run time bounded.
    const int runs = data.size() > 200000 ? 7 : 25;
    std::string note;
    const auto [tOurs, tOpj] = BestOfBoth(
        runs,
        [&] {
          pdf::TJpeg2000Bitmap bmp;
          try {
            bmp.LoadFromBytes({reinterpret_cast<const uint8_t*>(data.data()), data.size()});
            // A failure is noted on the output line, but its time is still added to the totals.
            // note keeps the message of the last run.
            if (bmp.LastDecodeFailed()) note = " (not decodable)";
          } catch (const std::exception& e) {
            note = std::string(" (") + e.what() + ")";
          }
        },
        [&] { OpenJpegDecode(data); });
    double tTool = 0;
    if (dir.available()) {
      // The file extension tells opj_decompress which format to read, so it follows the same
      // byte-4 test.
      dir.Write(jp2 ? "in.jp2" : "in.j2k", data);
      const std::string cmd = "cd '" + dir.dir().string() + "' && opj_decompress -i " + (jp2 ? "in.jp2" : "in.j2k") +
                              " -o out.pnm >/dev/null 2>&1";
      // Timed once per image, including process start and the PNM write. The exit status is
      // ignored.
      const auto t0 = Clock::now();
      (void)std::system(cmd.c_str());
      tTool = Seconds(t0, Clock::now());
    }
    totalOurs += tOurs;
    totalOpj += tOpj;
    totalTool += tTool;
    std::printf("jpx %-28s %8zu bytes: ours %8.2f ms, OpenJPEG %8.2f ms, ratio %.3f; opj_decompress %8.2f ms%s\n",
                name.c_str(), data.size(), tOurs * 1e3, tOpj * 1e3, tOurs / tOpj, tTool * 1e3, note.c_str());
  }
  std::printf("jpx total (%zu images): ours %.2f ms, OpenJPEG alone %.2f ms, ratio %.3f; opj_decompress %.2f ms, "
              "ratio %.3f\n",
              images.size(), totalOurs * 1e3, totalOpj * 1e3, totalOurs / totalOpj, totalTool * 1e3,
              totalTool > 0 ? totalOurs / totalTool : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
  // The corpus comes from the first argument, else the QUENDRAL_CORPUS_DIR environment variable,
  // else the compile-time default.
  std::string corpus = argc > 1 ? argv[1] : "";
  if (corpus.empty()) {
    const char* env = std::getenv("QUENDRAL_CORPUS_DIR");
    corpus = env && *env ? env : QUENDRAL_CORPUS_DIR;
  }
  BenchFax(corpus);
  BenchJpx(corpus);
  return 0;
}
