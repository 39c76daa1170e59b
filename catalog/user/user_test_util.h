// Helpers of the user-data tests: reading files back, checking them with
// xmllint, and making saves fail for real.
#pragma once

#include <signal.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "catalog/model/catalog_test_util.h"

namespace catalog::testing {

inline std::string readFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline bool fileExistsAt(const std::string& path) { return std::filesystem::exists(path); }

// True when xmllint is installed and accepts the file as well-formed XML;
// nullopt when xmllint is not installed.
inline std::optional<bool> xmllintAccepts(const std::string& path) {
  if (std::system("command -v xmllint >/dev/null 2>&1") != 0) return std::nullopt;
  return std::system(("xmllint --noout '" + path + "' 2>/dev/null").c_str()) == 0;
}


// Limits the size of files this process may write while it lives, so that
// a save fails for real (also for root): a write beyond the limit fails with
// EFBIG instead of raising SIGXFSZ.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &fOld);
    fOldHandler = ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = fOld;
    limit.rlim_cur = bytes;
    fActive = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &fOld);
    ::signal(SIGXFSZ, fOldHandler);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  bool active() const { return fActive; }

 private:
  rlimit fOld{};
  sighandler_t fOldHandler{};
  bool fActive = false;
};

}  // namespace catalog::testing
