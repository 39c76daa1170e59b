// The program quendral: the application, the data module, the main window
// and the event loop. The data module lives longer than the window on both
// ends; destroying it saves the information cache.
#include <cstdio>
#include <memory>

#include <QFile>
#include <QIcon>

#include "catalog/user/data_module.h"
#include "ui/dialogs/message_dlg_linux.h"
#include "ui/main/catalog_text_painter.h"
#include "ui/main/main_window.h"
#include "ui/main/program_options.h"
#include "ui/main/termination.h"
#include "ui/platform/application.h"
#include "ui/platform/exception_guard.h"

int main(int argc, char** argv) {
  ui::installTerminationSignals();

  ui::platform::Application app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("quendral"));
  QCoreApplication::setApplicationVersion(QStringLiteral("2.0"));
  QGuiApplication::setDesktopFileName(QStringLiteral("quendral"));
  QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/quendral/pictures/quendral.png")));

  const ui::ProgramOptions options = ui::parseProgramOptions(QCoreApplication::arguments());
  if (options.exitCode) {
    std::fputs(options.message.toLocal8Bit().constData(), options.messageIsError ? stderr : stdout);
    return *options.exitCode;
  }

  ui::platform::setExceptionReporter(&ui::showErrorBox);
  ui::installCatalogTextPainter();
  catalog::TdModuleEnvironment environment;
  for (const QString& folder : options.scanFolders) environment.scanFolders.push_back(QFile::encodeName(folder).toStdString());
  auto dataModule = std::make_unique<catalog::TdModule>(std::move(environment));
  catalog::dModule = dataModule.get();
  int result = 0;
  {
    ui::TfrmMain frmMain;
    ui::closeWindowsOnTermination(&frmMain);
    frmMain.show();
    result = app.exec();
  }
  catalog::dModule = nullptr;
  dataModule.reset();
  return result;
}
