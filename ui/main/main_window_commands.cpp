// Commands of the main window's menus that open something: the help file,
// the title's information and extra files, the publisher's web page, the
// imprint and the about dialog.
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

#include "catalog/model/lehrwerk.h"
#include "catalog/model/lehrwerk_details.h"
#include "catalog/sys/paths.h"
#include "catalog/user/data_module.h"
#include "ui/dialogs/about_box.h"
#include "ui/dialogs/imprint_dlg.h"
#include "ui/dialogs/message_dlg_linux.h"
#include "ui/main/main_window.h"
#include "ui/platform/html_text.h"
#include "ui/platform/std_text.h"
#include "ui/res/resource_manager.h"

namespace ui {
// Static and so shared by every window: a callable that takes an address and an out-parameter for
// error text and returns an int; it has no target until one is assigned.
std::function<int(const QUrl& url, QString* errorText)> TfrmMain::desktopOpener;

// Picks the help file in order: with no title open, the program's configured help file in the
// program folder; with a title open, the title's own help file if it has both a file name and a
// caption, else the configured file again. Only the last branch passes the configured name through
// XMLPathToPath. An empty name, an existing file and a missing file each lead to a different
// outcome below.
void TfrmMain::atnMainMenuOpenHelpFileExecute() {
  const catalog::TProgConfiguration& config = catalog::dModule->programConfiguration();
  QString folder, file;
  if (!lehrwerkDetailsSelected) {
    if (!config.helpFile().empty()) {
      folder = qs(config.pathExeFile());
      file = qs(config.helpFile());
    }
  } else if (const catalog::TExtraFile* help = lehrwerkDetailsSelected->altHelpFile();
             help && !help->fileName().empty() && !help->caption().empty()) {
    folder = qs(catalog::sys::XMLPathToPath(help->path()));
    file = qs(help->fileName());
  } else if (!config.helpFile().empty()) {
    folder = qs(config.pathExeFile());
    file = qs(catalog::sys::XMLPathToPath(config.helpFile()));
  }
  if (file.isEmpty()) {
    TfrmMessageDlgLinux box(this);
    box.init(QStringLiteral("Hinweis!"));
    box.addLine(QStringLiteral("Die Hilfe-Datei kann nicht geöffnet werden."), true);
    box.addLine(QStringLiteral("(Der Dateiname ist leer.)"), true);
    box.showModal();
    return;
  }
  // withSlash makes sure the folder ends in a separator before the name is appended, so "/opt/app"
  // and "help.pdf" are checked as "/opt/app/help.pdf".
  if (catalog::sys::fileExists((withSlash(folder) + file).toStdString())) {
    startMaterialFile(folder, file, QStringLiteral("atnMainMenuOpenHelpFile"));
    return;
  }
  TfrmMessageDlgLinux box(this);
  box.init(QStringLiteral("Hinweis"));
  box.addLine(QStringLiteral("Die Hilfe-Datei kann nicht geöffnet werden!"), true);
  box.addLine(QStringLiteral("<a href=\"details\">Details</a> ..."), false);
  // The dialog's lines carry markup, as the link line shows, so folder and file name are
  // HTML-escaped and a stray "<" in a path cannot break the text.
  box.addMoreLine(QString(), true);
  box.addMoreLine(QStringLiteral("Verzeichnis: ") + folder.toHtmlEscaped(), true);
  box.addMoreLine(QStringLiteral("Dateiname:   ") + file.toHtmlEscaped(), true);
  box.showModal();
}

// Silently does nothing without an open title, or when the title's info file lacks a file name or
// a caption; its path is used as stored, without XMLPathToPath.
void TfrmMain::atnMainMenuFrageStrukturExecute() {
  if (!lehrwerkDetailsSelected) return;
  const catalog::TExtraFile* info = lehrwerkDetailsSelected->altInfoFile();
  if (!info || info->fileName().empty() || info->caption().empty()) return;
  startMaterialFile(qs(info->path()), qs(info->fileName()), QStringLiteral("atnMainMenuFrageStruktur"));
}

void TfrmMain::atnMainMenuExtrasZusatzExecute(platform::Action& action) {
  if (!lehrwerkDetailsSelected) return;
  // Action tags count from 1, so tag 1 opens the first extra file; a null result or an empty file
  // name ends the command quietly.
  const catalog::TExtraFile* file = lehrwerkDetailsSelected->extraFiles().getExtraFile(action.tag() - 1);
  if (!file || file->fileName().empty()) return;
  startMaterialFile(qs(file->path()), qs(file->fileName()), QStringLiteral("atnMainMenuExtrasZusatz"));
}

void TfrmMain::atnMainMenuOpenURLExecute() {
  // Resource ids for the host and path of the address. The primary-school layout uses its own
  // fixed ids; any other theme shifts both by its offset, so an offset of 10000 reads 11570 and
  // 11573. The two strings are joined with "/".
  int host = 1570, path = 1573;
  if (lehrwerkSelected && formLayout == TFormLayout::flOderlinGrundschule) {
    host = 41570;
    path = 41573;
  } else if (lehrwerkSelected && lehrwerkTheme) {
    host += lehrwerkTheme->fStringResourceOffset;
    path += lehrwerkTheme->fStringResourceOffset;
  }
  const QString address = TResourceManager::GetString(host) + QLatin1Char('/') + TResourceManager::GetString(path);
  openWebAddress(address, QStringLiteral("atnMainMenuOpenURL"));
}

void TfrmMain::atnMainMenuOpenImprintExecute() {
  if (!lehrwerkDetailsSelected) return;
  TfrmDlgImpressum dialog(this);
  QStringList lines;
  // The trimmed end of each line is checked case-insensitively, so a line already ending in "<BR>"
  // gets no second break.
  for (const std::string& line : lehrwerkDetailsSelected->impressum()) {
    QString text = qs(line);
    // Each imprint line shows on a line of its own.
    if (!text.trimmed().endsWith(QStringLiteral("<br/>"), Qt::CaseInsensitive) &&
        !text.trimmed().endsWith(QStringLiteral("<br>"), Qt::CaseInsensitive))
      text += QStringLiteral("<br/>");
    lines << text;
  }
  dialog.htStaticImprint->setLines(lines);
  if (formLayout == TFormLayout::flOderlinGrundschule) dialog.showLogo = false;
  dialog.showModal();
}

void TfrmMain::atnMainMenuShowAboutProgramExecute() {
  TAboutBoxProgram dialog(this);
  // A "2.0" fallback is shown when the application has no version set.
  dialog.verString = QCoreApplication::applicationVersion().isEmpty() ? QStringLiteral("2.0")
                                                                      : QCoreApplication::applicationVersion();
  dialog.showModal();
}

}  // namespace ui
