// Opening materials: with the program the user registered for the file's
// extension or with the desktop's handler, web addresses in the browser,
// files of the extras; a file that is not where the title says is looked for
// on the title's disc. Copying a material's picture to the clipboard.
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QUrl>

#include "catalog/base/tools.h"
#include "catalog/model/lehrwerk.h"
#include "catalog/model/lehrwerk_details.h"
#include "catalog/model/mat_found_item.h"
#include "catalog/model/materialien.h"
#include "catalog/model/projekt.h"
#include "catalog/model/zusatz_materialien.h"
#include "catalog/sys/main_loop.h"
#include "catalog/sys/paths.h"
#include "catalog/sys/text.h"
#include "catalog/user/data_module.h"
#include "catalog/user/drive_sets.h"
#include "ui/dialogs/message_dlg_linux.h"
#include "ui/main/main_window.h"
#include "ui/platform/launch.h"
#include "ui/platform/std_text.h"
#include "ui/platform/tab_control.h"
#include "ui/res/program_resources.h"
#include "ui/res/resource_manager.h"

namespace ui {
namespace {

// A stored folder as a path; relative ones count from the current folder.
QString decodedFolder(const std::string& stored, bool absolute) {
  // An empty stored folder gives an empty path, which fileIn treats as not found.
  if (stored.empty()) return {};
  QString folder = qs(catalog::sys::XMLPathToPath(stored));
  // Only default install folders are made absolute, resolved against the current folder.
  if (absolute) folder = QDir::current().absoluteFilePath(folder);
  return withSlash(folder);
}

// The list whose folders a material's file lies in: its own, or for a hit
// the list it was found in (none for a page hit).
const catalog::TMaterialien* sourceListOf(const catalog::TMatItem& item, const catalog::TMaterialien* shown) {
  // In search results each hit points back to the list it came from. A null parent marks a page
  // hit.
  if (shown && shown->typ() == catalog::TMatListType::mltSuchErgebnisse) return item.parentList();
  return shown;
}

QString baseFolderOf(const catalog::TMaterialien* list) {
  if (!list) return {};
  // The list's data path comes first. Only when it is empty is the default install folder used.
  if (!list->dataPath().empty()) return decodedFolder(list->dataPath(), false);
  return decodedFolder(list->defaultInstallDir(), true);
}

bool fileIn(const QString& folder, const QString& file) {
  // An empty folder fails without any file-system check.
  return !folder.isEmpty() && catalog::sys::fileExists((withSlash(folder) + file).toStdString());
}

// Adds the box's closing lines: the details link and the collected details.
void addDetails(TfrmMessageDlgLinux& box, const QStringList& details) {
  box.addLine(QStringLiteral("<a href=\"details\">Details</a> ..."), false);
  box.addMoreLine(QString(), true);
  for (const QString& line : details) box.addMoreLine(line, true);
}

// A file or web address the desktop could not open: the log gets Hint with
// the reason, and the user a box with the failure's code and the details,
// where there are some, as long as the window is open.
void reportOpenFailure(QWidget* owner, int code, const QString& error, const QString& hint,
                       const QStringList& details) {
  // The failure is logged even when the window is hidden; the box shows only while the window is
  // visible.
  if (catalog::dModule) catalog::dModule->logger().AddHint((hint + QStringLiteral(": ") + error).toStdString());
  if (!owner->isVisible()) return;
  TfrmMessageDlgLinux box(owner);
  box.init(QStringLiteral("Achtung!"));
  box.addLine(QStringLiteral("Fehler beim Starten des zugehörigen Programms!"), true);
  box.addLine(QStringLiteral("Fehler-Code: ") + QString::number(code), true);
  if (!details.isEmpty()) addDetails(box, details);
  box.showModal();
}

// Hands a file or web address to the desktop without waiting for it. A
// failure is reported when it comes: at once when the opener cannot be
// started, else when it ends with an error within the watch time. False
// when it could not be started.
bool openOnDesktop(QWidget* owner, const QUrl& url, const QString& hint, const QStringList& details) {
  // When the opener hook is set, it runs synchronously: 0 means success, and any other code is
  // reported at once.
  if (TfrmMain::desktopOpener) {
    QString error;
    const int code = TfrmMain::desktopOpener(url, &error);
    if (code != 0) reportOpenFailure(owner, code, error, hint, details);
    return code == 0;
  }
  auto* opening = new platform::DesktopOpening(url);
  // Tied to the window: nothing is reported once it is gone.
  QObject::connect(opening, &platform::DesktopOpening::failed, owner,
                   [owner, hint, details](int code, const QString& error) {
                     reportOpenFailure(owner, code, error, hint, details);
                   });
  return opening->start();
}

}  // namespace

// The command line is the program's stored one or, failing that, its quoted executable path and
// name. Only the first marker found is replaced: %1 is sought in all arguments before %L. When
// neither occurs, the path is appended. Example: "viewer -f %1" with "/a b/c.pdf" gives viewer, -f
// and "/a b/c.pdf" as three arguments.
QStringList TfrmMain::programArguments(const catalog::TProgramConfiguration& program, const QString& filePath) {
  QString commandLine = qs(program.befehlsZeile());
  if (commandLine.isEmpty()) {
    commandLine = QLatin1Char('"') + withSlash(qs(catalog::sys::XMLPathToPath(program.exePath()))) +
                  qs(program.exeName()) + QLatin1Char('"');
  }
  // The command line is cut into arguments first, so that a file name with
  // blanks stays one argument wherever its marker stands.
  QStringList argv = platform::splitCommandLine(commandLine.trimmed());
  for (const QString& marker : {QStringLiteral("%1"), QStringLiteral("%L")}) {
    for (QString& arg : argv) {
      const int at = arg.indexOf(marker);
      if (at < 0) continue;
      arg.replace(at, marker.size(), filePath);
      return argv;
    }
  }
  argv << filePath;
  return argv;
}

bool TfrmMain::startMaterialFile(const QString& folder, const QString& file, const QString& caller) {
  const QString dir = withSlash(qs(catalog::sys::XMLPathToPath(folder.toStdString())));
  // resolveCaseless finds a file whose name differs only in case. Failing that, the path is used
  // as written.
  const std::optional<std::string> resolved = catalog::sys::resolveCaseless((dir + file).toStdString());
  const QString path = resolved ? qs(*resolved) : dir + file;
  const QString extension = QFileInfo(file).suffix();
  // A file without an extension never matches a registered program.
  catalog::TProgramConfiguration* program =
      extension.isEmpty() ? nullptr : catalog::dModule->userPreferences().findProgram(extension.toStdString());
  if (!program) {
    return openOnDesktop(this, QUrl::fromLocalFile(path), caller + QStringLiteral(": not started: ") + path,
                         {path.toHtmlEscaped()});
  }
  const QStringList argv = programArguments(*program, path);
  // One pending message is handled before the start, as the window may be
  // waiting to repaint.
  if (mainLoop_) catalog::sys::YieldMessage(*mainLoop_);
  // The program's path setting is added to PATH before the launch.
  platform::addToPath(qs(catalog::sys::XMLPathToPath(program->pathEnvVar())));
  QString error;
  const int code = platform::launchProgram(argv, &error);
  if (code == 0) return true;
  // The log gets the whole command line. The box shows the program name, the two resource texts
  // with the error, and the executable as its detail.
  catalog::dModule->logger().AddHint(
      (caller + QStringLiteral(": ") + argv.join(QLatin1Char(' ')) + QStringLiteral(": ") + error).toStdString());
  TfrmMessageDlgLinux box(this);
  box.init(QStringLiteral("Achtung!"));
  box.addLine(QStringLiteral("Fehler beim Starten des zugehörigen Programms!"), true);
  if (!program->name().empty()) box.addLine(qs(program->name()).toHtmlEscaped(), true);
  box.addLine(TResourceManager::GetString(1450), true);
  box.addLine(formatResource(TResourceManager::GetString(1556), error.toHtmlEscaped()), true);
  addDetails(box, {argv.value(0).toHtmlEscaped()});
  box.showModal();
  return false;
}

void TfrmMain::openWebAddress(const QString& address, const QString& caller) {
  const int slashes = address.indexOf(QStringLiteral("//"));
  if (slashes < 0) return;
  const QString scheme = address.left(slashes).toLower();
  if (scheme != QLatin1String("http:") && scheme != QLatin1String("https:") && scheme != QLatin1String("ftp:")) return;
  openOnDesktop(this, QUrl(address), caller + QStringLiteral(": not opened: ") + address, {});
}

// Walks the optical drives, skipping unmounted ones and ones whose volume name matches neither of
// the project's names. On the others it looks up the title's folder and takes the first listed
// folder that holds the file. Each drive adds a line to the details saying why it failed.
bool TfrmMain::findFileOnDisc(const QString& file, const QString& titleFolder, QStringList* details,
                              QString& foundFolder) {
  foundFolder.clear();
  if (!lehrwerkSelected || file.isEmpty()) return false;
  if (details) *details << QStringLiteral("<u>CD/DVD:</u>");
  if (mainLoop_) catalog::sys::YieldMessages(*mainLoop_, 30);
  const catalog::TFR2Projekt* product = catalog::dModule->fr2Projekte().getProjectByIndex(lehrwerkSelected->projektIndex());
  const std::string iso = product ? product->getISOName(0) : std::string();
  const std::string joliet = product ? product->getJolietName(0) : std::string();
  // The title's folder in stored form, as the drives list their folders.
  const std::string wanted = catalog::sys::PathToXMLPath(titleFolder.toStdString());
  catalog::TDriveSets& drives = catalog::dModule->driveSets();
  for (catalog::TDriveSet* drive = drives.getFirstCDROM(); drive && foundFolder.isEmpty();
       drive = drives.getNextCDROM()) {
    const QString letter = qs(drive->driveLetter());
    if (drive->driveState() != catalog::TQVDriveState::dsMounted) {
      if (details) *details << (letter + QStringLiteral(" nicht betriebsbereit")).toHtmlEscaped();
      continue;
    }
    if (details) *details << (letter + QStringLiteral(": ") + qs(drive->driveName())).toHtmlEscaped();
    // Volume names are compared as the disc formats treat them: without case.
    const bool named = (!iso.empty() && catalog::sys::equalsCaseless(drive->driveName(), iso)) ||
                       (!joliet.empty() && catalog::sys::equalsCaseless(drive->driveName(), joliet));
    if (!named) {
      if (details) *details << QStringLiteral(" =&gt; falscher Datenträger");
      continue;
    }
    // A drive with no listed directories is skipped without a details line.
    if (drive->directories().empty()) continue;
    std::vector<std::string> found;
    // A result of 0 means the drive lists no folder matching the wanted one.
    if (drive->findDirectory(wanted, &found) == 0) {
      if (details) *details << QStringLiteral("Standard-Installations-Verzeichnis nicht vorhanden");
      continue;
    }
    for (const std::string& stored : found) {
      const QString folder = withSlash(qs(catalog::sys::XMLPathToPath(stored)));  // absolute
      if (fileIn(folder, file)) {
        foundFolder = folder;
        break;
      }
    }
  }
  return !foundFolder.isEmpty();
}

void TfrmMain::atnMatOpenExecute(int itemIndex) {
  if (!lehrwerkSelected || !lehrwerkDetailsSelected || !materialienSelected) return;
  catalog::TMatItem* item = materialienSelected->getMatItem(itemIndex);
  if (!item) return;
  // Web links are handled first, whether marked by their type or recognized by their file name.
  if (item->typ() == catalog::TMatType::mtInetLink || catalog::IsURL(item->fileName())) {
    openWebAddress(qs(item->fileName()), QStringLiteral("atnMatOpen"));
    return;
  }
  const bool hit = materialienSelected->typ() == catalog::TMatListType::mltSuchErgebnisse;
  const catalog::TMaterialien* source = sourceListOf(*item, materialienSelected);
  // A page hit opens its first assigned page, but only when the page lies within the title's range
  // and has page info. pgcRightChange is called even when the page tab was already active.
  if (hit && !source) {
    // A page hit opens its page.
    const catalog::TMatItemPagesSet& pages = item->assignedPages();
    if (pages.count() == 0) return;
    const int number = pages.get(0);
    if (number < lehrwerkDetailsSelected->minPage() || number > lehrwerkDetailsSelected->maxPage()) return;
    catalog::TPageInfo* page = lehrwerkDetailsSelected->pageInfos().getSeiteExact(number);
    if (!page) return;
    gotoSeite(page);
    if (formLayout == TFormLayout::flOderlinGrundschule) {
      btnGrundschuleClick(-1);
    } else if (platform::TabControl* tabs = rightTabs()) {
      for (int t = 0; t < tabs->count(); ++t)
        if (tabs->tab(t).tag == -1) {
          if (tabs->activeIndex() != t) tabs->setActiveIndex(t);
          pgcRightChange();
          break;
        }
    }
    return;
  }
  QStringList details;
  // The details record every folder that was tried and are shown if the file is not found.
  if (hit) details << QStringLiteral("<u>Fundstellen</u>");
  QString folder = baseFolderOf(source);
  details << folder.toHtmlEscaped();
  const QString defaultFolder = source ? qs(catalog::sys::XMLPathToPath(source->defaultInstallDir())) : QString();
  details << defaultFolder.toHtmlEscaped();
  const QString file = qs(catalog::sys::XMLPathToPath(item->fileName()));
  // The list's base folder is tried first and then the discs, searching by the list's default
  // install folder.
  if (!fileIn(folder, file)) {
    QString onDisc;
    if (findFileOnDisc(file, defaultFolder, &details, onDisc)) folder = onDisc;
    else folder.clear();
  }
  if (!folder.isEmpty()) {
    startMaterialFile(folder, file, QStringLiteral("atnMatOpen"));
    return;
  }
  const catalog::TFR2Projekt* product = catalog::dModule->fr2Projekte().getProjectByIndex(lehrwerkSelected->projektIndex());
  TfrmMessageDlgLinux box(this);
  box.init(QStringLiteral("Achtung!"));
  box.addLine(QStringLiteral("Datei <b>"), false);
  box.addLine(file.toHtmlEscaped(), false);
  box.addLine(QStringLiteral("</b>wurde nicht gefunden!<br/>"), false);
  box.addLine(QStringLiteral("Bitte legen Sie den Datenträger mit dem Namen "), true);
  box.addLine(QStringLiteral("   <b>") + (product ? qs(product->getJolietName(0)).toHtmlEscaped() : QString()) +
                  QStringLiteral("</b>"),
              true);
  box.addLine(QStringLiteral(" in ein Laufwerk ein."), true);
  addDetails(box, details);
  box.showModal();
}

void TfrmMain::openExtraFile(const catalog::TZusatzItem& item) {
  const QString file = qs(catalog::sys::XMLPathToPath(item.fileName()));
  // An approved item starts straight from its stored folder, with no existence check.
  if (item.approved()) {
    startMaterialFile(qs(item.pathName()), file, QStringLiteral("openZFile"));
    return;
  }
  QString folder;
  // Otherwise the folder is the item's own path when it differs from the default, or else the
  // feature's install path. The discs are searched when neither holds the file.
  if (item.pathName() != item.defaultPathName()) {
    folder = decodedFolder(item.pathName(), false);
  } else if (item.feature() && !item.feature()->installPath().empty()) {
    folder = decodedFolder(item.feature()->installPath(), false);
  }
  QStringList details;
  if (!fileIn(folder, file)) {
    QString onDisc;
    folder = findFileOnDisc(file, qs(catalog::sys::XMLPathToPath(item.defaultPathName())), &details, onDisc)
                 ? onDisc
                 : QString();
  }
  if (!folder.isEmpty()) {
    startMaterialFile(folder, file, QStringLiteral("openZFile"));
    return;
  }
  const catalog::TFR2Projekt* product =
      lehrwerkSelected ? catalog::dModule->fr2Projekte().getProjectByIndex(lehrwerkSelected->projektIndex()) : nullptr;
  const QString joliet = product ? qs(product->getJolietName(0)) : QString();
  TfrmMessageDlgLinux box(this);
  box.init(QStringLiteral("Achtung!"));
  box.addLine(QStringLiteral("Datei <b>"), false);
  box.addLine(file.toHtmlEscaped(), false);
  box.addLine(QStringLiteral("</b> wurde nicht gefunden!<br/>"), false);
  // The box names the disc only when its Joliet name is known; otherwise the details say it could
  // not be determined.
  if (!joliet.isEmpty()) {
    box.addLine(QStringLiteral("Bitte legen Sie den Datenträger mit dem Namen "), true);
    box.addLine(QStringLiteral("   <b>") + joliet.toHtmlEscaped() + QStringLiteral("</b>"), true);
    box.addLine(QStringLiteral(" in ein Laufwerk ein.<br/>"), true);
  } else {
    details << QStringLiteral("(Der Name des erforderlichen Datenträgers konnte nicht ermittelt werden!)");
  }
  addDetails(box, details);
  box.showModal();
}

void TfrmMain::atnMatCopyToClipExecute(int itemIndex) {
  if (!lehrwerkSelected || !materialienSelected) return;
  const catalog::TMatItem* item = materialienSelected->getMatItem(itemIndex);
  if (!item) return;
  const bool hit = materialienSelected->typ() == catalog::TMatListType::mltSuchErgebnisse;
  const catalog::TMaterialien* source = sourceListOf(*item, materialienSelected);
  // A page hit has no file, so there is nothing to copy.
  if (hit && !source) return;
  QStringList details;
  if (hit) details << QStringLiteral("<u>Fundstellen</u>");
  QString folder = baseFolderOf(source);
  const QString defaultFolder = source ? qs(catalog::sys::XMLPathToPath(source->defaultInstallDir())) : QString();
  details << folder.toHtmlEscaped() << defaultFolder.toHtmlEscaped();
  const QString file = qs(catalog::sys::XMLPathToPath(item->fileName()));
  if (!fileIn(folder, file)) {
    QString onDisc;
    folder = findFileOnDisc(file, defaultFolder, &details, onDisc) ? onDisc : QString();
  }
  TfrmMessageDlgLinux box(this);
  if (folder.isEmpty()) {
    box.init(QStringLiteral("Achtung!"));
    box.addLine(QStringLiteral("Datei <b>"), true);
    box.addLine(file.toHtmlEscaped(), true);
    box.addLine(QStringLiteral("</b>wurde nicht gefunden!"), true);
    addDetails(box, details);
    box.showModal();
    return;
  }
  const std::optional<std::string> path = catalog::sys::resolveCaseless((folder + file).toStdString());
  QImageReader reader(qs(path.value_or((folder + file).toStdString())));
  // Qt counts this limit in megabytes. A larger image makes read() fail rather than allocate.
  reader.setAllocationLimit(256);
  const QImage picture = reader.read();
  if (picture.isNull()) {
    // A file that is no picture is reported, not thrown.
    box.init(QStringLiteral("Achtung!"));
    box.addLine(QStringLiteral("Die Datei <b>") + file.toHtmlEscaped() + QStringLiteral("</b>"), true);
    box.addLine(QStringLiteral("ist kein lesbares Bild."), true);
    box.showModal();
    return;
  }
  // A missing clipboard skips the copy, but the confirmation box still shows.
  if (QClipboard* clipboard = QApplication::clipboard()) clipboard->setImage(picture);
  box.init(QStringLiteral("INFO"));
  box.addLine(QStringLiteral("Datei mit dem Titel<br/>"), false);
  box.addLine(QStringLiteral("<b>") + qs(item->title()).toHtmlEscaped() + QStringLiteral("</b><br/>"), false);
  box.addLine(QStringLiteral("wurde in die Zwischenablage übernommen."), false);
  box.showModal();
}

}  // namespace ui
