// Ending the program on SIGTERM, SIGINT and SIGHUP (log-out, kill, Ctrl+C in
// a terminal) the same way as closing its main window, so that what the
// windows save when they close is saved.
#pragma once

class QObject;

namespace ui {

// Catches the signals; call first thing in main(). A signal that arrives
// before closeWindowsOnTermination() is kept until then. Calling it again
// catches them again (one pipe serves all calls).
void installTerminationSignals();

// From now on a caught signal closes every window, modal ones first, and
// leaves the event loop (exit code 0). No box waits for an answer then: what
// the windows would show while they close (a file that could not be saved)
// goes to the warning log. `parent` owns the watcher.
void closeWindowsOnTermination(QObject* parent);

}  // namespace ui
