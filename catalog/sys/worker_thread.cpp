/*
 * Runs a subclass's Execute on its own std::thread and tells the MainLoop when it ends. start()
 * creates the thread at most once. run() records the kernel thread id and applies the stored
 * priority, then runs Execute. postMessage and terminate share fPostMutex, so the stop request is
 * strictly ordered against message posting. waitFor joins the thread, serving the loop's invoke
 * requests first when it is called on the main thread.
 */
#include "catalog/sys/worker_thread.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <exception>

namespace catalog::sys {
namespace {

// Maps each priority to a Linux nice value, where lower means more CPU time; for example tpLower
// gives 5 and tpTimeCritical gives -15.
int niceValue(TThreadPriority priority) {
  switch (priority) {
    case TThreadPriority::tpIdle: return 19;
    case TThreadPriority::tpLowest: return 10;
    case TThreadPriority::tpLower: return 5;
    case TThreadPriority::tpNormal: return 0;
    case TThreadPriority::tpHigher: return -5;
    case TThreadPriority::tpHighest: return -10;
    case TThreadPriority::tpTimeCritical: return -15;
  }
  return 0;
}

}  // namespace

WorkerThread::WorkerThread(MainLoop& loop) : fLoop(loop) {}

WorkerThread::~WorkerThread() { terminateAndWait(); }

void WorkerThread::start() {
  std::lock_guard<std::mutex> lock(fJoinMutex);
  if (fStarted) return;
  fThread = std::thread([this] { run(); });
  fStarted = true;
}

void WorkerThread::run() {
  {
    std::lock_guard<std::mutex> lock(fPriorityMutex);
    // The id is stored and the priority applied under one lock. A setPriority that ran earlier saw
    // id 0 and only stored fPriority, which is applied here.
    fThreadId.store(static_cast<uint64_t>(::syscall(SYS_gettid)));
    applyPriority();
  }
  try {
    Execute();
  } catch (const std::exception& e) {
    fFatalError = e.what();
  } catch (...) {
    fFatalError = "unknown exception";
  }
  // fFinished is set only after fFatalError is written. notifyWaiters wakes a main thread in
  // serveInvokesUntil so that it rechecks fFinished.
  fFinished.store(true);
  fLoop.notifyWaiters();
}

void WorkerThread::applyPriority() {
  uint64_t tid = fThreadId.load();
  // Id 0 means run() has not stored the id yet, so the priority is applied when the thread starts.
  if (tid == 0) return;
  // A refused change (raising needs privileges) leaves the priority as it is.
  (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(tid), niceValue(fPriority));
}

void WorkerThread::setPriority(TThreadPriority priority) {
  std::lock_guard<std::mutex> lock(fPriorityMutex);
  fPriority = priority;
  if (!fFinished.load()) applyPriority();
}

TThreadPriority WorkerThread::priority() const {
  std::lock_guard<std::mutex> lock(fPriorityMutex);
  return fPriority;
}

void WorkerThread::terminate() {
  std::lock_guard<std::mutex> lock(fPostMutex);
  fTerminated.store(true);
}

bool WorkerThread::postMessage(MessageTarget target, uint32_t id, uintptr_t wParam, intptr_t lParam,
                               OwnedPayload payload) {
  std::lock_guard<std::mutex> lock(fPostMutex);
  // The flag is read under the mutex terminate() takes, so every call that begins after
  // terminate() returns sees it and queues nothing.
  if (fTerminated.load()) return false;
  return fLoop.post(target, id, wParam, lParam, std::move(payload));
}

bool WorkerThread::waitFor() {
  uint64_t self = static_cast<uint64_t>(::syscall(SYS_gettid));
  // Joining its own thread would make std::thread::join throw, so the worker gets false instead.
  if (fThreadId.load() == self) return false;
  std::lock_guard<std::mutex> lock(fJoinMutex);
  if (!fStarted) return true;
  // The worker may be blocked in synchronize() waiting for this thread. Serving invokes until
  // fFinished lets it reach the end before join.
  if (fLoop.isMainThread()) fLoop.serveInvokesUntil([this] { return fFinished.load(); });
  if (fThread.joinable()) fThread.join();
  return true;
}

}  // namespace catalog::sys
