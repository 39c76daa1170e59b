// Starting external programs without a shell.
//
// A command line is cut into arguments the way programs on the desktop
// platform of the stored preferences read theirs: blanks separate
// arguments, double quotes group blanks into one argument and are dropped.
// The program starts detached from this process, in the current folder,
// with this process's environment; nothing waits for it. Files and web
// addresses without a program of their own go to the desktop's opener,
// whose failure is reported with its code.
#pragma once

#include <QString>
#include <QStringList>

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

// How long openWithDesktop waits for the opener to end. Openers hand the
// address on and end at once; one that runs the handler itself is left
// running after this time.
constexpr int kDesktopOpenerWaitMs = 2000;

// Hands a file (a local URL) or a web address to the desktop's opener:
// opener's first entry is the program (looked up in PATH), the others go
// before the address. Waits up to waitMs for the opener to end. 0 when it
// ended with status 0 or still runs then (it is left to run and reaped
// when it ends); the errno value when it could not be started (ENOENT when
// it is not found); otherwise its exit status, 128 + the signal number for
// one ended by a signal. *errorText gets the failure in words.
int openWithDesktop(const QUrl& url, QString* errorText = nullptr,
                    const QStringList& opener = {QStringLiteral("xdg-open")}, int waitMs = kDesktopOpenerWaitMs);

}  // namespace ui::platform
