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
#include "ui/res/program_resources.h"

namespace ui {
namespace {

bool openThroughDesktop(const QUrl& url) {
  if (TfrmMain::desktopOpener) return TfrmMain::desktopOpener(url);
  return QDesktopServices::openUrl(url);
}

}  // namespace

std::function<bool(const QUrl& url)> TfrmMain::desktopOpener;

bool TfrmMain::startFile(const QString& folder, const QString& file, const QString& caller) {
  // A program the user chose for the kind of file takes precedence.
  if (const QString ext = QFileInfo(file).suffix();
      !ext.isEmpty() && catalog::dModule->userPreferences().findProgram(ext.toStdString()))
    return startMaterialFile(folder, file, caller);
  const QString path = withSlash(folder) + file;
  const std::optional<std::string> resolved = catalog::sys::resolveCaseless(path.toStdString());
  const QString target = resolved ? qs(*resolved) : path;
  if (openThroughDesktop(QUrl::fromLocalFile(target))) return true;
  catalog::dModule->logger().AddHint((caller + QStringLiteral(": not started: ") + target).toStdString());
  TfrmMessageDlgLinux box(this);
  box.init(QStringLiteral("Achtung!"));
  box.addLine(QStringLiteral("Fehler beim Starten des zugehörigen Programms!"), true);
  box.addLine(QStringLiteral("<a href=\"details\">Details</a> ..."), false);
  box.addMoreLine(QString(), true);
  box.addMoreLine(target.toHtmlEscaped(), true);
  box.showModal();
  return false;
}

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
  if (catalog::sys::fileExists((withSlash(folder) + file).toStdString())) {
    startFile(folder, file, QStringLiteral("atnMainMenuOpenHelpFile"));
    return;
  }
  TfrmMessageDlgLinux box(this);
  box.init(QStringLiteral("Hinweis"));
  box.addLine(QStringLiteral("Die Hilfe-Datei kann nicht geöffnet werden!"), true);
  box.addLine(QStringLiteral("<a href=\"details\">Details</a> ..."), false);
  box.addMoreLine(QString(), true);
  box.addMoreLine(QStringLiteral("Verzeichnis: ") + folder.toHtmlEscaped(), true);
  box.addMoreLine(QStringLiteral("Dateiname:   ") + file.toHtmlEscaped(), true);
  box.showModal();
}

void TfrmMain::atnMainMenuFrageStrukturExecute() {
  if (!lehrwerkDetailsSelected) return;
  const catalog::TExtraFile* info = lehrwerkDetailsSelected->altInfoFile();
  if (!info || info->fileName().empty() || info->caption().empty()) return;
  startFile(qs(catalog::sys::XMLPathToPath(info->path())), qs(info->fileName()),
            QStringLiteral("atnMainMenuFrageStruktur"));
}

void TfrmMain::atnMainMenuExtrasZusatzExecute(platform::Action& action) {
  if (!lehrwerkDetailsSelected) return;
  const catalog::TExtraFile* file = lehrwerkDetailsSelected->extraFiles().getExtraFile(action.tag() - 1);
  if (!file || file->fileName().empty()) return;
  startFile(qs(catalog::sys::XMLPathToPath(file->path())), qs(file->fileName()),
            QStringLiteral("atnMainMenuExtrasZusatz"));
}

void TfrmMain::atnMainMenuOpenURLExecute() {
  int host = 1570, path = 1573;
  if (lehrwerkSelected && formLayout == TFormLayout::flOderlinGrundschule) {
    host = 41570;
    path = 41573;
  } else if (lehrwerkSelected && lehrwerkTheme) {
    host += lehrwerkTheme->fStringResourceOffset;
    path += lehrwerkTheme->fStringResourceOffset;
  }
  const QString address = programResources().string(host) + QLatin1Char('/') + programResources().string(path);
  // Only web addresses are opened.
  const QString scheme = address.left(address.indexOf(QStringLiteral("//"))).toLower();
  if (scheme != QLatin1String("http:") && scheme != QLatin1String("https:") && scheme != QLatin1String("ftp:")) return;
  startUrl(QUrl(address));
}

void TfrmMain::startUrl(const QUrl& url) {
  if (openThroughDesktop(url)) return;
  TfrmMessageDlgLinux box(this);
  box.init(QStringLiteral("Achtung!"));
  box.addLine(QStringLiteral("Fehler beim Starten des zugehörigen Programms!"), true);
  box.showModal();
}

void TfrmMain::atnMainMenuOpenImprintExecute() {
  if (!lehrwerkDetailsSelected) return;
  TfrmDlgImpressum dialog(this);
  QStringList lines;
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
  dialog.verString = QCoreApplication::applicationVersion().isEmpty() ? QStringLiteral("2.0")
                                                                      : QCoreApplication::applicationVersion();
  dialog.showModal();
}

}  // namespace ui
