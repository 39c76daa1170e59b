/*
 * Keeps one process-wide exception reporter and a flag that marks a report in progress.
 * reportException consults both, so a report raised while another runs, or a reporter that throws,
 * ends up in the Qt warning log instead of recursing.
 */
#include "ui/platform/exception_guard.h"

#include <new>

#include <QtGlobal>

namespace ui::platform {
namespace {

ExceptionReporter& reporterSlot() {
  static ExceptionReporter reporter;
  return reporter;
}

bool& reporting() {
  static bool active = false;
  return active;
}

}  // namespace

ExceptionReporter setExceptionReporter(ExceptionReporter reporter) {
  return std::exchange(reporterSlot(), std::move(reporter));
}

QString currentExceptionText() noexcept {
  try {
    // Rethrows the active exception to classify it, so this must only be called from inside a
    // catch handler.
    throw;
  } catch (const std::bad_alloc&) {
    return QStringLiteral("Nicht genügend Arbeitsspeicher.");
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
    return QStringLiteral("Unbekannter Fehler.");
  }
}

void reportException(const QString& message) noexcept {
  ExceptionReporter& reporter = reporterSlot();
  if (!reporter || reporting()) {
    qWarning("Unhandled error: %s", qUtf8Printable(message));
    return;
  }
  reporting() = true;
  try {
    // Copy first: the reporter may replace itself while it runs.
    ExceptionReporter call = reporter;
    call(message);
  } catch (...) {
    qWarning("Unhandled error: %s (the report failed too)", qUtf8Printable(message));
  }
  reporting() = false;
}

}  // namespace ui::platform
