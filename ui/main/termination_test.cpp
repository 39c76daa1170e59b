// A termination request (log-out, shut-down) while the user's folder cannot
// be written: the program's event loop ends within seconds whatever the user
// has open, and what could not be saved goes to the log instead of a box
// nobody answers. A close by the user still shows the box.
#include "ui/main/termination.h"

#include <signal.h>

#include <filesystem>
#include <fstream>

#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>

#include "catalog/model/page_info.h"
#include "ui/kiosk/kiosk_form.h"
#include "ui/kiosk/kiosk_open.h"
#include "ui/kiosk/kiosk_picture.h"
#include "ui/kiosk/kiosk_test_util.h"
#include "ui/main/services_test_fixture.h"

namespace ui {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
// Far beyond "within seconds": a run that takes this long hangs.
constexpr int kWatchdogMs = 10000;

const QString kPreferencesNotSaved = QStringLiteral("Die Einstellungen konnten nicht gespeichert werden.");
const QString kDrawingsNotSaved = QStringLiteral("Die Zeichnungen dieser Seite konnten nicht gespeichert werden.");

void sendMouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons) {
  QMouseEvent event(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &event);
}

// A line drawn on the presentation view's page: a change to be saved.
void drawLine(TfrmKiosk& kiosk) {
  for (QAction* item : kiosk.lineSelector->menu()->actions())
    if (item->data().toInt() == 42) item->trigger();
  const QPoint from(10, 10), to(200, 200);
  sendMouse(kiosk.imgKiosk, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  for (int i = 1; i <= 3; ++i)
    sendMouse(kiosk.imgKiosk, QEvent::MouseMove, from + (to - from) * i / 3, Qt::NoButton, Qt::LeftButton);
  sendMouse(kiosk.imgKiosk, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

class TerminationTest : public testing::ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    for (std::size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], nullptr, &saved_[i]);
    installTerminationSignals();
  }
  void TearDown() override {
    for (std::size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &saved_[i], nullptr);
    // The program would have ended here; the next test has a user again.
    platform::Form::setUnattended(false);
    ServicesTest::TearDown();
  }

  // A file where the user's folder should be: nothing can be saved there.
  void blockUserFolder() {
    const std::filesystem::path folder = std::filesystem::path(module_->userFolder()).parent_path();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder.parent_path());
    std::ofstream(folder) << "kein Ordner";
  }

  bool logged(const std::string& text) const {
    for (const std::string& line : module_->logger().logMessages())
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

  struct Ending {
    bool timedOut = false;
    qint64 ms = 0;
    int result = -1;
  };

  // Runs the program's event loop as main() does, with `start` as its first
  // event, until it ends. One that is still running after kWatchdogMs is
  // ended by force.
  static Ending runProgramLoop(const std::function<void()>& start) {
    Ending ending;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&ending] {
      ending.timedOut = true;
      QCoreApplication::exit(1);  // leaves every loop, the boxes' among them
    });
    watchdog.start(kWatchdogMs);
    QTimer::singleShot(0, start);
    QElapsedTimer clock;
    clock.start();
    ending.result = QApplication::exec();
    ending.ms = clock.elapsed();
    return ending;
  }

  struct sigaction saved_[std::size(kSignals)] = {};
};

TEST_F(TerminationTest, ARequestEndsTheProgramWhateverIsOpenAndLogsWhatWasNotSaved) {
  struct Case {
    const char* what;
    // What the user has open when the request comes.
    std::function<void(TfrmMain&)> open;
    // Whether the request comes now, while this form is shown.
    std::function<bool(platform::Form&)> requestAt;
    bool drawings = false;
  };
  const auto firstForm = [](platform::Form&) { return true; };
  // The presentation view on page 1 of the title, drawn on.
  const auto openView = [this](TfrmMain& w) {
    catalog::TPageInfo* page = w.lehrwerkDetailsSelected->pageInfos().getSeiteExact(1);
    page->setFileNameHiRes("001.pdf");
    tmp_.write(std::string("products/") + testing::kServicesIsbn + "/pages/001.pdf",
               kiosk_testing::onePagePdf(595.28, 841.89));
    showKioskView(&w, *w.lehrwerkSelected, *w.lehrwerkDetailsSelected, *page);
  };
  const Case cases[] = {
      {"nothing", [](TfrmMain&) {}, nullptr},
      {"the preferences dialog", [](TfrmMain& w) { w.atnMainMenuExtrasEinstellungen->execute(); }, firstForm},
      {"a message box",
       [](TfrmMain& w) {
         TfrmMain::desktopOpener = [](const QUrl&, QString* error) {
           *error = QStringLiteral("status 4");
           return 4;
         };
         w.pgcLWMaubrechtOderlinRight->setActiveIndex(1, true);
         w.atnMatOpenExecute(1);
       },
       firstForm},
      {"the presentation view with new drawings", openView,
       [](platform::Form& form) {
         auto* kiosk = dynamic_cast<TfrmKiosk*>(&form);
         if (kiosk) drawLine(*kiosk);
         return kiosk != nullptr;
       },
       true},
      {"the presentation view asking whether to leave a page it could not save", openView,
       [](platform::Form& form) {
         if (auto* kiosk = dynamic_cast<TfrmKiosk*>(&form)) {
           drawLine(*kiosk);
           kiosk->gBtnNextPage->click();  // asks, and the request comes while it does
           return false;
         }
         return true;
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TfrmMain& w = open(1);
    blockUserFolder();
    closeWindowsOnTermination(&w);
    platform::testing::LogCapture log;
    bool requested = false;
    QStringList shownAfterRequest;
    platform::ModalHost host([&](platform::Form& form) {
      if (requested) {
        // Nobody answers: the form would wait for ever.
        shownAfterRequest << form.logText();
        return;
      }
      if (c.requestAt && c.requestAt(form) && !requested) {
        requested = true;
        ::raise(SIGTERM);
      }
    });
    const Ending ending = runProgramLoop([&] {
      if (!c.requestAt) {
        requested = true;
        ::raise(SIGTERM);
      }
      c.open(w);
    });
    EXPECT_TRUE(requested);
    EXPECT_FALSE(ending.timedOut);
    EXPECT_LT(ending.ms, 5000);
    EXPECT_EQ(ending.result, 0);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(shownAfterRequest.isEmpty()) << shownAfterRequest.join('\n').toStdString();
    EXPECT_TRUE(log.contains(kPreferencesNotSaved)) << log.messages().join('\n').toStdString();
    EXPECT_TRUE(logged("prefrences.xml not saved"));
    if (c.drawings) {
      EXPECT_TRUE(log.contains(kDrawingsNotSaved)) << log.messages().join('\n').toStdString();
    }
    platform::Form::setUnattended(false);
  }
}

TEST_F(TerminationTest, AClosedWindowStillTellsTheUserWhatWasNotSaved) {
  TfrmMain& w = open(1);
  blockUserFolder();
  platform::testing::LogCapture log;
  const QStringList lines = boxLines([&] { w.close(); });
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_EQ(lines[0], "Achtung!");
  EXPECT_TRUE(lines.contains(kPreferencesNotSaved + "<br/>")) << lines.join('\n').toStdString();
  EXPECT_FALSE(log.contains(kPreferencesNotSaved));
}

}  // namespace
}  // namespace ui
