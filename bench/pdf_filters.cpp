// Flate decoding speed of the engine beside raw zlib inflate on the same
// data, in one run: the Flate streams of every PDF file under a folder.
//
//   pdf_filters [--rounds N] [FOLDER]
//
// FOLDER defaults to $QUENDRAL_CORPUS_DIR. Streams are found by a plain byte
// scan (no object model): a dictionary naming /FlateDecode and no other
// filter, directly before "stream"; the data runs up to "endstream".
// The raw zlib side inflates into a buffer already large enough for the
// whole output, so it is the lower bound. Prints both times and the ratio
// ours / raw (goal: within 1.1).
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/core/filters/pdf_filters.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string ReadFile(const std::filesystem::path& Path) {
  std::ifstream in(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The dictionary that ends right before Pos ("stream"), found by matching
// "<<" and ">>" backwards; empty when there is none.
std::string_view DictionaryBefore(std::string_view File, std::size_t Pos) {
  std::size_t end = Pos;
  while (end > 0 && std::strchr(" \t\r\n", File[end - 1])) --end;
  if (end < 2 || File.substr(end - 2, 2) != ">>") return {};
  int depth = 0;
  for (std::size_t i = end; i >= 2; --i) {
    const std::string_view two = File.substr(i - 2, 2);
    if (two == ">>") {
      ++depth;
      --i;
    } else if (two == "<<") {
      if (--depth == 0) return File.substr(i - 2, end - (i - 2));
      --i;
    }
    if (end - i > 4096) break;
  }
  return {};
}

bool OnlyFlate(std::string_view Dict) {
  if (Dict.find("/FlateDecode") == std::string_view::npos) return false;
  for (const char* other : {"/LZWDecode", "/ASCII85Decode", "/ASCIIHexDecode", "/RunLengthDecode", "/DCTDecode",
                            "/Crypt", "/JPXDecode", "/CCITTFaxDecode", "/JBIG2Decode", "/A85", "/AHx", "/Fl ",
                            "/Predictor"}) {
    if (Dict.find(other) != std::string_view::npos) return false;
  }
  return true;
}

void CollectStreams(std::string_view File, std::vector<std::string>& Streams) {
  if (File.find("/Encrypt") != std::string_view::npos) return;
  std::size_t pos = 0;
  while ((pos = File.find("stream", pos)) != std::string_view::npos) {
    const std::size_t keyword = pos;
    pos += 6;
    if (keyword >= 3 && File.substr(keyword - 3, 3) == "end") continue;
    if (!OnlyFlate(DictionaryBefore(File, keyword))) continue;
    std::size_t start = pos;
    if (start < File.size() && File[start] == '\r') ++start;
    if (start < File.size() && File[start] == '\n') ++start;
    const std::size_t end = File.find("endstream", start);
    if (end == std::string_view::npos) break;
    Streams.emplace_back(File.substr(start, end - start));
    pos = end + 9;
  }
}

// Inflates Data into Out (already big enough); returns the bytes produced.
std::size_t RawInflate(const std::string& Data, std::vector<unsigned char>& Out) {
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) return 0;
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Data.data()));
  zs.avail_in = static_cast<uInt>(Data.size());
  zs.next_out = Out.data();
  zs.avail_out = static_cast<uInt>(Out.size());
  inflate(&zs, Z_FINISH);
  const std::size_t produced = Out.size() - zs.avail_out;
  inflateEnd(&zs);
  return produced;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 5;
  std::string folder;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else {
      folder = argv[i];
    }
  }
  if (folder.empty()) {
    const char* env = std::getenv("QUENDRAL_CORPUS_DIR");
    if (env) folder = env;
  }
  if (folder.empty() || !std::filesystem::is_directory(folder)) {
    std::fprintf(stderr, "usage: pdf_filters [--rounds N] FOLDER (or set QUENDRAL_CORPUS_DIR)\n");
    return 2;
  }

  std::vector<std::string> streams;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file(ec) || it->path().extension() != ".pdf") continue;
    CollectStreams(ReadFile(it->path()), streams);
  }

  // Keep the streams that inflate cleanly, so both sides do the same work.
  std::vector<std::string> clean;
  std::size_t compressed = 0, decoded = 0, largest = 0;
  for (auto& s : streams) {
    pdf::TPDFFilterStatus status;
    const std::size_t size = pdf::FlateDecode(s, &status).size();
    if (status.Truncated || status.CapExceeded || size == 0) continue;
    compressed += s.size();
    decoded += size;
    largest = std::max(largest, size);
    clean.push_back(std::move(s));
  }
  std::printf("%zu Flate streams (%zu usable): %.1f MB compressed, %.1f MB decoded\n", streams.size(),
              clean.size(), compressed / 1e6, decoded / 1e6);
  if (clean.empty()) return 0;

  std::vector<unsigned char> buffer(largest);
  double oursBest = 1e30, rawBest = 1e30;
  std::size_t check = 0;
  for (int r = 0; r < rounds; ++r) {
    auto start = Clock::now();
    for (const auto& s : clean) check += pdf::FlateDecode(s).size();
    oursBest = std::min(oursBest, std::chrono::duration<double>(Clock::now() - start).count());
    start = Clock::now();
    for (const auto& s : clean) check -= RawInflate(s, buffer);
    rawBest = std::min(rawBest, std::chrono::duration<double>(Clock::now() - start).count());
  }
  std::printf("FlateDecode %9.2f ms  %8.1f MB/s\n", oursBest * 1e3, decoded / oursBest / 1e6);
  std::printf("raw inflate %9.2f ms  %8.1f MB/s\n", rawBest * 1e3, decoded / rawBest / 1e6);
  std::printf("ratio ours / raw %.3f (goal <= 1.1)%s\n", oursBest / rawBest,
              check == 0 ? "" : "  [outputs differ in size]");
  return 0;
}
