// The start of the program on the user's folder, shared by main() and the
// tests of the running program: one running copy per user folder. A later
// start brings the running copy's main window to the front and ends; it
// never runs beside it, so no copy saves its bookmarks, preferences,
// information cache or drawings over those of another.
#pragma once

#include <memory>

#include "catalog/user/data_module.h"

namespace ui {

namespace platform {
class SingleInstance;
}

class TfrmMain;

// The running copy: its claim on the user's folder, the data module and the
// main window.
class RunningProgram {
 public:
  // Makes the data module on `environment` (and sets catalog::dModule), then
  // the main window (not shown yet). `instance` holds the user's folder, or
  // could not lock it.
  RunningProgram(std::unique_ptr<platform::SingleInstance> instance, catalog::TdModuleEnvironment environment);
  // Ends as the program ends: stops answering later starts, frees the main
  // window, then the data module (which saves the information cache), and
  // gives the user's folder free last.
  ~RunningProgram();
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  // Shows the main window; from now on a later start brings it to the front
  // (while it is open).
  void show();

  TfrmMain& mainWindow() { return *frmMain_; }
  catalog::TdModule& dataModule() { return *dataModule_; }
  const platform::SingleInstance& instance() const { return *instance_; }

 private:
  std::unique_ptr<platform::SingleInstance> instance_;
  std::unique_ptr<catalog::TdModule> dataModule_;
  std::unique_ptr<TfrmMain> frmMain_;
};

// The exit status of a start that ends because the running copy does not
// answer.
constexpr int kRunningCopyNotAnswering = 3;

struct ProgramStart {
  std::unique_ptr<RunningProgram> program;  // null: this start ends with exitCode
  int exitCode = 0;
};

// Claims the user's folder of `environment` for this copy and, when it may
// run, makes the running program. When another copy holds the folder, that
// copy is asked to bring its window to the front and this start ends with 0;
// when it does not answer in time, this start says so on standard error and
// in the program's message box and ends with kRunningCopyNotAnswering. A
// start that ends reads and writes no user file. A folder that cannot be
// locked (not writable) lets the program run, with a warning. Needs the
// application object.
ProgramStart startProgram(catalog::TdModuleEnvironment environment);

// The box that says the running copy does not answer, and what to do.
void showRunningCopyNotAnswering(const platform::SingleInstance& instance);

}  // namespace ui
