// Ending the program on SIGTERM, SIGINT and SIGHUP (log-out, kill, Ctrl+C in
// a terminal) the same way as closing its main window, so that what the
// windows save when they close is saved.
#pragma once

class QObject;

namespace ui {

// Catches the signals; call first thing in main(). A signal that arrives
// before closeWindowsOnTermination() is kept until then.
void installTerminationSignals();

// From now on a caught signal closes every window and leaves the event loop
// (exit code 0). `parent` owns the watcher.
void closeWindowsOnTermination(QObject* parent);

}  // namespace ui
