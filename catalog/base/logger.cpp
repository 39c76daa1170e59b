/*
 * TLogger either keeps each message in memory or appends it as a formatted line to a log file.
 * AddLoggerEntry decides by file name and level window. For a file entry it builds the line with a
 * level prefix, the optional user and a time stamp, then hands it to appendToFile. appendToFile
 * opens or creates the file, takes a non-blocking exclusive lock, writes and closes. Every failure
 * there makes AddLoggerEntry try again, up to kWriteAttempts times with no wait in between.
 */
#include "catalog/base/logger.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

#include "catalog/sys/paths.h"
#include "catalog/sys/text.h"

namespace catalog {

namespace {

// This is the number of tries AddLoggerEntry makes before giving up on a message.
constexpr int kWriteAttempts = 6;

const char* levelPrefix(TLoggerLevel level) {
  switch (level) {
    case TLoggerLevel::llHintEntry: return "Hint;";
    case TLoggerLevel::llWarningEntry: return "Warning;";
    case TLoggerLevel::llErrorEntry: return "Error;";
    case TLoggerLevel::llNoLogEntry: break;
  }
  return "";
}

// The local time as "dd.mm.yyyy HH:MM:SS:zzz".
std::string timeStamp() {
  timespec ts{};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  std::tm tm{};
  ::localtime_r(&ts.tv_sec, &tm);
  char buf[64];
  // The milliseconds come from the nanosecond field, for example 123456789 / 1000000 = 123.
  std::snprintf(buf, sizeof buf, "%02d.%02d.%04d %02d:%02d:%02d:%03ld", tm.tm_mday, tm.tm_mon + 1,
                tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec, ts.tv_nsec / 1000000);
  return buf;
}

bool writeAll(int fd, std::string_view data) {
  // write can write only part of the data or be interrupted, so the loop resumes after the bytes
  // already written.
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

void TLogger::setFilePath(std::string_view path) {
  fFilePath = path;
  // A trailing slash is added first, so the file name can be appended directly in appendToFile.
  if (!fFilePath.empty()) fFilePath = sys::XMLPathToPath(sys::IncludeTrailingSlash(fFilePath));
}

void TLogger::AddHint(std::string_view HintMsg) { AddLoggerEntry(TLoggerLevel::llHintEntry, HintMsg); }

void TLogger::AddLoggerEntry(TLoggerLevel Level, std::string_view LogMsg) {
  // Levels compare by their order in the enum. Min and max both default to llHintEntry, so by
  // default only hints reach the file.
  if (fFileName.empty() || Level > fMaxWrittenLevel || Level < fMinWrittenLevel) {
    fLogMessages.emplace_back(LogMsg);
    return;
  }
  fWriteSuccess = false;
  // Each attempt rebuilds the line, so a retry carries a fresh time stamp.
  for (int attempt = 0; attempt < kWriteAttempts && !fWriteSuccess; ++attempt) {
    std::string line = levelPrefix(Level);
    if (!fUser.empty()) line += fUser + ";";
    line += timeStamp() + ";" + sys::toValidUtf8(LogMsg) + "\r\n";
    fWriteSuccess = appendToFile(line);
  }
}

// Opens the file for appending while holding an exclusive lock, so that no
// other writer interleaves; a new file gets the UTF-8 byte-order mark first.
bool TLogger::appendToFile(const std::string& line) {
  const std::string path = fFilePath + fFileName;
  bool created = false;
  // Opening an existing file comes first. Only a missing file is created, and O_EXCL means just
  // the creator writes the byte-order mark. If another process creates the file in between, this
  // attempt fails and is retried.
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) {
    fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    created = fd >= 0;
  }
  if (fd < 0) return false;
  // Because the lock does not wait, contention counts as a failed attempt.
  bool ok = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  if (ok && created) ok = writeAll(fd, "\xEF\xBB\xBF");
  if (ok) ok = writeAll(fd, line);
  ::close(fd);
  return ok;
}

}  // namespace catalog
