#include "ui/main/sandbox_data_module.h"

#include <optional>

#include <QByteArray>

#include "catalog/sys/special_folders.h"
#include "catalog/user/data_module.h"

namespace ui {

SandboxDataModule::SandboxDataModule(const std::string& home, std::vector<std::string> scanFolders,
                                     bool systemDataFolders) {
  catalog::TdModuleEnvironment environment;
  environment.folders = std::make_shared<catalog::sys::XdgSpecialFolders>(
      [home, systemDataFolders](const std::string& name) -> std::optional<std::string> {
        if (name == "HOME") return home;
        if (systemDataFolders && name == "XDG_DATA_DIRS") {
          const QByteArray value = qgetenv("XDG_DATA_DIRS");
          if (!value.isEmpty()) return value.toStdString();
        }
        return std::nullopt;
      },
      home + "/bin/");
  environment.workingFolder = home + "/";
  environment.scanFolders = std::move(scanFolders);
  module_ = std::make_unique<catalog::TdModule>(environment);
  catalog::dModule = module_.get();
}

SandboxDataModule::~SandboxDataModule() {
  if (catalog::dModule == module_.get()) catalog::dModule = nullptr;
}

}  // namespace ui
