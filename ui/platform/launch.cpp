#include "ui/platform/launch.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

extern char** environ;

namespace ui::platform {

QStringList splitCommandLine(const QString& commandLine) {
  QStringList args;
  QString current;
  bool inQuotes = false;
  bool hasArg = false;
  for (const QChar c : commandLine) {
    if (c == QLatin1Char('"')) {
      inQuotes = !inQuotes;
      hasArg = true;
    } else if ((c == QLatin1Char(' ') || c == QLatin1Char('\t')) && !inQuotes) {
      if (hasArg) args << current;
      current.clear();
      hasArg = false;
    } else {
      current += c;
      hasArg = true;
    }
  }
  if (hasArg) args << current;
  return args;
}

bool addToPath(const QString& folder) {
  if (folder.isEmpty()) return false;
  const QString path = qEnvironmentVariable("PATH");
  const QStringList parts = path.split(QLatin1Char(':'), Qt::SkipEmptyParts);
  const QString clean = QDir::cleanPath(folder);
  for (const QString& part : parts)
    if (part == folder || QDir::cleanPath(part) == clean) return false;
  const QString next = path.isEmpty() ? folder : path + QLatin1Char(':') + folder;
  return qputenv("PATH", next.toLocal8Bit());
}

namespace {

int fail(int code, QString* errorText) {
  if (errorText) *errorText = QString::fromLocal8Bit(std::strerror(code));
  return code;
}

}  // namespace

int launchProgram(const QStringList& argv, QString* errorText) {
  if (argv.isEmpty() || argv.first().isEmpty()) return fail(ENOENT, errorText);
  QString program = argv.first();
  if (!program.contains(QLatin1Char('/'))) {
    // Looked up in PATH as it is now, so that an addition made for this
    // program counts.
    program = QStandardPaths::findExecutable(program);
    if (program.isEmpty()) return fail(ENOENT, errorText);
  }
  const QFileInfo info(program);
  if (!info.exists()) return fail(ENOENT, errorText);
  if (info.isDir() || !info.isExecutable()) return fail(EACCES, errorText);
  QProcess process;
  process.setProgram(program);
  process.setArguments(argv.mid(1));
  process.setWorkingDirectory(QDir::currentPath());
  process.setStandardInputFile(QProcess::nullDevice());
  if (!process.startDetached()) {
    if (errorText) *errorText = process.errorString();
    return EIO;
  }
  return 0;
}

namespace {

// The opener has ended with this wait status: 0, or its code.
int endStatus(int status, const QString& program, QString* errorText) {
  int code = 0;
  if (WIFEXITED(status)) code = WEXITSTATUS(status);
  else if (WIFSIGNALED(status)) code = 128 + WTERMSIG(status);
  if (code != 0 && errorText)
    *errorText = QStringLiteral("%1 ended with status %2").arg(program).arg(code);
  return code;
}

}  // namespace

int openWithDesktop(const QUrl& url, QString* errorText, const QStringList& opener, int waitMs) {
  if (opener.isEmpty() || opener.first().isEmpty()) return fail(ENOENT, errorText);
  // A file goes as its path, which every opener takes; an address as typed.
  const QString target = url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded);
  std::vector<QByteArray> args;
  for (const QString& arg : opener) args.push_back(QFile::encodeName(arg));
  args.push_back(QFile::encodeName(target));
  std::vector<char*> argv;
  for (QByteArray& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  const int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) return fail(started, errorText);

  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(0, waitMs));
  for (;;) {
    int status = 0;
    const pid_t ended = waitpid(pid, &status, WNOHANG);
    if (ended == pid) return endStatus(status, opener.first(), errorText);
    // Children already reaped by the system (SIGCHLD ignored): nothing to report.
    if (ended < 0 && errno != EINTR) return 0;
    if (std::chrono::steady_clock::now() >= until) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Still running: it opens what it was given itself. Its end is waited for
  // aside, so that it leaves no zombie behind.
  std::thread([pid] {
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return 0;
}

}  // namespace ui::platform
