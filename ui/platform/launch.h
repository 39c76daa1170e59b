// Starting external programs without a shell.
//
// A command line is cut into arguments the way programs on the desktop
// platform of the stored preferences read theirs: blanks separate
// arguments, double quotes group blanks into one argument and are dropped.
// The program starts detached from this process, in the current folder,
// with this process's environment; nothing waits for it. Files and web
// addresses without a program of their own go to the desktop's opener,
// whose failure is reported with its code when it comes within a bounded
// time.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>

class QSocketNotifier;
class QTimer;
class QUrl;

namespace ui::platform {

// The arguments of a command line; the first is the program.
QStringList splitCommandLine(const QString& commandLine);

// Adds a folder to the PATH of this process (and so of every program it
// starts later) unless PATH already names it; true when PATH changed. An
// empty folder changes nothing.
bool addToPath(const QString& folder);

// Starts argv[0] with the other arguments. 0 when the program runs, else an
// errno value with its text in *errorText: no arguments or a program that is
// not found give ENOENT, one that cannot be run EACCES.
int launchProgram(const QStringList& argv, QString* errorText = nullptr);

// How long the end of the desktop's opener is watched. An opener that hands
// the address on to a running handler ends within a second; one that finds
// no handler tries all it knows first, which took up to 5.1 s on a desktop
// without a PDF viewer or browser, so twice that is watched. An opener that
// runs the handler itself is still running then: from there on it counts as
// started, whatever its end.
constexpr int kDesktopOpenerWatchMs = 10000;

// One hand-over of a file (a local URL) or a web address to the desktop's
// opener. The opener starts without being waited for; its end is watched
// from the event loop (no thread). The opening belongs to the application
// object and deletes itself once the opener has ended and is reaped. The
// opener is never stopped: it goes on running when the program ends, as
// the handler it started may be the viewer the user is reading in.
//
// Use: create it with new, connect to failed(), start().
class DesktopOpening : public QObject {
  Q_OBJECT

 public:
  // opener's first entry is the program (looked up in PATH), the others go
  // before the address.
  explicit DesktopOpening(const QUrl& url, const QStringList& opener = {QStringLiteral("xdg-open")},
                          int watchMs = kDesktopOpenerWatchMs);
  ~DesktopOpening() override;

  // Starts the opener. False when it could not be started; failed() has
  // then been emitted and the opening will delete itself.
  bool start();
  // The opener's process while it is watched; 0 before start() and once it
  // has ended.
  qint64 processId() const { return pid_; }

 signals:
  // The opener could not be started (the errno value: ENOENT when it is not
  // found, EACCES when it cannot be run), or it ended within the watch time
  // with a non-zero status (128 + the signal number for one ended by a
  // signal). errorText: the failure in words.
  void failed(int code, const QString& errorText);
  // The opener has ended, with 0 or the code failed() would give, also
  // after the watch time.
  void ended(int code);

 private:
  void watch();
  void check();
  void finish(int code, const QString& errorText);
  void stopWatching();

  QStringList argv_;
  int watchMs_;
  int pid_ = 0;
  int pidFd_ = -1;
  QSocketNotifier* endNotifier_ = nullptr;  // the process's descriptor turns readable at its end
  QTimer* poll_ = nullptr;                  // where the system gives no such descriptor
  QElapsedTimer started_;
};

}  // namespace ui::platform
