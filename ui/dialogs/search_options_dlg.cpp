/*
 * Builds the search dialog: a search word with its history, whole-word and case options, and one
 * check box for each tab to search in, answered by Finden or Abbrechen as the modal result. The
 * owner fills it with setTabs and setSearchText and reads the ticks back with tabTicks, in caption
 * order. Each change of the text or of a tick decides again whether Finden is enabled.
 * placeTabBoxes lays out the tab boxes again when their set is replaced and on each show. Ctrl+U
 * shows or hides a further group of search targets.
 */
#include "ui/dialogs/search_options_dlg.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ui/platform/edit.h"
#include "ui/platform/panel.h"

namespace ui {
namespace {

// The small width goes with one column of tab boxes and the wide width with two; the height stays
// the same.
constexpr int kSmallWidth = 434;
constexpr int kWideWidth = 534;
constexpr int kHeight = 260;
// From this many tabs on the dialog is wider and the tabs stand in two columns.
constexpr int kTwoColumnTabs = 7;
const QString kPlaceholder = QStringLiteral("Suchwort");

}  // namespace

TfrmSearchOptions::TfrmSearchOptions(QWidget* owner) : Form(owner) {
  setObjectName(QStringLiteral("frmSearchOptions"));
  setWindowTitle(QStringLiteral("   Text suchen"));
  resize(kSmallWidth, kHeight);

  panelMain = new platform::Panel(this);
  panelMain->setObjectName(QStringLiteral("panelMain"));
  panelMain->setGeometry(rect());

  lblSearch = new QLabel(QStringLiteral("&Suchen nach:"), panelMain);
  lblSearch->setGeometry(12, 12, 200, 18);
  edtSearch = new platform::Edit(panelMain);
  edtSearch->setObjectName(QStringLiteral("edtSearch"));
  edtSearch->setStyleSheet(QStringLiteral("QLineEdit:focus { background: white; }"));
  lblSearch->setBuddy(edtSearch);
  edtSearch->setGeometry(12, 32, 220, 24);
  edtSearch->setPlaceholderText(kPlaceholder);

  cbWholeWord = new QCheckBox(QStringLiteral("&Nur ganze Wörter"), panelMain);
  cbWholeWord->setGeometry(12, 66, 220, 20);
  cbCase = new QCheckBox(QStringLiteral("Groß-/Kleinschreibung"), panelMain);
  cbCase->setGeometry(12, 90, 220, 20);

  gbTargets = new QGroupBox(panelMain);
  gbTargets->setGeometry(12, 118, 220, 60);
  cbKeywords = new QCheckBox(QStringLiteral("Kewords"), gbTargets);
  cbKeywords->setGeometry(8, 10, 200, 20);
  cbTitel = new QCheckBox(QStringLiteral("Titel"), gbTargets);
  cbTitel->setGeometry(8, 32, 200, 20);
  // Stays hidden until Ctrl+U toggles it in onKeyDown.
  gbTargets->hide();

  gbTabs = new QGroupBox(QStringLiteral(" Suchen &in ... "), panelMain);
  gbTabs->setObjectName(QStringLiteral("gbTabs"));

  btnFind = new QPushButton(QStringLiteral("&Finden"), panelMain);
  btnFind->setObjectName(QStringLiteral("btnFind"));
  btnCancel = new QPushButton(QStringLiteral("Abbrechen"), panelMain);
  connect(btnFind, &QPushButton::clicked, this, [this] { setModalResult(mrOk); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });

  connect(edtSearch, &QLineEdit::textChanged, this, [this] { updateFindEnabled(); });
  for (QCheckBox* box : {cbWholeWord, cbCase}) box->setFocusPolicy(Qt::StrongFocus);

  onShow = [this] { formShow(); };
  // Keys handled here return true; any other key returns false.
  onKeyDown = [this](QKeyEvent& event) {
    const bool ctrl = event.modifiers() & Qt::ControlModifier;
    if (event.key() == Qt::Key_U && ctrl) {
      gbTargets->setVisible(!gbTargets->isVisible());
      return true;
    }
    if (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter) {
      // Return or Enter answer Ok only when there is a search text, and Cancel when the edit is
      // empty.
      setModalResult(edtSearch->text().isEmpty() ? mrCancel : mrOk);
      return true;
    }
    if (event.key() == Qt::Key_Escape) {
      setModalResult(mrCancel);
      return true;
    }
    return false;
  };
  // Lays out the empty tab group and the buttons at the small width before any tabs are set.
  placeTabBoxes();
}

void TfrmSearchOptions::setTabs(const QStringList& captions, const std::vector<bool>& ticked) {
  // Boxes from an earlier call are deleted, so each call replaces the whole set.
  for (QCheckBox* box : tabBoxes) delete box;
  tabBoxes.clear();
  for (int i = 0; i < captions.size(); ++i) {
    auto* box = new QCheckBox(captions[i], gbTabs);
    box->setObjectName(QStringLiteral("cbTab_") + QString::number(i));
    // A caption without a matching entry in ticked stays unticked: three captions with ticked
    // {true} tick only the first box.
    box->setChecked(i < int(ticked.size()) && ticked[std::size_t(i)]);
    connect(box, &QCheckBox::toggled, this, [this] { updateFindEnabled(); });
    tabBoxes.push_back(box);
  }
  gbTabs->setEnabled(!tabBoxes.empty());
  placeTabBoxes();
  updateFindEnabled();
}

std::vector<bool> TfrmSearchOptions::tabTicks() const {
  std::vector<bool> ticks;
  for (const QCheckBox* box : tabBoxes) ticks.push_back(box->isChecked());
  return ticks;
}

void TfrmSearchOptions::setSearchText(const QString& text, const QStringList& history) {
  lookupItems_ = history;
  edtSearch->setText(text);
  edtSearch->setLookupItems(history);
  updateFindEnabled();
}

void TfrmSearchOptions::updateFindEnabled() {
  bool ticked = false;
  for (const QCheckBox* box : tabBoxes) ticked = ticked || box->isChecked();
  // Finden needs at least one tab box, at least one of them ticked, and a non-empty search text.
  btnFind->setEnabled(!tabBoxes.empty() && ticked && !edtSearch->text().isEmpty());
}

void TfrmSearchOptions::placeTabBoxes() {
  const bool two = tabBoxes.size() >= kTwoColumnTabs;
  const int width = two ? kWideWidth : kSmallWidth;
  const int groupWidth = two ? 285 : 185;
  resize(width, kHeight);
  panelMain->setGeometry(rect());
  // The group stands 12 pixels from the right edge and leaves 64 pixels of the height for the
  // buttons below.
  gbTabs->setGeometry(width - groupWidth - 12, 12, groupWidth, kHeight - 64);
  const int columns = two ? 2 : 1;
  const int columnWidth = (groupWidth - 16) / columns;
  // Rows are the count divided by the columns, rounded up, and boxes fill a column top to bottom
  // before the next one. With 7 tabs, rows is (7 + 1) / 2 = 4 and columnWidth is (285 - 16) / 2 =
  // 134, so box 4 starts the second column at x 142.
  const int rows = int(tabBoxes.size() + std::size_t(columns) - 1) / columns;
  for (std::size_t i = 0; i < tabBoxes.size(); ++i) {
    const int column = int(i) / std::max(1, rows);
    const int row = int(i) % std::max(1, rows);
    tabBoxes[i]->setGeometry(8 + column * columnWidth, 24 + row * 22, columnWidth - 4, 20);
  }
  btnFind->setGeometry(width - 196, kHeight - 40, 88, 28);
  btnCancel->setGeometry(width - 100, kHeight - 40, 88, 28);
}

void TfrmSearchOptions::formShow() {
  // Lays out again on each show, then puts the focus in the search edit.
  placeTabBoxes();
  edtSearch->setFocus();
}

}  // namespace ui
