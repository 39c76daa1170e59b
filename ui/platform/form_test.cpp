/*
 * Exercises Form under gtest with the shared test application: modal results, close queries, key
 * and wheel preview, shortcuts with default and cancel buttons, settle-timed size and state
 * reports, centring, and fitting a stored place into the screen. Each modal test creates a
 * ModalHost whose callback is handed the form while showModal() runs and acts on it in place of a
 * user. Tests that change process-wide state, such as the unattended flag or the exception
 * reporter, set it back before they end so that later tests start from the defaults.
 */
#include "ui/platform/form.h"

#include <functional>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QWheelEvent>

#include "ui/platform/exception_guard.h"
#include "ui/platform/modal_host.h"
#include "ui/platform/test_app.h"

namespace ui::platform {
namespace {

class FormTest : public ::testing::Test {
 protected:
  // Widgets need an application object, so each test calls testing::testApp() before it creates
  // any form.
  void SetUp() override { testing::testApp(); }
};

TEST_F(FormTest, ShowModalReturnsTheResultTheHostAnswers) {
  // One row per way a modal show can be answered; each row runs on a fresh form, so the close
  // counter and the result cannot leak from one row into the next.
  struct Case {
    const char* name;
    std::function<void(Form&)> answer;
    int expected;
  };
  const Case cases[] = {
      {"ok", [](Form& f) { f.setModalResult(Form::mrOk); }, Form::mrOk},
      {"no", [](Form& f) { f.setModalResult(Form::mrCancel); }, Form::mrCancel},
      {"closed", [](Form& f) { f.close(); }, Form::mrCancel},
  };
  for (const Case& c : cases) {
    Form form;
    int closes = 0;
    form.onClose = [&] { ++closes; };
    bool wasModal = false;
    // The callback runs while showModal() is still blocked, so wasModal proves the form was both
    // visible and in its modal loop at the moment it was answered.
    ModalHost host([&](Form& shown) {
      wasModal = shown.isShowingModal() && shown.isVisible();
      c.answer(shown);
    });
    EXPECT_EQ(form.showModal(), c.expected) << c.name;
    EXPECT_TRUE(wasModal) << c.name;
    EXPECT_FALSE(form.isVisible()) << c.name;
    // Both a modal result and close() must hide the form and fire onClose exactly once, never
    // twice.
    EXPECT_EQ(closes, 1) << c.name;
  }
}

TEST_F(FormTest, AFormDestroyedWhileShownModallyEndsItsShow) {
  // Heap-allocated because the host callback deletes it; `form` is not touched again after
  // showModal() returns.
  auto* form = new Form;
  ModalHost host([](Form& shown) { delete &shown; });
  // Destroying the form ends its modal loop with mrCancel instead of leaving showModal() blocked.
  EXPECT_EQ(form->showModal(), Form::mrCancel);
}

TEST_F(FormTest, WhileTheProgramEndsUnattendedModalFormsAreLoggedInsteadOfShown) {
  Form form;
  form.setWindowTitle(QStringLiteral("Seite trotzdem verlassen?"));
  int closes = 0;
  form.onClose = [&] { ++closes; };
  int shown = 0;
  ModalHost host([&](Form& f) {
    ++shown;
    f.setModalResult(Form::mrOk);
  });
  {
    // LogCapture lives only in this block, so only the unattended showModal() is captured.
    testing::LogCapture log;
    Form::setUnattended(true);
    const int result = form.showModal();
    // The flag is static, so it is cleared before any check that might fail and leave it set for
    // the next test.
    Form::setUnattended(false);
    EXPECT_EQ(result, Form::mrCancel);
    // logText() defaults to the caption, so the caption is what must appear in the warning log.
    EXPECT_TRUE(log.contains(QStringLiteral("Seite trotzdem verlassen?"))) << log.messages().join('\n').toStdString();
  }
  EXPECT_EQ(shown, 0);
  EXPECT_FALSE(form.isVisible());
  // The form was never shown, so onClose does not run either.
  EXPECT_EQ(closes, 0);
  // With somebody there again, it is shown and answered.
  EXPECT_EQ(form.showModal(), Form::mrOk);
  EXPECT_EQ(shown, 1);
}

// A request to close, by close() or by the window manager, asks the form
// first, also while it is shown modally: a refusal keeps it open and its
// show running. A modal result set by the form's own buttons ends the show
// unasked; so does any close while the program ends unattended. A query
// that throws is reported and keeps the form open.
TEST_F(FormTest, TheCloseQueryMayKeepTheFormOpen) {
  // Both close paths go through the same close query, so the whole check runs once for each of
  // them.
  struct Way {
    const char* name;
    std::function<bool(Form&)> close;
  };
  const Way ways[] = {
      {"close()", [](Form& f) { return f.close(); }},
      {"the window manager", [](Form& f) { return testing::closeAsTheWindowManagerDoes(f); }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    Form form;
    int asked = 0;
    int closes = 0;
    bool allow = false;
    form.onCloseQuery = [&] {
      ++asked;
      return allow;
    };
    form.onClose = [&] { ++closes; };
    std::vector<bool> took;
    bool openAfterRefusal = false;
    // The first close is refused (took[0] false) while the form stays open and modal; after allow
    // is set the second close succeeds (took[1] true), which is why the query is asked exactly
    // twice.
    ModalHost host([&](Form& shown) {
      took.push_back(way.close(shown));
      openAfterRefusal = shown.isVisible() && shown.isShowingModal() && closes == 0;
      allow = true;
      took.push_back(way.close(shown));
    });
    // A close that is allowed ends the modal show with mrCancel.
    EXPECT_EQ(form.showModal(), Form::mrCancel);
    EXPECT_EQ(took, (std::vector<bool>{false, true}));
    EXPECT_TRUE(openAfterRefusal);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(form.isVisible());
  }

  Form form;
  int asked = 0;
  form.onCloseQuery = [&] {
    ++asked;
    return false;
  };
  {
    ModalHost host([](Form& f) { f.setModalResult(Form::mrOk); });
    // The query would refuse, yet a result set by setModalResult ends the show without asking it,
    // so asked stays 0.
    EXPECT_EQ(form.showModal(), Form::mrOk);
  }
  form.show();
  Form::setUnattended(true);
  // While unattended, a close by the window manager skips the query, so it succeeds although the
  // query returns false.
  EXPECT_TRUE(testing::closeAsTheWindowManagerDoes(form));
  Form::setUnattended(false);
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(asked, 0);

  QStringList reports;
  // The previous reporter is kept so that it can be restored once this part is done.
  const ExceptionReporter previous = setExceptionReporter([&](const QString& m) { reports << m; });
  form.onCloseQuery = []() -> bool { throw std::runtime_error("query failed"); };
  form.show();
  // A throwing query is reported and counts as a refusal: close() returns false and the form stays
  // visible.
  EXPECT_FALSE(form.close());
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(reports, QStringList({"query failed"}));
  setExceptionReporter(previous);
  // Cleared so that the throwing query cannot run again while the form is destroyed.
  form.onCloseQuery = nullptr;
}

TEST_F(FormTest, KeyPreviewSeesKeysBeforeTheFocusedControlOnce) {
  Form form;
  auto* edit = new QLineEdit(&form);
  form.show();
  edit->setFocus();
  QStringList seen;
  form.onKeyDown = [&](QKeyEvent& e) {
    seen << QStringLiteral("down %1").arg(e.key());
    // Eating X keeps it from the line edit, so only "a" reaches the text; the key release is still
    // previewed.
    return e.key() == Qt::Key_X;  // the form eats X
  };
  form.onKeyUp = [&](QKeyEvent& e) {
    seen << QStringLiteral("up %1").arg(e.key());
    return false;
  };
  QTest::keyClick(edit, Qt::Key_A);
  QTest::keyClick(edit, Qt::Key_X);
  // F5 means nothing to a line edit: Qt hands it on to the form, which must
  // not preview it a second time.
  QTest::keyClick(edit, Qt::Key_F5);
  EXPECT_EQ(edit->text(), "a");
  // Each key appears exactly once for press and once for release, including F5, which Qt hands on
  // to the form after the edit ignores it.
  EXPECT_EQ(seen, QStringList({QString("down %1").arg(Qt::Key_A), QString("up %1").arg(Qt::Key_A),
                               QString("down %1").arg(Qt::Key_X), QString("up %1").arg(Qt::Key_X),
                               QString("down %1").arg(Qt::Key_F5), QString("up %1").arg(Qt::Key_F5)}));

  form.setKeyPreview(false);
  seen.clear();
  QTest::keyClick(edit, Qt::Key_X);
  // With preview off the handlers are not called at all, and X reaches the edit.
  EXPECT_TRUE(seen.isEmpty());
  EXPECT_EQ(edit->text(), "ax");
}

TEST_F(FormTest, KeysRunActionsAndPressDefaultAndCancelButtons) {
  Form form;
  auto* edit = new QLineEdit(&form);
  auto* ok = new QPushButton(QStringLiteral("Ok"), &form);
  auto* cancel = new QPushButton(QStringLiteral("nein"), &form);
  form.setDefaultButton(ok);
  form.setCancelButton(cancel);
  Action find(QStringLiteral("Erweiterte Suche"), &form);
  find.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
  int finds = 0;
  find.onExecute = [&](Action&) { ++finds; };
  form.shortcuts().add(&find);
  form.show();
  edit->setFocus();
  QSignalSpy okClicks(ok, &QPushButton::clicked);
  QSignalSpy cancelClicks(cancel, &QPushButton::clicked);

  // Ctrl+F runs the action, Return clicks Ok and Escape clicks the cancel button, each exactly
  // once, although the focus stays in the edit.
  QTest::keyClick(edit, Qt::Key_F, Qt::ControlModifier);
  QTest::keyClick(edit, Qt::Key_Return);
  QTest::keyClick(edit, Qt::Key_Escape);
  EXPECT_EQ(finds, 1);
  EXPECT_EQ(okClicks.count(), 1);
  EXPECT_EQ(cancelClicks.count(), 1);

  find.setEnabled(false);
  cancel->setEnabled(false);
  // A disabled action and a disabled cancel button are skipped, so neither counter moves.
  QTest::keyClick(edit, Qt::Key_F, Qt::ControlModifier);
  QTest::keyClick(edit, Qt::Key_Escape);
  EXPECT_EQ(finds, 1);
  EXPECT_EQ(cancelClicks.count(), 1);
}

TEST_F(FormTest, TheWheelHookSeesStepsBeforeTheControlUnderThePointer) {
  Form form;
  form.resize(300, 200);
  auto* panel = new QWidget(&form);
  // The panel covers the whole form, so it is the form's direct child at any point and the line
  // edit is the control under the pointer.
  panel->setGeometry(0, 0, 300, 200);
  auto* inner = new QLineEdit(panel);
  inner->setGeometry(10, 10, 100, 30);
  form.show();

  std::vector<Form::WheelInfo> seen;
  bool handle = true;
  form.onMouseWheel = [&](const Form::WheelInfo& info) {
    seen.push_back(info);
    return handle;
  };
  const QPoint local(20, 20);
  auto send = [&](int delta) {
    QWheelEvent wheel(QPointF(local), QPointF(inner->mapToGlobal(local)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // As from the window system, so that Qt hands an ignored step on to the parents.
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    // True only when the event was both delivered and left accepted by whoever handled it.
    return QCoreApplication::sendEvent(inner, &wheel) && wheel.isAccepted();
  };
  // -120 is one notch turned backward; the hook returns true, so the step counts as handled.
  EXPECT_TRUE(send(-120));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].delta, -120);
  EXPECT_EQ(seen[0].widgetAtPointer, inner);
  EXPECT_EQ(seen[0].childAtPointer, panel);

  // Not handled: the event goes its usual way, up to the parents, and the
  // hook still sees it only once.
  handle = false;
  // With the hook returning false, Qt passes the step up through the edit's parents, and
  // alreadySeen keeps the form from previewing it a second time, so exactly one more entry is
  // added.
  send(120);
  EXPECT_EQ(seen.size(), 2u);
}

TEST_F(FormTest, SizeChangesEndOnceAndMaximizeCountsAsAStateCommand) {
  Form form;
  form.setBounds(QRect(10, 20, 400, 300));
  EXPECT_EQ(form.bounds(), QRect(10, 20, 400, 300));
  form.show();
  // Waits until the settle timer started by showing has run out, so that the later count sees only
  // the changes made below.
  QTest::qWait(Form::kSizeMoveSettleMs * 2);

  int ended = 0;
  std::vector<int> states;
  form.onSizeMoveEnded = [&] { ++ended; };
  form.onWindowStateCommand = [&](int s) { states.push_back(s); };

  // Two resizes and a move, all within one settle window, are reported as a single end.
  form.resize(410, 300);
  form.resize(420, 300);
  form.move(30, 40);
  QTest::qWait(Form::kSizeMoveSettleMs * 3);
  EXPECT_EQ(ended, 1);

  // The waits exceed kStateCommandSettleMs, so each state change is reported on its own; the
  // resizes that maximize and restore cause do not raise the end count beyond 1.
  form.showMaximized();
  QTest::qWait(Form::kStateCommandSettleMs * 2);
  EXPECT_EQ(form.windowStateValue(), 2);
  form.showNormal();
  QTest::qWait(Form::kStateCommandSettleMs * 2);
  EXPECT_EQ(form.windowStateValue(), 0);
  EXPECT_EQ(states, (std::vector<int>{2, 0}));
  EXPECT_EQ(ended, 1);
}

TEST_F(FormTest, CentresOnItsOwner) {
  Form owner;
  owner.setBounds(QRect(100, 100, 600, 400));
  owner.show();
  Form box(&owner);
  box.resize(200, 100);
  box.centreOnOwner();
  const QPoint ownerCentre = owner.frameGeometry().center();
  const QPoint boxCentre = box.frameGeometry().center();
  // Compares frame centres, allowing one pixel for integer halving of the sizes.
  EXPECT_LE(std::abs(ownerCentre.x() - boxCentre.x()), 1);
  EXPECT_LE(std::abs(ownerCentre.y() - boxCentre.y()), 1);
}

TEST_F(FormTest, HandlersThatThrowAreReportedAndTheFormKeepsWorking) {
  QStringList reports;
  const ExceptionReporter previous = setExceptionReporter([&](const QString& m) { reports << m; });
  Form form;
  // Both handlers throw; the guard reports each message in order and the modal show still returns
  // the host's result.
  form.onShow = [] { throw std::runtime_error("show failed"); };
  form.onKeyUp = [](QKeyEvent& e) -> bool {
    if (e.key() == Qt::Key_C) throw std::runtime_error("key failed");
    return false;
  };
  ModalHost host([](Form& f) {
    QTest::keyClick(&f, Qt::Key_C, Qt::ControlModifier);
    f.setModalResult(Form::mrOk);
  });
  EXPECT_EQ(form.showModal(), Form::mrOk);
  EXPECT_EQ(reports, QStringList({"show failed", "key failed"}));
  setExceptionReporter(previous);
}

TEST_F(FormTest, AStoredPlaceIsFittedToTheScreenWhenShownAndOnceMoreWhenTheWindowHasSettled) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  // 800 pixels wider and 200 taller than the available area, so fitting it has to shrink it as
  // well as move it.
  const QRect tooLarge(area.topLeft(), area.size() + QSize(800, 200));
  const auto inArea = [&](const Form& f) { return area.contains(f.frameGeometry()); };

  Form form;
  form.setBoundsOnScreen(tooLarge);
  // Until it is shown, the form keeps the place it was given.
  EXPECT_EQ(form.bounds(), tooLarge);
  form.show();
  // The fit is made while showing, so the frame lies inside the available area from the first
  // check on.
  EXPECT_TRUE(inArea(form)) << "frame at showing: " << form.frameGeometry().x() << "," << form.frameGeometry().y()
                            << " " << form.frameGeometry().width() << "x" << form.frameGeometry().height();
  // The window manager puts the window partly off the screen as it shows it
  // (or its frame turns out larger than known before): once the place has
  // settled, the form is moved back.
  const QPoint offScreen(area.right() - 100, area.top() + 10);
  // Moving the shown window off the screen stands in for a window manager that shifts it while it
  // appears; waitFor allows up to 5000 ms for the second fit once the place has settled.
  form.move(offScreen);
  EXPECT_FALSE(inArea(form));
  ASSERT_TRUE(testing::waitFor("the window back on the screen", 5000, [&] { return inArea(form); }));
  // From then on the user's places are left alone, even partly off the screen.
  form.move(offScreen);
  QTest::qWait(Form::kSizeMoveSettleMs * 3);
  EXPECT_EQ(form.pos().x(), offScreen.x());
  EXPECT_EQ(form.pos().y(), offScreen.y());

  // A place set later with setBounds is taken as given.
  Form placed;
  placed.setBoundsOnScreen(tooLarge);
  // setBounds after setBoundsOnScreen drops the pending fit, so the oversized place is kept.
  placed.setBounds(tooLarge);
  placed.show();
  QTest::qWait(Form::kSizeMoveSettleMs * 3);
  EXPECT_EQ(placed.size().width(), tooLarge.width());
  EXPECT_EQ(placed.size().height(), tooLarge.height());
}

}  // namespace
}  // namespace ui::platform
