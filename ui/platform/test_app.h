// For the test programs of the user interface only: the application object
// they share (the program's own Application class), created on first use.
// Without a platform chosen in the environment the tests run on Qt's
// "offscreen" platform, so they need no display.
#pragma once

#include <mutex>
#include <ostream>
#include <string_view>

#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <QWindow>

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

// A double click as a pointing device gives it: press, release, press and
// release at one point, handed to the window system's input of the
// widget's window, from which Qt makes the double click. The widget gets
// press, release, double click and release, each spontaneous, as from the
// mouse. pos is in the widget's coordinates (its centre when left out).
// The result fails when the window does not come up or the point does not
// lie on the widget, so use it with ASSERT_TRUE:
//   ASSERT_TRUE(doubleClick(&grid, grid.cellRect(grid.root(1), 1).center()));
inline ::testing::AssertionResult doubleClick(QWidget* widget, QPoint pos = {},
                                              Qt::MouseButton button = Qt::LeftButton,
                                              Qt::KeyboardModifiers modifiers = {}) {
  if (pos.isNull()) pos = widget->rect().center();
  QWidget* top = widget->window();
  QWindow* window = top->windowHandle();
  if (!widget->isVisible() || !window || !QTest::qWaitForWindowExposed(window))
    return ::testing::AssertionFailure() << "the window of " << widget->metaObject()->className() << " is not shown";
  const QPoint at = widget->mapTo(top, pos);
  // The window's centre stands in for (0, 0) in QTest's window events.
  if (at.isNull()) return ::testing::AssertionFailure() << "no double click at the window's corner (0, 0)";
  QWidget* hit = top->childAt(at);
  if (!hit) hit = top;
  if (hit != widget && !widget->isAncestorOf(hit))
    return ::testing::AssertionFailure() << "(" << pos.x() << ", " << pos.y() << ") of "
                                         << widget->metaObject()->className() << " lies on "
                                         << hit->metaObject()->className() << " " << hit->objectName().toStdString();
  QTest::mouseDClick(window, button, modifiers, at);
  return ::testing::AssertionSuccess();
}

// A request to close a widget's window as the window manager gives it (the
// title bar's close button, Alt+F4, a task bar's close): a close event to
// the window, which the widget may refuse. True when the window took it.
inline bool closeAsTheWindowManagerDoes(QWidget& widget) {
  QWindow* window = widget.window()->windowHandle();
  if (!window) return false;
  QCloseEvent event;
  QCoreApplication::sendEvent(window, &event);
  return event.isAccepted();
}

// A base for test fixtures whose members are widgets: makes sure the
// application exists before they are built.
struct WithApp {
  WithApp() { testApp(); }
};

// Collects what goes to Qt's log (qWarning and the like) while it lives,
// from any thread. Captures nest: the latest one collects, and the one
// before it again once it has gone.
class LogCapture {
 public:
  LogCapture() {
    const std::lock_guard<std::mutex> lock(mutex());
    outer_ = current();
    current() = this;
    previous_ = qInstallMessageHandler(&LogCapture::handle);
  }
  ~LogCapture() {
    // Once the pointer is taken back, no message reaches this capture: a
    // message being handled now holds the lock until it is stored.
    const std::lock_guard<std::mutex> lock(mutex());
    current() = outer_;
    qInstallMessageHandler(previous_);
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  QStringList messages() const {
    const std::lock_guard<std::mutex> lock(mutex());
    return messages_;
  }
  bool contains(const QString& text) const {
    for (const QString& message : messages())
      if (message.contains(text)) return true;
    return false;
  }

 private:
  // Guards the pointer to the collecting capture and what every capture holds.
  static std::mutex& mutex() {
    static std::mutex lock;
    return lock;
  }
  static LogCapture*& current() {
    static LogCapture* capture = nullptr;
    return capture;
  }
  static void handle(QtMsgType, const QMessageLogContext&, const QString& text) {
    const std::lock_guard<std::mutex> lock(mutex());
    if (LogCapture* capture = current()) capture->messages_ << text;
  }

  LogCapture* outer_ = nullptr;
  QtMessageHandler previous_ = nullptr;
  QStringList messages_;
};

}  // namespace ui::platform::testing
