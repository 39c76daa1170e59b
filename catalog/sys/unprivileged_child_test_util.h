// Helper of tests of files the user may not read: runs a function in a child
// process that the mode bits of files and folders bind, as they bind every
// user but root. The tests may run as root, who reads, writes and searches
// whatever the modes say; the child then gives up the capabilities that let
// root do so (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH). Run as an ordinary
// user, the child has none of them to give up. Either way the child keeps
// its user id, so it still owns the files the test made and may change their
// modes.
#pragma once

#include <fcntl.h>
#include <linux/capability.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace catalog::testing {

// What the function run in the child tells the test, by name.
using ChildReport = std::map<std::string, std::string>;

struct ChildRun {
  bool ran = false;    // the function ran to its end in a child without the rights
  std::string error;   // why it did not
  ChildReport report;  // what it reported
};

namespace unprivileged_detail {

inline std::string systemError(const std::string& what) { return what + ": " + std::strerror(errno); }

// Removes CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH from this process's
// effective, permitted and inheritable sets, and from its bounding set where
// the process may change that (as root). Sets no_new_privs first, so that a
// program this process executes gets no capability this process lacks, even
// as root where the bounding set cannot be changed.
inline bool dropReadingRights(std::string* error) {
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
    *error = systemError("PR_SET_NO_NEW_PRIVS");
    return false;
  }
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
  if (::syscall(SYS_capget, &header, data) != 0) {
    *error = systemError("capget");
    return false;
  }
  for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
    if (::prctl(PR_CAPBSET_DROP, cap, 0, 0, 0) != 0 && errno != EPERM) {
      *error = systemError("PR_CAPBSET_DROP");
      return false;
    }
    const std::uint32_t bit = CAP_TO_MASK(cap);
    data[CAP_TO_INDEX(cap)].effective &= ~bit;
    data[CAP_TO_INDEX(cap)].permitted &= ~bit;
    data[CAP_TO_INDEX(cap)].inheritable &= ~bit;
  }
  if (::syscall(SYS_capset, &header, data) != 0) {
    *error = systemError("capset");
    return false;
  }
  return true;
}

// True when this process cannot open a file of mode 000 of its own for
// reading, as the child must not.
inline bool deniedByMode(std::string* error) {
  std::string name = (std::filesystem::temp_directory_path() / "quendral-probe-XXXXXX").string();
  const int fd = ::mkstemp(name.data());
  if (fd < 0) {
    *error = systemError("mkstemp");
    return false;
  }
  ::close(fd);
  ::chmod(name.c_str(), 0);
  const int probe = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  const int openError = errno;
  ::unlink(name.c_str());
  if (probe >= 0) {
    ::close(probe);
    *error = "the child still reads a file of mode 000";
    return false;
  }
  if (openError != EACCES) {
    errno = openError;
    *error = systemError("probe");
    return false;
  }
  return true;
}

inline bool writeAll(int fd, const void* data, std::size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

inline bool writeText(int fd, const std::string& text) {
  const std::uint64_t size = text.size();
  return writeAll(fd, &size, sizeof size) && writeAll(fd, text.data(), text.size());
}

// Texts as writeText wrote them; false when the bytes end within one.
inline bool readTexts(const std::string& bytes, std::vector<std::string>* texts) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::uint64_t size = 0;
    if (bytes.size() - at < sizeof size) return false;
    std::memcpy(&size, bytes.data() + at, sizeof size);
    at += sizeof size;
    if (bytes.size() - at < size) return false;
    texts->push_back(bytes.substr(at, size));
    at += size;
  }
  return true;
}

// The child's part: drops the rights, runs body and writes to fd either "ok"
// and the report's names and values, or "error" and why. Never returns.
[[noreturn]] inline void runChild(int fd, const std::function<void(ChildReport&)>& body) {
  std::string error;
  ChildReport report;
  bool ran = false;
  if (dropReadingRights(&error) && deniedByMode(&error)) {
    try {
      body(report);
      ran = true;
    } catch (const std::exception& e) {
      error = std::string("the function threw: ") + e.what();
    } catch (...) {
      error = "the function threw";
    }
  }
  bool sent = writeText(fd, ran ? "ok" : "error");
  if (ran) {
    for (const auto& [name, value] : report) sent = sent && writeText(fd, name) && writeText(fd, value);
  } else {
    sent = sent && writeText(fd, error);
  }
  std::fflush(nullptr);
  // No destructors, exit handlers or leak checks of the parent's objects.
  ::_exit(sent ? 0 : 1);
}

}  // namespace unprivileged_detail

// Runs body in a child process that cannot read what the mode bits of a file
// deny it (checked with a file of mode 000 before body runs), and returns
// what body put into its report. The child is a copy of this process: body
// may use the test's objects, and what it changes on disk the parent sees;
// changes in memory and GoogleTest assertions in body are lost with the
// child, so body reports and the test asserts on the report. The child ends
// without running destructors. Only the calling thread goes on in the child:
// body must not wait for the parent's other threads. Programs that body
// starts (fork and exec, std::system) are bound by the modes as the child is.
inline ChildRun runUnprivileged(const std::function<void(ChildReport&)>& body) {
  using namespace unprivileged_detail;
  ChildRun run;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    run.error = systemError("pipe2");
    return run;
  }
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) {
    run.error = systemError("fork");
    ::close(fds[0]);
    ::close(fds[1]);
    return run;
  }
  if (pid == 0) {
    ::close(fds[0]);
    runChild(fds[1], body);
  }
  ::close(fds[1]);
  std::string bytes;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      run.error = systemError("waitpid");
      return run;
    }
  }
  if (WIFSIGNALED(status)) {
    run.error = "the child ended by signal " + std::to_string(WTERMSIG(status));
    return run;
  }
  std::vector<std::string> texts;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !readTexts(bytes, &texts) || texts.empty()) {
    run.error = "the child ended without its report";
    return run;
  }
  if (texts[0] != "ok") {
    run.error = texts.size() > 1 ? texts[1] : "the child failed";
    return run;
  }
  if (texts.size() % 2 != 1) {
    run.error = "the child's report is incomplete";
    return run;
  }
  for (std::size_t i = 1; i + 1 < texts.size(); i += 2) run.report[texts[i]] = texts[i + 1];
  run.ran = true;
  return run;
}

}  // namespace catalog::testing
