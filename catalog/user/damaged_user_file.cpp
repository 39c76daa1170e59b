/*
 * Keeps a copy of a user file that did not read cleanly before the program overwrites or removes
 * it. TDamagedUserFile records the read problem through noteRead. keepBeforeReplacing then calls
 * keepDamagedFile, which reuses a copy that has the same prefix and the same bytes, or else writes
 * a new timestamped copy. Once a keep succeeds, the problem is cleared, so later writes keep
 * nothing until the next noteRead.
 */
#include "catalog/user/damaged_user_file.h"

#include <cstdio>
#include <ctime>
#include <filesystem>

#include "catalog/base/logger.h"
#include "catalog/sys/paths.h"

namespace catalog {

namespace {

namespace fs = std::filesystem;

// Names tried for a new copy before giving up.
constexpr int kCopyNames = 1000;

// The local time as "yyyymmdd-hhmmss".
std::string timeStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  ::localtime_r(&now, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &tm);
  return text;
}

// A kept copy of the file in its folder that holds these bytes, if any.
std::optional<std::string> copyHolding(const fs::path& file, const std::string& prefix, const std::string& bytes) {
  std::error_code ec;
  // An error while listing the folder ends the search with no match, so a new copy is written.
  for (fs::directory_iterator it(file.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& candidate = it->path();
    // rfind at position 0 tests whether the filename starts with the prefix.
    if (candidate.filename().string().rfind(prefix, 0) != 0) continue;
    std::error_code sizeError;
    // Comparing sizes first avoids reading copies that cannot match.
    if (!it->is_regular_file(sizeError) || it->file_size(sizeError) != bytes.size() || sizeError) continue;
    if (sys::readWholeFile(candidate.string()) == bytes) return candidate.string();
  }
  return std::nullopt;
}

// The message goes to the log and to the standard error output, which
// outlasts the program's log in memory.
void report(TLogger* logger, const std::string& message) {
  if (logger) logger->AddLoggerEntry(TLoggerLevel::llWarningEntry, message);
  std::fprintf(stderr, "%s\n", message.c_str());
}

}  // namespace

TKeptFile keepDamagedFile(const std::string& path) {
  const auto resolved = sys::resolveCaseless(path);
  // A missing file gives the default TKeptFile: ok with an empty copy, meaning nothing to keep.
  if (!resolved || !sys::fileExists(*resolved)) return {};
  TKeptFile kept;
  const auto bytes = sys::readWholeFile(*resolved, &kept.error);
  if (!bytes) {
    kept.ok = false;
    return kept;
  }
  const fs::path file(*resolved);
  const std::string prefix = file.filename().string() + ".damaged-";
  if (auto earlier = copyHolding(file, prefix, *bytes)) {
    kept.copy = std::move(*earlier);
    kept.keptBefore = true;
    return kept;
  }
  // For example, "bookmarks.xml.damaged-<stamp>", then "<stamp>-2", "-3" and so on while the name
  // is taken.
  const std::string stem = (file.parent_path() / (prefix + timeStamp())).string();
  std::string copy = stem;
  std::error_code ec;
  // symlink_status treats a dangling link as a taken name. Suffixes run from 2 to 1000 before the
  // keep fails.
  for (int n = 2; fs::exists(fs::symlink_status(copy, ec)); ++n) {
    if (n > kCopyNames) {
      kept.ok = false;
      kept.error = "no free name for a copy beside " + *resolved;
      return kept;
    }
    copy = stem + "-" + std::to_string(n);
  }
  if (!sys::writeFileAtomic(copy, *bytes, &kept.error)) {
    kept.ok = false;
    return kept;
  }
  kept.copy = std::move(copy);
  return kept;
}

std::string userFileReadProblem(const std::optional<TXMLNodeList>& nodes, std::string_view error,
                                const std::optional<TXmlDamage>& damage, std::string_view root) {
  // The checks come in order: unreadable, then damage, then the wrong root. An empty node list
  // passes the root check.
  if (!nodes) return "it cannot be read: " + std::string(error);
  if (damage) return damage->describe();
  if (!nodes->empty() && nodes->front().Name != root)
    return "its root element is <" + nodes->front().Name + ">, not <" + std::string(root) + ">";
  return {};
}

void TDamagedUserFile::noteRead(std::string path, std::string problem) {
  fPath = std::move(path);
  fProblem = std::move(problem);
  fKeptAs.clear();
}

bool TDamagedUserFile::keepBeforeReplacing(TLogger* logger, std::string* error) {
  // Nothing is pending, so no file is touched.
  if (fProblem.empty()) return true;
  const TKeptFile kept = keepDamagedFile(fPath);
  const std::string damaged = fPath + " could not be read in full (" + fProblem + ")";
  if (!kept.ok) {
    report(logger, damaged + ", and no copy of it can be kept (" + kept.error + "): it is left as it is");
    if (error) *error = damaged + ", and no copy of it can be kept: " + kept.error;
    return false;
  }
  // When the file is gone, the copy is empty: nothing is reported, but the problem is still
  // cleared.
  if (!kept.copy.empty())
    report(logger, damaged + "; the file as it was is kept " + (kept.keptBefore ? "already " : "") + "as " + kept.copy);
  fKeptAs = kept.copy;
  fProblem.clear();
  return true;
}

}  // namespace catalog
