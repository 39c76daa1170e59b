// Helpers of the user-data tests: a data module on a temporary home,
// checking files with xmllint and making saves fail for real.
#pragma once

#include <signal.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalog/base/catalog_test_util.h"
#include "catalog/base/logger.h"
#include "catalog/sys/special_folders.h"
#include "catalog/user/data_module.h"

namespace catalog::testing {

// True when xmllint is installed and accepts the file as well-formed XML;
// nullopt when xmllint is not installed.
inline std::optional<bool> xmllintAccepts(const std::string& path) {
  if (std::system("command -v xmllint >/dev/null 2>&1") != 0) return std::nullopt;
  return std::system(("xmllint --noout '" + path + "' 2>/dev/null").c_str()) == 0;
}

// The copies of a damaged user file kept beside it ("<name>.damaged-...",
// TDamagedUserFile), in the order the folder lists them.
inline std::vector<std::string> keptCopies(const std::string& file) {
  const std::filesystem::path p(file);
  const std::string prefix = p.filename().string() + ".damaged-";
  std::vector<std::string> copies;
  for (const auto& e : std::filesystem::directory_iterator(p.parent_path())) {
    if (e.path().filename().string().rfind(prefix, 0) == 0) copies.push_back(e.path().string());
  }
  return copies;
}

// True when a message of the log contains text.
inline bool logged(const TLogger& log, const std::string& text) {
  for (const std::string& line : log.logMessages())
    if (line.find(text) != std::string::npos) return true;
  return false;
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

// The special folders of a user whose home is `home`, with no XDG variables
// set, and the program in `programFolder`.
inline std::shared_ptr<sys::XdgSpecialFolders> homeFolders(const std::string& home,
                                                           const std::string& programFolder) {
  return std::make_shared<sys::XdgSpecialFolders>(
      [home](const std::string& name) -> std::optional<std::string> {
        return name == "HOME" ? std::optional<std::string>(home) : std::nullopt;
      },
      programFolder);
}

class FixedDrives : public TDriveProvider {
 public:
  std::vector<TDriveInfo> drives() const override {
    TDriveInfo disc{"/dev/sr0", "/dev/sr0", "/media/BIO_1/", TQVDriveType::dtCDROM, true, "BIO_1"};
    TDriveInfo fixed{"/", "/dev/sda1", "/", TQVDriveType::dtFIXED, true, ""};
    return {fixed, disc};
  }
};

// A user whose home is a temporary folder, with no XDG variables set, the
// program in /opt/quendral/bin/, the working folder "work" below the
// temporary folder and two fixed drives.
class DataModuleTest : public ::testing::Test {
 protected:
  TdModuleEnvironment environment() {
    TdModuleEnvironment e;
    e.folders = homeFolders(home.path("home"), "/opt/quendral/bin/");
    e.drives = std::make_shared<FixedDrives>();
    e.workingFolder = home.path("work");
    return e;
  }
  std::string userFolder() const { return home.path("home/.local/share/Brakenhold Dadarovevereraza/Quendral 2.0/"); }

  TempFolder home;
};

}  // namespace catalog::testing
