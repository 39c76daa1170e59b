/*
 * Answers where each catalog folder lives on this system. XdgSpecialFolders asks its lookup
 * function for variables on every call and keeps no results, so a lookup whose answers change
 * gives new folders on the next call. home() underlies the per-user folders, xdg() adds a fallback
 * below home, and documents() also reads user-dirs.dirs. FixedSpecialFolders reads only its map.
 */
#include "catalog/sys/special_folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "catalog/sys/paths.h"
#include "catalog/sys/text.h"
#include "catalog/sys/text_file.h"

namespace catalog::sys {

// Values outside the listed enumerators, such as a cast integer, fall through the switch and give
// an empty name.
const char* specialFolderName(SpecialFolder folder) {
  switch (folder) {
    case SpecialFolder::AppData: return "appdata";
    case SpecialFolder::Personal: return "personal";
    case SpecialFolder::CommonDocuments: return "commondocuments";
    case SpecialFolder::LocalAppData: return "localappdata";
    case SpecialFolder::ProgramFiles: return "programfiles";
    case SpecialFolder::CommonFiles: return "commonfiles";
    case SpecialFolder::ExeFolder: return "exefolder";
  }
  return "";
}

// readlink adds no terminating NUL, so the string is built from the returned length n. For
// "/usr/bin/app" the cut after the last slash gives "/usr/bin/"; a failed read or a link with no
// slash gives "/".
std::string executableFolder() {
  std::vector<char> buf(4096);
  const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return "/";
  std::string path(buf.data(), static_cast<std::size_t>(n));
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "/";
  return path.substr(0, slash + 1);
}

namespace {

// A variable that is set but empty comes back as an empty string; the callers below treat it like
// an unset one.
std::optional<std::string> processEnv(const std::string& name) {
  const char* v = std::getenv(name.c_str());
  if (!v) return std::nullopt;
  return std::string(v);
}

bool isDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

XdgSpecialFolders::XdgSpecialFolders() : XdgSpecialFolders(processEnv) {}

XdgSpecialFolders::XdgSpecialFolders(EnvLookup env, std::string exeFolder)
    : fEnv(std::move(env)), fExeFolder(std::move(exeFolder)) {}

// HOME is used only when it is absolute; otherwise the password entry of the real user id, and "/"
// when that lookup fails, including when the 16384-byte buffer is too small.
std::string XdgSpecialFolders::home() const {
  if (auto h = fEnv("HOME"); h && !h->empty() && h->front() == '/') return IncludeTrailingSlash(*h);
  struct passwd pw;
  struct passwd* result = nullptr;
  std::vector<char> buf(16384);
  if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &result) == 0 && result && result->pw_dir &&
      result->pw_dir[0] == '/') {
    return IncludeTrailingSlash(result->pw_dir);
  }
  return "/";
}

// With HOME=/home/u and the variable unset, empty or relative, xdg("XDG_CACHE_HOME", ".cache/")
// gives "/home/u/.cache/"; the fallbacks end in "/", so the result does too.
std::string XdgSpecialFolders::xdg(const std::string& name, const std::string& fallback) const {
  if (auto v = fEnv(name); v && !v->empty() && v->front() == '/') return IncludeTrailingSlash(*v);
  return home() + fallback;
}

// Each trimmed line must start with the key itself, so comments and other keys are skipped. The
// first value that comes out absolute wins; one that does not lets later lines be tried.
std::string XdgSpecialFolders::documents() const {
  const std::string h = home();
  const std::string config = xdg("XDG_CONFIG_HOME", ".config/");
  if (auto text = readTextFile(config + "user-dirs.dirs")) {
    std::string_view rest(*text);
    while (!rest.empty()) {
      const std::size_t nl = rest.find('\n');
      std::string_view line = trimBlanks(rest.substr(0, nl));
      rest = nl == std::string_view::npos ? std::string_view{} : rest.substr(nl + 1);
      constexpr std::string_view kKey = "XDG_DOCUMENTS_DIR=";
      if (line.substr(0, kKey.size()) != kKey) continue;
      std::string_view value = line.substr(kKey.size());
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
      std::string path;
      // home() ends in "/", which is cut before the rest is appended: HOME "/home/u/" and value
      // "$HOME/Docs" give "/home/u/Docs", and HOME "/" gives "/Docs".
      if (value.substr(0, 5) == "$HOME") {
        path = h.substr(0, h.size() - 1) + std::string(value.substr(5));
      } else {
        path = std::string(value);
      }
      if (!path.empty() && path.front() == '/') return IncludeTrailingSlash(path);
    }
  }
  if (isDirectory(h + "Documents")) return h + "Documents/";
  return h;
}

std::string XdgSpecialFolders::folder(SpecialFolder which) const {
  switch (which) {
    case SpecialFolder::AppData: return xdg("XDG_DATA_HOME", ".local/share/");
    case SpecialFolder::Personal: return documents();
    case SpecialFolder::CommonDocuments: {
      // Entries are split at ':' and empty or relative ones are skipped, so "relative:/usr/share"
      // gives "/usr/share/".
      if (auto dirs = fEnv("XDG_DATA_DIRS")) {
        std::string_view rest(*dirs);
        while (!rest.empty()) {
          const std::size_t colon = rest.find(':');
          const std::string_view entry = rest.substr(0, colon);
          rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
          if (!entry.empty() && entry.front() == '/') return IncludeTrailingSlash(entry);
        }
      }
      return "/usr/local/share/";
    }
    case SpecialFolder::LocalAppData: return xdg("XDG_CACHE_HOME", ".cache/");
    case SpecialFolder::ProgramFiles: return "/opt/";
    case SpecialFolder::CommonFiles: return "/opt/Common Files/";
    case SpecialFolder::ExeFolder: return fExeFolder.empty() ? executableFolder() : IncludeTrailingSlash(fExeFolder);
  }
  return "/";
}

FixedSpecialFolders::FixedSpecialFolders(std::map<SpecialFolder, std::string> table) : fTable(std::move(table)) {}

// An entry stored as an empty string is treated as missing.
std::string FixedSpecialFolders::folder(SpecialFolder which) const {
  const auto it = fTable.find(which);
  if (it == fTable.end() || it->second.empty()) return "/";
  return IncludeTrailingSlash(it->second);
}

}  // namespace catalog::sys
