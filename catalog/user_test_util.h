// Helpers of the user-data tests: a temporary folder that is removed again,
// and small file helpers.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

namespace catalog::testing {

class UserTempFolder {
 public:
  UserTempFolder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "quendral-user-XXXXXX").string();
    if (::mkdtemp(tmpl.data())) fPath = tmpl;
  }
  ~UserTempFolder() {
    std::error_code ec;
    if (!fPath.empty()) std::filesystem::remove_all(fPath, ec);
  }
  UserTempFolder(const UserTempFolder&) = delete;
  UserTempFolder& operator=(const UserTempFolder&) = delete;

  // The folder with a trailing "/", or a path below it.
  std::string path() const { return fPath + "/"; }
  std::string path(std::string_view relative) const { return fPath + "/" + std::string(relative); }

  // Writes a file below the folder, creating its parent folders.
  std::string write(std::string_view relative, std::string_view content) const {
    const std::filesystem::path p = path(relative);
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    return p.string();
  }
  std::string mkdir(std::string_view relative) const {
    std::filesystem::create_directories(path(relative));
    return path(relative) + "/";
  }

 private:
  std::string fPath;
};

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

}  // namespace catalog::testing

#include <signal.h>
#include <sys/resource.h>

namespace catalog::testing {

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
