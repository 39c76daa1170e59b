// The thumbnails of the materials grid: made by the thread for the list
// shown, counted, not made again for a list that has them, none in the
// detail list, all anew after a change of size, and a running thread stopped
// cleanly with the window, the title or new hits, also while it waits for
// a picture from a slow disk.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <functional>
#include <thread>

#include <QTest>

#include "catalog/model/mat_found_item.h"
#include "catalog/sys/paths.h"
#include "catalog/threads/thumb_thread.h"
#include "ui/main/services_test_fixture.h"
#include "ui/platform/edit.h"

namespace ui {
namespace {

// A file on a slow disk: a named pipe takes its place, and a reader waits
// in its read until the file is released, or until the thread it watches is
// asked to stop. Then the reader gets the file's bytes, and later readers
// find a plain file again.
class SlowFile {
 public:
  SlowFile(std::string path, std::string bytes) : path_(std::move(path)), bytes_(std::move(bytes)) {
    ::unlink(path_.c_str());
    if (::mkfifo(path_.c_str(), 0644) != 0) {
      ADD_FAILURE() << "no named pipe at " << path_;
      return;
    }
    writer_ = std::thread([this] { serve(); });
  }
  ~SlowFile() {
    release();
    if (writer_.joinable()) writer_.join();
  }
  SlowFile(const SlowFile&) = delete;
  SlowFile& operator=(const SlowFile&) = delete;

  // A reader has come and waits for the bytes.
  bool readerWaits() const { return readerWaits_; }
  // The reader gets its bytes as soon as this thread is asked to stop;
  // `atStop` runs first, on the pipe's thread, while the thread that asked
  // waits for the stopped one to end (so it may look at that one's state).
  void releaseOnStop(const catalog::sys::WorkerThread& thread, std::function<void()> atStop) {
    atStop_ = std::move(atStop);
    watched_ = &thread;
  }
  void release() { released_ = true; }
  // The watched thread was asked to stop before release().
  bool stopSeen() const { return stopSeen_; }
  // The reader was let go because nothing released it in time.
  bool timedOut() const { return timedOut_; }

 private:
  void serve() {
    // A reader that went away must not end the test program.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int fd = -1;
    // A writer opens only while a reader is there.
    while ((fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0 && !released_)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    readerWaits_ = fd >= 0;
    while (fd >= 0 && !released_) {
      // The thread cannot end, let alone go, before its read has ended.
      const catalog::sys::WorkerThread* thread = watched_;
      if (thread && thread->terminated()) {
        if (atStop_) atStop_();
        stopSeen_ = true;
        break;
      }
      if (std::chrono::steady_clock::now() > deadline) {
        timedOut_ = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Later readers find the plain file; this one gets the bytes through the pipe.
    const std::string plain = path_ + ".plain";
    if (FILE* out = std::fopen(plain.c_str(), "wb")) {
      std::fwrite(bytes_.data(), 1, bytes_.size(), out);
      std::fclose(out);
      ::rename(plain.c_str(), path_.c_str());
    }
    if (fd < 0) return;
    ::fcntl(fd, F_SETFL, 0);
    for (std::size_t done = 0; done < bytes_.size();) {
      const ssize_t n = ::write(fd, bytes_.data() + done, bytes_.size() - done);
      if (n <= 0) break;
      done += std::size_t(n);
    }
    ::close(fd);
  }

  std::string path_;
  std::string bytes_;
  std::thread writer_;
  std::function<void()> atStop_;
  std::atomic<const catalog::sys::WorkerThread*> watched_{nullptr};
  std::atomic<bool> released_{false};
  std::atomic<bool> readerWaits_{false};
  std::atomic<bool> timedOut_{false};
  std::atomic<bool> stopSeen_{false};
};

class MainWindowThumbsTest : public testing::ServicesTest {
 protected:
  // Waits until the thumbnail thread (if there is one) has made all its
  // pictures; fails when it does not within 20 s.
  ::testing::AssertionResult waitForThumbs(TfrmMain& w) {
    ::testing::AssertionResult done = platform::testing::waitFor(
        "the thumbnail thread's end", 20000, [&] { return !w.thumbThread || w.thumbThread->done(); });
    // The messages already posted arrive too.
    for (int i = 0; i < 50; ++i) QCoreApplication::processEvents();
    return done;
  }
};

TEST_F(MainWindowThumbsTest, ListShownGetsItsPicturesOnce) {
  TfrmMain& w = open(1);
  module_->userPreferences().setViewModeBook(catalog::TViewMode::vmMediumThumbs);
  w.pgcLWMaubrechtOderlinRight->setActiveIndex(1, true);
  catalog::TMaterialien& list = *w.materialienSelected;
  ASSERT_NE(w.thumbThread, nullptr);
  ASSERT_TRUE(waitForThumbs(w));
  EXPECT_TRUE(list.thumbRenderingDone());
  EXPECT_EQ(w.debugProgressCount, list.count());
  EXPECT_EQ(list.getMatItem(0)->bmp().width(), catalog::TViewModeSetting::thumbWidth(catalog::TViewMode::vmMediumThumbs));

  // Back to the book and to the list again: nothing left to make.
  w.showRightContent(-1);
  w.showRightContent(0);
  EXPECT_EQ(w.thumbThread, nullptr);

  // The detail list makes none; the cards come back at their new size.
  w.atnViewModeDetails->execute();
  EXPECT_EQ(w.thumbThread, nullptr);
  EXPECT_FALSE(list.thumbRenderingDone());
  w.atnViewModeBig->execute();
  ASSERT_NE(w.thumbThread, nullptr);
  ASSERT_TRUE(waitForThumbs(w));
  EXPECT_TRUE(list.thumbRenderingDone());
  EXPECT_EQ(list.getMatItem(0)->bmp().width(), catalog::TViewModeSetting::thumbWidth(catalog::TViewMode::vmBigThumbs));
}

TEST_F(MainWindowThumbsTest, ClosingTheWindowOrTheTitleStopsARunningThread) {
  for (const bool closeWindow : {true, false}) {
    SCOPED_TRACE(closeWindow);
    TfrmMain& w = open(1);
    w.pgcLWMaubrechtOderlinRight->setActiveIndex(1, true);
    ASSERT_NE(w.thumbThread, nullptr);
    if (closeWindow) {
      window_->close();
      window_.reset();
    } else {
      w.switchToTitleSelect();
      EXPECT_EQ(w.thumbThread, nullptr);
      QCoreApplication::processEvents();
    }
  }
}

// The thread of the hits, left making their pictures behind the book page
// and waiting for one of them from a slow disk (a named pipe), is asked to
// stop while the list it walks is still there: when a new search with hits
// replaces them, when the title is closed and when the window is. Its read
// ends only when it is asked; at that moment (the window waits for it then)
// the old hits must still be the window's. A thread asked only after its
// list went would, on a real disk, go on with the freed list.
TEST_F(MainWindowThumbsTest, TheThreadLeftOnTheHitsBehindTheBookPageStopsBeforeTheyGo) {
  enum class Then { newSearch, titleClosed, windowClosed };
  for (const Then then : {Then::newSearch, Then::titleClosed, Then::windowClosed}) {
    SCOPED_TRACE(int(then));
    TfrmMain& w = open(1);
    module_->userPreferences().setViewModeBook(catalog::TViewMode::vmMediumThumbs);
    w.edtQuickFinder->setText(QStringLiteral("Bruch"));
    QTest::keyClick(w.edtQuickFinder, Qt::Key_Return);
    ASSERT_TRUE(waitForSearch(w));
    ASSERT_EQ(w.materialienSelected, w.foundObjects.get());
    ASSERT_TRUE(waitForThumbs(w));

    // The picture of a material among the hits comes from the slow disk now.
    std::string picture;
    for (int i = 0; i < w.foundObjects->count() && picture.empty(); ++i) {
      const auto* hit = dynamic_cast<const catalog::TMatFoundItem*>(w.foundObjects->getMatItem(i));
      if (hit && hit->parentList() && hit->thumbFileAvail())
        picture = catalog::sys::joinPath(catalog::sys::XMLPathToPath(hit->itemThumbPath()), hit->thumbnail());
    }
    ASSERT_FALSE(picture.empty());
    SlowFile slow(picture, jpeg(0x4080C0));
    // The hits are shown again with their pictures to be made; the thread
    // comes to the slow picture, and goes on waiting for it behind the book
    // page.
    const catalog::TMaterialien* oldHits = w.foundObjects.get();
    w.foundObjects->resetThumbPics();
    w.showRightContent(w.searchResultsTag());
    ASSERT_NE(w.thumbThread, nullptr);
    // The thread asks the window for each hit.
    for (int i = 0; i < 20000 && !slow.readerWaits(); ++i) {
      QCoreApplication::processEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(slow.readerWaits());
    w.showRightContent(-1);
    ASSERT_NE(w.thumbThread, nullptr);
    ASSERT_FALSE(w.thumbThread->done());
    // The read ends when the thread is asked to stop, or after the change.
    // When it is asked, its hits must still be there: a thread whose read
    // ends after they went goes on with a freed list.
    std::atomic<bool> hitsThereAtStop{false};
    slow.releaseOnStop(*w.thumbThread, [&] { hitsThereAtStop = w.foundObjects.get() == oldHits; });

    switch (then) {
      case Then::newSearch:
        w.edtQuickFinder->setText(QStringLiteral("Zahl"));
        QTest::keyClick(w.edtQuickFinder, Qt::Key_Return);
        ASSERT_TRUE(waitForSearch(w));
        break;
      case Then::titleClosed:
        w.switchToTitleSelect();
        break;
      case Then::windowClosed:
        window_->close();
        window_.reset();
        break;
    }
    slow.release();
    EXPECT_TRUE(slow.stopSeen()) << "the thread was not stopped by the change";
    EXPECT_TRUE(hitsThereAtStop) << "the thread was asked to stop only after its hits had gone";
    if (window_) {
      ASSERT_TRUE(waitForThumbs(*window_));
    }
    EXPECT_FALSE(slow.timedOut());
    if (then == Then::newSearch) {
      // The new hits took the old ones' place and are shown with their
      // pictures.
      ASSERT_NE(w.foundObjects, nullptr);
      EXPECT_NE(w.foundObjects.get(), oldHits);
      EXPECT_EQ(w.materialienSelected, w.foundObjects.get());
      EXPECT_TRUE(w.foundObjects->thumbRenderingDone());
      EXPECT_GT(w.foundObjects->count(), 0);
    }
  }
}

}  // namespace
}  // namespace ui
