/*
 * Shows read-only property dialogs for a title, its details, a material item and a materials list.
 * Each derives from TfrmPropertiesBase, which supplies the tab widget, the close button and pages
 * kept hidden until Ctrl+U adds them as extra tabs. Rows are caption and value label pairs made by
 * addRow. TFolderLine shows a folder path with a disabled checkbox that reports whether the folder
 * exists, and a context menu to open or copy it. Pictures are fitted onto white with their aspect
 * kept, or replaced by a drawn placeholder; all data is read once in the constructors.
 */
#include "ui/dialogs/properties_dlg.h"
#include "ui/platform/std_text.h"

#include <optional>
#include <stdexcept>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBrowser>
#include <QUrl>

#include "catalog/model/lehrwerk.h"
#include "catalog/model/lehrwerk_details.h"
#include "catalog/model/mat_item.h"
#include "catalog/model/materialien.h"
#include "catalog/model/projekt.h"
#include "catalog/sys/paths.h"

namespace ui {
namespace {

// Stored paths pass through XMLPathToPath before display or file checks.
QString decoded(const std::string& stored) { return qs(catalog::sys::XMLPathToPath(stored)); }

bool folderExists(const QString& folder) {
  // An empty string counts as missing without asking the file system.
  return !folder.isEmpty() && catalog::sys::directoryExists(folder.toStdString());
}

// A picture fitted into an area on white: aspect kept, at the top left.
QImage fitted(const QImage& picture, QSize area) {
  QImage out(area, QImage::Format_RGB32);
  out.fill(Qt::white);
  // A null picture or an empty area gives the plain white image of that size.
  if (picture.isNull() || area.isEmpty()) return out;
  // Scaled to fit inside the area: 240 x 150 into 120 x 150 gives 120 x 75 at the top, and the
  // rest stays white.
  const QImage scaled = picture.scaled(area, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  QPainter(&out).drawImage(0, 0, scaled);
  return out;
}

QImage readPicture(const QString& path) {
  // The path is matched caselessly against the file system; no match yields a null image.
  const std::optional<std::string> resolved = catalog::sys::resolveCaseless(path.toStdString());
  if (!resolved) return {};
  QImageReader reader(qs(*resolved));
  // Qt's limit is in megabytes; a picture needing more fails to read and comes back null.
  reader.setAllocationLimit(256);
  return reader.read();
}

// The placeholder of a missing thumbnail: a light blue disc with a "?".
QImage placeholder(QSize area) {
  QImage out(area, QImage::Format_RGB32);
  out.fill(Qt::white);
  QPainter p(&out);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QColor(0xD0, 0xD0, 0xD0));
  p.drawRect(out.rect().adjusted(0, 0, -1, -1));
  // A 60 px disc centred in the area; in 110 x 147 it starts at (25, 43).
  const QRect disc(area.width() / 2 - 30, area.height() / 2 - 30, 60, 60);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xA8, 0xD0, 0xF0));
  p.drawEllipse(disc);
  QFont font(QStringLiteral("Arial"));
  font.setPointSize(32);
  font.setBold(true);
  p.setFont(font);
  p.setPen(Qt::white);
  p.drawText(disc, Qt::AlignCenter, QStringLiteral("?"));
  return out;
}

}  // namespace

// Last change time in local time as "yyyy-MM-dd HH:mm:ss"; an empty string when the file does not
// exist.
QString fileDateText(const QString& path) {
  const QFileInfo info(path);
  if (!info.exists()) return {};
  return info.lastModified().toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// ---- Folder lines --------------------------------------------------------------------------------

std::function<void(const QString& folder)> TFolderLine::opener = [](const QString& folder) {
  // Static and replaceable, so every folder line opens folders through the same function.
  QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
};

// Laid out in one row: caption, then the path label 2 px after the caption width, then the
// checkbox; widths 140 and 250 place the label at 142 and the box at 396 in a 420 px wide line.
TFolderLine::TFolderLine(QWidget* parent, const QString& text, int pathWidth, int captionWidth)
    : QWidget(parent), pathWidth_(pathWidth) {
  caption = new QLabel(text, this);
  caption->setGeometry(0, 0, captionWidth, 20);
  label = new QLabel(this);
  label->setGeometry(captionWidth + 2, 0, pathWidth, 20);
  tick = new QCheckBox(this);
  tick->setGeometry(captionWidth + 6 + pathWidth, 0, 20, 20);
  // The checkbox only reports whether the folder exists; the user cannot toggle it.
  tick->setEnabled(false);
  resize(captionWidth + 30 + pathWidth, 20);
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) { popup(pos); });
}

void TFolderLine::setPath(const QString& path) {
  path_ = path;
  // Shortened in the middle to the path width; the full path goes to the tooltip only when
  // something was cut.
  const QString shortened = label->fontMetrics().elidedText(path, Qt::ElideMiddle, pathWidth_);
  label->setText(shortened);
  label->setToolTip(shortened != path ? path : QString());
  // Existence is checked here, once per setPath call.
  tick->setChecked(exists());
}

void TFolderLine::setText(const QString& text) {
  // Shows a message rather than a path, so the tick is cleared and the menu's copy action is
  // disabled.
  path_.clear();
  label->setText(text);
  label->setToolTip(QString());
  tick->setChecked(false);
}

bool TFolderLine::exists() const { return folderExists(path_); }

void TFolderLine::popup(const QPoint& pos) {
  QMenu menu(this);
  QAction* open = menu.addAction(QStringLiteral("im Explorer öffnen"));
  QAction* copy = menu.addAction(QStringLiteral("in Zwischenablage kopieren"));
  // Opening needs canOpen and a folder that existed at setPath; the folder is checked again before
  // opener runs.
  open->setEnabled(canOpen && tick->isChecked());
  copy->setEnabled(!path_.isEmpty());
  QAction* chosen = menu.exec(mapToGlobal(pos));
  if (chosen == open && exists() && opener) opener(path_);
  // Copies the full path, not the shortened text.
  if (chosen == copy) QApplication::clipboard()->setText(path_);
}

// ---- Common frame ------------------------------------------------------------------------------------

TfrmPropertiesBase::TfrmPropertiesBase(QWidget* owner, const QString& caption, QSize size) : Form(owner) {
  setWindowTitle(caption);
  resize(size);
  pages = new QTabWidget(this);
  // The tabs fill the form but leave 56 px below for the close button.
  pages->setGeometry(8, 8, size.width() - 16, size.height() - 56);
  pageProperties = new QWidget;
  pages->addTab(pageProperties, QStringLiteral("  Eigenschaften  "));
  btnClose = new QPushButton(QStringLiteral("&Schließen"), this);
  btnClose->setGeometry(size.width() - 108, size.height() - 40, 100, 30);
  connect(btnClose, &QPushButton::clicked, this, [this] { setModalResult(mrOk); });
  setCancelButton(btnClose);
  // Ctrl+U toggles the hidden pages and consumes the key; other keys return false and pass on.
  onKeyDown = [this](QKeyEvent& event) {
    if (event.key() != Qt::Key_U || !(event.modifiers() & Qt::ControlModifier)) return false;
    setDetailsVisible(!detailsVisible_);
    return true;
  };
}

QWidget* TfrmPropertiesBase::addHiddenPage(const QString& caption) {
  // Parented to the dialog while hidden, so it is owned and deleted with the dialog even if never
  // shown as a tab.
  auto* page = new QWidget(this);
  page->hide();
  hidden_.emplace_back(page, caption);
  return page;
}

void TfrmPropertiesBase::setDetailsVisible(bool visible) {
  // Repeating the current state does nothing, so pages are never added twice.
  if (visible == detailsVisible_) return;
  detailsVisible_ = visible;
  for (auto& [page, caption] : hidden_) {
    if (visible) {
      // Hidden pages are appended after the visible tabs in the order they were added.
      pages->addTab(page, caption);
    } else {
      // removeTab does not delete the page; moving it back under the dialog keeps it alive and
      // hidden for the next toggle.
      pages->removeTab(pages->indexOf(page));
      page->setParent(this);
      page->hide();
    }
  }
}

QLabel* TfrmPropertiesBase::addRow(QWidget* page, const QString& caption, int y, int captionWidth) {
  auto* name = new QLabel(caption, page);
  // The name "caption" and the buddy link are how hideRow finds this caption again.
  name->setObjectName(QStringLiteral("caption"));
  name->setGeometry(10, y, captionWidth, 20);
  auto* value = new QLabel(page);
  // The value starts 2 px after the caption column and is selectable so its text can be copied.
  value->setGeometry(12 + captionWidth, y, 400, 20);
  value->setTextInteractionFlags(Qt::TextSelectableByMouse);
  name->setBuddy(value);
  return value;
}

void TfrmPropertiesBase::hideRow(QLabel* value) {
  value->hide();
  // Hides each caption on the same page whose buddy is this value.
  for (QLabel* label : value->parentWidget()->findChildren<QLabel*>(QStringLiteral("caption")))
    if (label->buddy() == value) label->hide();
}

// ---- Title ----------------------------------------------------------------------------------------------

TfrmDlgProjectProperties::TfrmDlgProjectProperties(QWidget* owner, catalog::TLehrwerk& lw, catalog::TFR2Projekt* projekt)
    : TfrmPropertiesBase(owner, qs(lw.titel()), QSize(560, 450)) {
  // Tall enough that the cover's area below the rows lies wholly on the page.
  setObjectName(QStringLiteral("frmDlgProjectProperties"));
  // Rows sit 22 px apart from y = 10; the folder lines take the same slots as rows.
  QWidget* page = pageProperties;
  lblTitel = addRow(page, QStringLiteral("Titel:"), 10);
  lblTitel->setText(qs(lw.titel()));
  lblISBN = addRow(page, QStringLiteral("ISBN:"), 32);
  lblISBN->setText(qs(lw.ISBN()));
  lblStatus = addRow(page, QStringLiteral("Status:"), 54);
  lblStatus->setText(lw.isInstalled() ? QStringLiteral("installiert") : QStringLiteral("nicht installiert"));
  lblDetails = addRow(page, QStringLiteral("Details:"), 76);
  lblDetails->setText(lw.details() ? QStringLiteral("geladen") : QStringLiteral("nicht geladen"));
  lineDataFolder = new TFolderLine(page, QStringLiteral("VZ Verwaltungsdaten:"), 250, 140);
  lineDataFolder->move(10, 98);
  lineDataFolder->setPath(decoded(lw.dataBasePath()));
  lblThumbRGB = addRow(page, QStringLiteral("Vorschau (RGB):"), 120);
  lblThumbRGB->setText(lw.thumbIFileName().empty() ? QStringLiteral("Dateiname (RGB) ist leer!") : qs(lw.thumbIFileName()));
  lblThumbSW = addRow(page, QStringLiteral("Vorschau (S/W):"), 142);
  lblThumbSW->setText(lw.thumbUFileName().empty() ? QStringLiteral("Dateiname (S/W) ist leer!") : qs(lw.thumbUFileName()));
  lineThumbFolder = new TFolderLine(page, QStringLiteral("LW-Vorschau-Ordner:"), 250, 140);
  lineThumbFolder->move(10, 164);
  // An empty thumbnail path shows a warning instead of a path, which leaves its tick unchecked.
  if (lw.thumbPath().empty()) lineThumbFolder->setText(QStringLiteral("Achtung: Pfad ist nicht gesetzt!"));
  else lineThumbFolder->setPath(decoded(lw.thumbPath()));
  imgThumb = new QLabel(page);
  imgThumb->setGeometry(10, 192, 120, 150);
  if (const catalog::sys::Bitmap24& bmp = lw.thumbnail(); !bmp.empty()) {
    // The thumbnail's rows hold three bytes per pixel; the third becomes red and the first blue,
    // with alpha forced opaque, so bytes 10, 20, 30 give 0xFF1E140A.
    QImage image(bmp.width(), bmp.height(), QImage::Format_RGB32);
    for (int y = 0; y < bmp.height(); ++y) {
      const uint8_t* in = bmp.row(y);
      auto* out = reinterpret_cast<uint32_t*>(image.scanLine(y));
      for (int x = 0; x < bmp.width(); ++x, in += 3) out[x] = 0xFF000000u | uint32_t(in[2]) << 16 | uint32_t(in[1]) << 8 | in[0];
    }
    // An empty thumbnail leaves the 120 x 150 picture area blank.
    imgThumb->setPixmap(QPixmap::fromImage(fitted(image, imgThumb->size())));
  }

  auto* projectPage = new QWidget;
  pages->addTab(projectPage, QStringLiteral("  Projekt  "));
  lblProjTitel = addRow(projectPage, QStringLiteral("Titel:"), 10);
  lblProjISBN = addRow(projectPage, QStringLiteral("ISBN:"), 32);
  lblEdition = addRow(projectPage, QStringLiteral("Auflage:"), 54);
  lblDate = addRow(projectPage, QStringLiteral("Datum:"), 76);
  lineSource = new TFolderLine(projectPage, QStringLiteral("Quell-Vz.:"), 250, 140);
  lineSource->move(10, 98);
  lineProjThumbs = new TFolderLine(projectPage, QStringLiteral("Vorschau-Ordner:"), 250, 140);
  lineProjThumbs->move(10, 120);
  memoMessages = new QTextBrowser(projectPage);
  memoMessages->setGeometry(10, 150, 510, 150);
  QStringList messages;
  // Without a project every value on this tab shows a grey "nicht verfügbar", and the date row
  // stays visible.
  if (projekt) {
    lblProjTitel->setText(qs(projekt->titel()));
    lblProjISBN->setText(qs(projekt->ISBN()));
    lblEdition->setText(qs(projekt->edition()));
    // A project without release data hides the date value while its caption stays.
    if (const catalog::TRelease* r = projekt->release())
      lblDate->setText(qs(r->date()) + QLatin1Char(' ') + qs(r->time()));
    else
      lblDate->hide();
    lineSource->setPath(decoded(projekt->dataBasePath()));
    lineProjThumbs->setPath(decoded(projekt->projectThumbPath()));
    for (const std::string& m : projekt->debugMessages()) messages << qs(m);
  } else {
    for (QLabel* l : {lblProjTitel, lblProjISBN, lblEdition, lblDate}) {
      l->setText(QStringLiteral("nicht verfügbar"));
      l->setStyleSheet(QStringLiteral("color: #c0c0c0;"));
    }
    lineSource->setText(QStringLiteral("nicht verfügbar"));
    lineProjThumbs->setText(QStringLiteral("nicht verfügbar"));
  }
  // The same message lines fill this memo and the hidden Messages page.
  memoMessages->setPlainText(messages.join(QLatin1Char('\n')));
  QWidget* messagesPage = addHiddenPage(QStringLiteral("  Messages  "));
  auto* memo = new QTextBrowser(messagesPage);
  memo->setGeometry(8, 8, 520, 300);
  // Without a project the hidden page says so instead of showing an empty text.
  memo->setPlainText(projekt ? messages.join(QLatin1Char('\n'))
                             : QStringLiteral("Die Eigenschaft \"Projekt\" ist nicht gesetzt!"));
}

// ---- Title details ----------------------------------------------------------------------------------------

QStringList TfrmDlgLehrwerkProperties::report(const catalog::TLehrwerkDetails& d) {
  // Builds HTML lines that the caller joins with newlines; each line carries its own markup.
  QStringList lines;
  const QString release = qs(d.releaseDateTimeAsStr());
  lines << QStringLiteral("<b>Release-Datum:</b> ") + release + QStringLiteral("<br/>");
  lines << QStringLiteral("<b>Release-Version:</b> ") + qs(d.realeseVersionStr()) + QStringLiteral("<br/>");
  // With no loaded tabs the report says so and skips the list of loaded files and their folder.
  if (d.tabCount() == 0) {
    lines << QStringLiteral("<b>Keine Reiter-XML geladen!</b><br/>");
  } else {
    lines << QStringLiteral("<b>Geladen wurden folgende Materialien-XMLs:</b><br/>") << QStringLiteral("<ul>");
    for (int i = 0; i < d.tabCount(); ++i)
      if (const catalog::TMaterialien* list = d.getMaterialien(i))
        lines << QStringLiteral("<li>") + qs(list->dataBaseFile()).toHtmlEscaped();
    lines << QStringLiteral("</ul>") << QStringLiteral("<br/><br/><b>Und zwar aus dem Verzeichnis:</b><br/>");
    // The folder shown is that of the first loaded list.
    lines << decoded(d.getMaterialien(0)->dataBasePath()).toHtmlEscaped();
  }
  // Any difference between loaded and expected counts opens the "NICHT geladen" list, but names
  // are listed only when fewer were loaded than expected; with more, the list stays empty.
  if (d.tabCount() != d.tabCountExpected()) {
    lines << QStringLiteral("<b>NICHT geladen wurden:</b>") << QStringLiteral("<ul>");
    // Each missing entry is cut at its first '|', so "a.xml|Reiter" lists "a.xml"; empty entries
    // are skipped.
    if (d.tabCount() < d.tabCountExpected())
      for (int i = 0; i < d.tabCountExpected(); ++i)
        if (const std::string missing = d.getMissingMaterialienXML(i); !missing.empty())
          lines << QStringLiteral("<li>") + qs(missing.substr(0, missing.find('|'))).toHtmlEscaped();
    lines << QStringLiteral("</ul>");
  }
  // The title button's file is the details folder joined with its relative name, then decoded.
  const QString button = decoded(d.dataBasePath() + d.titleButtonPathName());
  if (!catalog::sys::fileExists(button.toStdString())) {
    const QFileInfo info(button);
    // The expected folder is the file's parent with a trailing slash: "/daten/lw/button.png" gives
    // "/daten/lw/".
    const QString folder = info.path() + QLatin1Char('/');
    lines << QStringLiteral("<br/><br/>") << QStringLiteral("<b>Datei für Titel-Button fehlt.</b> Erwartet im Verzeichnis:<br/>");
    lines << folder.toHtmlEscaped() + QStringLiteral("<br/>");
    // Tells a missing file in an existing folder apart from a missing folder.
    if (folderExists(folder)) {
      lines << QStringLiteral("Dieses Verzeichnis ist vorhanden, aber die <br/>");
      lines << QStringLiteral("Datei <b>") + info.fileName().toHtmlEscaped() + QStringLiteral(" existiert nicht</b>.<br/>");
    } else {
      lines << QStringLiteral("Verzeichnis existiert nicht.<br/>");
    }
  }
  return lines;
}

TfrmDlgLehrwerkProperties::TfrmDlgLehrwerkProperties(QWidget* owner, const QString& lwTitel,
                                                     const catalog::TLehrwerkDetails& d)
    : TfrmPropertiesBase(owner, QStringLiteral("Details zum Lehrwerk"), QSize(600, 520)) {
  setObjectName(QStringLiteral("frmDlgLehrwerkProperties"));
  setCentreOnShow(true);
  QWidget* page = pageProperties;
  lblTitel = addRow(page, QStringLiteral("Titel:"), 10);
  lblTitel->setText(lwTitel);
  // Unnamed rows are set once and not kept as members.
  addRow(page, QStringLiteral("Datum:"), 32)->setText(qs(d.releaseDateTimeAsStr()));
  addRow(page, QStringLiteral("ISBN:"), 54)->setText(qs(d.ISBN()));
  addRow(page, QStringLiteral("Quelle (LW-XML):"), 76)->setText(qs(d.dataBaseFile()));
  lineFolder = new TFolderLine(page, QStringLiteral("Aus dem Verzeichnis:"), 380, 140);
  lineFolder->move(10, 98);
  lineFolder->setPath(decoded(d.dataBasePath()));
  addRow(page, QStringLiteral("Klassenstufen:"), 120)
      ->setText(d.klassenstufen().empty() ? QStringLiteral("k.A.") : qs(d.klassenstufen()));
  lblTabs = addRow(page, QStringLiteral("Reiter-Anzahl:"), 142);
  // Shows loaded against expected tabs, e.g. "3 von 5 geladen.".
  lblTabs->setText(QString::number(d.tabCount()) + QStringLiteral(" von ") + QString::number(d.tabCountExpected()) +
                   QStringLiteral(" geladen."));
  htReport = new QTextBrowser(page);
  htReport->setObjectName(QStringLiteral("htReport"));
  htReport->setGeometry(10, 170, 550, 250);
  htReport->setHtml(report(d).join(QLatin1Char('\n')));

  QStringList details;
  for (const std::string& m : d.debugMessages()) details << qs(m);
  // The debug messages come first, then, after an empty line, each possible material folder.
  details << QString() << QStringLiteral("Mögliche Such-Verzeichnisse für Materialien:");
  bool any = false;
  if (const std::vector<std::string>* dirs = d.basicDirectories()) {
    for (const std::string& dir : *dirs) {
      const QString folder = decoded(dir);
      const bool there = folderExists(folder);
      any = any || there;
      // Each folder is marked "+ … OK!" when it exists and "- …" when not; the warning follows
      // when none exists, including when there are no folders.
      details << (there ? QStringLiteral("+ ") + folder + QStringLiteral(" OK!") : QStringLiteral("- ") + folder);
    }
  }
  if (!any) details << QString() << QStringLiteral("ACHTUNG: kein passendes Verzeichnis für Materialien!");
  // The same details text fills both hidden pages, Details and Messages; memoDetails keeps the
  // first one.
  for (const QString& caption : {QStringLiteral("Details"), QStringLiteral("Messages")}) {
    QWidget* hidden = addHiddenPage(caption);
    auto* memo = new QTextBrowser(hidden);
    memo->setGeometry(8, 8, 560, 400);
    memo->setPlainText(details.join(QLatin1Char('\n')));
    if (!memoDetails) memoDetails = memo;
  }
}

// ---- Material ----------------------------------------------------------------------------------------------

TfrmDlgMatProperties::TfrmDlgMatProperties(QWidget* owner, catalog::TMatItem& item, const QString& installFolder,
                                           const QString& thumbFolder, bool isFoundObject, const QString& sourceTab,
                                           QSize gridThumb)
    : TfrmPropertiesBase(owner, qs(item.title()), QSize(600, 440)) {
  setObjectName(QStringLiteral("frmDlgMatProperties"));
  QWidget* page = pageProperties;
  lblTitel = addRow(page, QStringLiteral("Titel:"), 10, 110);
  lblTitel->setText(qs(item.title()));
  lblName = addRow(page, QStringLiteral("Name:"), 32, 110);
  lblName->setText(qs(item.fileName()));
  lblSize = addRow(page, QStringLiteral("Größe:"), 54, 110);
  lblDate = addRow(page, QStringLiteral("Datum:"), 76, 110);
  // Without an install folder there is no file to look up, and size and date say they cannot be
  // determined.
  const QString file = installFolder.isEmpty() ? QString()
                                               : QDir(installFolder).filePath(decoded(item.fileName()));
  const std::optional<std::string> resolved =
      file.isEmpty() ? std::nullopt : catalog::sys::resolveCaseless(file.toStdString());
  const QFileInfo info(resolved ? qs(*resolved) : QString());
  // Size and date need a resolved regular file larger than 0 bytes; the size is shown in bytes.
  if (resolved && info.isFile() && info.size() > 0) {
    lblSize->setText(QString::number(info.size()));
    lblDate->setText(fileDateText(info.filePath()));
  } else {
    lblSize->setText(QStringLiteral("(kann nicht bestimmt werden)"));
    lblDate->setText(QStringLiteral("(kann nicht bestimmt werden)"));
  }
  lineInstFolder = new TFolderLine(page, QStringLiteral("Inst.-Ordner:"), 300, 110);
  lineInstFolder->move(10, 98);
  lineInstFolder->setPath(installFolder);
  lblThumbnail = addRow(page, QStringLiteral("Thumbnail:"), 120, 110);
  lblThumbnail->setText(qs(item.thumbnail()));
  lineThumbFolder = new TFolderLine(page, QStringLiteral("Vorschau-Ordner:"), 300, 110);
  lineThumbFolder->move(10, 142);
  lineThumbFolder->setPath(thumbFolder);
  lblSourceTab = addRow(page, QStringLiteral("vom Reiter:"), 164, 110);
  lblSourceTab->setText(sourceTab);
  // Unless isFoundObject is set, the source tab row is hidden together with its caption.
  if (!isFoundObject) hideRow(lblSourceTab);
  lblBookmark = new QLabel(QStringLiteral("Lesezeichen"), page);
  lblBookmark->setGeometry(10, 186, 120, 20);
  lblBookmark->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold;"));
  // Shown only for bookmarked items.
  lblBookmark->setVisible(item.bookmarked());

  imgThumb = new QLabel(page);
  imgThumb->setObjectName(QStringLiteral("imgThumb"));
  imgThumb->setGeometry(460, 190, 110, 147);
  const bool thumbsThere = folderExists(thumbFolder);
  // The file is read only when the thumbnail folder exists and the item names a thumbnail.
  const QImage thumb = thumbsThere && !item.thumbnail().empty()
                           ? readPicture(QDir(thumbFolder).filePath(decoded(item.thumbnail())))
                           : QImage();
  if (!thumb.isNull()) {
    imgThumb->setPixmap(QPixmap::fromImage(fitted(thumb, imgThumb->size())));
    isDefaultThumb = false;
    // A second copy fitted to gridThumb is kept only when both its sides are positive.
    if (gridThumb.width() > 0 && gridThumb.height() > 0) gridPicture_ = fitted(thumb, gridThumb);
  } else {
    // Without a readable picture the placeholder is shown and isDefaultThumb is left unchanged;
    // the tooltip says whether the folder or the file was missing.
    imgThumb->setPixmap(QPixmap::fromImage(placeholder(imgThumb->size())));
    imgThumb->setToolTip(thumbsThere ? QStringLiteral("Thumbnail-Datei wurde nicht gefunden")
                                     : QStringLiteral("Thumb-Ordner wurde nicht gefunden"));
  }

  auto* keyWordsPage = new QWidget;
  pages->addTab(keyWordsPage, QStringLiteral("Stichworte"));
  htKeyWords = new QTextBrowser(keyWordsPage);
  htKeyWords->setGeometry(8, 8, 560, 320);
  htKeyWords->setHtml(qs(item.keyWords()));

  QWidget* details = addHiddenPage(QStringLiteral("Details"));
  addRow(details, QStringLiteral("Titel:"), 10, 110)->setText(qs(item.title()));
  QStringList pageNumbers;
  // Page numbers joined with commas and no spaces, e.g. "12,13,15".
  for (int i = 0; i < item.assignedPages().count(); ++i) pageNumbers << QString::number(item.assignedPages().get(i));
  lblPages = addRow(details, QStringLiteral("Seiten:"), 32, 110);
  lblPages->setText(pageNumbers.join(QLatin1Char(',')));
  QStringList chapters;
  for (const std::string& c : item.chapters()) chapters << qs(c);
  lblChapters = addRow(details, QStringLiteral("Kapitel:"), 54, 110);
  lblChapters->setText(chapters.isEmpty() ? QStringLiteral("keine Angaben") : chapters.join(QStringLiteral(", ")));
  lblRendered = addRow(details, QStringLiteral("BMP gerendert:"), 76, 110);
  const bool hasBmp = !item.bmp().empty();
  // Two parts joined by "/": whether the thumbnail was rendered and, if a bitmap is present, its
  // size, e.g. "ja/ja 120 x 150".
  lblRendered->setText((item.thumbRendered() ? QStringLiteral("ja/") : QStringLiteral("nein/")) +
                       (hasBmp ? QStringLiteral("ja %1 x %2").arg(item.bmp().width()).arg(item.bmp().height())
                               : QStringLiteral("nein - -")));
  lblRendered->setToolTip(QStringLiteral("rendered/assigned"));
  lblDebug = addRow(details, QStringLiteral("Debug-Info:"), 98, 110);
  lblDebug->setText(qs(item.debugMessage()));
}

// ---- Materials list ------------------------------------------------------------------------------------------

QString TfrmDlgMatListProperties::captionFor(const QString& tabCaption) {
  // Captions over 40 characters are cut to 40 and get "...", so a 50-character caption shows 43
  // characters inside the quotes.
  const QString shown = tabCaption.size() > 40 ? tabCaption.left(40) + QStringLiteral("...") : tabCaption;
  return QStringLiteral("Materialien-Eigenschaften für \"") + shown + QLatin1Char('"');
}

TfrmDlgMatListProperties::TfrmDlgMatListProperties(QWidget* owner, catalog::TMaterialien* list, int renderTotal,
                                                   int renderSkipped, bool virtStoreRivo, bool virtStoreQd)
    : TfrmPropertiesBase(owner, list ? captionFor(qs(list->tabCaption())) : QString(), QSize(640, 400)) {
  setObjectName(QStringLiteral("frmDlgMatListProperties"));
  // Throws after the base frame was built; without a list no rows are made.
  if (!list) throw std::runtime_error("Keine Materialien-Liste zugewiesen!");
  QWidget* page = pageProperties;
  lblName = addRow(page, QStringLiteral("Reiter-Name:"), 10);
  lblName->setText(qs(list->tabCaption()));
  lblCount = addRow(page, QStringLiteral("Anzahl Elemente:"), 32);
  lblCount->setText(QString::number(list->totalCount()));
  lblFiltered = addRow(page, QStringLiteral("davon im gew. Kap.:"), 54);
  lblFiltered->setText(QString::number(list->count()));
  lineInstFolder = new TFolderLine(page, QStringLiteral("Inst.-Ordner:"), 300, 140);
  lineInstFolder->move(10, 76);
  // An empty data path shows a note instead of a folder, which leaves the tick unchecked.
  if (list->dataPath().empty()) {
    lineInstFolder->setText(QStringLiteral("nicht installiert, Materialien werden ggf. von CD/DVD geladen"));
  } else {
    lineInstFolder->setPath(decoded(list->dataPath()));
    // A "*" beside the tick marks that the auxiliary data path is in use.
    if (list->auxDataPathUsed()) lineInstFolder->tick->setText(QStringLiteral("*"));
  }
  lineDefaultFolder = new TFolderLine(page, QStringLiteral("Default-Inst.-Ordner:"), 300, 140);
  lineDefaultFolder->move(10, 98);
  lineDefaultFolder->setPath(decoded(list->defaultInstallDir()));
  lineThumbFolder = new TFolderLine(page, QStringLiteral("Thumbnail-Ordner:"), 300, 140);
  lineThumbFolder->move(10, 120);
  lineThumbFolder->setPath(decoded(list->thumbPathAbs()));
  lblDate = addRow(page, QStringLiteral("Datum:"), 142);
  // Without release data the date value stays empty.
  if (const catalog::TRelease* r = list->release()) lblDate->setText(qs(r->dateLocal()) + QLatin1Char(' ') + qs(r->time()));

  QWidget* details = addHiddenPage(QStringLiteral("Details"));
  lblXml = addRow(details, QStringLiteral("Materialien-XML:"), 10);
  lblXml->setText(list->dataBaseFile().empty() ? QStringLiteral("nicht gesetzt!") : qs(list->dataBaseFile()));
  lblGuid = addRow(details, QStringLiteral("GUID:"), 32);
  lblGuid->setText(qs(list->GUID()));
  // Empty debug values show as "<leer>" rather than as a blank cell.
  const auto orEmpty = [](const std::string& v) { return v.empty() ? QStringLiteral("<leer>") : qs(v); };
  addRow(details, QStringLiteral("installdir value:"), 54)->setText(orEmpty(list->debugInstDirValue()));
  addRow(details, QStringLiteral("installdir default:"), 76)->setText(orEmpty(list->debugInstDirDefault()));
  // The install state is shown as its integer value.
  addRow(details, QStringLiteral("dataPath-Status:"), 98)->setText(QString::number(int(list->dataInstallState())));
  lblRendering = addRow(details, QStringLiteral("Rendering:"), 120);
  // A negative renderTotal shows "n.a."; otherwise both counters, e.g. "rendered: 10/skipped: 2".
  lblRendering->setText(renderTotal >= 0 ? QStringLiteral("rendered: %1/skipped: %2").arg(renderTotal).arg(renderSkipped)
                                         : QStringLiteral("n.a."));
  lblVirtualStore = addRow(details, QStringLiteral("VirtualStore Ordner:"), 142);
  lblVirtualStore->setText(QStringLiteral("qv_default: ") +
                           (virtStoreRivo ? QStringLiteral("vorhanden") : QStringLiteral("nicht vorhanden")) +
                           QStringLiteral(" / Quendral 2.0: ") +
                           (virtStoreQd ? QStringLiteral("vorhanden") : QStringLiteral("nicht vorhanden")));
  addRow(details, QStringLiteral("XML in VirtualStore 1:"), 164)->setText(list->xmlInVirtualStoreRivo() ? QStringLiteral("ja") : QStringLiteral("nein"));
  addRow(details, QStringLiteral("XML in VirtualStore 2:"), 186)->setText(list->xmlInVirtualStore() ? QStringLiteral("ja") : QStringLiteral("nein"));
}

}  // namespace ui
