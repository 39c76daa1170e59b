// Helpers of the catalog tests: a temporary folder that is removed again,
// writing small files into it and reading them back.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace catalog::testing {

class TempFolder {
 public:
  TempFolder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "quendral-catalog-XXXXXX").string();
    if (::mkdtemp(tmpl.data())) fPath = tmpl;
  }
  ~TempFolder() {
    std::error_code ec;
    if (!fPath.empty()) std::filesystem::remove_all(fPath, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The folder with a trailing "/".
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

}  // namespace catalog::testing
