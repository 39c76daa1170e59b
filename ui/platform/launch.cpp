#include "ui/platform/launch.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>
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

// Polling interval where the process gives no descriptor to watch: while
// its status counts, and after that, when only its end is waited for.
constexpr int kPollWatchedMs = 50;
constexpr int kPollLateMs = 1000;

// The code of a process that ended with this wait status: 0 or its status,
// 128 + the signal number for one ended by a signal.
int endCode(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 0;
}

}  // namespace

DesktopOpening::DesktopOpening(const QUrl& url, const QStringList& opener, int watchMs)
    : QObject(QCoreApplication::instance()), argv_(opener), watchMs_(std::max(0, watchMs)) {
  // A file goes as its path, which every opener takes; an address as typed.
  argv_ << (url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded));
}

DesktopOpening::~DesktopOpening() {
  // Not waited for and not stopped: once the program has ended, the system
  // reaps it.
  stopWatching();
}

bool DesktopOpening::start() {
  if (argv_.size() < 2 || argv_.first().isEmpty()) {
    finish(ENOENT, QString::fromLocal8Bit(std::strerror(ENOENT)));
    return false;
  }
  std::vector<QByteArray> args;
  for (const QString& arg : argv_) args.push_back(QFile::encodeName(arg));
  std::vector<char*> argv;
  for (QByteArray& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    finish(spawned, QString::fromLocal8Bit(std::strerror(spawned)));
    return false;
  }
  pid_ = pid;
  started_.start();
  watch();
  return true;
}

void DesktopOpening::watch() {
  // The process is our unreaped child, so its id cannot have been taken by
  // another one yet.
#ifdef SYS_pidfd_open
  pidFd_ = int(::syscall(SYS_pidfd_open, pid_t(pid_), 0));
#endif
  if (pidFd_ >= 0) {
    endNotifier_ = new QSocketNotifier(pidFd_, QSocketNotifier::Read, this);
    connect(endNotifier_, &QSocketNotifier::activated, this, &DesktopOpening::check);
  } else {
    poll_ = new QTimer(this);
    poll_->setInterval(kPollWatchedMs);
    connect(poll_, &QTimer::timeout, this, &DesktopOpening::check);
    poll_->start();
  }
}

void DesktopOpening::check() {
  if (pid_ == 0) return;
  int status = 0;
  pid_t ended = 0;
  do {
    ended = ::waitpid(pid_t(pid_), &status, WNOHANG);
  } while (ended < 0 && errno == EINTR);
  if (ended == 0) {
    if (poll_ && started_.elapsed() > watchMs_) poll_->setInterval(kPollLateMs);
    return;
  }
  // Not ours to reap any more (the system reaps children itself where
  // SIGCHLD is ignored): nothing to report.
  const int code = ended == pid_ ? endCode(status) : 0;
  finish(code, code == 0 ? QString() : QStringLiteral("%1 ended with status %2").arg(argv_.first()).arg(code));
}

void DesktopOpening::finish(int code, const QString& errorText) {
  const bool started = pid_ != 0;
  const bool inTime = !started || started_.elapsed() <= watchMs_;
  stopWatching();
  pid_ = 0;
  // Gone once the handlers are done, also when one of them shows a box.
  deleteLater();
  const QPointer<DesktopOpening> self(this);
  if (code != 0 && inTime) emit failed(code, errorText);
  if (self && started) emit ended(code);
}

void DesktopOpening::stopWatching() {
  // Called from their own signals too: they are only switched off here and
  // go with the opening. The notifier lets go of the descriptor first.
  if (endNotifier_) endNotifier_->setEnabled(false);
  if (poll_) poll_->stop();
  if (pidFd_ >= 0) ::close(pidFd_);
  pidFd_ = -1;
}

}  // namespace ui::platform
