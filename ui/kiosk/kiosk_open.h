// Opening the presentation view from the main window.
#pragma once

#include <functional>
#include <string>

class QWidget;

namespace catalog {
class TLehrwerk;
class TLehrwerkDetails;
class TPageInfo;
class TUserPrefrences;
}  // namespace catalog

namespace ui {

class TfrmKiosk;

// The folder of a title's page files: the preview fallback folder when the
// fallback is active, else the title's data folder joined with the page
// list's preview folder (stored forms converted), with a trailing "/".
std::string pageFilesFolder(const catalog::TLehrwerkDetails& details);

// Shows the presentation view modally for a page of the open title, full
// screen: the page list, the title's GUID and title, the page-file folder,
// the user's folder for drawing files, and the tool-bar position kept in
// the preferences (written back when the view closes). False, without a
// view, for a page without high-resolution file. `prepare` (may be empty)
// sees the view before it is shown (tests set their seams there).
bool showKioskView(QWidget* owner, const catalog::TLehrwerk& lehrwerk, catalog::TLehrwerkDetails& details,
                   catalog::TPageInfo& page, catalog::TUserPrefrences& preferences, const std::string& userFolder,
                   const std::function<void(TfrmKiosk&)>& prepare = {});

// The same with the data module's preferences and user folder.
bool showKioskView(QWidget* owner, const catalog::TLehrwerk& lehrwerk, catalog::TLehrwerkDetails& details,
                   catalog::TPageInfo& page);

}  // namespace ui
