#include "ui/main/program_options.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

namespace ui {

ProgramOptions parseProgramOptions(const QStringList& arguments) {
  ProgramOptions options;
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Quendral 2.0: digitale Begleitmaterialien zu Schulbüchern"));
  const QCommandLineOption help = parser.addHelpOption();
  const QCommandLineOption version = parser.addVersionOption();
  const QCommandLineOption scan(QStringLiteral("scan"),
                                QStringLiteral("Ordner, in dem nach Produktdateien gesucht wird (mehrfach möglich)."),
                                QStringLiteral("Ordner"));
  parser.addOption(scan);

  if (!parser.parse(arguments)) {
    options.exitCode = 2;
    options.messageIsError = true;
    options.message = parser.errorText() + QLatin1Char('\n');
    return options;
  }
  if (parser.isSet(help)) {
    options.exitCode = 0;
    options.message = parser.helpText();
    return options;
  }
  if (parser.isSet(version)) {
    options.exitCode = 0;
    options.message = QStringLiteral("Quendral %1\n").arg(QCoreApplication::applicationVersion());
    return options;
  }
  if (!parser.positionalArguments().isEmpty()) {
    options.exitCode = 2;
    options.messageIsError = true;
    options.message = QStringLiteral("Unbekanntes Argument: %1\n").arg(parser.positionalArguments().first());
    return options;
  }
  for (const QString& folder : parser.values(scan)) {
    if (folder.isEmpty()) continue;
    const QString cleaned = QDir::cleanPath(QDir(folder).absolutePath());
    if (!options.scanFolders.contains(cleaned)) options.scanFolders << cleaned;
  }
  return options;
}

}  // namespace ui
