// Searching the open title from the quick finder and the search dialog: the
// hits, their tab or button and its count under the page filter, page hits,
// no hits, and stopping a search with the title or the window.
#include <QAbstractItemView>
#include <QCheckBox>
#include <QCompleter>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QTest>
#include <QTimer>

#include "catalog/model/mat_found_item.h"
#include "catalog/model/page_info.h"
#include "ui/dialogs/properties_dlg.h"
#include "ui/dialogs/search_options_dlg.h"
#include "ui/main/services_test_fixture.h"
#include "ui/platform/edit.h"
#include "ui/platform/html_text.h"
#include "ui/platform/image_view.h"
#include "ui/platform/panel.h"
#include "ui/platform/poly_menu.h"
#include "ui/platform/smooth_button.h"
#include "ui/platform/tab_control.h"

namespace ui {
namespace {

class MainWindowSearchTest : public testing::ServicesTest {
 protected:
  QStringList hitTitles(TfrmMain& w) {
    QStringList titles;
    for (int i = 0; i < w.foundObjects->count(); ++i)
      titles << QString::fromStdString(w.foundObjects->getMatItem(i)->title());
    titles.sort();
    return titles;
  }
};

TEST_F(MainWindowSearchTest, QuickFinderFindsEveryWordAndTheCountFollowsThePageFilter) {
  TfrmMain& w = open(1);
  ASSERT_TRUE(w.toolBarQuickFinder->isVisible());
  ASSERT_TRUE(w.atnMainMenuBearbFinder->isEnabled());
  w.edtQuickFinder->setText(QStringLiteral("  bruch ZAHL "));
  QTest::keyClick(w.edtQuickFinder, Qt::Key_Return);
  EXPECT_FALSE(w.toolBarQuickFinder->isEnabled());  // no second quick search meanwhile
  ASSERT_TRUE(waitForSearch(w));
  EXPECT_TRUE(w.toolBarQuickFinder->isEnabled());
  ASSERT_NE(w.foundObjects, nullptr);
  // Every word must occur, in any case; a hit keeps its source list.
  EXPECT_EQ(hitTitles(w), (QStringList{"Bruch und Zahl", "Brüche addieren", "Lösung Bruch"}));
  EXPECT_EQ(module_->userPreferences().searchWord(), "bruch ZAHL");
  EXPECT_EQ(module_->userPreferences().searchHistory().front(), "bruch ZAHL");
  platform::TabControl& tabs = *w.pgcLWMaubrechtOderlinRight;
  const int hitTab = tabs.indexOfName(QStringLiteral("tsSuchErg"));
  ASSERT_GE(hitTab, 0);
  EXPECT_EQ(tabs.activeIndex(), hitTab);
  EXPECT_EQ(tabs.tab(hitTab).caption, "Suche [3]");
  EXPECT_EQ(w.materialienSelected, w.foundObjects.get());
  // The quick search ticks every tab for the next dialog search.
  for (int i = 0; i < w.lehrwerkDetailsSelected->tabCount(); ++i)
    EXPECT_TRUE(w.lehrwerkDetailsSelected->getMaterialien(i)->doSearchInThis());

  // Page 3 selected: only the hits on that page count.
  w.gotoSeite(w.lehrwerkDetailsSelected->pageInfos().getSeiteExact(3));
  EXPECT_EQ(tabs.tab(hitTab).caption, "Suche [2]");
  EXPECT_EQ(w.foundObjects->count(), 2);

  // The same word again is not added to the history twice; the hit tab is
  // reused.
  QTest::keyClick(w.edtQuickFinder, Qt::Key_Return);
  ASSERT_TRUE(waitForSearch(w));
  EXPECT_EQ(std::count(module_->userPreferences().searchHistory().begin(),
                       module_->userPreferences().searchHistory().end(), "bruch ZAHL"),
            1);
  EXPECT_EQ(tabs.indexOfName(QStringLiteral("tsSuchErg")), hitTab);

  // No hits: a message, and the tab keeps its caption.
  w.edtQuickFinder->setText(QStringLiteral("Quatsch"));
  const QStringList lines = boxLines([&] {
    QTest::keyClick(w.edtQuickFinder, Qt::Key_Return);
    ASSERT_TRUE(waitForSearch(w));
  });
  EXPECT_EQ(lines, (QStringList{"Suche...", "Leider keine Suchergebnisse für<br/>", "<b>Quatsch</b>!"}));
  EXPECT_EQ(tabs.tab(hitTab).caption, "Suche [2]");
}

// Enter on the open list of earlier words under the quick finder searches:
// the list, which is still handling that key, stays and offers the new word.
TEST_F(MainWindowSearchTest, EnterOnTheOpenListOfEarlierWordsSearches) {
  for (const int layout : {1, 10}) {
    SCOPED_TRACE(layout);
    TfrmMain& w = open(layout);
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    platform::Edit& edit = *w.edtQuickFinder;
    // The teacher clicks into the field and types.
    const auto type = [&](const QString& text) {
      edit.clear();
      edit.setFocus();
      QTest::keyClicks(&edit, text);
    };
    // An earlier search puts its word into the list.
    type(QStringLiteral("Strahl"));
    QTest::keyClick(&edit, Qt::Key_Return);
    ASSERT_TRUE(waitForSearch(w));
    QCompleter* completer = edit.completer();
    ASSERT_NE(completer, nullptr);
    QAbstractItemView* list = completer->popup();

    // Typed "str": the list offers "Strahl"; Down chooses it, Enter searches.
    type(QStringLiteral("str"));
    ASSERT_TRUE(list->isVisible());
    ASSERT_EQ(list->model()->rowCount(), 1);
    EXPECT_EQ(list->model()->index(0, 0).data().toString(), "Strahl");
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(edit.text(), "Strahl");
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(module_->userPreferences().searchWord(), "Strahl");
    ASSERT_TRUE(waitForSearch(w));
    EXPECT_EQ(hitTitles(w), (QStringList{"Lösung Strahl", "Zahlenstrahl"}));

    // Enter on the list without choosing searches for what was typed, which
    // the same list offers afterwards.
    type(QStringLiteral("St"));
    ASSERT_TRUE(list->isVisible());
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(module_->userPreferences().searchWord(), "St");
    ASSERT_TRUE(waitForSearch(w));
    EXPECT_EQ(edit.completer(), completer);
    type(QStringLiteral("s"));
    ASSERT_TRUE(list->isVisible());
    ASSERT_EQ(list->model()->rowCount(), 2);
    EXPECT_EQ(list->model()->index(0, 0).data().toString(), "St");
    QTest::keyClick(list, Qt::Key_Escape);
  }
}

TEST_F(MainWindowSearchTest, TheRoundedFieldsListOfEarlierWordsLinesUpWithTheField) {
  TfrmMain& w = open(5);
  ASSERT_EQ(w.formLayout, TFormLayout::flTramwick);
  platform::Edit& edit = *w.edtCurvyQuickFinderEdit;
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  // The word of a search is offered afterwards.
  edit.setText(QStringLiteral("Strahl"));
  w.btnCurvyQuickFinderSearch->click();
  ASSERT_TRUE(waitForSearch(w));
  edit.clear();
  edit.setFocus();
  QTest::keyClicks(&edit, QStringLiteral("st"));
  QAbstractItemView* list = edit.completer()->popup();
  ASSERT_TRUE(list->isVisible());
  ASSERT_EQ(list->model()->rowCount(), 1);
  // Right below the field, as wide as it.
  const QWidget& field = *w.edtCurvyQuickFinder;
  const QPoint below = field.mapToGlobal(QPoint(0, field.height()));
  const auto linedUp = [&] {
    EXPECT_EQ(list->x(), below.x());
    EXPECT_EQ(list->y(), below.y());
    EXPECT_EQ(list->width(), field.width());
  };
  linedUp();
  // Typing on keeps it there.
  QTest::keyClicks(&edit, QStringLiteral("ra"));
  ASSERT_TRUE(list->isVisible());
  linedUp();
  QTest::keyClick(list, Qt::Key_Escape);
}

// The rounded field's mode button shows its whole caption beside its menu
// arrow for either mode chosen from its menu, inside the field and right of
// the edit.
TEST_F(MainWindowSearchTest, TheRoundedFieldsModeButtonShowsItsWholeCaption) {
  TfrmMain& w = open(5);
  ASSERT_EQ(w.formLayout, TFormLayout::flTramwick);
  QToolButton& mode = *w.btnCurvyQuickFinderMode;
  const QWidget& field = *w.edtCurvyQuickFinder;
  for (const int item : {1, 0}) {
    SCOPED_TRACE(item);
    // The user opens the button's menu and picks the mode with the keys.
    QTimer::singleShot(0, &mode, [&mode, item] {
      for (int i = 0; i <= item; ++i) QTest::keyClick(mode.menu(), Qt::Key_Down);
      QTest::keyClick(mode.menu(), Qt::Key_Return);
    });
    QTest::mouseClick(&mode, Qt::LeftButton);
    EXPECT_EQ(mode.text(), item ? "L+S" : "L");
    EXPECT_GE(mode.width(), mode.sizeHint().width());
    EXPECT_LE(mode.geometry().right(), field.width() - 1);
    EXPECT_LT(w.edtCurvyQuickFinderEdit->geometry().right(), mode.x());
  }
}

TEST_F(MainWindowSearchTest, DialogSearchUsesTheTickedTabsAndOptions) {
  TfrmMain& w = open(1);
  platform::ModalHost host([&](platform::Form& form) {
    auto* dialog = dynamic_cast<TfrmSearchOptions*>(&form);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "   Text suchen");
    ASSERT_EQ(dialog->tabBoxes.size(), 2u);
    EXPECT_EQ(dialog->tabBoxes[1]->text(), "Lösungen");
    dialog->tabBoxes[0]->setChecked(false);
    dialog->edtSearch->setText(QStringLiteral("Bruch"));
    EXPECT_TRUE(dialog->btnFind->isEnabled());
    dialog->tabBoxes[1]->setChecked(false);
    EXPECT_FALSE(dialog->btnFind->isEnabled());
    // Enter closes with Ok as long as there is a text, ticks or not.
    dialog->tabBoxes[1]->setChecked(true);
    dialog->cbWholeWord->setChecked(true);
    QTest::keyClick(dialog->edtSearch, Qt::Key_Return);
  });
  w.atnMainMenuBearbFinder->execute();
  ASSERT_TRUE(waitForSearch(w));
  EXPECT_TRUE(module_->userPreferences().searchOptGanzWort());
  EXPECT_FALSE(w.lehrwerkDetailsSelected->getMaterialien(0)->doSearchInThis());
  EXPECT_EQ(hitTitles(w), (QStringList{"Lösung Bruch"}));
  EXPECT_EQ(w.edtQuickFinder->text(), "Bruch");
}

TEST_F(MainWindowSearchTest, EnterOnTheDialogsListOfEarlierWordsTakesTheWordAndKeepsTheDialog) {
  TfrmMain& w = open(1);
  module_->userPreferences().searchHistory() = {"Zahl", "Bruch"};
  bool listWasOpen = false;
  platform::ModalHost host([&](platform::Form& form) {
    auto& dialog = dynamic_cast<TfrmSearchOptions&>(form);
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    dialog.edtSearch->clear();
    dialog.edtSearch->setFocus();
    QTest::keyClicks(dialog.edtSearch, QStringLiteral("b"));
    QAbstractItemView* list = dialog.edtSearch->completer()->popup();
    listWasOpen = list->isVisible();
    ASSERT_TRUE(listWasOpen);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(dialog.edtSearch->text(), "Bruch");
    // The dialog is still open; Enter in its edit starts the search.
    EXPECT_EQ(dialog.modalResult(), platform::Form::mrNone);
    QTest::keyClick(dialog.edtSearch, Qt::Key_Return);
  });
  w.atnMainMenuBearbFinder->execute();
  ASSERT_TRUE(waitForSearch(w));
  EXPECT_TRUE(listWasOpen);
  EXPECT_EQ(module_->userPreferences().searchWord(), "Bruch");
  EXPECT_EQ(module_->userPreferences().searchHistory(), (std::vector<std::string>{"Bruch", "Zahl"}));
}

TEST_F(MainWindowSearchTest, PageHitsInTheTwoBooksModeOpenTheirPage) {
  TfrmMain& w = open(5);
  ASSERT_EQ(w.formLayout, TFormLayout::flTramwick);
  ASSERT_TRUE(w.edtCurvyQuickFinder->isVisible());
  // The search button needs a text; Enter does not.
  w.btnCurvyQuickFinderSearch->click();
  EXPECT_EQ(w.textSearcher, nullptr);
  w.atnLwSuchePlus->setChecked(true);
  w.edtCurvyQuickFinderEdit->setText(QStringLiteral("Bruch Zahl"));
  w.btnCurvyQuickFinderSearch->click();
  ASSERT_TRUE(waitForSearch(w));
  ASSERT_NE(w.foundObjects, nullptr);
  int page = -1;
  for (int i = 0; i < w.foundObjects->count(); ++i)
    if (!w.foundObjects->getMatItem(i)->parentList()) page = i;
  ASSERT_GE(page, 0);
  EXPECT_EQ(w.foundObjects->getMatItem(page)->title(), "SB S. 7");
  // Its properties name the book as its source and no install folder.
  int dialogs = 0;
  {
    platform::ModalHost host([&](platform::Form& form) {
      if (auto* d = dynamic_cast<TfrmDlgMatProperties*>(&form)) {
        ++dialogs;
        EXPECT_EQ(d->lblSourceTab->text(), "- (Buch-Seite)");
        EXPECT_TRUE(d->lblSourceTab->isVisibleTo(d));
        EXPECT_EQ(d->lineInstFolder->path(), "");
      }
      form.setModalResult(platform::Form::mrOk);
    });
    w.atnMatPropertiesExecute(page);
  }
  EXPECT_EQ(dialogs, 1);
  w.atnMatOpen->setTag(page);
  w.atnMatOpen->execute();
  ASSERT_NE(w.seiteSelected, nullptr);
  EXPECT_EQ(w.seiteSelected->seitenNummer(), 7);
  EXPECT_TRUE(w.lwPagesVisible);
}

TEST_F(MainWindowSearchTest, PrimarySchoolLayoutShowsTheHitsOnAButton) {
  TfrmMain& w = open(10);
  ASSERT_EQ(w.formLayout, TFormLayout::flOderlinGrundschule);
  w.edtQuickFinder->setText(QStringLiteral("Bruch Zahl"));
  QTest::keyClick(w.edtQuickFinder, Qt::Key_Return);
  ASSERT_TRUE(waitForSearch(w));
  platform::SmoothButton* button = nullptr;
  for (platform::SmoothButton* b : w.materialienBtns)
    if (b->objectName() == "btnSuchErg") button = b;
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->text(), "gefunden...");
  EXPECT_EQ(button->badge(), "3");
  EXPECT_EQ(w.materialienSelected, w.foundObjects.get());
  // A second search reuses the button.
  QTest::keyClick(w.edtQuickFinder, Qt::Key_Return);
  ASSERT_TRUE(waitForSearch(w));
  EXPECT_EQ(std::count_if(w.materialienBtns.begin(), w.materialienBtns.end(),
                          [](auto* b) { return b->objectName() == "btnSuchErg"; }),
            1);
}

// A search without hits leaves the hits shown before as they were: their
// tab or button keeps its count, and the grid and its heading go on showing
// them, in the tab layout and in the primary-school layout.
TEST_F(MainWindowSearchTest, ASearchWithoutHitsKeepsTheHitsShownBefore) {
  for (const int layout : {1, 10}) {
    SCOPED_TRACE(layout);
    TfrmMain& w = open(layout);
    const auto count = [&w] {
      if (w.formLayout == TFormLayout::flOderlinGrundschule) {
        for (platform::SmoothButton* b : w.materialienBtns)
          if (b->objectName() == "btnSuchErg") return b->badge();
        return QString();
      }
      platform::TabControl& tabs = *w.pgcLWMaubrechtOderlinRight;
      return tabs.tab(tabs.indexOfName(QStringLiteral("tsSuchErg"))).caption;
    };
    w.edtQuickFinder->setText(QStringLiteral("Bruch"));
    QTest::keyClick(w.edtQuickFinder, Qt::Key_Return);
    ASSERT_TRUE(waitForSearch(w));
    ASSERT_EQ(w.materialienSelected, w.foundObjects.get());
    const QString before = count();
    ASSERT_TRUE(before == "4" || before == "Suche [4]") << before.toStdString();
    const QStringList hits = hitTitles(w);
    const QStringList heading = w.htStaticLWInfoText->lines();
    const int rows = w.vdtMaterialien->rootCount();
    ASSERT_GT(rows, 0);

    w.edtQuickFinder->setText(QStringLiteral("Quatsch"));
    const QStringList lines = boxLines([&] {
      QTest::keyClick(w.edtQuickFinder, Qt::Key_Return);
      ASSERT_TRUE(waitForSearch(w));
    });
    EXPECT_EQ(lines.value(1), "Leider keine Suchergebnisse für<br/>");
    EXPECT_EQ(count(), before);
    ASSERT_NE(w.foundObjects, nullptr);
    EXPECT_EQ(w.materialienSelected, w.foundObjects.get());
    EXPECT_EQ(hitTitles(w), hits);
    EXPECT_EQ(w.vdtMaterialien->rootCount(), rows);
    EXPECT_EQ(w.htStaticLWInfoText->lines(), heading);
  }
}

// The heading above the hits names the word they were found for, also after
// a search without hits and whatever the quick finder shows meanwhile; the
// counts of the heading and of the hit tab or button are those of the hits
// shown.
TEST_F(MainWindowSearchTest, TheHeadingOfTheHitsNamesTheWordTheyWereFoundFor) {
  for (const int layout : {1, 5, 10}) {
    SCOPED_TRACE(layout);
    TfrmMain& w = open(layout);
    platform::Edit* edit = w.formLayout == TFormLayout::flTramwick ? w.edtCurvyQuickFinderEdit : w.edtQuickFinder;
    ASSERT_TRUE(edit->isVisible());
    const auto count = [&w] {
      for (platform::SmoothButton* b : w.materialienBtns)
        if (b->objectName() == "btnSuchErg") return b->badge();
      platform::TabControl* tabs =
          w.formLayout == TFormLayout::flTramwick ? w.pgcLWTramwickRight : w.pgcLWMaubrechtOderlinRight;
      return tabs->tab(tabs->indexOfName(QStringLiteral("tsSuchErg"))).caption;
    };
    // The badge of layout 3's button, the caption of the others' tab.
    const auto counted = [&w](int n) {
      return w.formLayout == TFormLayout::flOderlinGrundschule ? QString::number(n)
                                                                : QStringLiteral("Suche [%1]").arg(n);
    };
    const QString heading = QStringLiteral("Fundstellen zum Begriff \"<b>Bruch</b>\"<br/>");
    // The pointer leaving the grid writes the heading anew.
    const auto pointerLeavesGrid = [&w] {
      QEvent leave(QEvent::Leave);
      QCoreApplication::sendEvent(w.vdtMaterialien, &leave);
    };

    edit->setText(QStringLiteral("Bruch"));
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_TRUE(waitForSearch(w));
    ASSERT_EQ(w.materialienSelected, w.foundObjects.get());
    EXPECT_EQ(w.htStaticLWInfoText->lines(), (QStringList{heading, "4 Treffer<br/>"}));
    EXPECT_EQ(count(), counted(4));

    // A search without hits says so and leaves the hits, their heading and
    // their count as they were.
    edit->setText(QStringLiteral("zzz"));
    const QStringList lines = boxLines([&] {
      QTest::keyClick(edit, Qt::Key_Return);
      ASSERT_TRUE(waitForSearch(w));
    });
    EXPECT_EQ(lines.mid(1, 2), (QStringList{"Leider keine Suchergebnisse für<br/>", "<b>zzz</b>!"}));
    pointerLeavesGrid();
    EXPECT_EQ(w.htStaticLWInfoText->lines(), (QStringList{heading, "4 Treffer<br/>"}));
    EXPECT_EQ(count(), counted(4));

    // A word typed but not searched for changes nothing either; a chapter
    // narrows the hits of "Bruch".
    QTest::keyClicks(edit, QStringLiteral("Zahl"));
    w.selectChapter(w.findChapterNode(QStringLiteral("1.1")));
    pointerLeavesGrid();
    EXPECT_EQ(w.htStaticLWInfoText->lines(),
              (QStringList{heading, "4 Treffer insgesamt. Davon im ausgewählten Kapitel: 2<br/>"}));
    EXPECT_EQ(count(), counted(2));
  }
}

// A search that ends while the extras are shown keeps them on screen: its
// hits wait behind the extras and appear when the book view returns.
TEST_F(MainWindowSearchTest, HitsOfASearchEndingInTheExtrasViewAppearBackInTheBookView) {
  for (const int layout : {1, 10}) {
    SCOPED_TRACE(layout);
    TfrmMain& w = open(layout);
    // The book view or the extras, by the layout's tab or menu item.
    const auto chooseView = [&w](bool inhalt) {
      if (w.formLayout == TFormLayout::flOderlinGrundschule) {
        platform::PolyMenu& menu = *w.polyMnGrundschule;
        const int y = inhalt ? menu.item(0).height / 2 : menu.item(0).height + menu.item(1).height / 2;
        QTest::mouseClick(&menu, Qt::LeftButton, {}, QPoint(menu.width() / 2, y));
      } else {
        platform::TabControl& left = *w.pgcLWMaubrechtOderlinLeft;
        QTest::mouseClick(&left, Qt::LeftButton, {}, left.tabRect(inhalt ? 0 : 1).center());
      }
    };
    w.edtQuickFinder->setText(QStringLiteral("Bruch"));
    QTest::keyClick(w.edtQuickFinder, Qt::Key_Return);
    ASSERT_NE(w.textSearcher, nullptr);
    chooseView(false);
    ASSERT_FALSE(w.lwInhaltVisible);
    ASSERT_TRUE(waitForSearch(w));
    EXPECT_TRUE(w.vdtZusatz->isVisible());
    EXPECT_FALSE(w.vdtMaterialien->isVisible());
    EXPECT_FALSE(w.imagePage->isVisible());
    chooseView(true);
    ASSERT_TRUE(w.lwInhaltVisible);
    EXPECT_FALSE(w.vdtZusatz->isVisible());
    EXPECT_TRUE(w.vdtMaterialien->isVisible());
    EXPECT_FALSE(w.imagePage->isVisible());
    EXPECT_EQ(w.materialienSelected, w.foundObjects.get());
    EXPECT_GT(w.vdtMaterialien->rootCount(), 0);
    EXPECT_EQ(w.htStaticLWInfoText->lines().value(0), "Fundstellen zum Begriff \"<b>Bruch</b>\"<br/>");
  }
}

TEST_F(MainWindowSearchTest, CancelStopsTheSearchAndNothingArrivesAfterwards) {
  TfrmMain& w = open(1);
  auto* esc = w.findChild<QShortcut*>(QStringLiteral("scCancelSearch"));
  ASSERT_NE(esc, nullptr);
  EXPECT_FALSE(esc->isEnabled());
  w.edtQuickFinder->setText(QStringLiteral("Bruch"));
  QTest::keyClick(w.edtQuickFinder, Qt::Key_Return);
  ASSERT_NE(w.textSearcher, nullptr);
  EXPECT_TRUE(esc->isEnabled());
  boxLines([&] { w.cancelSearch(); });
  EXPECT_EQ(w.textSearcher, nullptr);
  EXPECT_FALSE(esc->isEnabled());
  EXPECT_TRUE(w.toolBarQuickFinder->isEnabled());
  ASSERT_NE(w.foundObjects, nullptr);
  const int hits = w.foundObjects->totalCount();
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(w.foundObjects->totalCount(), hits);
}

TEST_F(MainWindowSearchTest, AReopenedTitleStartsWithoutTheChapterFilterChosenBefore) {
  TfrmMain& w = open(1);
  w.selectChapter(w.findChapterNode(QStringLiteral("1.2")));
  ASSERT_EQ(w.filterSettingsSelected->filterMode(), catalog::TMatFilterMode::fmKapitel);
  w.switchToTitleSelect();
  w.openLehrwerk(0);
  // The front cover, no chapter and no filter: every material counts.
  EXPECT_EQ(w.seiteSelected, w.lehrwerkDetailsSelected->pageInfos().U1());
  EXPECT_EQ(w.filterSettingsSelected->filterMode(), catalog::TMatFilterMode::fmNone);
  EXPECT_TRUE(w.filterSettingsSelected->chapters().empty());
  EXPECT_EQ(w.lehrwerkDetailsSelected->getMaterialien(0)->count(), int(firstList().size()));
  // The hits are counted with the window's filter, which is the new title's.
  w.edtQuickFinder->setText(QStringLiteral("Bruch"));
  QTest::keyClick(w.edtQuickFinder, Qt::Key_Return);
  ASSERT_TRUE(waitForSearch(w));
  ASSERT_NE(w.foundObjects, nullptr);
  EXPECT_EQ(w.foundObjects->count(), 4);
  const int hitTab = w.pgcLWMaubrechtOderlinRight->indexOfName(QStringLiteral("tsSuchErg"));
  ASSERT_GE(hitTab, 0);
  EXPECT_EQ(w.pgcLWMaubrechtOderlinRight->tab(hitTab).caption, "Suche [4]");
  // A chapter chosen now narrows them as before.
  w.selectChapter(w.findChapterNode(QStringLiteral("1.1")));
  EXPECT_EQ(w.foundObjects->count(), 2);
}

TEST_F(MainWindowSearchTest, HitListHeadingNamesTheWordAndCountsTheHitsOfTheSelection) {
  TfrmMain& w = open(1);
  w.edtQuickFinder->setText(QStringLiteral("Bruch"));
  QTest::keyClick(w.edtQuickFinder, Qt::Key_Return);
  ASSERT_TRUE(waitForSearch(w));
  ASSERT_EQ(w.materialienSelected, w.foundObjects.get());
  const QString heading = QStringLiteral("Fundstellen zum Begriff \"<b>Bruch</b>\"<br/>");
  struct Case {
    const char* chapter;   // focused chapter; null: none, a page instead
    int page;              // page chosen when no chapter is
    QString second;
  };
  const Case cases[] = {
      {nullptr, 0, QStringLiteral("4 Treffer<br/>")},
      {"1.1", 0, QStringLiteral("4 Treffer insgesamt. Davon im ausgewählten Kapitel: 2<br/>")},
      {nullptr, 3, QStringLiteral("4 Treffer insgesamt. Davon zum gewählten Thema/Unterkapitel: 2<br/>")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.second.toStdString());
    if (c.chapter) w.selectChapter(w.findChapterNode(QString::fromLatin1(c.chapter)));
    else if (c.page) w.gotoSeite(w.lehrwerkDetailsSelected->pageInfos().getSeiteExact(c.page));
    EXPECT_EQ(w.htStaticLWInfoText->lines(), (QStringList{heading, c.second}));
  }

  // The hit tab closes by its button and comes back with the next search.
  platform::TabControl& tabs = *w.pgcLWMaubrechtOderlinRight;
  const int hitTab = tabs.indexOfName(QStringLiteral("tsSuchErg"));
  ASSERT_GE(hitTab, 0);
  const QRect close = tabs.closeButtonRect(hitTab);
  ASSERT_FALSE(close.isEmpty());
  QTest::mouseClick(&tabs, Qt::LeftButton, {}, close.center());
  EXPECT_TRUE(tabs.isTabClosed(hitTab));
  EXPECT_EQ(tabs.activeIndex(), 0);
  EXPECT_TRUE(w.lwPagesVisible);
  QTest::keyClick(w.edtQuickFinder, Qt::Key_Return);
  ASSERT_TRUE(waitForSearch(w));
  EXPECT_EQ(tabs.indexOfName(QStringLiteral("tsSuchErg")), hitTab);
  EXPECT_FALSE(tabs.isTabClosed(hitTab));
  EXPECT_EQ(tabs.activeIndex(), hitTab);
}

TEST_F(MainWindowSearchTest, TheExtrasViewHidesTheQuickFinderAndTheBookViewBringsItBack) {
  for (const int layout : {1, 10}) {
    SCOPED_TRACE(layout);
    TfrmMain& w = open(layout);
    ASSERT_TRUE(w.toolBarQuickFinder->isVisible());
    w.setInhaltVisible(false);
    EXPECT_FALSE(w.toolBarQuickFinder->isVisible());
    EXPECT_FALSE(w.atnMainMenuBearbFinder->isEnabled());
    w.setInhaltVisible(true);
    EXPECT_TRUE(w.toolBarQuickFinder->isVisible());
    EXPECT_TRUE(w.atnMainMenuBearbFinder->isEnabled());
  }
}

TEST_F(MainWindowSearchTest, ClosingTheTitleOrTheWindowStopsARunningSearch) {
  for (const bool closeWindow : {false, true}) {
    SCOPED_TRACE(closeWindow);
    TfrmMain& w = open(1);
    w.edtQuickFinder->setText(QStringLiteral("Bruch"));
    QTest::keyClick(w.edtQuickFinder, Qt::Key_Return);
    ASSERT_NE(w.textSearcher, nullptr);
    // A second start while it runs is refused.
    catalog::TSearchThread* running = w.textSearcher.get();
    w.atnSearchText->execute();
    EXPECT_EQ(w.textSearcher.get(), running);
    if (closeWindow) {
      window_.reset();
    } else {
      w.switchToTitleSelect();
      EXPECT_EQ(w.textSearcher, nullptr);
      EXPECT_EQ(w.foundObjects, nullptr);
      // Whatever was queued is gone with the search.
      QCoreApplication::processEvents();
    }
  }
}

}  // namespace
}  // namespace ui
