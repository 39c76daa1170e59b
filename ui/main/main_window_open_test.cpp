// Opening materials: the arguments a registered program gets, real starts
// of a stub program that records its arguments, the desktop's handler (a
// stub opener in PATH: its failures, a slow one, one that outlives the
// window), programs that do not exist, web addresses, and the title's disc.
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QTimer>

#include "catalog/user/program_configuration.h"
#include "catalog/user/user_preferences.h"
#include "ui/main/services_test_fixture.h"
#include "ui/platform/launch.h"
#include "ui/res/program_resources.h"

namespace ui {
namespace {

// The state letter of a process in /proc ('R', 'S', 'Z' for a zombie, ...),
// '-' where there is none.
char processState(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  std::getline(in, stat);
  const std::size_t at = stat.rfind(')');
  return at == std::string::npos || at + 2 >= stat.size() ? '-' : stat[at + 2];
}

// Whether a child of this process has been reaped: asked without reaping it.
bool reaped(pid_t pid) {
  siginfo_t info{};
  return ::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == -1 && errno == ECHILD;
}

class MainWindowOpenTest : public testing::ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    savedPath_ = qgetenv("PATH");
  }
  void TearDown() override {
    qputenv("PATH", savedPath_);
    ServicesTest::TearDown();
  }

  // A program that writes its arguments, one per line, and then PATH into
  // a file (renamed into place when complete).
  std::string writeStub(const std::string& name) {
    const std::string out = tmp_.path("argv-" + name + ".txt");
    const std::string script = "#!/bin/sh\n{ for a in \"$@\"; do printf '%s\\n' \"$a\"; done; printf 'PATH=%s\\n' \"$PATH\"; } > '" +
                               out + ".part'\nmv '" + out + ".part' '" + out + "'\n";
    const std::string path = tmp_.path("stubs/" + name);
    tmp_.write("stubs/" + name, script);
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
  }

  QStringList waitForArgs(const std::string& name) {
    const QString file = QString::fromStdString(tmp_.path("argv-" + name + ".txt"));
    for (int i = 0; i < 10000 && !QFile::exists(file); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {QStringLiteral("<not started>")};
    QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
  }

  catalog::TProgramConfiguration& registerProgram(const std::string& commandLine, const std::string& ext) {
    catalog::TProgramConfiguration program;
    program.setName("Betrachter");
    program.setBefehlsZeile(commandLine);
    program.extensions() = {ext};
    module_->userPreferences().addProgram(&program);
    return *module_->userPreferences().getExternProgram(module_->userPreferences().programCount() - 1);
  }

  // Puts an opener with this body first in PATH as the desktop's
  // "xdg-open"; the window hands files and addresses to it as to the real one.
  void desktopOpenerDoes(const std::string& body) {
    const std::string path = tmp_.write("desktop/xdg-open", "#!/bin/sh\n" + body + "\n");
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    qputenv("PATH", QByteArray::fromStdString(tmp_.path("desktop")) + ':' + savedPath_);
    TfrmMain::desktopOpener = nullptr;
  }

  // Runs a function, then handles events until a box has been shown (it is
  // answered with "Ok") or `done` holds; returns the box's lines.
  QStringList boxLinesWhenShown(const std::function<void()>& action, const std::function<bool()>& done = {}) {
    QStringList lines;
    platform::ModalHost host([&](platform::Form& form) {
      if (auto* box = dynamic_cast<TfrmHtmlBoxLinux*>(&form)) {
        lines << box->sTxtMsgCapation->text() << box->messageText->lines() << box->fMoreInfos;
      }
      form.setModalResult(platform::Form::mrOk);
    });
    action();
    QElapsedTimer clock;
    clock.start();
    while (lines.isEmpty() && !(done && done()) && clock.elapsed() < 15000) QTest::qWait(10);
    // A box that would come right after.
    if (done) QTest::qWait(100);
    return lines;
  }

  QByteArray savedPath_;
};

TEST_F(MainWindowOpenTest, CommandLinesGiveTheProgramsArguments) {
  const QString file = QStringLiteral("/daten/Mathe 6/m0.pdf");
  struct Case {
    const char* commandLine;
    QStringList expected;
  };
  const Case cases[] = {
      // Only the first "%1" is replaced, unquoted, wherever it stands.
      {"\"/opt/an zeige/prog\" -x %1 --y %1", {"/opt/an zeige/prog", "-x", file, "--y", "%1"}},
      {"prog --datei=%1", {"prog", "--datei=" + file}},
      {"prog %L", {"prog", file}},
      // Both markers: "%1" wins, "%L" stays.
      {"prog %L %1", {"prog", "%L", file}},
      // Neither: the file is appended as one argument.
      {"prog -o", {"prog", "-o", file}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commandLine);
    catalog::TProgramConfiguration program;
    program.setBefehlsZeile(c.commandLine);
    EXPECT_EQ(TfrmMain::programArguments(program, file), c.expected);
  }
  // Without a command line: the executable's path, then the file.
  catalog::TProgramConfiguration program;
  program.setExePath("/opt/werkzeug");
  program.setExeName("zeige");
  EXPECT_EQ(TfrmMain::programArguments(program, file), (QStringList{"/opt/werkzeug/zeige", file}));
}

TEST_F(MainWindowOpenTest, PathAdditionIsMadeOnce) {
  const QString folder = QString::fromStdString(tmp_.path("zusatz"));
  EXPECT_TRUE(platform::addToPath(folder));
  EXPECT_FALSE(platform::addToPath(folder));
  EXPECT_FALSE(platform::addToPath(folder + QLatin1Char('/')));
  EXPECT_EQ(qEnvironmentVariable("PATH").count(folder), 1);
}

TEST_F(MainWindowOpenTest, RegisteredProgramStartsWithTheFileAndItsPathAddition) {
  TfrmMain& w = open(1);
  const std::string stub = writeStub("pdf");
  catalog::TProgramConfiguration& program = registerProgram("\"" + stub + "\" --seite 3 %1 %1", ".pdf");
  program.setPathEnvVar(tmp_.path("werkzeuge"));
  w.pgcLWMaubrechtOderlinRight->setActiveIndex(1, true);
  ASSERT_NE(w.materialienSelected, nullptr);
  const QStringList boxes = boxLines([&] { w.atnMatOpenExecute(0); });
  EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
  const QStringList args = waitForArgs("pdf");
  ASSERT_EQ(args.size(), 5) << args.join('\n').toStdString();
  EXPECT_EQ(args[0], "--seite");
  EXPECT_EQ(args[1], "3");
  EXPECT_EQ(args[2], QString::fromStdString(tmp_.path("files/m0.pdf")));
  EXPECT_EQ(args[3], "%1");
  EXPECT_EQ(args[4].count(QString::fromStdString(tmp_.path("werkzeuge"))), 1);
  EXPECT_TRUE(opened_.isEmpty());

  // A name with blanks stays one argument when appended.
  const std::string odt = writeStub("odt");
  registerProgram(odt, ".ODT");
  w.atnMatOpenExecute(2);
  EXPECT_EQ(waitForArgs("odt").value(0), QString::fromStdString(tmp_.path("files/m2 mit Leerzeichen.odt")));
}

TEST_F(MainWindowOpenTest, MissingProgramIsReportedAndDesktopHandlerServesTheRest) {
  TfrmMain& w = open(1);
  registerProgram(tmp_.path("gibt-es-nicht") + " %1", ".pdf");
  w.pgcLWMaubrechtOderlinRight->setActiveIndex(1, true);
  const QStringList lines = boxLines([&] { w.atnMatOpenExecute(0); });
  ASSERT_GE(lines.size(), 5);
  EXPECT_EQ(lines[0], "Achtung!");
  EXPECT_TRUE(lines.contains("Fehler beim Starten des zugehörigen Programms!<br/>"));
  EXPECT_TRUE(lines.contains("Betrachter<br/>"));
  EXPECT_TRUE(lines.filter("Fehler beim Start des externen Programms. [").size() == 1) << lines.join('\n').toStdString();

  // No program for ".jpg": the desktop opens the file; web addresses go to
  // the browser.
  w.atnMatOpenExecute(1);
  w.atnMatOpenExecute(3);
  ASSERT_EQ(opened_.size(), 2);
  EXPECT_EQ(opened_[0], QUrl::fromLocalFile(QString::fromStdString(tmp_.path("files/m1.jpg"))).toString());
  EXPECT_EQ(opened_[1], "https://www.example.org/x.html");
  // Other schemes, or none, open nothing and say nothing.
  for (const char* address : {"mailto:a@example.org", "file:///etc/passwd", "www.example.org"})
    EXPECT_TRUE(boxLines([&] { w.openWebAddress(QString::fromLatin1(address), "test"); }).isEmpty());
  EXPECT_EQ(opened_.size(), 2);
}

TEST_F(MainWindowOpenTest, WhatTheDesktopCannotOpenIsReportedWithTheOpenersCode) {
  bookExtra_ = "<extrafiles title=\"Zusatz\"><extrafile file=\"zusatz.pdf\" path=\"\" title=\"Zusatz 1\"/></extrafiles>"
               "<altinfofile value=\"struktur.pdf\" title=\"Struktur\"/>";
  tmp_.write("products/zusatz.pdf", "%PDF-1.4");
  tmp_.write("products/struktur.pdf", "%PDF-1.4");
  TfrmMain& w = open(1);
  ASSERT_TRUE(w.atnMainMenuFrageStruktur->isEnabled());
  w.atnMainMenuExtrasZusatz->setTag(1);  // as the sub-item of the first extra file runs it
  w.atnMainMenuExtrasZusatz->setEnabled(true);
  desktopOpenerDoes("exit 4");
  for (platform::Action* action : {w.atnMainMenuFrageStruktur, w.atnMainMenuExtrasZusatz}) {
    SCOPED_TRACE(action->objectName().toStdString());
    const QStringList lines = boxLinesWhenShown([&] { action->execute(); });
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines[0], "Achtung!");
    EXPECT_TRUE(lines.contains("Fehler beim Starten des zugehörigen Programms!<br/>")) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains("Fehler-Code: 4<br/>")) << lines.join('\n').toStdString();
  }
  // A web address of a material.
  desktopOpenerDoes("exit 3");
  w.pgcLWMaubrechtOderlinRight->setActiveIndex(1, true);
  QStringList lines = boxLinesWhenShown([&] { w.atnMatOpenExecute(3); });
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_EQ(lines[0], "Achtung!");
  EXPECT_TRUE(lines.contains("Fehler-Code: 3<br/>")) << lines.join('\n').toStdString();
  // One that opens what it was given says nothing.
  const std::string done = tmp_.path("opened");
  desktopOpenerDoes("echo \"$1\" > '" + done + ".part'; mv '" + done + ".part' '" + done + "'");
  lines = boxLinesWhenShown([&] { w.atnMatOpenExecute(1); }, [&] { return QFile::exists(QString::fromStdString(done)); });
  EXPECT_TRUE(lines.isEmpty()) << lines.join('\n').toStdString();
}

TEST_F(MainWindowOpenTest, ASlowFailingOpenerLeavesTheWindowWorkingAndShowsItsCodeWhenItEnds) {
  TfrmMain& w = open(1);
  // As the desktop's opener where no viewer or browser is installed: it
  // looks for one for a few seconds, then fails.
  desktopOpenerDoes("sleep 3; case \"$1\" in http*) exit 3;; esac; exit 4");
  module_->userPreferences().setViewModeBook(catalog::TViewMode::vmDetailedList);
  w.pgcLWMaubrechtOderlinRight->setActiveIndex(1, true);
  auto& grid = *w.vdtMaterialien;
  ASSERT_EQ(w.materialienSelected->getMatItem(1)->fileName(), "m1.jpg");
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  timer.start(20);
  QStringList lines;
  std::vector<int> ticksAtBox;
  QElapsedTimer clock;
  std::vector<qint64> msAtBox;
  platform::ModalHost host([&](platform::Form& form) {
    if (auto* box = dynamic_cast<TfrmHtmlBoxLinux*>(&form)) lines << box->messageText->lines() << box->fMoreInfos;
    ticksAtBox.push_back(ticks);
    msAtBox.push_back(clock.elapsed());
    form.setModalResult(platform::Form::mrOk);
  });
  clock.start();
  // A double click on the picture material and "Öffnen" on the web address:
  // neither waits for its opener.
  ASSERT_TRUE(platform::testing::doubleClick(&grid, grid.cellRect(grid.root(1), 1).center()));
  w.atnMatOpenExecute(3);
  EXPECT_LT(clock.elapsed(), 2000);
  // The window goes on working: a click marks another material.
  QTest::mouseClick(&grid, Qt::LeftButton, {}, grid.cellRect(grid.root(2), 1).center());
  EXPECT_EQ(grid.focusedNode(), grid.root(2));
  QTest::qWait(200);
  EXPECT_TRUE(lines.isEmpty()) << lines.join('\n').toStdString();
  // The failures come when the openers end, each with its code.
  ASSERT_TRUE(platform::testing::waitFor("both openers' boxes", 20000, [&] { return msAtBox.size() >= 2; }))
      << lines.join('\n').toStdString();
  EXPECT_EQ(msAtBox.size(), 2u);
  EXPECT_TRUE(lines.contains("Fehler-Code: 4<br/>")) << lines.join('\n').toStdString();
  EXPECT_TRUE(lines.contains("Fehler-Code: 3<br/>")) << lines.join('\n').toStdString();
  EXPECT_TRUE(lines.contains(QString::fromStdString(tmp_.path("files/m1.jpg")) + "<br/>")) << lines.join('\n').toStdString();
  EXPECT_GE(msAtBox[0], 2900);
  // The timer fired all the while.
  EXPECT_GE(ticksAtBox[0], 50);
}

TEST_F(MainWindowOpenTest, AnOpenerThatEndsAfterTheWindowHasGoneIsReapedWithoutABox) {
  const std::string pids = tmp_.path("pids");
  QStringList lines;
  platform::ModalHost host([&](platform::Form& form) {
    lines << form.windowTitle();
    form.setModalResult(platform::Form::mrOk);
  });
  // Closed, then closed and destroyed while the opener still runs.
  for (const bool destroy : {false, true}) {
    SCOPED_TRACE(destroy);
    std::filesystem::remove(pids);
    TfrmMain& w = open(1);
    desktopOpenerDoes("echo $$ > '" + pids + ".part'; mv '" + pids + ".part' '" + pids + "'; sleep 1; exit 4");
    w.pgcLWMaubrechtOderlinRight->setActiveIndex(1, true);
    w.atnMatOpenExecute(1);
    ASSERT_TRUE(platform::testing::waitFor("the opener's start", 10000, [&] { return std::filesystem::exists(pids); }));
    std::ifstream in(pids);
    pid_t pid = 0;
    in >> pid;
    ASSERT_GT(pid, 0);
    w.close();
    if (destroy) window_.reset();
    // Ended and reaped: no zombie left behind.
    EXPECT_TRUE(platform::testing::waitFor("the opener's end and reaping", 10000, [&] { return reaped(pid); }))
        << "its state: " << processState(pid);
    EXPECT_TRUE(lines.isEmpty()) << lines.join('\n').toStdString();
    if (!destroy) {
      EXPECT_TRUE(std::ranges::any_of(module_->logger().logMessages(), [](const std::string& line) {
        return line.find("atnMatOpen: not started: ") != std::string::npos;
      }));
    }
  }
}

TEST_F(MainWindowOpenTest, AFailureThatComesWhileADialogIsOpenIsShownOverIt) {
  TfrmMain& w = open(1);
  desktopOpenerDoes("sleep 0.5; exit 4");
  w.pgcLWMaubrechtOderlinRight->setActiveIndex(1, true);
  w.atnMatOpenExecute(1);
  QStringList lines;
  QWidget* shownOver = nullptr;
  platform::ModalHost host([&](platform::Form& form) {
    if (auto* box = dynamic_cast<TfrmHtmlBoxLinux*>(&form)) {
      lines << box->messageText->lines();
      form.setModalResult(platform::Form::mrOk);
      return;
    }
    // The preferences dialog stays open until the failure has been shown.
    shownOver = &form;
    auto* poll = new QTimer(&form);
    QObject::connect(poll, &QTimer::timeout, &form, [&form, &lines] {
      if (!lines.isEmpty()) form.setModalResult(platform::Form::mrCancel);
    });
    poll->start(20);
  });
  w.atnMainMenuExtrasEinstellungen->execute();
  ASSERT_NE(shownOver, nullptr);
  EXPECT_TRUE(lines.contains("Fehler-Code: 4<br/>")) << lines.join('\n').toStdString();
}

// One optical drive with a mounted disc.
class OneDisc : public catalog::TDriveProvider {
 public:
  OneDisc(std::string root, std::string label) : root_(std::move(root)), label_(std::move(label)) {}
  std::vector<catalog::TDriveInfo> drives() const override {
    return {{"/dev/sr0", "/dev/sr0", root_, catalog::TQVDriveType::dtCDROM, true, label_}};
  }

 private:
  std::string root_, label_;
};

TEST_F(MainWindowOpenTest, MissingFileIsLookedForOnTheTitlesDisc) {
  productExtra_ = "<volumeid name=\"MATHE6_CD\" standard=\"Joliet\" mediaid=\"1\"/>"
                  "<volumeid name=\"MATHE6\" standard=\"ISO9660\" mediaid=\"1\"/>";
  tmp_.write("disc/Common/files/fehlt.pdf", "%PDF-1.4");
  struct Case {
    const char* label;
    bool found;
  };
  for (const Case c : {Case{"ANDERE", false}, Case{"mathe6_cd", true}}) {
    SCOPED_TRACE(c.label);
    drives_ = std::make_shared<OneDisc>(tmp_.path("disc/"), c.label);
    opened_.clear();
    TfrmMain& w = open(1);
    w.pgcLWMaubrechtOderlinRight->setActiveIndex(1, true);
    const QStringList lines = boxLines([&] { w.atnMatOpenExecute(4); });
    if (c.found) {
      EXPECT_TRUE(lines.isEmpty()) << lines.join('\n').toStdString();
      ASSERT_EQ(opened_.size(), 1);
      EXPECT_EQ(opened_[0], QUrl::fromLocalFile(QString::fromStdString(tmp_.path("disc/Common/files/fehlt.pdf"))).toString());
    } else {
      EXPECT_TRUE(opened_.isEmpty());
      ASSERT_GE(lines.size(), 7);
      EXPECT_EQ(lines[1] + lines[2] + lines[3], "Datei <b>fehlt.pdf</b>wurde nicht gefunden!<br/>");
      EXPECT_EQ(lines[5], "   <b>MATHE6_CD</b><br/>");
      EXPECT_TRUE(lines.contains("<u>CD/DVD:</u><br/>"));
      EXPECT_TRUE(lines.contains(" =&gt; falscher Datenträger<br/>")) << lines.join('\n').toStdString();
    }
  }
}

}  // namespace
}  // namespace ui
