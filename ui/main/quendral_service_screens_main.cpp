// quendral-service-screens: pictures of searching, bookmarks, preferences
// and properties on a catalog folder, for looking at them by eye:
//   quendral-service-screens SCANFOLDER OUTFOLDER [SEARCHWORDS [WIDTH HEIGHT]]
// For every installed title: the search results and the earlier words
// offered under the quick finder, and for the first one the
// search dialog, the bookmark manager, the preferences wizard and the
// properties dialogs. The user's folder is a temporary one.
#include <cstdio>
#include <memory>

#include <QAbstractItemView>
#include <QCompleter>
#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include "catalog/model/lehrwerk.h"
#include "catalog/model/lehrwerk_details.h"
#include "catalog/model/materialien.h"
#include "catalog/model/projekt.h"
#include "catalog/threads/search_thread.h"
#include "catalog/threads/thumb_thread.h"
#include "catalog/user/data_module.h"
#include "catalog/user/program_configuration.h"
#include "ui/dialogs/bookmark_manager_dlg.h"
#include "ui/dialogs/preferences_dlg.h"
#include "ui/dialogs/properties_dlg.h"
#include "ui/dialogs/search_options_dlg.h"
#include "ui/main/catalog_text_painter.h"
#include "ui/main/main_window.h"
#include "ui/main/sandbox_data_module.h"
#include "ui/platform/application.h"
#include "ui/platform/edit.h"
#include "ui/platform/modal_host.h"
#include "ui/platform/tab_control.h"

namespace {

void settle() {
  for (int i = 0; i < 5; ++i) QTest::qWait(20);
}

void write(const QPixmap& picture, const QString& folder, const QString& name) {
  const QString file = folder + QLatin1Char('/') + name + QStringLiteral(".png");
  if (!picture.save(file)) std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
  else std::printf("%s\n", qPrintable(file));
}

void save(QWidget& widget, const QString& folder, const QString& name) {
  settle();
  write(widget.grab(), folder, name);
}

// The screen over this part of the window, with any popup on it.
void saveScreen(QWidget& window, const QRect& part, const QString& folder, const QString& name) {
  settle();
  const QPoint at = window.mapToGlobal(part.topLeft());
  write(window.screen()->grabWindow(0, at.x(), at.y(), part.width(), part.height()), folder, name);
}

// Shows a dialog without blocking, pictures it and closes it.
void saveDialog(QWidget& dialog, const QString& folder, const QString& name) {
  dialog.show();
  save(dialog, folder, name);
  dialog.hide();
}

void waitForSearch(ui::TfrmMain& window) {
  for (int i = 0; i < 2000 && window.textSearcher; ++i) QTest::qWait(5);
}

}  // namespace

int main(int argc, char** argv) {
  ui::platform::Application app(argc, argv);
  const QStringList args = QCoreApplication::arguments();
  if (args.size() < 3) {
    std::fprintf(stderr, "usage: quendral-service-screens SCANFOLDER OUTFOLDER [SEARCHWORDS [WIDTH HEIGHT]]\n");
    return 2;
  }
  const QString out = args[2];
  // Without words each title is searched for a word of its first chapter's
  // caption, which its materials name too.
  const QString givenWords = args.size() > 3 ? args[3] : QString();
  const int width = args.size() > 5 ? args[4].toInt() : 1400;
  const int height = args.size() > 5 ? args[5].toInt() : 900;
  QDir().mkpath(out);

  QTemporaryDir home;
  ui::installCatalogTextPainter();
  ui::SandboxDataModule sandbox(home.path().toStdString(), {args[1].toStdString()});
  catalog::TdModule* module = &sandbox.module();
  // Boxes (such as "no hits") are answered at once.
  ui::platform::ModalHost answer([](ui::platform::Form& form) { form.setModalResult(ui::platform::Form::mrOk); });
  {
    ui::TfrmMain window;
    window.setBounds(QRect(0, 0, width, height));
    window.show();
    settle();
    catalog::TLehrwerke& titles = module->fr2Projekte().lehrwerke();
    bool first = true;
    for (int i = 0; i < titles.count(); ++i) {
      catalog::TLehrwerk* title = titles.getLehrwerk(i);
      if (!title || !title->isInstalled()) continue;
      if (first) {
        ui::TfrmDlgProjectProperties props(&window, *title,
                                           module->fr2Projekte().getProjectByIndex(title->projektIndex()));
        saveDialog(props, out, QStringLiteral("p1-title-properties"));
      }
      window.openLehrwerk(i);
      if (!window.lehrwerkSelected) continue;
      const QString stem = QStringLiteral("s%1").arg(i + 1, 2, 10, QLatin1Char('0'));
      ui::platform::Edit* edit =
          window.formLayout == ui::TFormLayout::flTramwick ? window.edtCurvyQuickFinderEdit : window.edtQuickFinder;
      QString words = givenWords;
      if (words.isEmpty() && window.vdtInhalt->rootCount() > 0) {
        const QString caption = QString::fromStdString(ui::TfrmMain::ChapterTree::data(window.vdtInhalt->root(0))->caption);
        for (const QString& word : caption.split(QLatin1Char(' '), Qt::SkipEmptyParts))
          if (word.size() > words.size() && word.at(0).isLetter()) words = word;
      }
      if (words.isEmpty()) words = QStringLiteral("Zelle");
      edit->setText(words);
      window.quickSearch(edit, false);
      waitForSearch(window);
      for (int wait = 0; wait < 100 && window.thumbThread && !window.thumbThread->done(); ++wait) QTest::qWait(20);
      save(window, out, stem + QStringLiteral("-search-results"));
      // The earlier words offered under the quick finder, with the field:
      // the list is a window of its own, so the screen is pictured.
      edit->clear();
      edit->setFocus();
      QTest::keyClicks(edit, words.left(2));
      saveScreen(window, QRect(0, 0, 640, 240), out, stem + QStringLiteral("-search-history"));
      if (QCompleter* history = edit->completer()) history->popup()->hide();
      edit->clear();
      if (!first) {
        window.switchToTitleSelect();
        continue;
      }
      first = false;

      ui::TfrmSearchOptions search(&window);
      QStringList captions;
      std::vector<bool> ticks;
      for (int t = 0; t < window.lehrwerkDetailsSelected->tabCount(); ++t) {
        captions << QString::fromStdString(window.lehrwerkDetailsSelected->getMaterialien(t)->tabCaption());
        ticks.push_back(t % 2 == 0);
      }
      search.setTabs(captions, ticks);
      search.setSearchText(words, {words});
      saveDialog(search, out, QStringLiteral("p2-search-dialog"));

      // Bookmarks on two materials of the first list and on a chapter.
      if (window.pgcLWMaubrechtOderlinRight && window.pgcLWMaubrechtOderlinRight->isVisible())
        window.pgcLWMaubrechtOderlinRight->setActiveIndex(1, true);
      for (int m = 0; m < 2; ++m) {
        window.atnMainMenuBearbLesezeichenSetzen->setTag(m);
        window.atnBookmarkSetExecute(true);
      }
      window.showRightContent(-1);
      if (window.vdtInhalt->rootCount() > 0) window.selectChapter(window.vdtInhalt->root(0));
      window.atnMainMenuBearbLesezeichenSetzen->setTag(-1);
      window.atnBookmarkSetExecute(false);
      ui::TfrmDlgBookmarkManager manager(&window, module->bookmarkList());
      manager.setSelectedLehrwerkGUID(QString::fromStdString(window.lehrwerkDetailsSelected->GUID()));
      manager.selectedLehrwerkISBN = QString::fromStdString(title->ISBN());
      manager.fillLocalBookmarks();
      saveDialog(manager, out, QStringLiteral("p3-bookmark-manager"));
      if (catalog::Tqv2Bookmark* b = module->bookmarkList().getBookmark(1)) {
        ui::TdlgBookmarkProps bookmarkProps(&window, *b);
        saveDialog(bookmarkProps, out, QStringLiteral("p4-bookmark-properties"));
      }

      // Preferences: one program registered, then the wizard's two steps.
      catalog::TProgramConfiguration viewer;
      viewer.setName("Dokumentenbetrachter");
      viewer.setExeName("evince");
      viewer.setExePath("/usr/bin/");
      viewer.extensions() = {".pdf"};
      module->userPreferences().addProgram(&viewer);
      ui::TfrmDlgUserPreferences prefs(&window, module->userPreferences());
      saveDialog(prefs, out, QStringLiteral("p5-preferences"));
      prefs.startNewProgram();
      prefs.setExtensionTicked(QStringLiteral(".doc"), true);
      prefs.setExtensionTicked(QStringLiteral(".docx"), true);
      saveDialog(prefs, out, QStringLiteral("p6-preferences-step1"));
      prefs.nextStep();
      prefs.askForProgram = [](const QString&) { return QStringLiteral("/usr/bin/libreoffice"); };
      prefs.chooseProgram();
      saveDialog(prefs, out, QStringLiteral("p7-preferences-step2"));

      // Properties of a material, its list and the title's details.
      if (catalog::TMaterialien* list = window.lehrwerkDetailsSelected->getMaterialien(0)) {
        list->releaseFilter();
        if (catalog::TMatItem* item = list->getMatItem(0)) {
          const QString folder = QString::fromStdString(catalog::sys::XMLPathToPath(list->dataPath()));
          const QString thumbs = QString::fromStdString(catalog::sys::XMLPathToPath(list->thumbPathAbs()));
          ui::TfrmDlgMatProperties matProps(&window, *item, folder, thumbs, false, QString(), QSize());
          saveDialog(matProps, out, QStringLiteral("p8-material-properties"));
        }
        ui::TfrmDlgMatListProperties listProps(&window, list, 12, 1, false, false);
        saveDialog(listProps, out, QStringLiteral("p9-list-properties"));
      }
      ui::TfrmDlgLehrwerkProperties details(&window, QString::fromStdString(title->titel()),
                                            *window.lehrwerkDetailsSelected);
      saveDialog(details, out, QStringLiteral("pa-title-details"));
      window.switchToTitleSelect();
    }
  }
  return 0;
}
