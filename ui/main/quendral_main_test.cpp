// Runs the program itself: it starts, and it ends cleanly (exit code 0) when
// asked to terminate, as on log-out.
#include <sys/inotify.h>
#include <unistd.h>

#include <csignal>

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "catalog/user/bookmark.h"
#include "catalog/user/bookmark_list.h"
#include "catalog/user/user_test_util.h"
#include "ui/main/program_start.h"
#include "ui/main/services_test_fixture.h"
#include "ui/platform/single_instance.h"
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

// ---- One running copy per user folder ---------------------------------------
// A second start on the same home folder brings the running copy's window to
// the front and ends, reading and writing no user file; it never runs beside
// a copy that does not answer.

const char* const kUserFolder = ".local/share/Brakenhold Dadarovevereraza/Quendral 2.0";

// Every file below a folder (hidden ones too) with its bytes.
std::map<QString, QByteArray> filesBelow(const QString& folder) {
  std::map<QString, QByteArray> files;
  QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    QFile file(it.next());
    files[file.fileName()] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
  }
  return files;
}

// What happens to the files of a folder (not below it) while it lives, in
// the order it happens (inotify).
class FolderWatch {
 public:
  struct Event {
    uint32_t mask;
    QString name;
  };
  FolderWatch(const QString& folder, uint32_t mask) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    watching_ = fd_ >= 0 && ::inotify_add_watch(fd_, QFile::encodeName(folder).constData(), mask) >= 0;
  }
  ~FolderWatch() {
    if (fd_ >= 0) ::close(fd_);
  }
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;
  bool watching() const { return watching_; }
  const std::vector<Event>& events() {
    alignas(inotify_event) char buffer[4096];
    ssize_t length;
    while ((length = ::read(fd_, buffer, sizeof buffer)) > 0) {
      for (ssize_t at = 0; at < length;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->len) events_.push_back({event->mask, QFile::decodeName(event->name)});
        at += ssize_t(sizeof(inotify_event) + event->len);
      }
    }
    return events_;
  }
  // The files named by the events so far, each once, in order.
  QStringList names() {
    QStringList names;
    for (const Event& e : events())
      if (!names.contains(e.name)) names << e.name;
    return names;
  }
  // The position of the last event of a kind on a file; -1 when none.
  int last(uint32_t mask, const QString& name) {
    const std::vector<Event>& all = events();
    for (int i = int(all.size()) - 1; i >= 0; --i)
      if ((all[std::size_t(i)].mask & mask) && all[std::size_t(i)].name == name) return i;
    return -1;
  }

 private:
  int fd_;
  bool watching_ = false;
  std::vector<Event> events_;
};

// A bookmark file of an earlier session, in the program's own format.
const char* const kEarlierBookmarks =
    "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<bookmarks version=\"1.2\">\r\n"
    "  <folder id=\"{3F2504E0-4F89-11D3-9A0C-0305E82C3301}\" >\r\n    <title>Mathe 3</title>\r\n"
    "    <bookmark tab=\"1\" added=\"1700000000\" visited=\"0\" modified=\"0\">\r\n"
    "      <title>Seite 12</title>\r\n    </bookmark>\r\n  </folder>\r\n</bookmarks>\r\n";

// Whether a copy of the program listens on the socket of a user folder: it
// does so once its window is up.
bool copyListens(const QString& userFolder) {
  QLocalSocket socket;
  socket.connectToServer(platform::SingleInstance::serverNameFor(userFolder));
  const bool connected = socket.waitForConnected(2000);
  socket.abort();
  return connected;
}

// The environment of a copy of the program on a home folder; its runtime
// folder is this test's, so that the test finds the copy's socket.
QProcessEnvironment copyEnvironment(QProcessEnvironment env, const QString& home) {
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("HOME", home);
  env.insert("XDG_CONFIG_HOME", home + "/.config");
  env.remove("XDG_DATA_HOME");
  env.insert("XDG_RUNTIME_DIR", QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation));
  // fontconfig's caches live until exit; they are no leak of the program.
  QFile suppressions(home + "/lsan.supp");
  if (suppressions.open(QIODevice::WriteOnly)) suppressions.write("leak:libfontconfig.so\n");
  env.insert("LSAN_OPTIONS", "suppressions=" + suppressions.fileName());
  return env;
}

class OneCopyTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    if (IsSkipped()) return;
    process_.setProcessEnvironment(copyEnvironment(process_.processEnvironment(), home_.path()));
  }
  QString userFolder() const { return home_.filePath(kUserFolder); }
  // The user's files of an earlier session.
  void writeEarlierSession() {
    ASSERT_TRUE(QDir().mkpath(userFolder()));
    QFile bookmarks(userFolder() + "/bookmarks.xml");
    ASSERT_TRUE(bookmarks.open(QIODevice::WriteOnly));
    bookmarks.write(kEarlierBookmarks);
  }

  // Starts a copy of the program on the home folder.
  void start(QProcess& copy) {
    copy.setProcessEnvironment(process_.processEnvironment());
    copy.setWorkingDirectory(home_.path());
    copy.start(programPath(), {"--scan", home_.filePath("nowhere")});
  }
  // Starts the running copy and waits until its window is up.
  ::testing::AssertionResult startRunningCopy(QProcess& copy) {
    start(copy);
    if (!copy.waitForStarted(10000)) return ::testing::AssertionFailure() << "the program did not start";
    const auto up = platform::testing::waitFor("the running copy's window", 60000, [&] {
      return copyListens(userFolder()) || copy.state() == QProcess::NotRunning;
    });
    if (!up) return up;
    if (copy.state() != QProcess::Running)
      return ::testing::AssertionFailure() << "the program ended by itself: "
                                           << copy.readAllStandardError().toStdString();
    return ::testing::AssertionSuccess();
  }
  static ::testing::AssertionResult endsWith(QProcess& copy, int sig, int exitCode) {
    ::kill(pid_t(copy.processId()), sig);
    if (!copy.waitForFinished(30000)) return ::testing::AssertionFailure() << "still running 30 s after signal " << sig;
    if (copy.exitStatus() != QProcess::NormalExit || copy.exitCode() != exitCode)
      return ::testing::AssertionFailure() << "ended with " << copy.exitCode() << " ("
                                           << (copy.exitStatus() == QProcess::NormalExit ? "normally" : "crashed")
                                           << "): " << copy.readAllStandardError().toStdString();
    return ::testing::AssertionSuccess();
  }
};

TEST_F(OneCopyTest, ASecondStartBringsTheRunningCopyToTheFrontAndEndsWithoutTouchingTheUsersFiles) {
  writeEarlierSession();
  ASSERT_TRUE(startRunningCopy(process_));
  const std::map<QString, QByteArray> before = filesBelow(userFolder());
  ASSERT_TRUE(before.count(userFolder() + "/quendral.lock"));

  FolderWatch opened(userFolder(), IN_OPEN);
  ASSERT_TRUE(opened.watching());
  QProcess second;
  start(second);
  ASSERT_TRUE(second.waitForFinished(30000)) << "the second start still runs 30 s later";
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
  // It read no more than the lock file, and wrote nothing.
  EXPECT_EQ(opened.names(), QStringList({"quendral.lock"}));
  EXPECT_EQ(filesBelow(userFolder()), before);

  // The command line's answers come while a copy runs.
  for (const char* argument : {"--version", "--help"}) {
    QProcess answer;
    answer.setProcessEnvironment(process_.processEnvironment());
    answer.start(programPath(), {argument});
    ASSERT_TRUE(answer.waitForFinished(30000)) << argument;
    EXPECT_EQ(answer.exitCode(), 0) << argument;
    EXPECT_TRUE(answer.readAllStandardOutput().contains("Quendral 2.0")) << argument;
  }

  // The running copy runs on and ends as usual.
  ASSERT_EQ(process_.state(), QProcess::Running);
  EXPECT_TRUE(endsWith(process_, SIGTERM, 0));
  EXPECT_TRUE(QFile::exists(userFolder() + "/prefrences.xml"));
  EXPECT_FALSE(QFile::exists(userFolder() + "/quendral.lock"));
}

TEST_F(OneCopyTest, AfterTheRunningCopyWasKilledTheNextStartRuns) {
  ASSERT_TRUE(startRunningCopy(process_));
  ::kill(pid_t(process_.processId()), SIGKILL);
  ASSERT_TRUE(process_.waitForFinished(30000));
  // It left its lock file (and its socket) behind.
  ASSERT_TRUE(QFile::exists(userFolder() + "/quendral.lock"));

  QProcess next;
  ASSERT_TRUE(startRunningCopy(next));
  qint64 holder = 0;
  ASSERT_TRUE(QLockFile(userFolder() + "/quendral.lock").getLockInfo(&holder, nullptr, nullptr));
  EXPECT_EQ(holder, next.processId());
  // Its window is up: a further start is handed over to it.
  QProcess further;
  start(further);
  ASSERT_TRUE(further.waitForFinished(30000));
  EXPECT_EQ(further.exitCode(), 0) << further.readAllStandardError().toStdString();
  EXPECT_TRUE(endsWith(next, SIGTERM, 0));
}

TEST_F(OneCopyTest, ARunningCopyThatDoesNotAnswerIsReportedAndTheSecondStartDoesNotRunBesideIt) {
  writeEarlierSession();
  ASSERT_TRUE(startRunningCopy(process_));
  ::kill(pid_t(process_.processId()), SIGSTOP);
  const std::map<QString, QByteArray> before = filesBelow(userFolder());

  FolderWatch opened(userFolder(), IN_OPEN);
  ASSERT_TRUE(opened.watching());
  QProcess second;
  start(second);
  QByteArray errors;
  const auto reported = platform::testing::waitFor("the second start's message", 60000, [&] {
    errors += second.readAllStandardError();
    return errors.contains("antwortet aber nicht") || second.state() == QProcess::NotRunning;
  });
  ::kill(pid_t(process_.processId()), SIGCONT);
  ASSERT_TRUE(reported);
  EXPECT_TRUE(errors.contains("Quendral 2.0 l\xC3\xA4uft f\xC3\xBCr diesen Benutzer bereits")) << errors.toStdString();
  // Its box waits for the user; a termination request closes it, and the
  // start ends without having run.
  ASSERT_EQ(second.state(), QProcess::Running) << errors.toStdString();
  ::kill(pid_t(second.processId()), SIGTERM);
  ASSERT_TRUE(second.waitForFinished(30000));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), kRunningCopyNotAnswering);
  EXPECT_EQ(opened.names(), QStringList({"quendral.lock"}));
  EXPECT_EQ(filesBelow(userFolder()), before);
  EXPECT_TRUE(endsWith(process_, SIGTERM, 0));
}

// Counts the raises of a window.
class RaiseCounter : public QObject {
 public:
  int raises = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::ZOrderChange) ++raises;
    return false;
  }
};

// The running copy in this process, made as the program makes it, on a small
// catalog; the second start is the program itself.
class RunningCopyTest : public testing::ServicesTest {
 protected:
  // The program makes its own data module.
  void SetUp() override {}
  QString home() const { return QString::fromStdString(tmp_.path("home")); }
  QString userFolder() const { return home() + "/" + kUserFolder; }
  catalog::TdModuleEnvironment environment() const {
    catalog::TdModuleEnvironment e;
    e.folders = catalog::testing::homeFolders(home().toStdString(), tmp_.path("bin/"));
    e.workingFolder = tmp_.path("work/");
    e.scanFolders = {tmp_.path("products")};
    return e;
  }
};

TEST_F(RunningCopyTest, ABookmarkSetInTheRunningCopyIsOnDiskAfterItEndsThoughASecondStartCameBetween) {
  if (!QFile::exists(programPath())) GTEST_SKIP() << "program not built";
  writeTitle(1);
  ProgramStart start = startProgram(environment());
  ASSERT_TRUE(start.program);
  start.program->show();
  TfrmMain& w = start.program->mainWindow();
  ASSERT_TRUE(platform::testing::waitFor("the window to be up", 10000, [&] { return copyListens(userFolder()); }));

  // A title, its next page, and "Bearbeiten > Lesezeichen setzen".
  w.openLehrwerk(0);
  ASSERT_NE(w.lehrwerkSelected, nullptr);
  w.atnLWNextPage->execute();
  ASSERT_TRUE(w.mmiBearbLesezeichenSetzen->isEnabled());
  w.mmiBearbLesezeichenSetzen->trigger();
  catalog::Tqv2BookmarkList& list = start.program->dataModule().bookmarkList();
  ASSERT_EQ(list.count(), 2);
  const int page = list.getBookmark(1)->seite();
  EXPECT_GT(page, 0);
  QFile bookmarks(userFolder() + "/bookmarks.xml");
  ASSERT_TRUE(bookmarks.open(QIODevice::ReadOnly));
  const QByteArray set = bookmarks.readAll();
  bookmarks.close();

  // The window lies minimized behind another one when the teacher starts
  // the program again.
  QWidget other;
  other.resize(200, 100);
  other.show();
  other.activateWindow();
  ASSERT_TRUE(
      platform::testing::waitFor("the other window to be active", 10000, [&] { return other.isActiveWindow(); }));
  w.showMinimized();
  ASSERT_TRUE(platform::testing::waitFor("the window to be minimized", 10000, [&] { return w.isMinimized(); }));
  RaiseCounter counter;
  w.installEventFilter(&counter);
  const std::map<QString, QByteArray> before = filesBelow(userFolder());

  QProcess second;
  second.setProcessEnvironment(copyEnvironment(QProcessEnvironment::systemEnvironment(), home()));
  second.setWorkingDirectory(home());
  second.start(programPath(), {"--scan", QString::fromStdString(tmp_.path("products"))});
  // This process runs its event loop meanwhile: the running copy answers.
  ASSERT_TRUE(platform::testing::waitFor("the second start to end", 60000,
                                         [&] { return second.state() == QProcess::NotRunning; }));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
  EXPECT_EQ(filesBelow(userFolder()), before);
  // The running copy's window came to the front.
  EXPECT_FALSE(w.isMinimized());
  EXPECT_TRUE(w.isVisible());
  EXPECT_GE(counter.raises, 1);
  EXPECT_TRUE(platform::testing::waitFor("the window to be active", 10000, [&] { return w.isActiveWindow(); }));

  // The running copy ends as the program does, and gives the folder free
  // only once all is saved.
  FolderWatch ending(userFolder(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_DELETE);
  ASSERT_TRUE(ending.watching());
  w.close();
  start.program.reset();
  EXPECT_EQ(catalog::dModule, nullptr);
  EXPECT_FALSE(QFile::exists(userFolder() + "/quendral.lock"));
  const int freed = ending.last(IN_DELETE, "quendral.lock");
  EXPECT_GE(freed, 0);
  for (const char* saved : {"bookmarks.xml", "prefrences.xml", "infocache.xml"}) {
    const int at = ending.last(IN_CLOSE_WRITE | IN_MOVED_TO, saved);
    EXPECT_GE(at, 0) << saved;
    EXPECT_LT(at, freed) << saved;
  }
  ASSERT_TRUE(bookmarks.open(QIODevice::ReadOnly));
  EXPECT_EQ(bookmarks.readAll(), set);
  catalog::Tqv2BookmarkList read;
  read.setDataBasePath((userFolder() + "/").toStdString());
  read.setDataBaseFile("bookmarks.xml");
  ASSERT_EQ(read.loadFromFile(), 0);
  ASSERT_EQ(read.count(), 2);
  EXPECT_EQ(read.getBookmark(1)->seite(), page);
}

// A later start whose request is still on its way when the running copy
// ends gets no answer: the copy stops answering before its window goes, so
// nothing answers for a window that is no more, even where the event loop
// runs while the program ends (a box about a failed save).
TEST_F(RunningCopyTest, ARequestStillOnItsWayWhenTheCopyEndsIsNotAnswered) {
  writeTitle(1);
  ProgramStart start = startProgram(environment());
  ASSERT_TRUE(start.program);
  start.program->show();
  ASSERT_TRUE(platform::testing::waitFor("the window to be up", 10000, [&] { return copyListens(userFolder()); }));

  QLocalSocket later;
  later.connectToServer(platform::SingleInstance::serverNameFor(userFolder()));
  ASSERT_TRUE(later.waitForConnected(2000));
  later.write("raise\n");
  ASSERT_TRUE(later.waitForBytesWritten(2000));
  // The event loop runs while the window is being freed.
  QObject::connect(&start.program->mainWindow(), &QObject::destroyed, [] {
    for (int i = 0; i < 50; ++i) QTest::qWait(2);
  });
  start.program.reset();

  EXPECT_FALSE(later.waitForReadyRead(500));
  EXPECT_EQ(later.readAll(), QByteArray());
}

}  // namespace
}  // namespace ui
