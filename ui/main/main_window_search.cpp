// Searching the open title: the quick-finder fields and the search dialog
// start the search thread; its hits arrive as posted messages and become a
// list of hits shown in an extra tab (layouts 1 and 2) or button (layout 3).
//
// The thread copies what it searches when it starts, so the window keeps
// working on the title meanwhile; at most one search runs at a time; closing
// the title or the window stops it and drops the hits still queued.
#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QFontMetrics>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QShortcut>
#include <QToolButton>

#include "catalog/model/lehrwerk.h"
#include "catalog/model/lehrwerk_details.h"
#include "catalog/model/mat_filter_settings.h"
#include "catalog/model/mat_found_item.h"
#include "catalog/model/materialien.h"
#include "catalog/model/page_info.h"
#include "catalog/sys/paths.h"
#include "catalog/threads/search_thread.h"
#include "catalog/user/data_module.h"
#include "catalog/user/main_form_theme.h"
#include "ui/dialogs/message_dlg_linux.h"
#include "ui/dialogs/search_options_dlg.h"
#include "ui/main/main_window.h"
#include "ui/platform/color.h"
#include "ui/platform/edit.h"
#include "ui/platform/panel.h"
#include "ui/platform/smooth_button.h"
#include "ui/platform/std_text.h"
#include "ui/platform/tab_control.h"
#include "ui/res/resource_manager.h"

namespace ui {
namespace {

// The hit tab and the hit button are found again by these object names, so each later search
// reuses the same tab or button instead of adding another.
const QString kHitTabName = QStringLiteral("tsSuchErg");
const QString kHitButtonName = QStringLiteral("btnSuchErg");

// Builds an empty list typed as search results; it serves as a new search's pending hits, as the
// pending list when a hit arrives with none, and as the shown list when a search without hits
// finds none shown.
std::unique_ptr<catalog::TMaterialien> newHitList() {
  auto list = std::make_unique<catalog::TMaterialien>();
  list->setTyp(catalog::TMatListType::mltSuchErgebnisse);
  list->setTabCaption("gefunden ...");
  return list;
}

// The picture of the search button: a magnifying glass.
QImage magnifier() {
  // A 16 by 16 image filled transparent, so only the ring (from 2,2 across 8.5 px) and the
  // round-capped handle running from 10,10 to 14,14 are drawn.
  QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0x50, 0x5A, 0x64), 2));
  p.drawEllipse(QRectF(2, 2, 8.5, 8.5));
  p.setPen(QPen(QColor(0x50, 0x5A, 0x64), 2.5, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(10, 10), QPointF(14, 14));
  return image;
}

// Copies the stored history in its stored order; quickSearch inserts new words at the front and
// the dialog puts its word first, so the newest word leads.
QStringList historyOf(const catalog::TUserPrefrences& prefs) {
  QStringList items;
  for (const std::string& word : prefs.searchHistory()) items << qs(word);
  return items;
}

}  // namespace

// The tag of the hit tab or button is the index right after the open title's material lists (2 for
// a title with lists 0 and 1); -2 when no title details are loaded.
int TfrmMain::searchResultsTag() const {
  return lehrwerkDetailsSelected ? lehrwerkDetailsSelected->tabCount() : -2;
}

// ---- Wiring -----------------------------------------------------------------------------

void TfrmMain::createSearchAndBookmarks() {
  // The quick finder: one tool bar with an edit (layouts 1 and 3) and the
  // rounded edit of layout 2 with its search button and mode picture.
  toolBarQuickFinder = new platform::Panel(this);
  toolBarQuickFinder->setObjectName(QStringLiteral("toolBarQuickFinder"));
  // Transparent, so only the edit inside it is painted on the parent panel.
  toolBarQuickFinder->setColor(Qt::transparent);
  // Hidden until placeQuickFinder picks the layout's parent and position, or keeps it hidden.
  toolBarQuickFinder->hide();
  edtQuickFinder = new platform::Edit(toolBarQuickFinder);
  edtQuickFinder->setObjectName(QStringLiteral("edtQuickFinder"));
  edtQuickFinder->setPlaceholderText(QStringLiteral("Suche"));
  edtQuickFinder->setToolTip(QStringLiteral("Suche im ausgewählten Kapitel"));
  // Enter passes fromButton false, so even an empty word starts a search; only the rounded field's
  // button refuses empty text.
  edtQuickFinder->onEnter = [this] { quickSearch(edtQuickFinder, false); };

  edtCurvyQuickFinder = new platform::Panel(this);
  edtCurvyQuickFinder->setObjectName(QStringLiteral("edtCurvyQuickFinder"));
  edtCurvyQuickFinder->setColor(Qt::white);
  edtCurvyQuickFinder->setCornerRadius(11);
  edtCurvyQuickFinder->setBorderColor(QColor(0x9A, 0xA7, 0xB4));
  edtCurvyQuickFinder->hide();
  btnCurvyQuickFinderSearch = new QToolButton(edtCurvyQuickFinder);
  btnCurvyQuickFinderSearch->setObjectName(QStringLiteral("btnCurvyQuickFinderSearch"));
  btnCurvyQuickFinderSearch->setIcon(QIcon(QPixmap::fromImage(magnifier())));
  btnCurvyQuickFinderSearch->setAutoRaise(true);
  btnCurvyQuickFinderSearch->setToolTip(QStringLiteral("Suche starten"));
  edtCurvyQuickFinderEdit = new platform::Edit(edtCurvyQuickFinder);
  edtCurvyQuickFinderEdit->setObjectName(QStringLiteral("edtCurvyQuickFinderEdit"));
  edtCurvyQuickFinderEdit->setFrame(false);
  edtCurvyQuickFinderEdit->setPlaceholderText(QStringLiteral("Suche"));
  edtCurvyQuickFinderEdit->onEnter = [this] { quickSearch(edtCurvyQuickFinderEdit, false); };
  // Its earlier words open under the whole rounded field.
  edtCurvyQuickFinderEdit->setLookupFrame(edtCurvyQuickFinder);
  btnCurvyQuickFinderMode = new QToolButton(edtCurvyQuickFinder);
  btnCurvyQuickFinderMode->setObjectName(QStringLiteral("btnCurvyQuickFinderMode"));
  btnCurvyQuickFinderMode->setAutoRaise(true);
  btnCurvyQuickFinderMode->setPopupMode(QToolButton::InstantPopup);
  // The button passes fromButton true, so a click with an empty field starts nothing.
  connect(btnCurvyQuickFinderSearch, &QToolButton::clicked, this,
          [this] { quickSearch(edtCurvyQuickFinderEdit, true); });

  atnSearchText = new platform::Action(QStringLiteral("Suche starten"), this);
  atnSearchText->setObjectName(QStringLiteral("atnSearchText"));
  // Enabled only by titleServicesOpened, and only when the open title offers searching.
  atnSearchText->setEnabled(false);
  // The tag chooses the kind of search: bit 0 set means a quick search over every tab, clear means
  // the dialog's options.
  atnSearchText->onExecute = [this](platform::Action& a) { atnSearchTextExecute(a.tag()); };
  atnMainMenuBearbFinder->onExecute = [this](platform::Action&) { atnMainMenuBearbFinderExecute(); };
  shortcuts().add(atnMainMenuBearbFinder);

  // The two search modes of layout 2; the start reads the check mark.
  atnLWSucheNormal = new platform::Action(QStringLiteral("Suche im Lehrerband"), this);
  atnLWSucheNormal->setObjectName(QStringLiteral("atnLWSucheNormal"));
  atnLwSuchePlus = new platform::Action(QStringLiteral("Suche in Lehrer- und Schülerband"), this);
  atnLwSuchePlus->setObjectName(QStringLiteral("atnLwSuchePlus"));
  // A QActionGroup is exclusive by default, so checking one mode unchecks the other.
  auto* modes = new QActionGroup(this);
  for (platform::Action* a : {atnLWSucheNormal, atnLwSuchePlus}) {
    a->setCheckable(true);
    modes->addAction(a);
  }
  // The book alone until the user chooses otherwise.
  atnLWSucheNormal->setChecked(true);
  // Caption and tooltip follow the checked mode; the button is placed again because "L+S" is wider
  // than "L" and the edit must give up room.
  const auto showMode = [this] {
    btnCurvyQuickFinderMode->setText(atnLwSuchePlus->isChecked() ? QStringLiteral("L+S") : QStringLiteral("L"));
    btnCurvyQuickFinderMode->setToolTip(atnLwSuchePlus->isChecked() ? atnLwSuchePlus->text() : atnLWSucheNormal->text());
    placeCurvyQuickFinderMode();
  };
  atnLWSucheNormal->onExecute = [showMode](platform::Action&) { showMode(); };
  atnLwSuchePlus->onExecute = [showMode](platform::Action&) { showMode(); };
  pmSuchOptionen = new QMenu(this);
  pmSuchOptionen->setObjectName(QStringLiteral("pmSuchOptionen"));
  // The items are the actions themselves: their check marks follow the
  // chosen search mode.
  pmSuchOptionen->addAction(atnLWSucheNormal);
  pmSuchOptionen->addAction(atnLwSuchePlus);
  piSucheNormal = atnLWSucheNormal;
  piSucheLwPlus = atnLwSuchePlus;
  btnCurvyQuickFinderMode->setMenu(pmSuchOptionen);
  // Run once here so the button shows "L" before any mode is chosen.
  showMode();

  // Esc while a search runs stops it.
  auto* cancel = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  cancel->setObjectName(QStringLiteral("scCancelSearch"));
  cancel->setContext(Qt::WindowShortcut);
  cancel->setEnabled(false);  // Esc belongs to the controls otherwise
  connect(cancel, &QShortcut::activated, this, [this] {
    // Only a running search is cancelled; without one Esc does nothing here.
    if (textSearcher) cancelSearch();
  });

  // Bookmarks.
  atnMainMenuBearbLesezeichenSetzen->onExecute = [this](platform::Action&) { atnBookmarkSetExecute(false); };
  atnMainMenuBearbLesezeichenMgr->onExecute = [this](platform::Action&) { atnBookmarkManagerExecute(); };
  atnMainMenuBearbLesezeichenGoTo = new platform::Action(QStringLiteral("Lesezeichen..."), this);
  atnMainMenuBearbLesezeichenGoTo->setObjectName(QStringLiteral("atnMainMenuBearbLesezeichenGoTo"));
  atnMainMenuBearbLesezeichenGoTo->setEnabled(false);
  atnMainMenuBearbLesezeichenGoTo->onExecute = [this](platform::Action& a) {
    // Works only with a title open and its contents view visible; the action's tag is the
    // bookmark's key, and an unknown key yields no bookmark, so nothing opens.
    if (!lehrwerkSelected || !vdtInhalt->isVisible()) return;
    catalog::Tqv2BookmarkList& list = catalog::dModule->bookmarkList();
    if (const catalog::Tqv2Bookmark* bookmark = list.getBookmark(a.tag())) openBookmark(*bookmark);
  };

  // Materials: the popup's items follow the item it was opened on.
  atnMatCopyToClip->onExecute = [this](platform::Action& a) { atnMatCopyToClipExecute(a.tag()); };
  connect(pmMaterialien, &QMenu::aboutToShow, this, [this] {
    // atnMatOpen's tag holds the index of the item the popup was opened on; Properties is enabled
    // only when that index names an existing item of the shown list.
    const int index = atnMatOpen->tag();
    const bool item = materialienSelected && index >= 0 && materialienSelected->getMatItem(index);
    atnMatProperties->setEnabled(item);
  });
  atnMatProperties->onExecute = [this](platform::Action& a) { atnMatPropertiesExecute(a.tag()); };
  atnMatListProperties->onExecute = [this](platform::Action& a) { atnMatListPropertiesExecute(a.tag()); };

  // Preferences and the title list's properties.
  atnMainMenuExtrasEinstellungen->setEnabled(true);
  atnMainMenuExtrasEinstellungen->onExecute = [this](platform::Action&) { atnMainMenuExtrasEinstellungenExecute(); };
  atnTAProjectProperties = new platform::Action(QStringLiteral("Eigenschaften"), this);
  atnTAProjectProperties->setObjectName(QStringLiteral("atnTAProjectProperties"));
  // -1 until the title menu opens: no title is chosen yet.
  atnTAProjectProperties->setTag(-1);
  atnTAProjectProperties->onExecute = [this](platform::Action& a) { atnTAProjectPropertiesExecute(a.tag()); };
  pmTitleSelect->addSeparator();
  pmTitleSelect->addAction(atnTAProjectProperties);
  connect(pmTitleSelect, &QMenu::aboutToShow, this, [this] {
    // Takes the tag of the open action, so Properties acts on the title the menu was opened on,
    // and is disabled when that tag is negative.
    atnTAProjectProperties->setTag(atnTAOpenLW->tag());
    atnTAProjectProperties->setEnabled(atnTAOpenLW->tag() >= 0);
  });
}

void TfrmMain::titleServicesOpened() {
  if (!lehrwerkSelected || !lehrwerkDetailsSelected) return;
  // One flag gates the dialog menu item, the search action and, through placeQuickFinder, the
  // quick-finder fields.
  const bool searchable = lehrwerkDetailsSelected->searchOptionAvail();
  atnMainMenuBearbFinder->setEnabled(searchable);
  atnSearchText->setEnabled(searchable);
  // Both fields are emptied so the previous title's word is not shown for the new one.
  edtQuickFinder->clear();
  edtCurvyQuickFinderEdit->clear();
  placeQuickFinder();
  atnMainMenuBearbLesezeichenSetzen->setEnabled(true);
  mmiBearbLesezeichenSetzen->setEnabled(false);
  markBookmarkedMaterials();
  refreshBookmarkMenu();
  // The bookmark manager is offered only when at least one bookmark exists.
  atnMainMenuBearbLesezeichenMgr->setEnabled(catalog::dModule->bookmarkList().count() > 0);
}

void TfrmMain::placeCurvyQuickFinderMode() {
  // The mode button shows its whole caption ("L" or "L+S") beside its menu
  // arrow at the field's right end; the edit takes the room left of it.
  const int field = edtCurvyQuickFinder->width();
  // At least 30 px wide. For the 210 px field of layout 2 with a 30 px button: the button spans x
  // 176 to 205, and the edit starts at 28, right of the 22 px search button at x 4, with 210 - 30
  // - 4 - 2 - 28 = 146 px; std::max keeps the width from going negative in a narrow field.
  const int width = std::max(30, btnCurvyQuickFinderMode->sizeHint().width());
  btnCurvyQuickFinderMode->setGeometry(field - width - 4, 1, width, 22);
  edtCurvyQuickFinderEdit->setGeometry(28, 2, std::max(0, field - width - 4 - 2 - 28), 20);
}

void TfrmMain::placeQuickFinder() {
  // Both fields are hidden first, so only the current layout's field shows, and both stay hidden
  // for a title without searching.
  toolBarQuickFinder->hide();
  edtCurvyQuickFinder->hide();
  if (!lehrwerkDetailsSelected || !lehrwerkDetailsSelected->searchOptionAvail()) return;
  const QStringList history = historyOf(catalog::dModule->userPreferences());
  // Both edits get the same list of earlier words, whichever one the layout shows.
  for (platform::Edit* edit : {edtQuickFinder, edtCurvyQuickFinderEdit}) edit->setLookupItems(history);
  switch (formLayout) {
    case TFormLayout::flMaubrechtOderlin: {
      // Layout 1 takes the theme's rectangle or 240,11,460,31; that default gives a height of 31 -
      // 11 + 4 = 24 and a width of max(280, 220) = 280.
      const catalog::TRect r = lehrwerkTheme ? lehrwerkTheme->fMFToolbarEdtSchnellSucheRect : catalog::TRect{240, 11, 460, 31};
      const int height = r.Bottom - r.Top + 4;
      toolBarQuickFinder->setParent(panelLWMaubrechtOderlinTop);
      toolBarQuickFinder->setGeometry(r.Left, r.Top, std::max(280, r.Right - r.Left), height);
      // The edit sits at the bottom of the tool bar: y = height - 24, which is 0 for the default
      // rectangle.
      edtQuickFinder->setGeometry(0, height - 24, 280, 24);
      toolBarQuickFinder->show();
      break;
    }
    case TFormLayout::flTramwick:
      edtCurvyQuickFinder->setParent(panelLWTramwickTop);
      edtCurvyQuickFinder->setGeometry(175, 8, 210, 24);
      btnCurvyQuickFinderSearch->setGeometry(4, 1, 22, 22);
      placeCurvyQuickFinderMode();
      edtCurvyQuickFinder->show();
      break;
    case TFormLayout::flOderlinGrundschule:
      toolBarQuickFinder->setParent(panelGrundschuleToolbar);
      toolBarQuickFinder->setGeometry(25, 3, 250, 26);
      edtQuickFinder->setGeometry(0, 1, 160, 24);
      toolBarQuickFinder->show();
      break;
    // Any other layout shows no quick finder.
    default: break;
  }
  // setParent may leave the field below its new parent's other children; raising puts it on top.
  toolBarQuickFinder->raise();
  edtCurvyQuickFinder->raise();
}

// ---- Starting a search -------------------------------------------------------------------

void TfrmMain::quickSearch(platform::Edit* edit, bool fromButton) {
  // A title without searching ignores quick searches.
  if (!lehrwerkDetailsSelected || !lehrwerkDetailsSelected->searchOptionAvail()) return;
  // Trimmed, so "  bruch ZAHL " is stored and searched as "bruch ZAHL".
  const QString word = edit->text().trimmed();
  if (fromButton && word.isEmpty()) return;
  catalog::TUserPrefrences& prefs = catalog::dModule->userPreferences();
  prefs.setSearchWord(word.toStdString());
  std::vector<std::string>& history = prefs.searchHistory();
  // A word already in the history is not added again and keeps its place; only new words go to the
  // front.
  if (std::find(history.begin(), history.end(), word.toStdString()) == history.end())
    history.insert(history.begin(), word.toStdString());
  // Enter on an entry of an open lookup list lands here while the list
  // still handles the key: the lists are kept and given the new entries.
  const QStringList items = historyOf(prefs);
  for (platform::Edit* field : {edtQuickFinder, edtCurvyQuickFinderEdit}) field->setLookupItems(items);
  // Tag 1 sets bit 0: any-word search over every tab.
  atnSearchText->setTag(1);
  atnSearchText->execute();
}

void TfrmMain::atnMainMenuBearbFinderExecute() {
  if (!lehrwerkDetailsSelected || !lehrwerkDetailsSelected->searchOptionAvail()) return;
  // One search at a time.
  if (textSearcher) return;
  catalog::TUserPrefrences& prefs = catalog::dModule->userPreferences();
  TfrmSearchOptions dialog(this);
  // -1 in either coordinate means no saved position, so the dialog is centred; otherwise it
  // reopens where it last closed.
  if (prefs.dlgSearchOptionsLeft() == -1 || prefs.dlgSearchOptionsTop() == -1) dialog.setCentreOnShow(true);
  else dialog.move(prefs.dlgSearchOptionsLeft(), prefs.dlgSearchOptionsTop());
  if (lehrwerkTheme) dialog.panelMain->setColor(platform::toQColor(lehrwerkTheme->fMFToolbarBackgroundColor));
  dialog.cbWholeWord->setChecked(prefs.searchOptGanzWort());
  dialog.cbCase->setChecked(prefs.searchOptGrossKlein());
  dialog.cbKeywords->setChecked(prefs.searchTargetKeywords());
  dialog.cbTitel->setChecked(prefs.searchTargetTitel());
  QStringList captions;
  std::vector<bool> ticks;
  // One caption and one tick per tab; a missing list gives an empty caption and no tick, so the
  // dialog's boxes stay aligned with the tab indices.
  for (int i = 0; i < lehrwerkDetailsSelected->tabCount(); ++i) {
    const catalog::TMaterialien* list = lehrwerkDetailsSelected->getMaterialien(i);
    captions << (list ? qs(list->tabCaption()) : QString());
    ticks.push_back(list && list->doSearchInThis());
  }
  dialog.setTabs(captions, ticks);
  dialog.setSearchText(qs(prefs.searchWord()), historyOf(prefs));
  const int result = dialog.showModal();
  // The position is saved even when the dialog is cancelled.
  prefs.setDlgSearchOptionsLeft(dialog.x());
  prefs.setDlgSearchOptionsTop(dialog.y());
  // The title is checked again because it may have closed while the modal dialog was open.
  if (result != platform::Form::mrOk || !lehrwerkDetailsSelected) return;
  prefs.setSearchOptGanzWort(dialog.cbWholeWord->isChecked());
  prefs.setSearchOptGrossKlein(dialog.cbCase->isChecked());
  const QString word = dialog.edtSearch->text();
  // The history is rebuilt as the word followed by the dialog's lookup items in their order,
  // skipping the word: items {"Zahl", "Bruch"} with the word "Bruch" give {"Bruch", "Zahl"}.
  std::vector<std::string> history{word.toStdString()};
  for (const QString& item : dialog.lookupItems())
    if (item != word) history.push_back(item.toStdString());
  prefs.searchHistory() = std::move(history);
  prefs.setSearchTargetKeywords(dialog.cbKeywords->isChecked());
  prefs.setSearchTargetTitel(dialog.cbTitel->isChecked());
  prefs.setSearchWord(word.toStdString());
  (formLayout == TFormLayout::flTramwick ? edtCurvyQuickFinderEdit : edtQuickFinder)->setText(word);
  const std::vector<bool> tabTicks = dialog.tabTicks();
  // Bounded by both counts, so a tick list shorter or longer than the tab list never indexes out
  // of range.
  for (int i = 0; i < lehrwerkDetailsSelected->tabCount() && i < int(tabTicks.size()); ++i)
    if (catalog::TMaterialien* list = lehrwerkDetailsSelected->getMaterialien(i))
      list->setDoSearchInThis(tabTicks[std::size_t(i)]);
  // Tag 0: the search uses the dialog's options and ticks.
  atnSearchText->setTag(0);
  atnSearchText->execute();
}

void TfrmMain::atnSearchTextExecute(int tag) {
  // mainLoop_ is the loop the thread is built on; without it nothing starts.
  if (!lehrwerkSelected || !lehrwerkDetailsSelected || !mainLoop_) return;
  // A second search while one runs would lose the first one's results.
  if (textSearcher) return;
  const bool quick = (tag & 1) != 0;
  catalog::TUserPrefrences& prefs = catalog::dModule->userPreferences();

  // The hits shown so far stay until this search ends with hits of its own.
  searchHits_ = newHitList();
  // The word is captured now, so the hits are named by the word they were found for even if the
  // preferences change before they are shown.
  searchHitsWord_ = qs(prefs.searchWord());
  // Disabled so no second quick search starts meanwhile; stopSearch enables them again.
  toolBarQuickFinder->setEnabled(false);
  edtCurvyQuickFinder->setEnabled(false);

  textSearcher = std::make_unique<catalog::TSearchThread>(*mainLoop_);
  textSearcher->setPriority(catalog::sys::TThreadPriority::tpLower);
  // The thread posts its hits and its end to messageTarget_, and they arrive in
  // searchThreadMessage.
  textSearcher->setParentHandle(messageTarget_);
  textSearcher->setSearchText(prefs.searchWord());
  textSearcher->setSourceData(lehrwerkDetailsSelected);
  catalog::TSearchTargetSet targets;
  if (prefs.searchTargetKeywords()) targets.include(catalog::TSearchTarget::stKeyWords);
  if (prefs.searchTargetTitel()) targets.include(catalog::TSearchTarget::stTitel);
  // The teacher's keywords are searched only in layout 2 with the L+S mode checked.
  if (formLayout == TFormLayout::flTramwick && piSucheLwPlus->isChecked())
    targets.include(catalog::TSearchTarget::stKeywordsLW);
  textSearcher->setSearchTarget(targets);
  catalog::TSearchMethodSet method;
  if (quick) {
    method.include(catalog::TSearchMethod::smAnyWord);
    // A quick search ticks every tab, which also changes the ticks the dialog shows next time.
    for (int i = 0; i < lehrwerkDetailsSelected->tabCount(); ++i)
      if (catalog::TMaterialien* list = lehrwerkDetailsSelected->getMaterialien(i)) list->setDoSearchInThis(true);
  } else {
    // Case and whole-word options apply only to dialog searches; quick searches use smAnyWord
    // alone.
    if (prefs.searchOptGrossKlein()) method.include(catalog::TSearchMethod::smCaseSensitiv);
    if (prefs.searchOptGanzWort()) method.include(catalog::TSearchMethod::smWholeWord);
  }
  textSearcher->setSearchMethod(method);
  // Started only after every setting is made.
  textSearcher->resume();
  // Esc is enabled only while the search runs; stopSearch disables it again.
  if (auto* cancel = findChild<QShortcut*>(QStringLiteral("scCancelSearch"))) cancel->setEnabled(true);
}

// ---- Messages of the search thread ---------------------------------------------------------

void TfrmMain::searchThreadMessage(catalog::sys::PostedMessage& message) {
  switch (message.id) {
    case catalog::WM_SEARCHTHREAD_FOUND: {
      // Taking the payload into a unique_ptr frees it on every path out of this case, including
      // the early break.
      std::unique_ptr<catalog::TMatItem> posted = message.payload.take<catalog::TMatItem>();
      // Hits of a search that was stopped are dropped (the payload is freed).
      if (!posted || !textSearcher || !lehrwerkDetailsSelected) break;
      auto hit = std::make_unique<catalog::TMatFoundItem>(posted.get());
      // A hit with no original type, no parent list and no picture is a page hit; it gets the
      // database path, with a trailing slash, joined with the pages' preview path.
      if (hit->orgTyp() == catalog::TMatType::mtOhne && !hit->parentList() && hit->itemThumbPath().empty()) {
        // A page hit: its picture is the page's preview.
        hit->setItemThumbPath(catalog::sys::IncludeTrailingSlash(lehrwerkDetailsSelected->dataBasePath()) +
                              lehrwerkDetailsSelected->pageInfos().previewPath());
      }
      // takeSearchHits may already have moved the pending list away, so one is created again when
      // needed.
      if (!searchHits_) searchHits_ = newHitList();
      searchHits_->addItem(std::move(hit));
      break;
    }
    case catalog::WM_SEARCHTHREAD_DONE:
      // A DONE arriving after a stop finds no thread and is ignored, so results are never shown
      // twice.
      if (textSearcher) searchDone();
      break;
    default:
      break;
  }
}

void TfrmMain::stopSearch() {
  if (!textSearcher) return;
  // The thread is stopped before the pointer drops it; afterwards searchThreadMessage sees no
  // thread and drops any queued hits.
  textSearcher->stop();
  textSearcher.reset();
  if (auto* cancel = findChild<QShortcut*>(QStringLiteral("scCancelSearch"))) cancel->setEnabled(false);
  // Re-enables the fields that atnSearchTextExecute disabled.
  if (toolBarQuickFinder) toolBarQuickFinder->setEnabled(true);
  if (edtCurvyQuickFinder) edtCurvyQuickFinder->setEnabled(true);
}

void TfrmMain::cancelSearch() {
  if (!textSearcher) return;
  stopSearch();
  // A cancelled search shows the hits gathered so far, or the no-hits message.
  showSearchResults();
}

void TfrmMain::searchDone() {
  // Same path as a cancel, without the check, since the caller has already tested for a running
  // thread.
  stopSearch();
  showSearchResults();
}

void TfrmMain::takeSearchHits() {
  // The grid or the thumbnail thread may be using the old hits: they let
  // go of them before they are freed. A thread left running while the book
  // page is shown may still walk the hits it was started for.
  const bool shown = materialienSelected && materialienSelected == foundObjects.get();
  // The thumbnail thread is stopped only when the old hits are shown or nothing is selected.
  if (shown || !materialienSelected) stopThumbThread();
  // Cleared before the move frees the old list, so nothing points at freed hits.
  if (shown) materialienSelected = nullptr;
  foundObjects = std::move(searchHits_);
  foundObjectsWord_ = std::move(searchHitsWord_);
  // A moved-from QString has no guaranteed content, so it is cleared explicitly.
  searchHitsWord_.clear();
  if (shown) {
    materialienSelected = foundObjects.get();
    // When the old hits were on screen, the grid is refilled with the new ones.
    fillMaterialsGrid(true);
  }
}

void TfrmMain::showSearchResults() {
  if (!lehrwerkDetailsSelected) return;
  // No hits: the pending list is dropped and the hits shown before stay; an empty list is created
  // only when none exists yet.
  if (!searchHits_ || searchHits_->totalCount() == 0) {
    searchHits_.reset();
    if (!foundObjects) foundObjects = newHitList();
    TfrmMessageDlgLinux box(this);
    box.init(QStringLiteral("Suche..."));
    box.addLine(QStringLiteral("Leider keine Suchergebnisse für<br/>"), false);
    // The word is HTML-escaped because the box renders its lines as markup.
    box.addLine(QStringLiteral("<b>") + qs(catalog::dModule->userPreferences().searchWord()).toHtmlEscaped() +
                    QStringLiteral("</b>!"),
                false);
    box.showModal();
    return;
  }
  takeSearchHits();
  // Only hits without a parent list, whose thumbnail is not yet known to exist, are checked; a
  // missing folder leaves the flag as it is.
  for (int i = 0; i < foundObjects->totalCount(); ++i) {
    auto* hit = dynamic_cast<catalog::TMatFoundItem*>(foundObjects->itemAt(i));
    if (!hit || hit->thumbFileAvail() || hit->parentList()) continue;
    const std::string folder = catalog::sys::XMLPathToPath(hit->itemThumbPath());
    if (catalog::sys::directoryExists(folder))
      hit->setThumbFileAvail(catalog::sys::fileExists(catalog::sys::joinPath(folder, hit->thumbnail())));
  }
  // The button or tab carries this tag; clicks and the context menu select the hits by it.
  const int tag = searchResultsTag();
  if (formLayout == TFormLayout::flOderlinGrundschule) {
    // Layout 3 without any material buttons shows no hit button.
    if (materialienBtns.empty()) return;
    platform::SmoothButton* button = nullptr;
    // If several buttons match, the last one wins.
    for (platform::SmoothButton* b : materialienBtns)
      if (b->objectName() == kHitButtonName) button = b;
    if (!button) {
      button = new platform::SmoothButton(QStringLiteral("gefunden..."), panelLWGrundschuleRight);
      button->setObjectName(kHitButtonName);
      button->setProperty("tag", tag);
      button->setFont(btnGrundschuleLehrwerk->font());
      button->setColor(Qt::white);
      button->setCaptionColor(platform::toQColor(0x808080));
      button->setRounding(8);
      button->setShadow(true);
      button->setGeometry(btnGrundschuleLehrwerk->x(), btnGrundschuleLehrwerk->y(),
                          QFontMetrics(button->font()).horizontalAdvance(button->text()) + 60, 32);
      button->setContextMenuPolicy(Qt::CustomContextMenu);
      button->onClick = [this, tag] { btnGrundschuleClick(tag); };
      connect(button, &QWidget::customContextMenuRequested, this,
              [this, button, tag](const QPoint& pos) { pgcContextPopup(button->mapToGlobal(pos), tag, false); });
      button->show();
      materialienBtns.push_back(button);
    }
    // The badge is updated before the click shows the hits.
    refreshResultsTab();
    btnGrundschuleClick(tag);
    relayoutGrundschulButtons();
    return;
  }
  platform::TabControl* tabs = rightTabs();
  if (!tabs) return;
  int index = tabs->indexOfName(kHitTabName);
  if (index < 0) {
    // The tab is added once and is closable; later searches reopen it with setTabClosed(false).
    index = tabs->addTab(kHitTabName, QString(), tag);
    tabs->setTabClosable(index, true);
  }
  tabs->setTabClosed(index, false);
  refreshResultsTab();
  // The hits are shown also when their tab already was the active one.
  if (tabs->activeIndex() == index) pgcRightChange();
  else tabs->setActiveIndex(index, true);
}

void TfrmMain::refreshResultsTab() {
  // Needs both the hits and the window's filter; otherwise the caption is left as it is.
  if (!foundObjects || !filterSettingsSelected) return;
  foundObjects->setFilterSettings(*filterSettingsSelected);
  // With a filter active, count() gives the hits passing it, while totalCount() keeps all of them;
  // released, both are equal.
  if (foundObjects->isFilterActive()) foundObjects->applyFilter();
  else foundObjects->releaseFilter();
  const QString count = QString::number(foundObjects->count());
  if (formLayout == TFormLayout::flOderlinGrundschule) {
    // Searched from the end; the first button with the hit name gets the badge.
    for (auto it = materialienBtns.rbegin(); it != materialienBtns.rend(); ++it)
      if ((*it)->objectName() == kHitButtonName) {
        (*it)->setBadge(count, QColor(0xFF, 0xD5, 0x4F), Qt::black);
        break;
      }
    return;
  }
  if (platform::TabControl* tabs = rightTabs()) {
    const int index = tabs->indexOfName(kHitTabName);
    if (index >= 0)
      tabs->setCaption(index, TResourceManager::GetString(2154) + QStringLiteral(" [") + count + QStringLiteral("]"));
  }
}

}  // namespace ui
