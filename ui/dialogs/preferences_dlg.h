// The preferences dialog "Einstellungen": the programs the user registered
// for file extensions, listed one per cell, and a two-step wizard that adds
// or changes one (step 1: the extensions, step 2: the executable). Changes
// go straight into the user preferences, which the main window saves when
// it closes.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/platform/form.h"

class QLabel;
class QMenu;
class QPushButton;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace catalog {
class TProgramConfiguration;
class TUserPrefrences;
}  // namespace catalog

namespace ui::platform {
class Panel;
}

namespace ui {

class TfrmDlgUserPreferences : public platform::Form {
  Q_OBJECT

 public:
  TfrmDlgUserPreferences(QWidget* owner, catalog::TUserPrefrences& preferences);
  ~TfrmDlgUserPreferences() override;

  // The text of an entry's cell (parts joined by a line break).
  static QString programCellText(const catalog::TProgramConfiguration& program);

  // The grid: the link cell and one cell per entry.
  void fillGrid();
  // Starts the wizard for a new entry, or for changing the entry at index.
  void startNewProgram();
  void startChangeProgram(int index);
  void deleteProgram(int index);
  // Step 1 → step 2; "Programm wählen"; "fertigstellen"; "abbrechen".
  void nextStep();
  void chooseProgram();
  void finish();
  void cancelWizard();
  // Ticks an extension of the list (as the user's click does).
  void setExtensionTicked(const QString& extension, bool ticked);
  bool extensionTicked(const QString& extension) const;

  // Asks for the executable; tests replace it. Empty: none chosen.
  std::function<QString(const QString& startPath)> askForProgram;

  platform::Panel* panelMain = nullptr;
  QLabel* lblHint = nullptr;
  QTableWidget* gridPrograms = nullptr;
  QMenu* pmGrid = nullptr;
  platform::Panel* panelStep1 = nullptr;
  QLabel* lblStep1 = nullptr;
  QTreeWidget* lViewExtensions = nullptr;
  QPushButton* btnStep1Cancel = nullptr;
  QPushButton* btnStep1Next = nullptr;
  platform::Panel* panelStep2 = nullptr;
  QLabel* lblStep2 = nullptr;
  QLabel* lblProgram = nullptr;
  QPushButton* btnChooseProgram = nullptr;
  QPushButton* btnStep2Cancel = nullptr;
  QPushButton* btnFinish = nullptr;
  QPushButton* btnClose = nullptr;

  std::unique_ptr<catalog::TProgramConfiguration> newProg;
  std::unique_ptr<catalog::TProgramConfiguration> editProg;
  int editIndex = -1;

 private:
  void fillExtensions();
  void showStep(int step);
  void rebuildUsedExtensions();
  bool usedByOther(const std::string& extension) const;
  void extensionChanged(QTreeWidgetItem* item);
  void updateNextEnabled();
  std::vector<std::string> tickedExtensions() const;
  catalog::TProgramConfiguration* wizardProgram() const;
  void showProgramPath();

  catalog::TUserPrefrences& prefs_;
  std::vector<std::string> usedProgExtensions_;
  bool ticking_ = false;
};

}  // namespace ui
