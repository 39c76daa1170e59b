/*
 * Tests guarded and guardedOr through a fixture whose reporter collects messages. It also checks
 * that Action handlers and Application::notify route thrown exceptions to that reporter.
 */
#include "ui/platform/exception_guard.h"

#include <stdexcept>

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "ui/platform/action.h"
#include "ui/platform/application.h"
#include "ui/platform/test_app.h"

namespace ui::platform {
namespace {

class ExceptionGuardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::testApp();
    previous_ = setExceptionReporter([this](const QString& m) { reports_.append(m); });
  }
  // Restores the previous reporter, so later tests in the same process see the one they had.
  void TearDown() override { setExceptionReporter(previous_); }

  QStringList reports_;
  ExceptionReporter previous_;
};

TEST_F(ExceptionGuardTest, ReportsTheTextOfWhatAHandlerThrows) {
  guarded([] { throw std::runtime_error("Seiten-Liste ist nicht definiert!"); });
  guarded([] { throw 42; });
  guarded([] {});
  // The empty handler adds no report; the thrown int falls through to the catch-all text.
  EXPECT_EQ(reports_, QStringList({"Seiten-Liste ist nicht definiert!", "Unbekannter Fehler."}));
  EXPECT_EQ(guardedOr(7, []() -> int { throw std::logic_error("x"); }), 7);
  EXPECT_EQ(guardedOr(7, [] { return 3; }), 3);
}

TEST_F(ExceptionGuardTest, AFailingReportNeitherRecursesNorEscapes) {
  int calls = 0;
  setExceptionReporter([&](const QString&) {
    ++calls;
    // A report that fails itself, and an error raised while reporting.
    guarded([] { throw std::runtime_error("inner"); });
    throw std::runtime_error("reporter broke");
  });
  guarded([] { throw std::runtime_error("outer"); });
  // Only one call per outer error. The inner guarded call finds a report in progress and goes to
  // the log, and the reporter's own throw is caught inside reportException.
  EXPECT_EQ(calls, 1);
  guarded([] { throw std::runtime_error("again"); });
  EXPECT_EQ(calls, 2);
}

TEST_F(ExceptionGuardTest, ActionHandlersAreGuarded) {
  Action action(QStringLiteral("&Öffnen"));
  action.onExecute = [](Action&) { throw std::runtime_error("Fehler beim Laden der Lehrwerks-Daten!"); };
  EXPECT_TRUE(action.execute());
  ASSERT_EQ(reports_.size(), 1);
  EXPECT_EQ(reports_[0], "Fehler beim Laden der Lehrwerks-Daten!");
}

TEST_F(ExceptionGuardTest, TheApplicationCatchesWhatEscapesAnEventHandler) {
  struct Thrower : QObject {
    bool event(QEvent*) override { throw std::runtime_error("escaped"); }
  } thrower;
  QEvent event(QEvent::User);
  // Application::notify catches the throw, reports it and returns false, which sendEvent passes
  // back.
  EXPECT_FALSE(QCoreApplication::sendEvent(&thrower, &event));
  ASSERT_EQ(reports_.size(), 1);
  EXPECT_EQ(reports_[0], "escaped");
}

}  // namespace
}  // namespace ui::platform
