// Exceptions must never unwind through Qt's event dispatch: every entry from
// Qt into a handler of this program runs inside guarded(), which catches what
// the handler throws and hands its text to the program's exception reporter
// (the program's message box), after which the event loop simply continues.
#pragma once

#include <exception>
#include <functional>
#include <utility>

#include <QString>

namespace ui::platform {

// Shows (or records) the text of an exception that escaped a handler.
using ExceptionReporter = std::function<void(const QString& message)>;

// Installs the reporter and returns the previous one. Without a reporter the
// text goes to the Qt warning log.
ExceptionReporter setExceptionReporter(ExceptionReporter reporter);

// Hands a message to the reporter. A reporter that throws, or an exception
// raised while a report is being shown, only reaches the warning log, so a
// failing report never recurses.
void reportException(const QString& message) noexcept;

// The text reported for the exception currently being handled.
QString currentExceptionText() noexcept;

// Runs fn; an exception it throws is reported and swallowed.
template <class F>
void guarded(F&& fn) noexcept {
  try {
    std::forward<F>(fn)();
  } catch (...) {
    reportException(currentExceptionText());
  }
}

// Runs fn and returns its result; on an exception reports it and returns
// `fallback`.
template <class R, class F>
R guardedOr(R fallback, F&& fn) noexcept {
  try {
    return std::forward<F>(fn)();
  } catch (...) {
    reportException(currentExceptionText());
    return fallback;
  }
}

}  // namespace ui::platform
