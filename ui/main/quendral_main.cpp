// The program quendral: the application, the claim on the user's folder (one
// running copy per folder), the data module, the main window and the event
// loop. The data module lives longer than the window on both ends;
// destroying it saves the information cache.
#include <cstdio>

#include <QFile>
#include <QIcon>

#include "catalog/user/data_module.h"
#include "ui/dialogs/message_dlg_linux.h"
#include "ui/main/catalog_text_painter.h"
#include "ui/main/main_window.h"
#include "ui/main/program_options.h"
#include "ui/main/program_start.h"
#include "ui/main/termination.h"
#include "ui/platform/application.h"
#include "ui/platform/exception_guard.h"

namespace {

// Prints the message of options that end the program and gives its exit code.
int answer(const ui::ProgramOptions& options) {
  std::fputs(options.message.toLocal8Bit().constData(), options.messageIsError ? stderr : stdout);
  return *options.exitCode;
}

}  // namespace

int main(int argc, char** argv) {
  ui::installTerminationSignals();
  QCoreApplication::setApplicationName(QStringLiteral("quendral"));
  QCoreApplication::setApplicationVersion(QStringLiteral("2.0"));

  // Help and version need no display, so they are answered before the GUI
  // application connects to one; a core application gives the help text the
  // program's name. Anything else (Qt's own options among it) is parsed once
  // the GUI application has taken its options out.
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  if (ui::parseProgramOptions(arguments).exitCode == 0) {
    QCoreApplication core(argc, argv);
    return answer(ui::parseProgramOptions(QCoreApplication::arguments()));
  }

  ui::platform::Application app(argc, argv);
  QGuiApplication::setDesktopFileName(QStringLiteral("quendral"));
  QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/quendral/pictures/quendral.png")));

  const ui::ProgramOptions options = ui::parseProgramOptions(QCoreApplication::arguments());
  if (options.exitCode) return answer(options);

  ui::platform::setExceptionReporter(&ui::showErrorBox);
  ui::installCatalogTextPainter();
  catalog::TdModuleEnvironment environment;
  for (const QString& folder : options.scanFolders) environment.scanFolders.push_back(QFile::encodeName(folder).toStdString());
  // One running copy per user folder: a later start brings that copy's
  // window to the front and ends here.
  ui::ProgramStart start = ui::startProgram(std::move(environment));
  if (!start.program) return start.exitCode;
  ui::closeWindowsOnTermination(&start.program->mainWindow());
  start.program->show();
  return app.exec();
}
