// The command line of the program:
//   quendral [--scan DIR]...
// Each --scan adds a folder in which the program looks for product files,
// besides the folders of its configuration.
#pragma once

#include <optional>

#include <QStringList>

namespace ui {

struct ProgramOptions {
  QStringList scanFolders;  // absolute, cleaned, in the order given, without repeats
  // Set when the program is to stop at once (help, version or a bad
  // command line): the exit code, and the text for standard output or error.
  std::optional<int> exitCode;
  QString message;
  bool messageIsError = false;
};

// `arguments` as QCoreApplication::arguments() gives them (program name
// first, Qt's own options already removed).
ProgramOptions parseProgramOptions(const QStringList& arguments);

}  // namespace ui
