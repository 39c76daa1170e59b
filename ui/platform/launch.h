// Starting external programs without a shell.
//
// A command line is cut into arguments the way programs on the desktop
// platform of the stored preferences read theirs: blanks separate
// arguments, double quotes group blanks into one argument and are dropped.
// The program starts detached from this process, in the current folder,
// with this process's environment; nothing waits for it.
#pragma once

#include <QString>
#include <QStringList>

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

}  // namespace ui::platform
