#include "ui/main/main_window.h"

#include <QMenu>
#include <QMenuBar>

#include "ui/platform/align.h"
#include "ui/platform/application.h"
#include "ui/platform/panel.h"

namespace ui {
namespace {

// Height of the title selection's top strip and its background (the
// configuration's defaults until the catalog's configuration is read).
constexpr int kTitleSelectToolbarHeight = 78;
const QColor kTitleSelectToolbarColor(Qt::white);
// The window rectangle before any preferences exist.
const QRect kDefaultBounds(0, 0, 1024, 768);

}  // namespace

QString TfrmMain::titleSelectCaption() {
  return QStringLiteral("Ferrolin (2.0) ... - Titelauswahl");
}

TfrmMain::TfrmMain(const QStringList& extraScanFolders, QWidget* owner)
    : Form(owner), extraScanFolders_(extraScanFolders) {
  formCreate();
}

TfrmMain::~TfrmMain() = default;

void TfrmMain::formCreate() {
  setObjectName(QStringLiteral("frmMain"));
  setWindowTitle(titleSelectCaption());
  if (auto* app = platform::Application::instance()) app->setTitle(titleSelectCaption());

  atnCloseApplication = new platform::Action(QStringLiteral("&Beenden"), this);
  atnCloseApplication->setObjectName(QStringLiteral("atnCloseApplication"));
  atnCloseApplication->onExecute = [this](platform::Action&) { atnCloseApplicationExecute(); };

  mainMenu = new QMenuBar(this);
  mainMenu->setObjectName(QStringLiteral("mainMenu"));
  mmiDatei = mainMenu->addMenu(QStringLiteral("&Datei"));
  mmiDatei->addAction(atnCloseApplication);
  mainMenu->resize(mainMenu->width(), mainMenu->sizeHint().height());
  platform::setAlign(mainMenu, platform::Align::Top);

  panelTitleSelect = new platform::Panel(this);
  panelTitleSelect->setObjectName(QStringLiteral("panelTitleSelect"));
  platform::setAlign(panelTitleSelect, platform::Align::Client);

  panelTitleSelectTop = new platform::Panel(panelTitleSelect);
  panelTitleSelectTop->setObjectName(QStringLiteral("panelTitleSelectTop"));
  panelTitleSelectTop->setColor(kTitleSelectToolbarColor);
  panelTitleSelectTop->resize(panelTitleSelectTop->width(), kTitleSelectToolbarHeight);
  platform::setAlign(panelTitleSelectTop, platform::Align::Top);

  panelTitleSelectCenter = new platform::Panel(panelTitleSelect);
  panelTitleSelectCenter->setObjectName(QStringLiteral("panelTitleSelectCenter"));
  panelTitleSelectCenter->setColor(Qt::white);
  platform::setAlign(panelTitleSelectCenter, platform::Align::Client);

  setBounds(kDefaultBounds);
}

void TfrmMain::atnCloseApplicationExecute() { close(); }

}  // namespace ui
