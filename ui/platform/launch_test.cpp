// Handing files and web addresses to the desktop's opener: what the opener
// is given, the code of each way it can fail, and that its end is watched
// from the event loop without holding it up, without a thread and without
// stopping the opener.
#include "ui/platform/launch.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <optional>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include "catalog/base/catalog_test_util.h"
#include "ui/platform/test_app.h"

namespace ui::platform {
namespace {

// What one opening reported. The opening's signals reach it only while it
// lives: an opening may outlive its test.
struct Outcome {
  bool started = false;
  std::optional<int> failed;
  QString errorText;
  std::optional<int> ended;
  qint64 pid = 0;
  std::unique_ptr<QObject> receiver = std::make_unique<QObject>();
};

int threadCount() { return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size()); }

class DesktopOpeningTest : public ::testing::Test, public testing::WithApp {
 protected:
  // An opener script with this body, made executable.
  QString opener(const std::string& name, const std::string& body) {
    const std::string path = tmp_.write(name, "#!/bin/sh\n" + body + "\n");
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return QString::fromStdString(path);
  }

  // Starts an opening whose signals fill *outcome.
  QPointer<DesktopOpening> start(Outcome* outcome, const QStringList& program, int watchMs = kDesktopOpenerWatchMs,
                                 const QUrl& url = QUrl(QStringLiteral("https://www.example.org/"))) {
    auto* opening = new DesktopOpening(url, program, watchMs);
    QObject::connect(opening, &DesktopOpening::failed, outcome->receiver.get(), [outcome](int code, const QString& text) {
      outcome->failed = code;
      outcome->errorText = text;
    });
    QObject::connect(opening, &DesktopOpening::ended, outcome->receiver.get(),
                     [outcome](int code) { outcome->ended = code; });
    outcome->started = opening->start();
    outcome->pid = opening->processId();
    return opening;
  }

  // Handles events until the opening has come to an end (or could not start).
  static ::testing::AssertionResult waitForEnd(const Outcome& outcome, int timeoutMs = 10000) {
    return testing::waitFor("the opener's end", timeoutMs, [&] { return !outcome.started || outcome.ended; });
  }

  catalog::testing::TempFolder tmp_;
};

TEST_F(DesktopOpeningTest, TheOpenerGetsThePathOfAFileAndTheAddressAsTyped) {
  const QString out = QString::fromStdString(tmp_.path("args.txt"));
  const QString record = opener("record", "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + out.toStdString() + "'");
  const QString file = QStringLiteral("/daten/Mathe 6/Brüche 1.pdf");
  struct Case {
    QUrl url;
    QString given;
  };
  const Case cases[] = {
      {QUrl::fromLocalFile(file), file},
      {QUrl(QStringLiteral("https://www.example.org/a b?x=1")), QStringLiteral("https://www.example.org/a%20b?x=1")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given.toStdString());
    Outcome outcome;
    start(&outcome, {record, QStringLiteral("--vorab")}, kDesktopOpenerWatchMs, c.url);
    ASSERT_TRUE(outcome.started);
    ASSERT_TRUE(waitForEnd(outcome));
    EXPECT_EQ(outcome.ended, 0);
    EXPECT_FALSE(outcome.failed) << outcome.errorText.toStdString();
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), QStringLiteral("--vorab\n") + c.given + QLatin1Char('\n'));
  }
}

TEST_F(DesktopOpeningTest, FailuresGiveTheStartErrorOrTheOpenersStatus) {
  const std::string plain = tmp_.write("not-executable", "#!/bin/sh\nexit 0\n");
  struct Case {
    const char* what;
    QString program;
    std::optional<int> failed;
    bool started;
  };
  const Case cases[] = {
      {"ends well", opener("ok", "exit 0"), std::nullopt, true},
      {"action failed", opener("fails", "exit 4"), 4, true},
      {"file not found", opener("missing-file", "exit 2"), 2, true},
      {"no handler, found out slowly", opener("slow", "sleep 1; exit 3"), 3, true},
      {"killed", opener("killed", "kill -9 $$"), 128 + 9, true},
      {"not there", QString::fromStdString(tmp_.path("gibt-es-nicht")), ENOENT, false},
      {"not executable", QString::fromStdString(plain), EACCES, false},
      {"no program", QString(), ENOENT, false},
  };
  // All at once: each reports its own end.
  std::vector<Outcome> outcomes(std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) start(&outcomes[i], {cases[i].program});
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const Outcome& outcome = outcomes[i];
    SCOPED_TRACE(c.what);
    EXPECT_EQ(outcome.started, c.started);
    EXPECT_TRUE(waitForEnd(outcome));
    EXPECT_EQ(outcome.failed, c.failed);
    EXPECT_EQ(outcome.errorText.isEmpty(), !c.failed) << outcome.errorText.toStdString();
    if (c.started) EXPECT_EQ(outcome.ended, c.failed.value_or(0));
    else EXPECT_FALSE(outcome.ended);
  }
}

TEST_F(DesktopOpeningTest, TheOpenerIsWatchedWithoutHoldingUpTheEventLoop) {
  const int threads = threadCount();
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  timer.start(20);
  QElapsedTimer clock;
  clock.start();
  Outcome slow;
  start(&slow, {opener("slow", "sleep 1; exit 4")});
  // Started, not waited for.
  ASSERT_TRUE(slow.started);
  ASSERT_GT(slow.pid, 0);
  EXPECT_FALSE(slow.failed);
  EXPECT_FALSE(slow.ended);
  ASSERT_TRUE(testing::waitFor("the opener's failure", 10000, [&] { return slow.failed.has_value(); }));
  EXPECT_EQ(*slow.failed, 4);
  EXPECT_GE(clock.elapsed(), 900);
  // The timer went on firing while the opener ran, and no thread waited.
  EXPECT_GE(ticks, 20);
  EXPECT_LE(threadCount(), threads);
  // Reaped: no zombie is left.
  EXPECT_EQ(::waitpid(pid_t(slow.pid), nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
  EXPECT_EQ(::kill(pid_t(slow.pid), 0), -1);
}

TEST_F(DesktopOpeningTest, AnOpenerStillRunningAfterTheWatchTimeCountsAsStartedAndIsReaped) {
  // It would fail, but only after the watch time.
  Outcome late;
  start(&late, {opener("late", "sleep 1; exit 4")}, 200);
  ASSERT_TRUE(late.started);
  ASSERT_TRUE(waitForEnd(late));
  EXPECT_EQ(late.ended, 4);
  EXPECT_FALSE(late.failed);
  EXPECT_EQ(::kill(pid_t(late.pid), 0), -1);
}

TEST_F(DesktopOpeningTest, AnOpenerOutlivesItsOpening) {
  // As when the program ends while the handler (a viewer in front of the
  // user) still runs: the opener is neither stopped nor waited for.
  const QString done = QString::fromStdString(tmp_.path("done"));
  Outcome outcome;
  QPointer<DesktopOpening> opening = start(&outcome, {opener("viewer", "sleep 1; echo fertig > '" + done.toStdString() + "'")});
  ASSERT_TRUE(outcome.started);
  delete opening.data();
  // Not waited for.
  EXPECT_FALSE(QFile::exists(done));
  int status = 0;
  // What the system does for a program that has ended.
  ASSERT_EQ(::waitpid(pid_t(outcome.pid), &status, 0), pid_t(outcome.pid));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(QFile::exists(done));
  EXPECT_FALSE(outcome.ended);
}

}  // namespace
}  // namespace ui::platform
