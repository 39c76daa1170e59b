#include "ui/kiosk/kiosk_open.h"

#include <QGuiApplication>
#include <QWidget>

#include "catalog/model/lehrwerk.h"
#include "catalog/model/lehrwerk_details.h"
#include "catalog/model/page_info.h"
#include "catalog/sys/paths.h"
#include "catalog/user/data_module.h"
#include "catalog/user/user_preferences.h"
#include "ui/kiosk/kiosk_form.h"

namespace ui {

std::string pageFilesFolder(const catalog::TLehrwerkDetails& details) {
  const std::string stored = details.previewFallbackActive()
                                 ? details.pagePreviewFallback()
                                 : details.dataBasePath() + details.pageInfos().previewPath();
  return catalog::sys::IncludeTrailingSlash(catalog::sys::XMLPathToPath(stored));
}

bool showKioskView(QWidget* owner, const catalog::TLehrwerk& lehrwerk, catalog::TLehrwerkDetails& details,
                   catalog::TPageInfo& page, catalog::TUserPrefrences& preferences, const std::string& userFolder,
                   const std::function<void(TfrmKiosk&)>& prepare) {
  if (page.fileNameHiRes().empty()) return false;
  TfrmKiosk kiosk(owner);
  kiosk.setPersonalFilesFolder(userFolder);
  kiosk.setLwGUID(details.GUID());
  kiosk.lehrwerkTitel = QString::fromStdString(lehrwerk.titel());
  kiosk.pageList = &details.pageInfos();
  kiosk.setActivePage(&page);
  kiosk.imageLoadingPath = pageFilesFolder(details);
  kiosk.setToolbarPos(preferences.kioskToolBarPosition());
  if (QGuiApplication::platformName() != QLatin1String("offscreen")) kiosk.setWindowState(Qt::WindowFullScreen);
  if (prepare) prepare(kiosk);
  kiosk.showModal();
  preferences.setKioskToolBarPosition(kiosk.toolbarPos());
  // The keys go back to the window the view was opened from, so that its
  // shortcuts work again without a click.
  if (owner) {
    QWidget* window = owner->window();
    window->raise();
    window->activateWindow();
    if (!window->focusWidget()) window->setFocus(Qt::ActiveWindowFocusReason);
  }
  return true;
}

bool showKioskView(QWidget* owner, const catalog::TLehrwerk& lehrwerk, catalog::TLehrwerkDetails& details,
                   catalog::TPageInfo& page) {
  if (!catalog::dModule) return false;
  return showKioskView(owner, lehrwerk, details, page, catalog::dModule->userPreferences(),
                       catalog::dModule->userFolder());
}

}  // namespace ui
