/*
 * Converts between the stored path form and the local one, and resolves paths whose letter case
 * differs from the file system. It also reads, writes and creates files and folders.
 * resolveCaseless walks a path one component at a time and looks up each missing component in a
 * cached, sorted listing of its folder. fileExists, directoryExists, listFilesWithSuffix and
 * readWholeFile all go through it, while writeFileAtomic and forceDirectories take the path as
 * given. The listing cache is one process-wide object guarded by a mutex.
 */
#include "catalog/sys/paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "catalog/sys/text.h"

namespace catalog::sys {

// Maps each '|' to ':' and each backslash to '/', leaving other bytes alone, so the length is
// unchanged.
std::string XMLPathToPath(std::string_view stored) {
  std::string out(stored);
  for (char& c : out) {
    if (c == '|') c = ':';
    else if (c == '\\') c = '/';
  }
  return out;
}

std::string PathToXMLPath(std::string_view path) {
  std::string out(path);
  for (char& c : out) {
    if (c == ':') c = '|';
    else if (c == '\\') c = '/';
  }
  return out;
}

std::string IncludeTrailingSlash(std::string_view path) {
  std::string out(path);
  if (!out.empty() && out.back() != '/') out.push_back('/');
  return out;
}

// An empty folder yields name unchanged. Otherwise exactly one slash joins the two, because
// leading slashes of name are stripped: joinPath("/", "usr") gives "/usr" and joinPath("a", "/b")
// gives "a/b".
std::string joinPath(std::string_view folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  std::string out(folder);
  if (out.back() != '/') out.push_back('/');
  while (!name.empty() && name.front() == '/') name.remove_prefix(1);
  out.append(name);
  return out;
}

namespace {

bool pathExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

struct DirCloser {
  void operator()(DIR* d) const { ::closedir(d); }
};

// The names in a folder, sorted, as read at a known state of the folder.
struct FolderListing {
  dev_t device = 0;
  ino_t inode = 0;
  timespec modified{};
  std::shared_ptr<const std::vector<std::string>> names;
};

// Listings of folders looked into for a caseless match, so that a scan that
// misses many names in one large folder reads the folder once. A listing is
// used again only while the folder's identity and modification time are
// unchanged, and only when that time lies a few seconds back: a file system
// with coarse time stamps could otherwise hide an entry made in the same
// tick as the listing.
class ListingCache {
 public:
  static ListingCache& instance() {
    static ListingCache cache;
    return cache;
  }

  std::shared_ptr<const std::vector<std::string>> names(const std::string& folder) {
    // An empty folder means the working directory, so it is listed as ".". A folder that cannot be
    // stat'ed gives an empty listing.
    const std::string key = folder.empty() ? "." : folder;
    struct stat st;
    if (::stat(key.c_str(), &st) != 0) return std::make_shared<const std::vector<std::string>>();
    // A folder modified no more than kSettleSeconds ago is reread on every call and never cached.
    const bool settled = std::time(nullptr) - st.st_mtim.tv_sec > kSettleSeconds;
    if (settled) {
      std::lock_guard lock(fMutex);
      const auto it = fListings.find(key);
      // A hit needs the same device, inode and full modification time, so a replaced or changed
      // folder is reread.
      if (it != fListings.end() && it->second.device == st.st_dev && it->second.inode == st.st_ino &&
          it->second.modified.tv_sec == st.st_mtim.tv_sec && it->second.modified.tv_nsec == st.st_mtim.tv_nsec) {
        return it->second.names;
      }
    }
    FolderListing listing{st.st_dev, st.st_ino, st.st_mtim,
                          std::make_shared<const std::vector<std::string>>(read(key))};
    auto result = listing.names;
    std::lock_guard lock(fMutex);
    if (!settled) {
      fListings.erase(key);
    } else {
      // When kMaxFolders listings are held, the whole map is dropped before one is added; there is
      // no per-entry eviction.
      if (fListings.size() >= kMaxFolders) fListings.clear();
      fListings[key] = std::move(listing);
    }
    return result;
  }

 private:
  static constexpr time_t kSettleSeconds = 2;
  static constexpr std::size_t kMaxFolders = 64;

  // An unreadable folder gives an empty list. '.' and '..' are left out and the rest is sorted in
  // byte order, which is what lets findCaseless return the first match.
  static std::vector<std::string> read(const std::string& folder) {
    std::vector<std::string> names;
    std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
    if (!dir) return names;
    while (const dirent* e = ::readdir(dir.get())) {
      const std::string_view entry(e->d_name);
      if (entry != "." && entry != "..") names.emplace_back(entry);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  std::mutex fMutex;
  std::unordered_map<std::string, FolderListing> fListings;
};

// The entry of folder whose name equals name without regard to case; the
// first in byte order when there are several.
std::optional<std::string> findCaseless(const std::string& folder, std::string_view name) {
  // The shared_ptr keeps the listing alive even if another thread replaces or clears the cache
  // entry meanwhile.
  const auto names = ListingCache::instance().names(folder);
  for (const auto& entry : *names) {
    if (equalsCaseless(entry, name)) return entry;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> resolveCaseless(std::string_view path) {
  if (path.empty()) return std::nullopt;
  std::string normal(path);
  std::replace(normal.begin(), normal.end(), '\\', '/');
  // A path that exists as written is returned at once, with only backslashes turned into slashes,
  // so the folder scan runs only on a miss.
  if (pathExists(normal)) return normal;

  const bool absolute = normal.front() == '/';
  const bool trailing = normal.size() > 1 && normal.back() == '/';
  std::string current = absolute ? "/" : "";
  std::size_t pos = 0;
  while (pos < normal.size()) {
    std::size_t end = normal.find('/', pos);
    if (end == std::string::npos) end = normal.size();
    const std::string_view comp(normal.data() + pos, end - pos);
    pos = end + 1;
    if (comp.empty()) continue;
    std::string candidate = current.empty() ? std::string(comp) : joinPath(current, comp);
    // '.' and '..' pass through unchecked. A component that exists with its given case is kept as
    // is, and doubled slashes are skipped above.
    if (comp == "." || comp == ".." || pathExists(candidate)) {
      current = std::move(candidate);
      continue;
    }
    // Otherwise the folder is scanned. For "Data/Sub" stored on disk as "data/sub", "Data" is
    // looked up in "." and becomes "data", then "Sub" is looked up in "data". A component without
    // a match ends the walk with nothing.
    const auto match = findCaseless(current, comp);
    if (!match) return std::nullopt;
    current = current.empty() ? *match : joinPath(current, *match);
  }
  // The final check catches a path through '.' or '..' that does not exist; a trailing slash of
  // the input is put back.
  if (current.empty() || !pathExists(current)) return std::nullopt;
  if (trailing && current.back() != '/') current.push_back('/');
  return current;
}

bool fileExists(std::string_view path) {
  const auto resolved = resolveCaseless(path);
  if (!resolved) return false;
  struct stat st;
  return ::stat(resolved->c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool directoryExists(std::string_view path) {
  const auto resolved = resolveCaseless(path);
  if (!resolved) return false;
  struct stat st;
  return ::stat(resolved->c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<std::string> listFilesWithSuffix(std::string_view folder, std::string_view suffix) {
  std::vector<std::string> names;
  const auto resolved = resolveCaseless(folder);
  if (!resolved) return names;
  std::unique_ptr<DIR, DirCloser> dir(::opendir(resolved->c_str()));
  if (!dir) return names;
  while (const dirent* e = ::readdir(dir.get())) {
    const std::string_view name(e->d_name);
    // The suffix is compared without regard to case, and an empty suffix matches every name. Only
    // entries that stat as regular files are kept.
    if (name.size() < suffix.size()) continue;
    if (!equalsCaseless(name.substr(name.size() - suffix.size()), suffix)) continue;
    struct stat st;
    const std::string full = joinPath(*resolved, name);
    if (::stat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    names.emplace_back(name);
  }
  // Names are sorted before the folder is prepended, so the paths come out in byte order of name.
  std::sort(names.begin(), names.end());
  std::vector<std::string> paths;
  paths.reserve(names.size());
  for (const auto& n : names) paths.push_back(joinPath(*resolved, n));
  return paths;
}

namespace {

void setError(std::string* error, std::string_view what, const std::string& path, int err) {
  // A null error skips the message; otherwise it reads as what, the quoted path, then strerror's
  // text.
  if (!error) return;
  *error = std::string(what) + " \"" + path + "\": " + std::strerror(err);
}

struct FdCloser {
  int fd;
  ~FdCloser() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

std::optional<std::string> readWholeFile(std::string_view path, std::string* error, std::size_t maxBytes) {
  const auto resolved = resolveCaseless(path);
  if (!resolved) {
    // An unresolvable path is reported as ENOENT against the path as given.
    setError(error, "cannot open", std::string(path), ENOENT);
    return std::nullopt;
  }
  const int fd = ::open(resolved->c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    setError(error, "cannot open", *resolved, errno);
    return std::nullopt;
  }
  FdCloser closer{fd};
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    setError(error, "cannot read", *resolved, errno);
    return std::nullopt;
  }
  if (S_ISDIR(st.st_mode)) {
    setError(error, "cannot read", *resolved, EISDIR);
    return std::nullopt;
  }
  // A size known up front fails early. The read loop checks again, because the file may grow or
  // report no size.
  if (st.st_size > 0 && static_cast<std::size_t>(st.st_size) > maxBytes) {
    setError(error, "too large", *resolved, EFBIG);
    return std::nullopt;
  }
  std::string data;
  data.reserve(st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0);
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      setError(error, "cannot read", *resolved, errno);
      return std::nullopt;
    }
    if (n == 0) break;
    // The limit is checked before appending, so data never exceeds maxBytes: with maxBytes 100 and
    // 90 bytes already held, a 20-byte chunk fails.
    if (data.size() + static_cast<std::size_t>(n) > maxBytes) {
      setError(error, "too large", *resolved, EFBIG);
      return std::nullopt;
    }
    data.append(buf, static_cast<std::size_t>(n));
  }
  return data;
}

bool writeFileAtomic(const std::string& path, std::string_view data, std::string* error) {
  const std::size_t slash = path.rfind('/');
  // The folder is needed to sync the rename: "a/b" gives "a", "/b" gives "/", and "b" gives ".".
  const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  // The temporary file sits beside the target, so rename stays within one file system; mkostemp
  // replaces the six X characters.
  std::string tmp = path + ".tmp-XXXXXX";
  const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) {
    setError(error, "cannot create", tmp, errno);
    return false;
  }
  // Closes and deletes the temporary file and reports the error against its name; the target is
  // left untouched.
  auto fail = [&](std::string_view what, int err) {
    ::close(fd);
    ::unlink(tmp.c_str());
    setError(error, what, tmp, err);
    return false;
  };
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail("cannot write", errno);
    }
    done += static_cast<std::size_t>(n);
  }
  ::fchmod(fd, 0644);
  // The data is synced before the rename, so the rename never exposes a partly written file. After
  // close succeeds below, fd is gone, so fail is no longer used.
  if (::fsync(fd) != 0) return fail("cannot flush", errno);
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(tmp.c_str());
    setError(error, "cannot close", tmp, err);
    return false;
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    const int err = errno;
    ::unlink(tmp.c_str());
    setError(error, "cannot replace", path, err);
    return false;
  }
  // Make the rename itself durable; a failure here loses nothing already written.
  const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

bool forceDirectories(const std::string& path) {
  if (path.empty()) return false;
  std::string current;
  std::size_t pos = 0;
  while (pos <= path.size()) {
    std::size_t end = path.find('/', pos);
    if (end == std::string::npos) end = path.size();
    current = path.substr(0, end);
    pos = end + 1;
    if (current.empty()) continue;
    // Each prefix up to a slash is created in turn: for "/a/b", the empty prefix is skipped, then
    // "/a" and "/a/b" are made. An existing entry is accepted here, and the final stat checks that
    // the path is a directory.
    if (::mkdir(current.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace catalog::sys
