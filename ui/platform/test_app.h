// For the test programs of the user interface only: the application object
// they share (the program's own Application class), created on first use.
// Without a platform chosen in the environment the tests run on Qt's
// "offscreen" platform, so they need no display.
#pragma once

#include <mutex>
#include <ostream>
#include <string_view>

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QTest>

#include "ui/platform/application.h"

namespace ui::platform::testing {

inline Application& testApp() {
  static int argc = 1;
  static char arg0[] = "quendral-ui-tests";
  static char* argv[] = {arg0, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Intentionally never destroyed: widgets of failed tests may outlive it.
  static Application* app = new Application(argc, argv);
  return *app;
}

}  // namespace ui::platform::testing

// Readable Qt strings in test failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace ui::platform::testing {

// Lets the event loop run until holds() is true or timeoutMs have passed.
// The result names what was awaited when the time ran out, so use it with
// ASSERT_TRUE or EXPECT_TRUE:
//   ASSERT_TRUE(waitFor("the second box", 10000, [&] { return boxes.size() == 2; }));
template <class Condition>
::testing::AssertionResult waitFor(std::string_view what, int timeoutMs, Condition&& holds) {
  QElapsedTimer clock;
  clock.start();
  while (!holds()) {
    if (clock.elapsed() >= timeoutMs)
      return ::testing::AssertionFailure() << "waited " << timeoutMs << " ms in vain for " << what;
    QTest::qWait(5);
  }
  return ::testing::AssertionSuccess();
}

// A base for test fixtures whose members are widgets: makes sure the
// application exists before they are built.
struct WithApp {
  WithApp() { testApp(); }
};

// Collects what goes to Qt's log (qWarning and the like) while it lives.
class LogCapture {
 public:
  LogCapture() : previous_(qInstallMessageHandler(&LogCapture::handle)) { current() = this; }
  ~LogCapture() {
    current() = nullptr;
    qInstallMessageHandler(previous_);
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  QStringList messages() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return messages_;
  }
  bool contains(const QString& text) const {
    for (const QString& message : messages())
      if (message.contains(text)) return true;
    return false;
  }

 private:
  static LogCapture*& current() {
    static LogCapture* capture = nullptr;
    return capture;
  }
  static void handle(QtMsgType, const QMessageLogContext&, const QString& text) {
    if (LogCapture* capture = current()) {
      const std::lock_guard<std::mutex> lock(capture->mutex_);
      capture->messages_ << text;
    }
  }

  QtMessageHandler previous_;
  mutable std::mutex mutex_;
  QStringList messages_;
};

}  // namespace ui::platform::testing
