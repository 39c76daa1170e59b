// The search dialog "Erweiterte Suche": the search word with its history,
// whole words and case, and which materials tabs to search. The hidden group
// with the search targets (key words, titles) shows with Ctrl+U.
//
// Enter closes with Ok when there is a search word and with Cancel
// otherwise; Esc cancels.
#pragma once

#include <vector>

#include <QStringList>

#include "ui/platform/form.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace ui::platform {
class Edit;
class Panel;
}

namespace ui {

class TfrmSearchOptions : public platform::Form {
  Q_OBJECT

 public:
  explicit TfrmSearchOptions(QWidget* owner);

  // One check box per materials tab, ticked as given; without tabs the tab
  // group and "&Finden" are disabled.
  void setTabs(const QStringList& captions, const std::vector<bool>& ticked);
  std::vector<bool> tabTicks() const;
  // The search word and the earlier ones offered below the edit.
  void setSearchText(const QString& text, const QStringList& history);
  const QStringList& lookupItems() const { return lookupItems_; }
  // "&Finden" is enabled exactly when there is a text and a tab is ticked.
  void updateFindEnabled();

  platform::Panel* panelMain = nullptr;
  QLabel* lblSearch = nullptr;
  platform::Edit* edtSearch = nullptr;
  QCheckBox* cbWholeWord = nullptr;
  QCheckBox* cbCase = nullptr;
  QGroupBox* gbTargets = nullptr;  // hidden; Ctrl+U
  QCheckBox* cbKeywords = nullptr;
  QCheckBox* cbTitel = nullptr;
  QGroupBox* gbTabs = nullptr;
  std::vector<QCheckBox*> tabBoxes;
  QPushButton* btnFind = nullptr;
  QPushButton* btnCancel = nullptr;

 private:
  void formShow();
  void placeTabBoxes();
  QStringList lookupItems_;
};

}  // namespace ui
