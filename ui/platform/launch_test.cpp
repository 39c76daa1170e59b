// Handing files and web addresses to the desktop's opener: what the opener
// is given, and the code of each way it can fail.
#include "ui/platform/launch.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include <QFile>
#include <QUrl>

#include "catalog/base/catalog_test_util.h"

namespace ui::platform {
namespace {

class OpenWithDesktopTest : public ::testing::Test {
 protected:
  // An opener script with this body, made executable.
  QString opener(const std::string& name, const std::string& body) {
    const std::string path = tmp_.write(name, "#!/bin/sh\n" + body + "\n");
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return QString::fromStdString(path);
  }

  catalog::testing::TempFolder tmp_;
};

TEST_F(OpenWithDesktopTest, TheOpenerGetsThePathOfAFileAndTheAddressAsTyped) {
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
    QString error;
    ASSERT_EQ(openWithDesktop(c.url, &error, {record, QStringLiteral("--vorab")}), 0) << error.toStdString();
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), QStringLiteral("--vorab\n") + c.given + QLatin1Char('\n'));
  }
}

TEST_F(OpenWithDesktopTest, FailuresGiveTheStartErrorOrTheOpenersStatus) {
  const QUrl url(QStringLiteral("https://www.example.org/"));
  const std::string plain = tmp_.write("not-executable", "#!/bin/sh\nexit 0\n");
  struct Case {
    const char* what;
    QString program;
    int code;
  };
  const Case cases[] = {
      {"ends well", opener("ok", "exit 0"), 0},
      {"action failed", opener("fails", "exit 4"), 4},
      {"file not found", opener("missing-file", "exit 2"), 2},
      {"killed", opener("killed", "kill -9 $$"), 128 + 9},
      {"not there", QString::fromStdString(tmp_.path("gibt-es-nicht")), ENOENT},
      {"not executable", QString::fromStdString(plain), EACCES},
      {"no program", QString(), ENOENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QString error;
    EXPECT_EQ(openWithDesktop(url, &error, {c.program}), c.code);
    EXPECT_EQ(error.isEmpty(), c.code == 0) << error.toStdString();
  }
}

TEST_F(OpenWithDesktopTest, AnOpenerThatKeepsRunningCountsAsStarted) {
  // It would fail, but only after the wait: it is left to run.
  const QString slow = opener("slow", "sleep 2; exit 4");
  QString error;
  EXPECT_EQ(openWithDesktop(QUrl(QStringLiteral("https://www.example.org/")), &error, {slow}, 50), 0);
  EXPECT_TRUE(error.isEmpty());
}

}  // namespace
}  // namespace ui::platform
