#include "catalog/sys/worker_thread.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <stdexcept>
#include <thread>

namespace catalog::sys {
namespace {

// A worker whose body is a function, joined by its own destructor.
class FnThread : public WorkerThread {
 public:
  FnThread(MainLoop& loop, std::function<void(FnThread&)> body) : WorkerThread(loop), fBody(std::move(body)) {}
  ~FnThread() override { terminateAndWait(); }
  using WorkerThread::postMessage;
  using WorkerThread::synchronize;

 protected:
  void Execute() override { fBody(*this); }

 private:
  std::function<void(FnThread&)> fBody;
};

TEST(WorkerThreadTest, RunsOnlyAfterStartAndJoins) {
  MainLoop loop;
  std::atomic<int> runs{0};
  FnThread never(loop, [&](FnThread&) { ++runs; });
  EXPECT_TRUE(never.waitFor());  // never started: returns at once
  EXPECT_FALSE(never.started());

  FnThread t(loop, [&](FnThread& self) {
    ++runs;
    EXPECT_NE(self.threadId(), 0u);
  });
  t.start();
  t.start();  // a second start does nothing
  EXPECT_TRUE(t.waitFor());
  EXPECT_TRUE(t.finished());
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(t.fatalError().empty());
}

TEST(WorkerThreadTest, ExceptionEndsTheThreadWithItsText) {
  MainLoop loop;
  FnThread t(loop, [](FnThread&) { throw std::runtime_error("Fehler im Thread"); });
  t.start();
  t.waitFor();
  EXPECT_TRUE(t.finished());
  EXPECT_EQ(t.fatalError(), "Fehler im Thread");
}

TEST(WorkerThreadTest, PriorityIsAppliedBeforeAndAfterStart) {
  // Lowering a nice value needs privileges; the test goes from 5 to 10.
  if (::getpriority(PRIO_PROCESS, 0) > 5) GTEST_SKIP() << "the process already runs at a lower priority";
  MainLoop loop;
  std::atomic<int> seenAtStart{-100}, seenLater{-100};
  std::atomic<bool> changed{false};
  FnThread t(loop, [&](FnThread&) {
    auto tid = static_cast<id_t>(::syscall(SYS_gettid));
    seenAtStart = ::getpriority(PRIO_PROCESS, tid);
    while (!changed) std::this_thread::yield();
    seenLater = ::getpriority(PRIO_PROCESS, tid);
  });
  t.setPriority(TThreadPriority::tpLower);
  t.start();
  while (seenAtStart == -100) std::this_thread::yield();
  t.setPriority(TThreadPriority::tpLowest);
  changed = true;
  t.waitFor();
  EXPECT_EQ(seenAtStart, 5);
  EXPECT_EQ(seenLater, 10);
  EXPECT_EQ(t.priority(), TThreadPriority::tpLowest);
}

// The main thread stops a worker that is blocked waiting for the main thread:
// waitFor serves the request, so neither waits for the other forever.
TEST(WorkerThreadTest, StoppingAWorkerBlockedInSynchronizeDoesNotDeadlock) {
  MainLoop loop;
  std::atomic<int> served{0};
  FnThread t(loop, [&](FnThread& self) {
    while (!self.terminated()) self.synchronize([&] { ++served; });
  });
  t.start();
  while (loop.pending() == 0) std::this_thread::yield();  // blocked in synchronize now
  t.terminate();
  EXPECT_TRUE(t.waitFor());
  EXPECT_GE(served, 1);
  EXPECT_EQ(loop.pending(), 0u);
}

// After terminate() returns, the worker queues nothing more, even though it
// keeps trying until it notices the request.
TEST(WorkerThreadTest, NoMessageIsQueuedAfterTerminateReturns) {
  MainLoop loop;
  std::atomic<int> accepted{0}, refused{0};
  MessageTarget target = loop.registerTarget([](PostedMessage&) {});
  std::atomic<bool> sawStop{false};
  FnThread t(loop, [&](FnThread& self) {
    for (;;) {
      if (self.postMessage(target, WM_APP, 0, 0)) {
        ++accepted;
      } else {
        ++refused;
        // Keep trying a while longer, as a body that checks its flag only
        // between items would.
        if (refused > 100) break;
      }
    }
    sawStop = true;
  });
  t.start();
  while (accepted < 50) std::this_thread::yield();
  t.terminate();
  std::size_t queuedAtStop = loop.pending();
  t.waitFor();
  EXPECT_TRUE(sawStop);
  EXPECT_EQ(loop.pending(), queuedAtStop);
  EXPECT_EQ(static_cast<std::size_t>(accepted.load()), queuedAtStop);
}

TEST(WorkerThreadTest, WaitForOnTheWorkerItselfReturnsFalse) {
  MainLoop loop;
  std::atomic<int> result{-1};
  FnThread t(loop, [&](FnThread& self) { result = self.waitFor() ? 1 : 0; });
  t.start();
  t.waitFor();
  EXPECT_EQ(result, 0);
}

// Destroying a running worker stops and joins it, also while it waits on the
// main loop.
TEST(WorkerThreadTest, DestructorStopsARunningWorker) {
  MainLoop loop;
  std::atomic<int> served{0};
  {
    FnThread t(loop, [&](FnThread& self) {
      while (!self.terminated()) self.synchronize([&] { ++served; });
    });
    t.start();
    while (loop.pending() == 0) std::this_thread::yield();
  }
  EXPECT_GE(served, 1);
  EXPECT_EQ(loop.pending(), 0u);
}

}  // namespace
}  // namespace catalog::sys
