#include "ui/main/program_start.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <optional>
#include <thread>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLockFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTextDocumentFragment>

#include "catalog/user/user_test_util.h"
#include "ui/dialogs/message_dlg_linux.h"
#include "ui/main/main_window.h"
#include "ui/platform/html_text.h"
#include "ui/platform/modal_host.h"
#include "ui/platform/single_instance.h"
#include "ui/platform/test_app.h"

namespace ui {
namespace {

class ProgramStartTest : public ::testing::Test, public platform::testing::WithApp {
 protected:
  QString home() const { return dir_.filePath("home"); }
  QString userFolder() const { return home() + "/.local/share/Brakenhold Dadarovevereraza/Quendral 2.0"; }
  catalog::TdModuleEnvironment environment() const {
    catalog::TdModuleEnvironment e;
    e.folders = catalog::testing::homeFolders(home().toStdString(), dir_.filePath("bin/").toStdString());
    e.workingFolder = dir_.filePath("work/").toStdString();
    e.scanFolders = {dir_.filePath("nowhere").toStdString()};
    return e;
  }
  std::map<QString, QByteArray> filesBelow(const QString& folder) const {
    std::map<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      QFile file(it.next());
      files[file.fileName()] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
    }
    return files;
  }

  QTemporaryDir dir_;
};

using Claim = platform::SingleInstance::Claim;

// A later start on a user folder, from another thread, while this thread runs
// the event loop of the running copy.
Claim laterStart(const QString& folder, int answerMs, int startUpMs) {
  std::atomic<bool> done{false};
  Claim claim = Claim::Unguarded;
  std::thread later([&] {
    platform::SingleInstance instance(folder);
    claim = instance.claim(answerMs, startUpMs);
    done = true;
  });
  EXPECT_TRUE(platform::testing::waitFor("the later start to decide", 120000, [&] { return done.load(); }));
  later.join();
  return claim;
}

QString plain(const QStringList& htmlLines) {
  return QTextDocumentFragment::fromHtml(htmlLines.join(QString())).toPlainText();
}

// Another copy holds the user's folder, has run for an hour and does not
// listen (it hangs): this start says so in the program's box, with the
// technical facts behind "Details", and makes nothing.
TEST_F(ProgramStartTest, ACopyThatDoesNotAnswerIsToldInTheBoxAndThisStartMakesNothing) {
  ASSERT_TRUE(QDir().mkpath(userFolder()));
  const QString lockFile = userFolder() + "/quendral.lock";
  QLockFile held(lockFile);
  held.setStaleLockTime(0);
  ASSERT_TRUE(held.tryLock(0));
  {
    QFile lock(lockFile);
    ASSERT_TRUE(lock.open(QIODevice::ReadWrite));
    ASSERT_TRUE(lock.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
  }
  const std::map<QString, QByteArray> before = filesBelow(home());

  struct Shown {
    QString headline;
    QStringList visible, details;
    bool whole = false;
  };
  std::optional<Shown> shown;
  platform::ModalHost host([&](platform::Form& form) {
    if (auto* box = dynamic_cast<TfrmMessageDlgLinux*>(&form)) {
      shown = Shown{box->sTxtMsgCapation->text(), box->messageText->lines(), box->fMoreInfos,
                    box->messageText->contentHeight() <= box->messageText->viewHeight()};
    }
    form.setModalResult(platform::Form::mrOk);
  });
  const ProgramStart start = startProgram(environment());
  EXPECT_EQ(start.program, nullptr);
  EXPECT_EQ(start.exitCode, kRunningCopyNotAnswering);
  EXPECT_EQ(catalog::dModule, nullptr);
  EXPECT_EQ(filesBelow(home()), before);

  ASSERT_TRUE(shown.has_value()) << "no box";
  EXPECT_EQ(shown->headline, "Hinweis");
  ASSERT_FALSE(shown->visible.isEmpty());
  EXPECT_EQ(shown->visible[0], "<b>Quendral 2.0 läuft für diesen Benutzer bereits, antwortet aber nicht.</b><br/>");
  const QString inSight = plain(shown->visible);
  EXPECT_TRUE(inSight.contains("starten Sie es neu")) << inSight.toStdString();
  EXPECT_TRUE(shown->visible.last().contains("href=\"details\"")) << shown->visible.last().toStdString();
  // Everything in sight without scrolling.
  EXPECT_TRUE(shown->whole);
  // The technical facts only behind "Details".
  EXPECT_FALSE(inSight.contains(lockFile));
  const QString details = plain(shown->details);
  EXPECT_TRUE(details.contains("Sperrdatei: " + lockFile)) << details.toStdString();
  EXPECT_TRUE(details.contains(QStringLiteral("Prozess %1 auf dem Rechner %2")
                                   .arg(QCoreApplication::applicationPid())
                                   .arg(QSysInfo::machineHostName())))
      << details.toStdString();
}

// A home folder shared over the network: the copy that holds it runs on
// another computer, which this start cannot reach.
TEST_F(ProgramStartTest, ACopyOnAnotherComputerIsNamedInTheBoxWithHowToGoOn) {
  ASSERT_TRUE(QDir().mkpath(userFolder()));
  const QString lockFile = userFolder() + "/quendral.lock";
  {
    QFile lock(lockFile);
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write("4711\nquendral\nlehrerzimmer-3\n");
    ASSERT_TRUE(lock.flush());
    // Written an hour ago.
    ASSERT_TRUE(lock.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
  }
  const std::map<QString, QByteArray> before = filesBelow(home());
  QStringList visible, details;
  bool whole = false;
  platform::ModalHost host([&](platform::Form& form) {
    if (auto* box = dynamic_cast<TfrmMessageDlgLinux*>(&form)) {
      visible = box->messageText->lines();
      details = box->fMoreInfos;
      whole = box->messageText->contentHeight() <= box->messageText->viewHeight();
    }
    form.setModalResult(platform::Form::mrOk);
  });
  const ProgramStart start = startProgram(environment());
  EXPECT_EQ(start.program, nullptr);
  EXPECT_EQ(start.exitCode, kRunningCopyNotAnswering);
  EXPECT_EQ(filesBelow(home()), before);
  const QString inSight = plain(visible);
  EXPECT_TRUE(inSight.contains("Es läuft auf dem Rechner lehrerzimmer-3. Beenden Sie es dort"))
      << inSight.toStdString();
  EXPECT_TRUE(whole);
  const QString more = plain(details);
  EXPECT_TRUE(more.contains("Prozess 4711 auf dem Rechner lehrerzimmer-3")) << more.toStdString();
  EXPECT_TRUE(more.contains("löschen Sie die Sperrdatei")) << more.toStdString();
}

// The running copy answers from the moment its window is shown, and only
// while it is open: a window that has closed is not opened again.
TEST_F(ProgramStartTest, ALaterStartBringsTheOpenWindowToTheFrontButNeverOpensItAgain) {
  ProgramStart start = startProgram(environment());
  ASSERT_NE(start.program, nullptr);
  ASSERT_TRUE(start.program->instance().isHolder());
  TfrmMain& w = start.program->mainWindow();
  start.program->show();
  w.showMinimized();
  ASSERT_TRUE(platform::testing::waitFor("the window to be minimized", 10000, [&] { return w.isMinimized(); }));
  EXPECT_EQ(laterStart(userFolder(), 10000, 10000), Claim::HandedOver);
  EXPECT_FALSE(w.isMinimized());

  w.close();
  EXPECT_EQ(laterStart(userFolder(), 300, 300), Claim::NotAnswering);
  EXPECT_FALSE(w.isVisible());
  // Once the program has ended, the next start runs.
  start.program.reset();
  EXPECT_EQ(laterStart(userFolder(), 300, 300), Claim::Running);
}

// A user's folder that cannot be made (a file stands in its way) cannot be
// locked either; the program runs, and nothing could be saved there anyway.
TEST_F(ProgramStartTest, AFolderThatCannotBeLockedLetsTheProgramRunWithAWarning) {
  QFile blocker(home());
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  platform::testing::LogCapture log;
  ProgramStart start = startProgram(environment());
  ASSERT_NE(start.program, nullptr);
  EXPECT_EQ(catalog::dModule, &start.program->dataModule());
  EXPECT_FALSE(start.program->instance().isHolder());
  EXPECT_TRUE(log.contains("Ein zweiter Start des Programms wird nicht erkannt."))
      << log.messages().join('\n').toStdString();
  start.program->show();
  EXPECT_TRUE(start.program->mainWindow().isVisible());
  // Closing it says that the preferences could not be saved.
  platform::ModalHost host([](platform::Form& form) { form.setModalResult(platform::Form::mrOk); });
  start.program->mainWindow().close();
  start.program.reset();
  EXPECT_EQ(catalog::dModule, nullptr);
}

}  // namespace
}  // namespace ui
