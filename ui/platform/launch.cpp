#include "ui/platform/launch.h"

#include <cerrno>
#include <cstring>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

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

}  // namespace ui::platform
