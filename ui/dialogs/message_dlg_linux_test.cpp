/*
 * Tests the message and question boxes through their public members and, where a user would act,
 * through a modal host that clicks and types on the box once showModal has shown it. The cases
 * cover the hidden detail lines and the link that reveals them, Ctrl+C copying, and the log line
 * written while the program ends. They also cover the result of each button and key, wheel
 * scrolling, the header colour, geometry and centring, and the error reporter.
 */
#include "ui/dialogs/message_dlg_linux.h"

#include <stdexcept>

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QWheelEvent>

#include "ui/dialogs/question_test_util.h"
#include "ui/platform/exception_guard.h"
#include "ui/platform/html_text.h"
#include "ui/platform/image_view.h"
#include "ui/platform/modal_host.h"
#include "ui/platform/panel.h"
#include "ui/platform/smooth_button.h"
#include "ui/platform/test_app.h"

namespace ui {
namespace {

using platform::Form;
using platform::ModalHost;

class MessageBoxTest : public ::testing::Test, private platform::testing::WithApp {};

// The message as a caller of the title list builds it for a failed load.
void fillLoadError(TfrmHtmlBoxLinux& box) {
  box.init(QStringLiteral("Hinweis"));
  box.addLine(QStringLiteral("Fehler beim Laden der Lehrwerks-Daten!"), true);
  box.addLine(QStringLiteral("Fehler-Code: -4"), true);
  box.addLine(QStringLiteral("<a href=\"details\">Details</a> ..."), false);
  box.addMoreLine(QString(), true);
  const QStringList more = {QStringLiteral("Verzeichnis: /daten/titel"),
                            QStringLiteral("Dateiname:   buch.xml")};
  box.addMoreLines(&more, true);
  box.addMoreLines(nullptr, true);
}

TEST_F(MessageBoxTest, DetailsReplaceTheLinkLineWithTheHiddenLines) {
  TfrmMessageDlgLinux box(nullptr);
  fillLoadError(box);
  EXPECT_EQ(box.fMoreInfos.size(), 3);

  // Any link other than "details" leaves the three lines as they are.
  box.messageTextAnchorClick(QStringLiteral("elsewhere"));
  EXPECT_EQ(box.messageText->lineCount(), 3);
  // The link line goes, and the three hidden lines follow the first two, each keeping the "<br/>"
  // that addMoreLine gave it.
  box.messageTextAnchorClick(QStringLiteral("details"));
  EXPECT_EQ(box.messageText->lines(),
            QStringList({"Fehler beim Laden der Lehrwerks-Daten!<br/>", "Fehler-Code: -4<br/>", "<br/>",
                         "Verzeichnis: /daten/titel<br/>", "Dateiname:   buch.xml<br/>"}));
  // Shown once: a later "details" click changes nothing.
  box.messageTextAnchorClick(QStringLiteral("details"));
  EXPECT_EQ(box.messageText->lineCount(), 5);
}

TEST_F(MessageBoxTest, ABoxWithoutHiddenLinesIgnoresTheDetailsLink) {
  TfrmConfirmDlgLinux box(nullptr);
  box.init(QString());
  box.addLine(QStringLiteral("Lesezeichen löschen?"), true);
  box.addLine(QStringLiteral("<a href=\"details\">Details</a> ..."), false);
  box.messageTextAnchorClick(QStringLiteral("details"));
  EXPECT_EQ(box.messageText->lines(),
            QStringList({"Lesezeichen löschen?<br/>", "<a href=\"details\">Details</a> ..."}));
  // init with an empty text keeps the default caption text.
  EXPECT_EQ(box.sTxtMsgCapation->text(), "Nachricht");
}

TEST_F(MessageBoxTest, ClickingTheDetailsLinkInTheShownBoxExpandsIt) {
  TfrmMessageDlgLinux box(nullptr);
  fillLoadError(box);
  int linesAfterClick = 0;
  // The host acts on the box once it is shown modally; anchorPoint gives the link's position in
  // the text, so a real mouse click reaches messageTextAnchorClick.
  ModalHost host([&](Form& shown) {
    auto& b = static_cast<TfrmMessageDlgLinux&>(shown);
    // Find the link on the box as the user sees it.
    const std::optional<QPoint> link = b.messageText->anchorPoint(QStringLiteral("details"));
    ASSERT_TRUE(link.has_value());
    QTest::mouseClick(b.messageText, Qt::LeftButton, {}, *link);
    linesAfterClick = b.messageText->lineCount();
    // Ok ends the modal loop, so showModal returns mrOk.
    QTest::mouseClick(b.btnClose, Qt::LeftButton);
  });
  EXPECT_EQ(box.showModal(), Form::mrOk);
  EXPECT_EQ(linesAfterClick, 5);
}

TEST_F(MessageBoxTest, CtrlCCopiesThePlainLinesOnePerLine) {
  TfrmMessageDlgLinux box(nullptr);
  fillLoadError(box);
  // A known value first, so a copy that never happened cannot pass.
  QGuiApplication::clipboard()->setText(QStringLiteral("vorher"));
  ModalHost host([](Form& shown) {
    QTest::keyClick(&shown, Qt::Key_C, Qt::ControlModifier);
    shown.setModalResult(Form::mrOk);
  });
  box.showModal();
  // The link line keeps its markup, since only "<br/>" is stripped; the hidden lines are missing
  // because the details were never opened.
  EXPECT_EQ(QGuiApplication::clipboard()->text(),
            "Fehler beim Laden der Lehrwerks-Daten!\nFehler-Code: -4\n<a href=\"details\">Details</a> ...");
  EXPECT_TRUE(box.memo->toPlainText().isEmpty());
}

TEST_F(MessageBoxTest, WhileTheProgramEndsUnattendedTheBoxGoesToTheLogWithItsDetails) {
  TfrmMessageDlgLinux box(nullptr);
  fillLoadError(box);
  // An escaped line, to show that logText turns it into plain text.
  box.addMoreLine(QStringLiteral("&lt;kein Zugriff&gt;"), true);
  platform::testing::LogCapture log;
  // Unattended, showModal returns Cancel without showing the box and logs logText behind a fixed
  // prefix. The flag is set on Form itself, so it is reset at once.
  Form::setUnattended(true);
  EXPECT_EQ(box.showModal(), Form::mrCancel);
  Form::setUnattended(false);
  EXPECT_FALSE(box.isVisible());
  // Headline first, then the message without the link line, then the hidden lines. The spaces in
  // "Dateiname:   buch.xml" collapse as HTML whitespace, and the empty hidden line gives no part.
  EXPECT_EQ(log.messages(), QStringList{"Not shown, the program is ending: Hinweis | Fehler beim Laden der Lehrwerks-Daten! | "
                                        "Fehler-Code: -4 | Verzeichnis: /daten/titel | Dateiname: buch.xml | <kein Zugriff>"});
}

TEST_F(MessageBoxTest, ButtonsKeysAndTheCloseButtonGiveTheirResults) {
  struct Case {
    const char* name;
    bool confirm;
    std::function<void(TfrmHtmlBoxLinux&)> answer;
    int expected;
  };
  // Esc and Enter on the message box answer 1 because Ok is both its default and cancel button; on
  // the question box Esc and the caption close answer 2.
  const Case cases[] = {
      {"Ok", false, [](auto& b) { QTest::mouseClick(static_cast<TfrmMessageDlgLinux&>(b).btnClose, Qt::LeftButton); }, 1},
      {"Esc on the message", false, [](auto& b) { QTest::keyClick(&b, Qt::Key_Escape); }, 1},
      {"Enter on the message", false, [](auto& b) { QTest::keyClick(&b, Qt::Key_Return); }, 1},
      {"ja", true, [](auto& b) { QTest::mouseClick(static_cast<TfrmConfirmDlgLinux&>(b).btnYes, Qt::LeftButton); }, 1},
      {"nein", true, [](auto& b) { QTest::mouseClick(static_cast<TfrmConfirmDlgLinux&>(b).btnNo, Qt::LeftButton); }, 2},
      {"Esc on the question", true, [](auto& b) { QTest::keyClick(&b, Qt::Key_Escape); }, 2},
      {"caption close", true, [](auto& b) { QTest::mouseClick(b.btnCaptionClose, Qt::LeftButton); }, 2},
  };
  // A fresh box per case, of the case's kind; the host answers it through the base type.
  for (const Case& c : cases) {
    std::unique_ptr<TfrmHtmlBoxLinux> box;
    if (c.confirm) box = std::make_unique<TfrmConfirmDlgLinux>(nullptr);
    else box = std::make_unique<TfrmMessageDlgLinux>(nullptr);
    fillLoadError(*box);
    ModalHost host([&](Form& shown) { c.answer(static_cast<TfrmHtmlBoxLinux&>(shown)); });
    EXPECT_EQ(box->showModal(), c.expected) << c.name;
  }
}

using testing::typeKey;

// Every question asks whether to give up something the user made: the
// answer that keeps it ("nein") has the focus, and Enter, Return, keypad
// Enter and Esc give it, also while no button has the focus. "ja" is given
// by a click, by Tab and Space, and by Enter once Tab has put the focus on
// it.
TEST_F(MessageBoxTest, TheQuestionsKeysGiveTheAnswerThatKeeps) {
  struct Case {
    const char* name;
    std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys;
    int expected;
    bool noButtonFocused = false;
  };
  // Space alone presses the focused "nein". One Tab moves the focus to "ja" and a second one back
  // to "nein"; Esc answers "nein" wherever the focus is.
  const Case cases[] = {
      {"Return", {{Qt::Key_Return, Qt::NoModifier}}, Form::mrCancel},
      {"Enter", {{Qt::Key_Enter, Qt::NoModifier}}, Form::mrCancel},
      {"keypad Enter", {{Qt::Key_Enter, Qt::KeypadModifier}}, Form::mrCancel},
      {"Esc", {{Qt::Key_Escape, Qt::NoModifier}}, Form::mrCancel},
      {"Space", {{Qt::Key_Space, Qt::NoModifier}}, Form::mrCancel},
      {"Tab and Space", {{Qt::Key_Tab, Qt::NoModifier}, {Qt::Key_Space, Qt::NoModifier}}, Form::mrOk},
      {"Tab and Return", {{Qt::Key_Tab, Qt::NoModifier}, {Qt::Key_Return, Qt::NoModifier}}, Form::mrOk},
      {"Tab and keypad Enter", {{Qt::Key_Tab, Qt::NoModifier}, {Qt::Key_Enter, Qt::KeypadModifier}}, Form::mrOk},
      {"Tab and Esc", {{Qt::Key_Tab, Qt::NoModifier}, {Qt::Key_Escape, Qt::NoModifier}}, Form::mrCancel},
      {"Tab, Tab and Return",
       {{Qt::Key_Tab, Qt::NoModifier}, {Qt::Key_Tab, Qt::NoModifier}, {Qt::Key_Return, Qt::NoModifier}},
       Form::mrCancel},
      {"Return, no button focused", {{Qt::Key_Return, Qt::NoModifier}}, Form::mrCancel, true},
      {"keypad Enter, no button focused", {{Qt::Key_Enter, Qt::KeypadModifier}}, Form::mrCancel, true},
  };
  // A value no button gives, so a key that answers nothing shows up as its own result rather than
  // as Cancel.
  constexpr int kUnanswered = 3;
  // A shown owner at fixed bounds, so each box opens over a real window as in use.
  Form owner;
  owner.setBounds(QRect(50, 60, 900, 700));
  owner.show();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TfrmConfirmDlgLinux box(&owner);
    fillLoadError(box);
    QWidget* focused = nullptr;
    QWidget* focusedAfterDetails = nullptr;
    ModalHost host([&](Form& shown) {
      focused = shown.focusWidget();
      // The details link shown takes no focus away from the answer.
      ASSERT_TRUE(box.messageText->anchorPoint(QStringLiteral("details")));
      QTest::mouseClick(box.messageText, Qt::LeftButton, {}, *box.messageText->anchorPoint(QStringLiteral("details")));
      focusedAfterDetails = shown.focusWidget();
      // With no button focused, Enter must still answer "nein" through the default button.
      if (c.noButtonFocused) shown.focusWidget()->clearFocus();
      for (const auto& [key, modifiers] : c.keys) typeKey(shown, key, modifiers);
      // A key that answers nothing leaves the question open.
      if (shown.modalResult() == Form::mrNone) shown.setModalResult(kUnanswered);
    });
    EXPECT_EQ(box.showModal(), c.expected);
    EXPECT_EQ(focused, box.btnNo);
    EXPECT_EQ(focusedAfterDetails, box.btnNo);
  }
}

TEST_F(MessageBoxTest, TheCloseButtonDropsTheHiddenLines) {
  TfrmMessageDlgLinux box(nullptr);
  fillLoadError(box);
  // Closing with the caption cross must leave no hidden lines behind.
  ModalHost host([](Form& shown) {
    QTest::mouseClick(static_cast<TfrmMessageDlgLinux&>(shown).btnCaptionClose, Qt::LeftButton);
  });
  box.showModal();
  EXPECT_TRUE(box.fMoreInfos.isEmpty());
}

TEST_F(MessageBoxTest, TheWheelOverTheBoxScrollsTheMessageWithinItsContent) {
  TfrmMessageDlgLinux box(nullptr);
  box.init(QStringLiteral("Viele Zeilen"));
  // Forty lines overflow the text's view, so there is room to scroll.
  for (int i = 0; i < 40; ++i) box.addLine(QStringLiteral("Zeile %1").arg(i), true);
  std::vector<int> offsets;
  ModalHost host([&](Form& shown) {
    auto& b = static_cast<TfrmMessageDlgLinux&>(shown);
    auto wheel = [&](QWidget* over, int delta) {
      const QPoint local(5, 5);
      QWheelEvent e(QPointF(local), QPointF(over->mapToGlobal(local)), QPoint(), QPoint(0, delta),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
      // Marked spontaneous like a wheel event the window system delivers, then sent to the widget
      // under the pointer.
      QSpontaneKeyEvent::setSpontaneous(&e);
      QCoreApplication::sendEvent(over, &e);
      offsets.push_back(b.messageText->scrollOffset());
    };
    wheel(b.picture, 120);        // toward the user at the top: stays at 0
    wheel(b.picture, -120);       // over the picture: scrolls down 20
    wheel(b.messageText, -120);   // over the text itself: 20 more
    // A hundred steps down over the info panel run past the end; index 102 holds the last of them
    // and index 103 the step back up.
    for (int i = 0; i < 100; ++i) wheel(b.infoPanel, -120);
    wheel(b.infoPanel, 120);
    // The last position the down steps may reach, content height minus view height, kept as the
    // final entry.
    offsets.push_back(b.messageText->contentHeight() - b.messageText->viewHeight());
    b.setModalResult(Form::mrOk);
  });
  box.showModal();
  // 3 single steps, 100 down, 1 up and the final end value make 105 entries.
  ASSERT_EQ(offsets.size(), 105u);
  EXPECT_EQ(offsets[0], 0);
  EXPECT_EQ(offsets[1], 20);
  EXPECT_EQ(offsets[2], 40);
  const int end = offsets.back();
  EXPECT_GT(end, 40);
  EXPECT_EQ(offsets[102], end);      // never beyond the end of the text
  EXPECT_EQ(offsets[103], end - 20);
}

TEST_F(MessageBoxTest, HeaderColourTintsTheCaptionBarAndColoursTheCaptionText) {
  TfrmConfirmDlgLinux box(nullptr);
  box.setHeaderColor(0x0000C0);  // red 0xC0
  EXPECT_EQ(box.captionBar->colorTo(), QColor(0xC0, 0, 0));
  // The bar's start colour is a lighter tint of the same colour.
  EXPECT_GT(box.captionBar->color().lightness(), QColor(0xC0, 0, 0).lightness());
  EXPECT_EQ(box.sTxtMsgCapation->palette().color(QPalette::WindowText), QColor(0xC0, 0, 0));
}

TEST_F(MessageBoxTest, BoxesAreBorderlessCentredOnTheOwnerAndShowTheirPicture) {
  Form owner;
  owner.setBounds(QRect(50, 60, 900, 700));
  owner.show();
  TfrmConfirmDlgLinux box(&owner);
  bool checked = false;
  ModalHost host([&](Form& shown) {
    EXPECT_TRUE(shown.isFrameless());
    EXPECT_TRUE(shown.isModal());
    const QPoint delta = shown.frameGeometry().center() - owner.frameGeometry().center();
    // The two centres may differ by at most 2 pixels in all.
    EXPECT_LE(delta.manhattanLength(), 2);
    EXPECT_FALSE(box.picture->picture().isNull());
    // 18 is the question box's picture left; the info panel keeps its fixed place.
    EXPECT_EQ(box.picture->geometry(), QRect(18, 64, 96, 96));
    EXPECT_EQ(box.infoPanel->geometry(), QRect(128, 64, 321, 143));
    checked = true;
    shown.setModalResult(Form::mrCancel);
  });
  box.showModal();
  EXPECT_TRUE(checked);
}

TEST_F(MessageBoxTest, TheErrorReporterShowsTheTextEscaped) {
  QStringList lines;
  ModalHost host([&](Form& shown) {
    lines = static_cast<TfrmMessageDlgLinux&>(shown).messageText->lines();
    shown.setModalResult(Form::mrOk);
  });
  // The reporter is swapped in for this test and restored afterwards, so guarded hands the thrown
  // error to showErrorBox, whose box the host reads.
  const auto previous = platform::setExceptionReporter(&showErrorBox);
  platform::guarded([] { throw std::runtime_error("Datei <a.xml> fehlt\nzweite Zeile"); });
  platform::setExceptionReporter(previous);
  // Each line of the exception text is escaped and given "<br/>".
  EXPECT_EQ(lines, QStringList({"Datei &lt;a.xml&gt; fehlt<br/>", "zweite Zeile<br/>"}));
}

}  // namespace
}  // namespace ui
