#include "ui/main/program_start.h"

#include <cstdio>

#include <QDebug>

#include "ui/dialogs/message_dlg_linux.h"
#include "ui/main/main_window.h"
#include "ui/main/termination.h"
#include "ui/platform/single_instance.h"

namespace ui {
namespace {

using platform::SingleInstance;

QString holderText(const SingleInstance::Holder& holder) {
  if (holder.pid <= 0) return {};
  return QStringLiteral("Prozess %1 auf dem Rechner %2").arg(holder.pid).arg(holder.hostName);
}

void printNotAnswering(const SingleInstance& instance) {
  QString text = QStringLiteral("quendral: Quendral 2.0 läuft für diesen Benutzer bereits, antwortet aber nicht (");
  const QString holder = holderText(instance.holder());
  if (!holder.isEmpty()) text += holder + QStringLiteral(", ");
  text += QStringLiteral("Sperrdatei %1).\n").arg(instance.lockFilePath());
  std::fputs(text.toLocal8Bit().constData(), stderr);
  std::fflush(stderr);
}

}  // namespace

RunningProgram::RunningProgram(std::unique_ptr<SingleInstance> instance, catalog::TdModuleEnvironment environment)
    : instance_(std::move(instance)), dataModule_(std::make_unique<catalog::TdModule>(std::move(environment))) {
  catalog::dModule = dataModule_.get();
  frmMain_ = std::make_unique<TfrmMain>();
}

RunningProgram::~RunningProgram() {
  instance_->stopServing();
  frmMain_.reset();
  catalog::dModule = nullptr;
  dataModule_.reset();
  instance_.reset();
}

void RunningProgram::show() {
  frmMain_->show();
  if (!instance_->isHolder()) return;
  const bool serving = instance_->serve([this] {
    // A window that has closed stays closed: the program is ending, and the
    // later start runs once it has.
    if (!frmMain_->isVisible()) return false;
    SingleInstance::bringToFront(*frmMain_);
    return true;
  });
  if (!serving) qWarning().noquote() << instance_->errorString();
}

ProgramStart startProgram(catalog::TdModuleEnvironment environment) {
  auto instance = std::make_unique<SingleInstance>(
      QString::fromStdString(catalog::TdModule::userFolderOf(environment)));
  ProgramStart start;
  switch (instance->claim()) {
    case SingleInstance::Claim::HandedOver:
      return start;
    case SingleInstance::Claim::NotAnswering:
      printNotAnswering(*instance);
      showRunningCopyNotAnswering(*instance);
      start.exitCode = kRunningCopyNotAnswering;
      return start;
    case SingleInstance::Claim::Unguarded:
      qWarning().noquote() << instance->errorString()
                           << QStringLiteral("Ein zweiter Start des Programms wird nicht erkannt.");
      break;
    case SingleInstance::Claim::Running:
      break;
  }
  start.program = std::make_unique<RunningProgram>(std::move(instance), std::move(environment));
  return start;
}

void showRunningCopyNotAnswering(const SingleInstance& instance) {
  const SingleInstance::Holder& holder = instance.holder();
  TfrmMessageDlgLinux box(nullptr);
  box.init(QStringLiteral("Hinweis"));
  box.addLine(QStringLiteral("<b>Quendral 2.0 läuft für diesen Benutzer bereits, antwortet aber nicht.</b>"), true);
  if (holder.onThisComputer) {
    box.addLine(QStringLiteral("Warten Sie einen Moment und starten Sie es dann erneut. "
                               "Reagiert es weiter nicht, beenden Sie es und starten Sie es neu."),
                true);
  } else {
    box.addLine(QStringLiteral("Es läuft auf dem Rechner %1. Beenden Sie es dort und starten Sie es dann "
                               "hier erneut.")
                    .arg(holder.hostName.toHtmlEscaped()),
                true);
  }
  box.addLine(QStringLiteral("<a href=\"details\">Details</a> ..."), false);
  box.addMoreLine(QString(), true);
  box.addMoreLine(QStringLiteral("Ein zweites Mal startet es nicht, damit keine Lesezeichen, Einstellungen oder "
                                 "Zeichnungen verloren gehen."),
                  true);
  box.addMoreLine(QStringLiteral("Benutzerordner: ") + instance.dataFolder().toHtmlEscaped(), true);
  box.addMoreLine(QStringLiteral("Sperrdatei: ") + instance.lockFilePath().toHtmlEscaped(), true);
  if (const QString text = holderText(holder); !text.isEmpty()) box.addMoreLine(text.toHtmlEscaped(), true);
  if (!holder.onThisComputer) {
    box.addMoreLine(QStringLiteral("Läuft es dort nicht mehr (etwa nach einem Stromausfall), löschen Sie die "
                                   "Sperrdatei und starten Sie dann erneut."),
                    true);
  }
  // A termination request (log-out) closes the box; the start still ends.
  closeWindowsOnTermination(&box);
  box.showModal();
}

}  // namespace ui
