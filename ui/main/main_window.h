// The program's main window. For now its title-selection face: the menu,
// the tool-bar strip at the top and the (still empty) title area.
#pragma once

#include <QStringList>

#include "ui/platform/action.h"
#include "ui/platform/form.h"

class QMenu;
class QMenuBar;

namespace ui::platform {
class Panel;
}

namespace ui {

class TfrmMain : public platform::Form {
  Q_OBJECT

 public:
  // `extraScanFolders`: folders given on the command line, searched for
  // product files besides the configured ones.
  explicit TfrmMain(const QStringList& extraScanFolders, QWidget* owner = nullptr);
  ~TfrmMain() override;

  const QStringList& extraScanFolders() const { return extraScanFolders_; }

  // Window caption and application title of the title selection.
  static QString titleSelectCaption();

  // Components, named as in the window description.
  QMenuBar* mainMenu = nullptr;
  QMenu* mmiDatei = nullptr;
  platform::Action* atnCloseApplication = nullptr;
  platform::Panel* panelTitleSelect = nullptr;
  platform::Panel* panelTitleSelectTop = nullptr;
  platform::Panel* panelTitleSelectCenter = nullptr;

 private:
  void formCreate();
  void atnCloseApplicationExecute();

  QStringList extraScanFolders_;
};

}  // namespace ui
