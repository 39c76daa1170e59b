// The folders that the catalog asks the system for, mapped onto the XDG base
// directories of Linux:
//
//   AppData          $XDG_DATA_HOME, else $HOME/.local/share/
//   Personal         XDG_DOCUMENTS_DIR of $XDG_CONFIG_HOME/user-dirs.dirs,
//                    else $HOME/Documents/ when it exists, else $HOME/
//   CommonDocuments  the first entry of $XDG_DATA_DIRS, else /usr/local/share/
//   LocalAppData     $XDG_CACHE_HOME, else $HOME/.cache/
//   ProgramFiles     /opt/
//   CommonFiles      /opt/Common Files/
//   ExeFolder        the folder of the running program
//
// Every folder ends with "/". XDG variables that are empty or not absolute
// are ignored, as the XDG rules ask. The provider is an object so that tests
// and callers can inject their own environment or a fixed table.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace catalog::sys {

enum class SpecialFolder { AppData, Personal, CommonDocuments, LocalAppData, ProgramFiles, CommonFiles, ExeFolder };

// A short English name of each folder ("appdata", "personal", ...).
const char* specialFolderName(SpecialFolder folder);

class SpecialFolders {
 public:
  virtual ~SpecialFolders() = default;
  // The folder with a trailing "/"; "/" when it cannot be determined.
  virtual std::string folder(SpecialFolder which) const = 0;
};

// Reads the environment through a lookup function (the process environment
// by default) and the file system.
class XdgSpecialFolders : public SpecialFolders {
 public:
  using EnvLookup = std::function<std::optional<std::string>(const std::string& name)>;
  XdgSpecialFolders();
  explicit XdgSpecialFolders(EnvLookup env, std::string exeFolder = {});
  std::string folder(SpecialFolder which) const override;

 private:
  std::string home() const;
  std::string xdg(const std::string& name, const std::string& fallback) const;
  std::string documents() const;
  EnvLookup fEnv;
  std::string fExeFolder;
};

// A fixed table; folders missing from it give "/".
class FixedSpecialFolders : public SpecialFolders {
 public:
  explicit FixedSpecialFolders(std::map<SpecialFolder, std::string> table);
  std::string folder(SpecialFolder which) const override;

 private:
  std::map<SpecialFolder, std::string> fTable;
};

// The folder of the running program with a trailing "/".
std::string executableFolder();

}  // namespace catalog::sys
