/*
 * Edits the user's list of external programs per file extension in place. The constructor builds a
 * grid whose row 0 holds a link and whose row k+1 shows entry k, plus two wizard panels on the
 * same area; showStep shows exactly one of the three. A wizard run keeps a working copy in newProg
 * or editProg, and finish writes it into prefs_, then rebuilds usedProgExtensions_ and refills the
 * grid. ticking_ is set around every programmatic check change, so extensionChanged only reacts to
 * user ticks and to setExtensionTicked, and it rejects extensions that another entry owns.
 */
#include "ui/dialogs/preferences_dlg.h"

#include <algorithm>

#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>

#include "catalog/base/known_extensions.h"
#include "catalog/sys/paths.h"
#include "catalog/sys/text.h"
#include "catalog/user/program_configuration.h"
#include "catalog/user/user_preferences.h"
#include "ui/platform/panel.h"
#include "ui/platform/std_text.h"

namespace ui {
namespace {

constexpr int kClientWidth = 453;
constexpr int kClientHeight = 420;
constexpr int kGridTop = 52;
constexpr int kMargin = 10;
// Foreground of extensions another entry already owns; they stay listed but cannot be ticked.
const QColor kUsedColour(0xC0, 0xC0, 0xC0);
// The grid's first cell; its href "newprog" is what fillGrid's link handler matches to start a new
// entry.
const QString kLinkCell = QStringLiteral(
    "<a href=\"newprog\" title=\"Eine weitere Programm-Ausnahme definieren\">Dateityp auswählen</a>");

// Extensions compare without regard to case, so ".PDF" and ".pdf" count as the same extension.
bool sameExtension(const std::string& a, const std::string& b) { return catalog::sys::equalsCaseless(a, b); }

bool contains(const std::vector<std::string>& list, const std::string& ext) {
  return std::any_of(list.begin(), list.end(), [&](const std::string& e) { return sameExtension(e, ext); });
}

}  // namespace

TfrmDlgUserPreferences::TfrmDlgUserPreferences(QWidget* owner, catalog::TUserPrefrences& preferences)
    : Form(owner), prefs_(preferences) {
  setObjectName(QStringLiteral("frmDlgUserPreferences"));
  setWindowTitle(QStringLiteral("Einstellungen"));
  resize(kClientWidth, kClientHeight);
  setCentreOnShow(true);
  // The default asks with a file dialog; tests assign a function that returns a fixed path or an
  // empty string.
  askForProgram = [this](const QString& start) {
    return QFileDialog::getOpenFileName(this, QStringLiteral("Programm wählen"), start);
  };

  panelMain = new platform::Panel(this);
  panelMain->setColor(Qt::white);
  panelMain->setGeometry(rect());
  auto* page = new QLabel(QStringLiteral("<b>Programme zuweisen</b>"), panelMain);
  page->setGeometry(kMargin, 6, kClientWidth - 2 * kMargin, 18);
  lblHint = new QLabel(
      QStringLiteral("Hier können Sie ein alternatives Programm zum Öffnen der verschiedenen Dateitypen einstellen."),
      panelMain);
  lblHint->setWordWrap(true);
  lblHint->setGeometry(kMargin, 22, kClientWidth - 2 * kMargin, 30);

  // Shared rectangle of the grid and both step panels, leaving 50 px below for the close button;
  // 453 x 420 gives 433 x 318.
  const QRect area(kMargin, kGridTop, kClientWidth - 2 * kMargin, kClientHeight - kGridTop - 50);
  gridPrograms = new QTableWidget(panelMain);
  gridPrograms->setObjectName(QStringLiteral("gridPrograms"));
  gridPrograms->setGeometry(area);
  // One column stretched to full width; each row is a single rich-text cell, so headers, editing
  // and selection are off.
  gridPrograms->setColumnCount(1);
  gridPrograms->horizontalHeader()->hide();
  gridPrograms->verticalHeader()->hide();
  gridPrograms->horizontalHeader()->setStretchLastSection(true);
  gridPrograms->setEditTriggers(QAbstractItemView::NoEditTriggers);
  gridPrograms->setSelectionMode(QAbstractItemView::NoSelection);
  gridPrograms->setContextMenuPolicy(Qt::CustomContextMenu);
  pmGrid = new QMenu(this);
  QAction* change = pmGrid->addAction(QStringLiteral("Ändern"));
  QAction* remove = pmGrid->addAction(QStringLiteral("Löschen"));
  // Row r of the grid is entry r-1. rowAt returns -1 below the last row, so a click there gives
  // index -2, and row 0, the link, gives -1; both return before the menu opens.
  connect(gridPrograms, &QTableWidget::customContextMenuRequested, this, [this, change, remove](const QPoint& pos) {
    const int row = gridPrograms->rowAt(pos.y());
    const int index = row - 1;
    if (index < 0 || index >= prefs_.programCount()) return;  // no menu outside the entries
    // The entry index travels in the actions' data so their triggered handlers know which entry
    // the menu was opened on.
    change->setData(index);
    remove->setData(index);
    pmGrid->popup(gridPrograms->viewport()->mapToGlobal(pos));
  });
  connect(change, &QAction::triggered, this, [this, change] { startChangeProgram(change->data().toInt()); });
  connect(remove, &QAction::triggered, this, [this, remove] { deleteProgram(remove->data().toInt()); });
  // Double-clicking an entry's row opens the change wizard; row 0 is the link and is ignored.
  connect(gridPrograms, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
    if (row >= 1) startChangeProgram(row - 1);
  });

  // Builds a step heading; step 2 with "Programm auswählen" gives "Schritt 2 von 2" in bold Arial,
  // then a colon and the text.
  const auto stepCaption = [](int step, const char* what) {
    return QStringLiteral("<span style=\"font-family: Arial;\"><b>Schritt %1 von 2</b></span>: %2")
        .arg(step)
        .arg(QString::fromUtf8(what));
  };
  panelStep1 = new platform::Panel(panelMain);
  panelStep1->setObjectName(QStringLiteral("panelStep1"));
  panelStep1->setColor(Qt::white);
  panelStep1->setGeometry(area);
  lblStep1 = new QLabel(stepCaption(1, "Datei-Erweiterung(en) auswählen"), panelStep1);
  lblStep1->setGeometry(0, 0, area.width(), 20);
  lViewExtensions = new QTreeWidget(panelStep1);
  lViewExtensions->setObjectName(QStringLiteral("lViewExtensions"));
  lViewExtensions->setColumnCount(3);
  lViewExtensions->setHeaderLabels({QString(), QStringLiteral("Erweit."), QStringLiteral("Beschreibung")});
  lViewExtensions->setColumnWidth(0, 25);
  lViewExtensions->setColumnWidth(1, 70);
  lViewExtensions->setColumnWidth(2, 150);
  lViewExtensions->setRootIsDecorated(false);
  // The list fills the panel below the 24 px heading and stops 40 px above its bottom, where the
  // two buttons sit.
  lViewExtensions->setGeometry(0, 24, area.width(), area.height() - 24 - 40);
  // Every check change lands here, including those made in code; extensionChanged filters them
  // through ticking_.
  connect(lViewExtensions, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) { extensionChanged(item); });
  btnStep1Cancel = new QPushButton(QStringLiteral("abbrechen"), panelStep1);
  btnStep1Cancel->setGeometry(area.width() - 190, area.height() - 32, 90, 28);
  btnStep1Next = new QPushButton(QStringLiteral("weiter"), panelStep1);
  btnStep1Next->setObjectName(QStringLiteral("btnStep1Next"));
  btnStep1Next->setGeometry(area.width() - 92, area.height() - 32, 90, 28);
  connect(btnStep1Cancel, &QPushButton::clicked, this, [this] { cancelWizard(); });
  connect(btnStep1Next, &QPushButton::clicked, this, [this] { nextStep(); });

  panelStep2 = new platform::Panel(panelMain);
  panelStep2->setObjectName(QStringLiteral("panelStep2"));
  panelStep2->setColor(Qt::white);
  panelStep2->setGeometry(area);
  lblStep2 = new QLabel(stepCaption(2, "Programm auswählen"), panelStep2);
  lblStep2->setGeometry(0, 0, area.width(), 20);
  lblProgram = new QLabel(panelStep2);
  lblProgram->setObjectName(QStringLiteral("lblProgram"));
  lblProgram->setGeometry(0, 40, area.width(), 22);
  lblProgram->setStyleSheet(QStringLiteral("QLabel { border: 1px solid #c0c0c0; padding: 2px; }"));
  btnChooseProgram = new QPushButton(QStringLiteral("Programm wählen"), panelStep2);
  btnChooseProgram->setGeometry(0, 70, 140, 28);
  btnStep2Cancel = new QPushButton(QStringLiteral("abbrechen"), panelStep2);
  btnStep2Cancel->setGeometry(area.width() - 190, area.height() - 32, 90, 28);
  btnFinish = new QPushButton(QStringLiteral("fertigstellen"), panelStep2);
  btnFinish->setObjectName(QStringLiteral("btnFinish"));
  btnFinish->setGeometry(area.width() - 92, area.height() - 32, 90, 28);
  connect(btnChooseProgram, &QPushButton::clicked, this, [this] { chooseProgram(); });
  connect(btnStep2Cancel, &QPushButton::clicked, this, [this] { cancelWizard(); });
  connect(btnFinish, &QPushButton::clicked, this, [this] { finish(); });

  btnClose = new QPushButton(QStringLiteral("&Schließen"), panelMain);
  btnClose->setGeometry(kClientWidth - 110, kClientHeight - 40, 100, 30);
  // Closing returns mrOk; entries are already written into prefs_ as each wizard finishes, so
  // nothing is applied here.
  connect(btnClose, &QPushButton::clicked, this, [this] { setModalResult(mrOk); });
  setCancelButton(btnClose);

  panelStep1->hide();
  panelStep2->hide();
  // The extension list is filled once; each wizard start only resets its check states and colours.
  fillExtensions();
  rebuildUsedExtensions();
  fillGrid();
  onShow = [this] { btnClose->setFocus(); };
}

TfrmDlgUserPreferences::~TfrmDlgUserPreferences() = default;

// Builds three rich-text lines: name, executable file name and extensions. An empty name or an
// empty extension list shows "-", and the label takes the plural "Erweiterungen" from two
// extensions on; name, file and extensions are HTML-escaped, so a name like "A<B" stays literal
// text.
QString TfrmDlgUserPreferences::programCellText(const catalog::TProgramConfiguration& program) {
  const std::vector<std::string>& exts = program.extensions();
  QStringList joined;
  for (const std::string& e : exts) joined << qs(e);
  return QStringLiteral("<b>Name</b>: ") + (program.name().empty() ? QStringLiteral("-") : qs(program.name()).toHtmlEscaped()) +
         QStringLiteral("<br/>") + QStringLiteral("<b>Datei</b>:  ") + qs(program.exeName()).toHtmlEscaped() +
         QStringLiteral("<br/>") + QStringLiteral("<b>Erweiterung") +
         (exts.size() >= 2 ? QStringLiteral("en</b>: ") : QStringLiteral("</b>: ")) +
         (joined.isEmpty() ? QStringLiteral("-") : joined.join(QStringLiteral(", ")).toHtmlEscaped());
}

void TfrmDlgUserPreferences::fillGrid() {
  // clearContents drops the old cell widgets, so the delete buttons of a previous fill go with
  // them.
  gridPrograms->clearContents();
  // One row more than entries: row 0 always holds the link, so with no programs the grid still has
  // one row.
  gridPrograms->setRowCount(prefs_.programCount() + 1);
  auto* link = new QLabel(kLinkCell);
  link->setObjectName(QStringLiteral("linkNewProg"));
  link->setContentsMargins(6, 4, 6, 4);
  connect(link, &QLabel::linkActivated, this, [this](const QString& href) {
    if (href == QLatin1String("newprog")) startNewProgram();
  });
  gridPrograms->setCellWidget(0, 0, link);
  gridPrograms->setRowHeight(0, 28);
  for (int k = 0; k < prefs_.programCount(); ++k) {
    const catalog::TProgramConfiguration* program = prefs_.getExternProgram(k);
    auto* cell = new QLabel(programCellText(*program));
    cell->setObjectName(QStringLiteral("cellProgram_") + QString::number(k));
    // The 26 px right margin keeps the text clear of the delete button placed 22 px from the
    // viewport's right edge.
    cell->setContentsMargins(6, 4, 26, 4);
    cell->setTextFormat(Qt::RichText);
    cell->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The holder carries the text and the delete button together as the row's single cell widget.
    auto* holder = new QWidget;
    cell->setParent(holder);
    cell->setGeometry(0, 0, gridPrograms->viewport()->width(), 58);
    auto* remove = new QToolButton(holder);
    remove->setObjectName(QStringLiteral("btnDelete_") + QString::number(k));
    remove->setText(QStringLiteral("x"));
    remove->setGeometry(gridPrograms->viewport()->width() - 22, 2, 20, 20);
    // Queued: the button goes with its cell.
    connect(remove, &QToolButton::clicked, this, [this, k] { deleteProgram(k); }, Qt::QueuedConnection);
    gridPrograms->setCellWidget(k + 1, 0, holder);
    // Entry rows are 60 px tall, 2 px more than the 58 px text area.
    gridPrograms->setRowHeight(k + 1, 60);
  }
}

void TfrmDlgUserPreferences::fillExtensions() {
  // ticking_ stays set while items are created, so the itemChanged signals from their first check
  // state are ignored.
  ticking_ = true;
  lViewExtensions->clear();
  for (const std::string& line : catalog::TKnownExtensions::getFullList()) {
    if (line.rfind(".???", 0) == 0 || line.rfind(".exe", 0) == 0) continue;
    const QString text = qs(line);
    // Each line is split at its first '|' into extension and description. Without a '|', indexOf
    // gives -1, and left(-1) and mid(0) both return the whole line, so both columns show it.
    const int bar = text.indexOf(QLatin1Char('|'));
    auto* item = new QTreeWidgetItem(lViewExtensions, {QString(), text.left(bar).trimmed(), text.mid(bar + 1).trimmed()});
    // Column 0 is the checkbox; column 1 holds the extension text that every later lookup reads.
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, Qt::Unchecked);
  }
  ticking_ = false;
}

// The extensions stored entries claim; rebuilt after each finish or delete so colours and tick
// rules follow prefs_.
void TfrmDlgUserPreferences::rebuildUsedExtensions() { usedProgExtensions_ = prefs_.usedExtProgExtensions(); }

catalog::TProgramConfiguration* TfrmDlgUserPreferences::wizardProgram() const {
  // editProg wins when both are set, but each wizard start resets the other, so at most one is
  // set; null outside a wizard.
  return editProg ? editProg.get() : newProg.get();
}

bool TfrmDlgUserPreferences::usedByOther(const std::string& extension) const {
  // An extension is blocked when a stored entry claims it, unless the entry being edited is that
  // claimant. With ".pdf" on entry 0 and ".jpg" on entry 1, editing entry 0 blocks ".jpg" but not
  // ".pdf"; a new entry blocks both.
  if (!contains(usedProgExtensions_, extension)) return false;
  return !(editProg && contains(editProg->extensions(), extension));
}

void TfrmDlgUserPreferences::showStep(int step) {
  // Step 0 is the grid, 1 and 2 the wizard panels; any other value hides all three.
  gridPrograms->setVisible(step == 0);
  panelStep1->setVisible(step == 1);
  panelStep2->setVisible(step == 2);
}

void TfrmDlgUserPreferences::startNewProgram() {
  newProg = std::make_unique<catalog::TProgramConfiguration>();
  newProg->setShowMode(3);
  editProg.reset();
  editIndex = -1;
  // Resets every tick and greys the extensions other entries own, without running extensionChanged
  // for these changes.
  ticking_ = true;
  for (int i = 0; i < lViewExtensions->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = lViewExtensions->topLevelItem(i);
    item->setCheckState(0, Qt::Unchecked);
    const QColor colour = usedByOther(item->text(1).toStdString()) ? kUsedColour : QColor(Qt::black);
    for (int c = 0; c < 3; ++c) item->setForeground(c, colour);
  }
  ticking_ = false;
  // Next waits for a first tick; Finish waits for a chosen executable in step 2.
  btnStep1Next->setEnabled(false);
  btnFinish->setEnabled(false);
  showStep(1);
}

void TfrmDlgUserPreferences::startChangeProgram(int index) {
  // An index out of range gives no program here, and the wizard does not start.
  const catalog::TProgramConfiguration* program = prefs_.getExternProgram(index);
  if (!program) return;
  newProg.reset();
  // The wizard works on a clone, so cancelling leaves the stored entry as it was; finish copies
  // the fields back.
  editProg = program->clone();
  editIndex = index;
  ticking_ = true;
  for (int i = 0; i < lViewExtensions->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = lViewExtensions->topLevelItem(i);
    const std::string ext = item->text(1).toStdString();
    // The entry's own extensions start ticked and stay black because usedByOther excludes them.
    item->setCheckState(0, contains(editProg->extensions(), ext) ? Qt::Checked : Qt::Unchecked);
    const QColor colour = usedByOther(ext) ? kUsedColour : QColor(Qt::black);
    for (int c = 0; c < 3; ++c) item->setForeground(c, colour);
  }
  ticking_ = false;
  // Next starts enabled with the entry's own ticks; the first tick change hands control to
  // updateNextEnabled.
  btnStep1Next->setEnabled(true);
  btnFinish->setEnabled(false);
  showStep(1);
}

void TfrmDlgUserPreferences::extensionChanged(QTreeWidgetItem* item) {
  if (ticking_ || !item) return;
  if (item->checkState(0) == Qt::Checked && usedByOther(item->text(1).toStdString())) {
    // Another program opens this kind of file already.
    ticking_ = true;
    // The untick fires itemChanged again; ticking_ makes that nested call return at once.
    item->setCheckState(0, Qt::Unchecked);
    ticking_ = false;
  }
  // Runs for unticks and rejected ticks too, so Next tracks the list after every change.
  updateNextEnabled();
}

// Ticked extensions in list order; on finish this becomes the entry's extension list.
std::vector<std::string> TfrmDlgUserPreferences::tickedExtensions() const {
  std::vector<std::string> ticked;
  for (int i = 0; i < lViewExtensions->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = lViewExtensions->topLevelItem(i);
    if (item->checkState(0) == Qt::Checked) ticked.push_back(item->text(1).toStdString());
  }
  return ticked;
}

void TfrmDlgUserPreferences::updateNextEnabled() {
  const std::vector<std::string> ticked = tickedExtensions();
  if (!editProg) {
    btnStep1Next->setEnabled(!ticked.empty());
    return;
  }
  // For an edit, Next also needs a change. With {".pdf"} stored, ticking ".ppt" gives two against
  // one and enables it; unticking ".ppt" again gives the same size with every tick contained, so
  // it disables.
  bool differs = ticked.size() != editProg->extensions().size();
  for (const std::string& e : ticked) differs = differs || !contains(editProg->extensions(), e);
  btnStep1Next->setEnabled(!ticked.empty() && differs);
}

void TfrmDlgUserPreferences::setExtensionTicked(const QString& extension, bool ticked) {
  for (int i = 0; i < lViewExtensions->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = lViewExtensions->topLevelItem(i);
    // Matches caselessly and sets every matching row; the change goes through extensionChanged
    // like a click, so a blocked extension ends unticked.
    if (item->text(1).compare(extension, Qt::CaseInsensitive) == 0)
      item->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
  }
}

bool TfrmDlgUserPreferences::extensionTicked(const QString& extension) const {
  for (int i = 0; i < lViewExtensions->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = lViewExtensions->topLevelItem(i);
    // The first caseless match decides; an extension not in the list counts as unticked.
    if (item->text(1).compare(extension, Qt::CaseInsensitive) == 0) return item->checkState(0) == Qt::Checked;
  }
  return false;
}

void TfrmDlgUserPreferences::showProgramPath() {
  const catalog::TProgramConfiguration* program = wizardProgram();
  if (!program) return;
  // The stored folder is decoded and given a trailing slash before the file name, so "/opt/bin/"
  // and "prog" give "/opt/bin/prog".
  const QString path = qs(catalog::sys::IncludeTrailingSlash(catalog::sys::XMLPathToPath(program->exePath()))) +
                       qs(program->exeName());
  // Long paths are shortened in the middle to the label width minus 8 px for border and padding;
  // the tooltip keeps the full path.
  lblProgram->setText(QFontMetrics(lblProgram->font()).elidedText(path, Qt::ElideMiddle, lblProgram->width() - 8));
  lblProgram->setToolTip(path);
}

void TfrmDlgUserPreferences::nextStep() {
  showStep(2);
  // A new entry has no executable yet, so Finish stays disabled until chooseProgram; an edit
  // already has one and may finish at once.
  btnFinish->setEnabled(false);
  lblProgram->clear();
  if (editProg) {
    showProgramPath();
    btnFinish->setEnabled(true);
  }
}

void TfrmDlgUserPreferences::chooseProgram() {
  catalog::TProgramConfiguration* program = wizardProgram();
  if (!program) return;
  // An edit starts the file dialog at the current executable; a new entry starts with an empty
  // path.
  const QString start = editProg ? qs(catalog::sys::IncludeTrailingSlash(catalog::sys::XMLPathToPath(program->exePath()))) +
                                       qs(program->exeName())
                                 : QString();
  const QString chosen = askForProgram ? askForProgram(start) : QString();
  // An empty answer disables Finish even for an edit whose executable was already set.
  if (chosen.isEmpty()) {
    btnFinish->setEnabled(false);
    return;
  }
  const QFileInfo info(chosen);
  // Name and folder go into separate fields, the folder with a trailing slash:
  // "/usr/bin/libreoffice" gives "libreoffice" and "/usr/bin/".
  program->setExeName(info.fileName().toStdString());
  program->setExePath(catalog::sys::IncludeTrailingSlash(info.absolutePath().toStdString()));
  // Linux programs carry no version resource with a product name: the
  // entry keeps its name.
  showProgramPath();
  btnFinish->setEnabled(true);
}

void TfrmDlgUserPreferences::finish() {
  // A new entry takes the ticks, is handed to prefs_.addProgram and is then dropped from the
  // wizard.
  if (newProg) {
    newProg->extensions() = tickedExtensions();
    prefs_.addProgram(newProg.get());
    newProg.reset();
  } else if (editProg && editIndex >= 0 && editIndex < prefs_.programCount()) {
    catalog::TProgramConfiguration* stored = prefs_.getExternProgram(editIndex);
    stored->extensions() = tickedExtensions();
    // Copied field by field into the stored entry, so any field not copied here keeps its stored
    // value.
    stored->setName(editProg->name());
    stored->setExeName(editProg->exeName());
    stored->setExePath(catalog::sys::XMLPathToPath(editProg->exePath()));
    stored->setWorkDir(editProg->workDir());
    stored->setPathEnvVar(editProg->pathEnvVar());
    stored->setBefehlsZeile(editProg->befehlsZeile());
    editProg.reset();
    editIndex = -1;
  }
  // Rebuilt before fillGrid so the next wizard's colours and blocks reflect the new or changed
  // entry.
  rebuildUsedExtensions();
  fillGrid();
  showStep(0);
}

void TfrmDlgUserPreferences::cancelWizard() {
  // Dropping the working copy discards every tick and executable chosen in this run; prefs_ is
  // untouched.
  showStep(0);
  newProg.reset();
  editProg.reset();
  editIndex = -1;
}

void TfrmDlgUserPreferences::deleteProgram(int index) {
  if (index < 0 || index >= prefs_.programCount()) return;
  prefs_.deleteProgram(index);
  // Entry indexes shift after a delete, so the grid is refilled and each row's button and menu
  // index match the new order.
  rebuildUsedExtensions();
  fillGrid();
}

}  // namespace ui
