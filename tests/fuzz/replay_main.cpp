// Replays files through a fuzz target's entry point, so that every seed and
// every crash file found by a fuzzer stays a regression test under the
// sanitizers of the normal build.
//
//   target --replay [--max-len=N] PATH...
//
// A PATH may be a file or a folder (walked recursively, in name order).
// Folders that do not exist are skipped; when no file is found at all the
// driver exits with 77, which CTest reports as skipped.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

std::vector<std::filesystem::path> CollectFiles(const std::vector<std::string>& roots) {
  std::vector<std::filesystem::path> files;
  for (const auto& root : roots) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(root, ec)) {
      files.emplace_back(root);
      continue;
    }
    if (!std::filesystem::is_directory(root, ec)) continue;
    std::vector<std::filesystem::path> found;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      if (it->is_regular_file(ec)) found.push_back(it->path());
    }
    std::sort(found.begin(), found.end());
    files.insert(files.end(), found.begin(), found.end());
  }
  return files;
}

}  // namespace

int main(int argc, char** argv) {
  size_t max_len = 0;
  std::vector<std::string> roots;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--replay") == 0) continue;
    if (std::strncmp(argv[i], "--max-len=", 10) == 0) {
      max_len = std::strtoull(argv[i] + 10, nullptr, 10);
      continue;
    }
    roots.emplace_back(argv[i]);
  }
  const auto files = CollectFiles(roots);
  if (files.empty()) {
    std::fprintf(stderr, "no seed files found\n");
    return 77;
  }
  for (const auto& path : files) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (max_len != 0 && data.size() > max_len) data.resize(max_len);
    std::fprintf(stderr, "replay %s (%zu bytes)\n", path.c_str(), data.size());
    LLVMFuzzerTestOneInput(data.data(), data.size());
  }
  std::fprintf(stderr, "%zu files replayed\n", files.size());
  return 0;
}
