// Runs the program itself: it starts, and it ends cleanly (exit code 0) when
// asked to terminate, as on log-out.
#include <csignal>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "ui/platform/test_app.h"

namespace ui {
namespace {

QString programPath() { return QStringLiteral(QUENDRAL_BINARY_DIR "/ui/quendral"); }

// Whether the process has a handler installed for the signal.
bool catchesSignal(qint64 pid, int sig) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return false;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (!line.startsWith("SigCgt:")) continue;
    bool ok = false;
    const qulonglong mask = line.mid(7).trimmed().toULongLong(&ok, 16);
    return ok && (mask & (1ULL << (sig - 1)));
  }
  return false;
}

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::testing::testApp();
    if (!QFile::exists(programPath())) GTEST_SKIP() << "program not built";
    ASSERT_TRUE(home_.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("HOME", home_.path());
    env.insert("XDG_CONFIG_HOME", home_.path() + "/.config");
    env.insert("XDG_RUNTIME_DIR", home_.path());
    // fontconfig's caches live until exit; they are no leak of the program.
    QFile suppressions(home_.filePath("lsan.supp"));
    ASSERT_TRUE(suppressions.open(QIODevice::WriteOnly));
    suppressions.write("leak:libfontconfig.so\n");
    suppressions.close();
    env.insert("LSAN_OPTIONS", "suppressions=" + suppressions.fileName());
    process_.setProcessEnvironment(env);
    process_.setWorkingDirectory(home_.path());
  }

  // Starts the program and waits until it has its window up and takes the
  // termination request sig.
  ::testing::AssertionResult startReadyFor(int sig, const QStringList& arguments) {
    process_.start(programPath(), arguments);
    if (!process_.waitForStarted(10000)) return ::testing::AssertionFailure() << "the program did not start";
    const auto ready = platform::testing::waitFor("the program's handler of the termination request", 20000, [&] {
      return catchesSignal(process_.processId(), sig) || process_.state() == QProcess::NotRunning;
    });
    if (!ready) return ready;
    // Let the window come up before it is asked to close.
    QTest::qWait(500);
    if (process_.state() != QProcess::Running)
      return ::testing::AssertionFailure() << "the program ended by itself: "
                                           << process_.readAllStandardError().toStdString();
    return ::testing::AssertionSuccess();
  }

  QTemporaryDir home_;
  QProcess process_;
};

TEST_F(ProgramTest, StartsWithoutAnyCatalogAndEndsCleanlyOnTermination) {
  for (int sig : {SIGTERM, SIGINT}) {
    ASSERT_TRUE(startReadyFor(sig, {"--scan", home_.filePath("nowhere"), "--scan", home_.path()}));
    ::kill(pid_t(process_.processId()), sig);
    ASSERT_TRUE(process_.waitForFinished(30000));
    EXPECT_EQ(process_.exitStatus(), QProcess::NormalExit) << sig;
    EXPECT_EQ(process_.exitCode(), 0) << process_.readAllStandardError().toStdString();
  }
  // Closing the window saved the preferences into the user's folder.
  EXPECT_TRUE(QFile::exists(home_.filePath(".local/share/Brakenhold Dadarovevereraza/Quendral 2.0/prefrences.xml")));
}

TEST_F(ProgramTest, EndsOnTerminationWithinSecondsWhenItCannotSaveAndLogsWhatWasLost) {
  // A file where the user's data folder would be.
  QFile blocker(home_.filePath("blocker"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  QProcessEnvironment env = process_.processEnvironment();
  env.insert("XDG_DATA_HOME", home_.filePath("blocker/data"));
  process_.setProcessEnvironment(env);
  ASSERT_TRUE(startReadyFor(SIGTERM, {"--scan", home_.filePath("nowhere")}));
  ::kill(pid_t(process_.processId()), SIGTERM);
  // Nobody answers a box at log-out: the program must not wait for one.
  ASSERT_TRUE(process_.waitForFinished(10000)) << "still running 10 s after the request";
  EXPECT_EQ(process_.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process_.exitCode(), 0);
  const QString errors = QString::fromLocal8Bit(process_.readAllStandardError());
  EXPECT_TRUE(errors.contains("Die Einstellungen konnten nicht gespeichert werden.")) << errors.toStdString();
}

// The teacher's files, damaged: the program reads what it can, and after it
// has ended (on a termination request, saving as it ends) the bytes of each
// file it wrote back are still on disk, where its error output says.
TEST_F(ProgramTest, DamagedUserFilesStayOnDiskAfterTheProgramHasEnded) {
  const QDir folder(home_.filePath(".local/share/Brakenhold Dadarovevereraza/Quendral 2.0"));
  ASSERT_TRUE(folder.mkpath("."));
  const struct {
    const char* name;
    QByteArray bytes;
  } files[] = {
      // A stray "&" in the declaration and a broken root tag: nothing is
      // read, and the empty list removes the file at the end.
      {"bookmarks.xml",
       "\xEF\xBB\xBF<?xml version=\"1.0\" &encoding=\"UTF-8\"?>\r\n<bookmar/ version=\"1.2\">\r\n"
       "  <folder id=\"{3F2504E0-4F89-11D3-9A0C-0305E82C3301}\" >\r\n    <title>Mathe 3</title>\r\n"
       "    <bookmark tab=\"1\" added=\"1700000000\" visited=\"0\" modified=\"0\">\r\n"
       "      <title>Seite 12</title>\r\n    </bookmark>\r\n  </folder>\r\n</bookmarks>\r\n"},
      // Cut short: written back at the end with what was read.
      {"prefrences.xml",
       "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<configuration version=\"1.1\">\r\n"
       "  <usersettings>\r\n    <config key=\"viewmodelw\" value=\"2\" />\r\n"
       "    <program name=\"Betrachter\" windowmode=\"3\" >\r\n    <executable name=\"viewer\" pa"},
  };
  for (const auto& f : files) {
    QFile file(folder.filePath(f.name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(f.bytes);
  }

  ASSERT_TRUE(startReadyFor(SIGTERM, {"--scan", home_.filePath("nowhere")}));
  ::kill(pid_t(process_.processId()), SIGTERM);
  ASSERT_TRUE(process_.waitForFinished(30000));
  EXPECT_EQ(process_.exitCode(), 0);
  const QString errors = QString::fromLocal8Bit(process_.readAllStandardError());

  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    QFile written(folder.filePath(f.name));
    EXPECT_FALSE(written.open(QIODevice::ReadOnly) && written.readAll() == f.bytes) << "the file was not saved";
    const QStringList kept = folder.entryList({QString::fromLatin1(f.name) + ".damaged-*"}, QDir::Files);
    ASSERT_EQ(kept.size(), 1) << kept.join(' ').toStdString();
    QFile copy(folder.filePath(kept[0]));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), f.bytes);
    EXPECT_TRUE(errors.contains(folder.filePath(kept[0]))) << errors.toStdString();
  }
}

TEST_F(ProgramTest, AnswersHelpAndRefusesUnknownArguments) {
  process_.start(programPath(), {"--help"});
  ASSERT_TRUE(process_.waitForFinished(30000));
  EXPECT_EQ(process_.exitCode(), 0);
  EXPECT_TRUE(process_.readAllStandardOutput().contains("--scan"));

  process_.start(programPath(), {"--nonsense"});
  ASSERT_TRUE(process_.waitForFinished(30000));
  EXPECT_EQ(process_.exitCode(), 2);
  EXPECT_FALSE(process_.readAllStandardError().isEmpty());
}

// Help and version are answered without a display: no DISPLAY, no Wayland
// and no platform chosen.
TEST_F(ProgramTest, AnswersHelpAndVersionWithoutADisplay) {
  QProcessEnvironment env = process_.processEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
  process_.setProcessEnvironment(env);
  const struct {
    const char* argument;
    const char* answer;
  } cases[] = {{"--help", "--scan"}, {"--version", "Quendral 2.0"}};
  for (const auto& c : cases) {
    process_.start(programPath(), {c.argument});
    ASSERT_TRUE(process_.waitForFinished(30000)) << c.argument;
    EXPECT_EQ(process_.exitStatus(), QProcess::NormalExit) << c.argument;
    EXPECT_EQ(process_.exitCode(), 0) << c.argument << process_.readAllStandardError().toStdString();
    EXPECT_TRUE(process_.readAllStandardOutput().contains(c.answer)) << c.argument;
  }
}

// A bookmarks file as the program writes it: one title with three bookmarks,
// whose folder id has four bytes overwritten by "<", 0xFE, "&" and 0x01.
QByteArray bookmarksWithADamagedFolderId() {
  QByteArray text =
      "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!--\r\n*\r\n*   Do not edit this file.\r\n*\r\n"
      "*   If you make changes to this file while the program is running,\r\n"
      "*   the changes will be overwritten when the program exits.\r\n*\r\n-->\r\n\r\n"
      "<bookmarks version=\"1.2\">\r\n\r\n"
      "  <folder id=\"{8A1C44D2-0B7E-4E61-9F3A-5C2D7E81A402}\" >\r\n\r\n    <title>Biologie 7</title>\r\n";
  for (int page = 12; page <= 14; ++page) {
    text += "    <bookmark tab=\"-1\" added=\"1700000000\" visited=\"0\" modified=\"0\">\r\n"
            "      <title>Seite " + QByteArray::number(page) + "</title>\r\n      <info>\r\n"
            "        <metadata owner=\"qv\" mode=\"2\" tab=\"-1\" page=\"" + QByteArray::number(page) + "\"/>\r\n"
            "      </info>\r\n    </bookmark>\r\n\r\n";
  }
  text += "  </folder>\r\n\r\n</bookmarks>\r\n";
  const qsizetype id = text.indexOf("{8A1C44D2");
  text[id + 5] = '<';
  text[id + 12] = '\xFE';
  text[id + 18] = '&';
  text[id + 26] = '\x01';
  return text;
}

// The program reads the damaged bookmarks and saves them as it ends: the
// bytes the teacher had are still on disk, and its error output names the
// copy.
TEST_F(ProgramTest, BookmarksWithADamagedFolderIdStayOnDiskAfterTheProgramHasEnded) {
  const QDir folder(home_.filePath(".local/share/Brakenhold Dadarovevereraza/Quendral 2.0"));
  ASSERT_TRUE(folder.mkpath("."));
  const QByteArray original = bookmarksWithADamagedFolderId();
  {
    QFile file(folder.filePath("bookmarks.xml"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(original);
  }

  ASSERT_TRUE(startReadyFor(SIGTERM, {"--scan", home_.filePath("nowhere")}));
  ::kill(pid_t(process_.processId()), SIGTERM);
  ASSERT_TRUE(process_.waitForFinished(30000));
  EXPECT_EQ(process_.exitCode(), 0);
  const QString errors = QString::fromLocal8Bit(process_.readAllStandardError());

  const QStringList kept = folder.entryList({"bookmarks.xml.damaged-*"}, QDir::Files);
  ASSERT_EQ(kept.size(), 1) << kept.join(' ').toStdString() << errors.toStdString();
  QFile copy(folder.filePath(kept[0]));
  ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
  EXPECT_EQ(copy.readAll(), original);
  EXPECT_TRUE(errors.contains(folder.filePath(kept[0]))) << errors.toStdString();
  EXPECT_TRUE(errors.contains("that is no GUID and no ISBN")) << errors.toStdString();
}

}  // namespace
}  // namespace ui
