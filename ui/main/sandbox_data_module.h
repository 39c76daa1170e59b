// The data module for the picture tools and the benchmarks that drive the
// main window: the user's folder lies in a folder of the caller's choosing,
// so no real preferences, bookmarks or drawings are read or touched, and
// the products are looked for in the given scan folders.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace catalog {
class TdModule;
}

namespace ui {

class SandboxDataModule {
 public:
  // `home` stands for the user's home folder. With `systemDataFolders` the
  // folders of XDG_DATA_DIRS are scanned as well, as the program does.
  SandboxDataModule(const std::string& home, std::vector<std::string> scanFolders, bool systemDataFolders = false);
  // Clears catalog::dModule again.
  ~SandboxDataModule();
  SandboxDataModule(const SandboxDataModule&) = delete;
  SandboxDataModule& operator=(const SandboxDataModule&) = delete;

  catalog::TdModule& module() { return *module_; }

 private:
  std::unique_ptr<catalog::TdModule> module_;
};

}  // namespace ui
