// The preferences dialog: the program cells, the wizard's extension rules,
// adding, changing and deleting programs.
#include "ui/dialogs/preferences_dlg.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include "catalog/user/program_configuration.h"
#include "catalog/user/user_preferences.h"
#include "ui/platform/panel.h"
#include "ui/platform/test_app.h"

namespace ui {
namespace {

// Each test gets its own empty preferences; addProgram stores an entry with the given name and
// extensions and the executable "prog" in "/opt/bin/".
class PreferencesDlgTest : public ::testing::Test, platform::testing::WithApp {
 protected:
  void addProgram(const char* name, std::vector<std::string> extensions) {
    catalog::TProgramConfiguration program;
    program.setName(name);
    program.setExeName("prog");
    program.setExePath("/opt/bin/");
    program.extensions() = std::move(extensions);
    prefs_.addProgram(&program);
  }
  catalog::TUserPrefrences prefs_;
};

// Checks the "-" for an empty name and for no extensions, and the switch to the plural from two
// extensions on.
TEST_F(PreferencesDlgTest, CellTextsNameTheExtensionsInSingularAndPlural) {
  catalog::TProgramConfiguration program;
  program.setExeName("okular");
  EXPECT_EQ(TfrmDlgUserPreferences::programCellText(program),
            "<b>Name</b>: -<br/><b>Datei</b>:  okular<br/><b>Erweiterung</b>: -");
  program.setName("Okular");
  program.extensions() = {".pdf"};
  EXPECT_EQ(TfrmDlgUserPreferences::programCellText(program),
            "<b>Name</b>: Okular<br/><b>Datei</b>:  okular<br/><b>Erweiterung</b>: .pdf");
  program.extensions() = {".pdf", ".ppt"};
  EXPECT_EQ(TfrmDlgUserPreferences::programCellText(program),
            "<b>Name</b>: Okular<br/><b>Datei</b>:  okular<br/><b>Erweiterungen</b>: .pdf, .ppt");
}

TEST_F(PreferencesDlgTest, UsedExtensionCannotBeTickedTwice) {
  addProgram("Betrachter", {".pdf"});
  TfrmDlgUserPreferences dialog(nullptr, prefs_);
  // One stored entry gives two grid rows: the link and the entry.
  EXPECT_EQ(dialog.gridPrograms->rowCount(), 2);
  dialog.startNewProgram();
  EXPECT_TRUE(dialog.panelStep1->isVisibleTo(&dialog));
  EXPECT_FALSE(dialog.btnStep1Next->isEnabled());
  // ".pdf" belongs to the stored entry, so the tick is taken back and Next stays disabled.
  dialog.setExtensionTicked(".pdf", true);
  EXPECT_FALSE(dialog.extensionTicked(".pdf"));
  EXPECT_FALSE(dialog.btnStep1Next->isEnabled());
  dialog.setExtensionTicked(".doc", true);
  EXPECT_TRUE(dialog.extensionTicked(".doc"));
  EXPECT_TRUE(dialog.btnStep1Next->isEnabled());
  dialog.nextStep();
  EXPECT_FALSE(dialog.btnFinish->isEnabled());
  // No file chosen keeps "fertigstellen" disabled; a chosen one enables it.
  dialog.askForProgram = [](const QString&) { return QString(); };
  dialog.chooseProgram();
  EXPECT_FALSE(dialog.btnFinish->isEnabled());
  // The chosen path is split into file name and folder; finish adds the entry at index 1 with only
  // the ticked ".doc".
  dialog.askForProgram = [](const QString&) { return QStringLiteral("/usr/bin/libreoffice"); };
  dialog.chooseProgram();
  ASSERT_TRUE(dialog.btnFinish->isEnabled());
  dialog.finish();
  ASSERT_EQ(prefs_.programCount(), 2);
  const catalog::TProgramConfiguration& added = *prefs_.getExternProgram(1);
  EXPECT_EQ(added.exeName(), "libreoffice");
  EXPECT_EQ(added.extensions(), std::vector<std::string>{".doc"});
  EXPECT_EQ(added.name(), "");  // no version resource: no name
  // After finish the grid has three rows and is shown again.
  EXPECT_EQ(dialog.gridPrograms->rowCount(), 3);
  EXPECT_TRUE(dialog.gridPrograms->isVisibleTo(&dialog));
}

TEST_F(PreferencesDlgTest, ChangingBackToTheOwnExtensionsDisablesNext) {
  // Entry 0 is edited while entry 1 owns ".jpg".
  addProgram("Betrachter", {".pdf"});
  addProgram("Bilder", {".jpg"});
  TfrmDlgUserPreferences dialog(nullptr, prefs_);
  dialog.startChangeProgram(0);
  EXPECT_TRUE(dialog.extensionTicked(".pdf"));
  EXPECT_TRUE(dialog.btnStep1Next->isEnabled());
  // The entry's own extension may be unticked and ticked again; another
  // program's stays unticked.
  dialog.setExtensionTicked(".jpg", true);
  EXPECT_FALSE(dialog.extensionTicked(".jpg"));
  dialog.setExtensionTicked(".ppt", true);
  // Ticking ".ppt" changes the set; unticking it restores {".pdf"} and disables Next again.
  EXPECT_TRUE(dialog.btnStep1Next->isEnabled());
  dialog.setExtensionTicked(".ppt", false);
  EXPECT_FALSE(dialog.btnStep1Next->isEnabled());
  dialog.setExtensionTicked(".ppt", true);
  dialog.nextStep();
  // An edit enters step 2 with its stored executable shown, so Finish is enabled at once.
  EXPECT_TRUE(dialog.btnFinish->isEnabled());
  EXPECT_EQ(dialog.lblProgram->toolTip(), "/opt/bin/prog");
  dialog.finish();
  // The changed entry holds both ticks and keeps its name, which the wizard copies back.
  EXPECT_EQ(prefs_.getExternProgram(0)->extensions(), (std::vector<std::string>{".pdf", ".ppt"}));
  EXPECT_EQ(prefs_.getExternProgram(0)->name(), "Betrachter");
  // Deleting every program leaves the link cell alone.
  dialog.deleteProgram(1);
  // Deletes the higher index first, so index 0 still names the remaining entry.
  dialog.deleteProgram(0);
  EXPECT_EQ(prefs_.programCount(), 0);
  EXPECT_EQ(dialog.gridPrograms->rowCount(), 1);
  auto* link = qobject_cast<QLabel*>(dialog.gridPrograms->cellWidget(0, 0));
  ASSERT_NE(link, nullptr);
  EXPECT_TRUE(link->text().contains("Dateityp auswählen"));
}

}  // namespace
}  // namespace ui
