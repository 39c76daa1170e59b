#include "ui/platform/single_instance.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include "ui/platform/test_app.h"

namespace ui::platform {
namespace {

using Claim = SingleInstance::Claim;

const char* name(Claim claim) {
  switch (claim) {
    case Claim::Running: return "Running";
    case Claim::Unguarded: return "Unguarded";
    case Claim::HandedOver: return "HandedOver";
    case Claim::NotAnswering: return "NotAnswering";
  }
  return "?";
}

// What a later start found.
struct LaterStart {
  Claim claim = Claim::Unguarded;
  SingleInstance::Holder holder;
};

class SingleInstanceTest : public ::testing::Test, public testing::WithApp {
 protected:
  QString folder() const { return dir_.filePath("home/.local/share/Quendral"); }
  QString lockFile() const { return folder() + "/quendral.lock"; }
  // Dates the lock file back as if its holder had taken it `seconds` ago.
  ::testing::AssertionResult lockTakenAgo(int seconds) const {
    QFile lock(lockFile());
    if (!lock.open(QIODevice::ReadOnly) ||
        !lock.setFileTime(QDateTime::currentDateTime().addSecs(-seconds), QFileDevice::FileModificationTime))
      return ::testing::AssertionFailure() << "cannot date back " << lockFile().toStdString();
    return ::testing::AssertionSuccess();
  }

  // A later start on the folder, from another thread, while this thread
  // runs the event loop where the running copy answers.
  ::testing::AssertionResult startLater(LaterStart& result, int answerMs, int startUpMs) {
    std::atomic<bool> done{false};
    std::thread later([&] {
      SingleInstance instance(folder());
      result.claim = instance.claim(answerMs, startUpMs);
      result.holder = instance.holder();
      done = true;
    });
    const auto ended = testing::waitFor("the later start to decide", 120000, [&] { return done.load(); });
    later.join();
    return ended;
  }
  // The same while this thread does not run its event loop: the running
  // copy hangs.
  LaterStart startLaterWhileHung(int answerMs, int startUpMs) {
    LaterStart result;
    std::thread later([&] {
      SingleInstance instance(folder());
      result.claim = instance.claim(answerMs, startUpMs);
      result.holder = instance.holder();
    });
    later.join();
    return result;
  }

  QTemporaryDir dir_;
};

// Whether something listens on the socket.
bool listens(const QString& serverName) {
  QLocalSocket socket;
  socket.connectToServer(serverName);
  const bool connected = socket.waitForConnected(2000);
  socket.abort();
  return connected;
}

TEST_F(SingleInstanceTest, TheFirstStartRunsAndALaterOneBringsItsWindowToTheFront) {
  SingleInstance running(folder());
  ASSERT_EQ(running.claim(), Claim::Running);
  EXPECT_TRUE(running.isHolder());
  // The lock file in the data folder names this process.
  qint64 pid = 0;
  QString host, application;
  ASSERT_TRUE(QLockFile(lockFile()).getLockInfo(&pid, &host, &application));
  EXPECT_EQ(pid, QCoreApplication::applicationPid());

  int broughtToFront = 0;
  ASSERT_TRUE(running.serve([&] {
    ++broughtToFront;
    return true;
  })) << running.errorString().toStdString();
  // Only the user may reach the socket, wherever it lies.
  const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                          QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
  EXPECT_EQ(QFileInfo(running.serverName()).permissions() & others, QFileDevice::Permissions());
  LaterStart later;
  ASSERT_TRUE(startLater(later, 10000, 10000));
  EXPECT_STREQ(name(later.claim), "HandedOver");
  EXPECT_EQ(broughtToFront, 1);
  // And again: every later start is answered.
  ASSERT_TRUE(startLater(later, 10000, 10000));
  EXPECT_STREQ(name(later.claim), "HandedOver");
  EXPECT_EQ(broughtToFront, 2);
}

TEST_F(SingleInstanceTest, ACopyThatDoesNotAnswerIsReportedAndNeverHandedOver) {
  SingleInstance running(folder());
  ASSERT_EQ(running.claim(), Claim::Running);
  const QString host = QSysInfo::machineHostName();

  // Its window has closed (the copy is ending): no answer, and the later
  // start gives up once its time is over.
  int asked = 0;
  ASSERT_TRUE(running.serve([&] {
    ++asked;
    return false;
  }));
  LaterStart later;
  ASSERT_TRUE(startLater(later, 1000, 1000));
  EXPECT_STREQ(name(later.claim), "NotAnswering");
  EXPECT_GE(asked, 1);
  EXPECT_EQ(later.holder.pid, QCoreApplication::applicationPid());
  EXPECT_EQ(later.holder.hostName, host);
  EXPECT_TRUE(later.holder.onThisComputer);

  // Hung: the running copy's event loop does not run.
  ASSERT_TRUE(running.serve([] { return true; }));
  EXPECT_STREQ(name(startLaterWhileHung(300, 300).claim), "NotAnswering");

  // It holds the lock but has not listened.
  running.stopServing();
  ASSERT_TRUE(startLater(later, 300, 300));
  EXPECT_STREQ(name(later.claim), "NotAnswering");
  EXPECT_EQ(later.holder.pid, QCoreApplication::applicationPid());
}

// A copy that has just taken the lock is still putting up its window: a
// start in that time waits until it listens.
TEST_F(SingleInstanceTest, ALaterStartWaitsForACopyThatIsStillStarting) {
  SingleInstance running(folder());
  ASSERT_EQ(running.claim(), Claim::Running);
  int broughtToFront = 0;
  // It listens later than a start waits for an answer.
  QTimer::singleShot(3000, &running, [&] {
    running.serve([&] {
      ++broughtToFront;
      return true;
    });
  });
  LaterStart later;
  ASSERT_TRUE(startLater(later, 2000, 60000));
  EXPECT_STREQ(name(later.claim), "HandedOver");
  EXPECT_EQ(broughtToFront, 1);
}

// A copy whose window has closed is ending: it stops listening and saves,
// and a later start waits until it has given the folder free, and then runs,
// however long the copy has run.
TEST_F(SingleInstanceTest, ALaterStartRunsOnceACopyThatIsEndingHasGivenTheFolderFree) {
  for (const int ranSeconds : {0, 3600}) {
    SCOPED_TRACE(ranSeconds);
    auto running = std::make_unique<SingleInstance>(folder());
    ASSERT_EQ(running->claim(), Claim::Running);
    ASSERT_TRUE(lockTakenAgo(ranSeconds));
    int asked = 0;
    ASSERT_TRUE(running->serve([&] {
      ++asked;
      return false;
    }));
    std::atomic<bool> done{false};
    Claim claim = Claim::Unguarded;
    std::thread later([&] {
      SingleInstance instance(folder());
      claim = instance.claim(10000, 10000);
      done = true;
    });
    // The later start has been turned away once; then the copy stops
    // listening, saves for a moment and ends.
    const auto turnedAway = testing::waitFor("the later start to ask", 10000, [&] { return asked >= 1; });
    running->stopServing();
    QTest::qWait(200);
    running.reset();
    const auto decided = testing::waitFor("the later start to decide", 120000, [&] { return done.load(); });
    later.join();
    ASSERT_TRUE(turnedAway);
    ASSERT_TRUE(decided);
    EXPECT_STREQ(name(claim), "Running");
  }
}

// A copy on another computer does not listen here; once it has held the
// folder longer than a start may take, a later start reports it after the
// answer time instead of waiting out the start-up time.
TEST_F(SingleInstanceTest, ALongHeldLockOfAnotherComputerIsReportedAfterTheAnswerTime) {
  ASSERT_TRUE(QDir().mkpath(folder()));
  QFile lock(lockFile());
  ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
  lock.write("4242\nquendral\nelsewhere\n");
  lock.close();
  ASSERT_TRUE(lockTakenAgo(3600));
  constexpr int answerMs = 300;
  constexpr int startUpMs = 60000;
  SingleInstance later(folder());
  QElapsedTimer clock;
  clock.start();
  EXPECT_STREQ(name(later.claim(answerMs, startUpMs)), "NotAnswering");
  const qint64 tookMs = clock.elapsed();
  EXPECT_GE(tookMs, answerMs);
  EXPECT_LT(tookMs, startUpMs / 2);
}

// A lock file whose holder is gone is taken over, and so is the socket it
// left behind; a lock held on another computer is not.
TEST_F(SingleInstanceTest, AStaleLockIsTakenOverAndALockOfAnotherComputerIsNot) {
  QProcess ended;
  ended.start(QStringLiteral("/bin/true"), {});
  ASSERT_TRUE(ended.waitForStarted(10000));
  const qint64 gonePid = ended.processId();
  ASSERT_TRUE(ended.waitForFinished(10000));
  const QByteArray self = QByteArray::number(QCoreApplication::applicationPid());
  const QByteArray ownName = QFileInfo(QFile::symLinkTarget("/proc/self/exe")).fileName().toUtf8();
  const QByteArray host = QSysInfo::machineHostName().toUtf8();
  const QByteArray hostId = QSysInfo::machineUniqueId();
  if (hostId.isEmpty() || QSysInfo::bootUniqueId().isEmpty()) GTEST_SKIP() << "no machine or boot id";
  const struct {
    const char* what;
    QByteArray lock;
    bool stale;
  } cases[] = {
      {"a process that has ended", QByteArray::number(gonePid) + "\nquendral\n" + host + "\n", true},
      {"a process number now used by another program", "1\nquendral-of-yesterday\n" + host + "\n", true},
      {"a copy before the computer started again",
       self + "\n" + ownName + "\n" + host + "\n" + hostId + "\n00000000-0000-0000-0000-000000000000\n", true},
      {"a copy that runs on another computer", self + "\n" + ownName + "\nelsewhere\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(QDir().mkpath(folder()));
    QFile lock(lockFile());
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
    lock.write(c.lock);
    lock.close();
    // The socket of the copy that has gone is still there.
    const QByteArray socketPath = QFile::encodeName(SingleInstance::serverNameFor(folder()));
    ASSERT_TRUE(socketPath.startsWith('/'));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socketPath.constData(), std::size_t(socketPath.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    ASSERT_FALSE(listens(QString::fromLocal8Bit(socketPath)));

    auto next = std::make_unique<SingleInstance>(folder());
    const Claim claim = next->claim(300, 300);
    if (c.stale) {
      ASSERT_STREQ(name(claim), "Running");
      ASSERT_TRUE(next->serve([] { return true; })) << next->errorString().toStdString();
      EXPECT_TRUE(listens(next->serverName()));
      qint64 pid = 0;
      ASSERT_TRUE(QLockFile(lockFile()).getLockInfo(&pid, nullptr, nullptr));
      EXPECT_EQ(pid, QCoreApplication::applicationPid());
      // Ending gives the folder free: no lock and no socket stay.
      next.reset();
      EXPECT_FALSE(QFile::exists(lockFile()));
      EXPECT_FALSE(QFile::exists(QString::fromLocal8Bit(socketPath)));
    } else {
      EXPECT_STREQ(name(claim), "NotAnswering");
      EXPECT_FALSE(next->holder().onThisComputer);
      EXPECT_EQ(next->holder().hostName, "elsewhere");
      next.reset();
      // Left as it was.
      QFile kept(lockFile());
      ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
      EXPECT_EQ(kept.readAll(), c.lock);
      QFile::remove(lockFile());
      QFile::remove(QString::fromLocal8Bit(socketPath));
    }
  }
}

TEST_F(SingleInstanceTest, AFolderThatCannotBeLockedLetsTheProgramRun) {
  // A file where the folder would be.
  QFile blocker(dir_.filePath("home"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  SingleInstance instance(folder());
  EXPECT_STREQ(name(instance.claim(300, 300)), "Unguarded");
  EXPECT_TRUE(instance.errorString().contains(folder())) << instance.errorString().toStdString();
  EXPECT_FALSE(instance.isHolder());
  EXPECT_FALSE(instance.serve([] { return true; }));
}

// One folder, however its path is written, has one socket; another folder
// has another.
TEST_F(SingleInstanceTest, TheSocketIsNamedAfterTheFolder) {
  ASSERT_TRUE(QDir().mkpath(folder()));
  ASSERT_TRUE(QFile::link(folder(), dir_.filePath("link")));
  const QString name = SingleInstance::serverNameFor(folder());
  for (const QString& spelling :
       {folder() + "/", dir_.filePath("home/./.local/share/../share/Quendral"), dir_.filePath("link")}) {
    EXPECT_EQ(SingleInstance::serverNameFor(spelling), name) << spelling.toStdString();
  }
  EXPECT_NE(SingleInstance::serverNameFor(dir_.filePath("other")), name);
  EXPECT_NE(SingleInstance::serverNameFor(folder() + "2"), name);
  EXPECT_TRUE(name.startsWith(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + "/"))
      << name.toStdString();
}

// Only the request of a later start brings the window to the front;
// anything else is dropped, and a request after it is answered.
TEST_F(SingleInstanceTest, OnlyTheRequestOfALaterStartIsAnswered) {
  SingleInstance running(folder());
  ASSERT_EQ(running.claim(), Claim::Running);
  int broughtToFront = 0;
  ASSERT_TRUE(running.serve([&] {
    ++broughtToFront;
    return true;
  }));
  for (const QByteArray& request : {QByteArray("hello\n"), QByteArray(200, 'x')}) {
    QLocalSocket socket;
    socket.connectToServer(running.serverName());
    ASSERT_TRUE(socket.waitForConnected(5000));
    socket.write(request);
    ASSERT_TRUE(socket.waitForBytesWritten(5000));
    ASSERT_TRUE(testing::waitFor("the connection to be dropped", 10000,
                                 [&] { return socket.state() == QLocalSocket::UnconnectedState; }));
    EXPECT_EQ(socket.readAll(), QByteArray());
  }
  EXPECT_EQ(broughtToFront, 0);
  // A request that arrives in pieces is answered once its line is whole.
  QLocalSocket socket;
  socket.connectToServer(running.serverName());
  ASSERT_TRUE(socket.waitForConnected(5000));
  socket.write("rai");
  ASSERT_TRUE(socket.waitForBytesWritten(5000));
  // The running copy has the first piece.
  ASSERT_TRUE(testing::waitFor("the first piece to arrive", 10000, [&] {
    for (const QLocalSocket* connection : running.findChildren<QLocalSocket*>())
      if (connection->bytesAvailable() == 3) return true;
    return false;
  }));
  EXPECT_EQ(socket.state(), QLocalSocket::ConnectedState);
  socket.write("se\n");
  QByteArray reply;
  ASSERT_TRUE(testing::waitFor("the answer", 10000, [&] {
    reply += socket.readAll();
    return reply.contains('\n') || socket.state() == QLocalSocket::UnconnectedState;
  }));
  reply += socket.readAll();
  EXPECT_EQ(reply, "ok\n");
  EXPECT_EQ(broughtToFront, 1);
  LaterStart later;
  ASSERT_TRUE(startLater(later, 10000, 10000));
  EXPECT_STREQ(name(later.claim), "HandedOver");
  EXPECT_EQ(broughtToFront, 2);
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

TEST_F(SingleInstanceTest, BringingToFrontRestoresRaisesAndActivatesTheWindowOrTheBoxOverIt) {
  QWidget window;
  window.setWindowTitle("main");
  window.resize(300, 200);
  window.show();
  QWidget other;
  other.setWindowTitle("other");
  other.resize(200, 100);
  other.show();
  other.activateWindow();
  ASSERT_TRUE(testing::waitFor("the other window to be active", 10000, [&] { return other.isActiveWindow(); }));
  window.showMinimized();
  ASSERT_TRUE(testing::waitFor("the window to be minimized", 10000, [&] { return window.isMinimized(); }));
  RaiseCounter counter;
  window.installEventFilter(&counter);

  SingleInstance::bringToFront(window);
  EXPECT_FALSE(window.isMinimized());
  EXPECT_TRUE(window.isVisible());
  EXPECT_GE(counter.raises, 1);
  EXPECT_TRUE(testing::waitFor("the window to be active", 10000, [&] { return window.isActiveWindow(); }));

  // A box open over the window stays on top of it and keeps the keys.
  QWidget box(&window, Qt::Dialog);
  box.setWindowModality(Qt::ApplicationModal);
  box.show();
  other.activateWindow();
  window.showMinimized();
  ASSERT_TRUE(testing::waitFor("the window to be minimized", 10000, [&] { return window.isMinimized(); }));
  SingleInstance::bringToFront(window);
  EXPECT_FALSE(window.isMinimized());
  EXPECT_TRUE(testing::waitFor("the box to be active", 10000, [&] { return box.isActiveWindow(); }));
}

}  // namespace
}  // namespace ui::platform
