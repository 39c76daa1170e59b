// A background thread that reports to the main thread through a MainLoop.
//
// A subclass overrides Execute. The thread does not run until start() is
// called, after the object is fully constructed, so Execute never runs on a
// half-built object.
//
// Contracts:
//  - terminate() only asks: Execute looks at terminated() between steps of
//    its work and returns early.
//  - Messages go out through postMessage, which refuses once a stop has been
//    requested: after terminate() has returned, this thread queues no further
//    message, so the receiver sees nothing from a thread it has stopped.
//  - waitFor() called on the main thread keeps serving invoke requests of the
//    loop while it waits, so stopping a worker that is blocked in
//    synchronize() cannot deadlock.
//  - A subclass's destructor must call terminateAndWait() first: by the time
//    the base destructor runs, the subclass's members are gone. The base
//    destructor does the same as a last resort.
//  - An exception that escapes Execute ends the thread; its text is kept in
//    fatalError().
//  - The MainLoop must outlive every thread that uses it.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "catalog/sys/main_loop.h"

namespace catalog::sys {

// Scheduling priorities. On Linux they map to the thread's nice value, best
// effort: raising a priority usually needs privileges and is then ignored.
enum class TThreadPriority { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };

class WorkerThread {
 public:
  explicit WorkerThread(MainLoop& loop);
  virtual ~WorkerThread();
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  // Starts the thread; later calls do nothing. May throw std::system_error
  // when the system cannot create a thread.
  void start();
  bool started() const { return fStarted; }

  // Takes effect at once when running, else when the thread starts.
  void setPriority(TThreadPriority priority);
  TThreadPriority priority() const;

  // Asks Execute to stop at its next check; never blocks for long.
  void terminate();
  bool terminated() const { return fTerminated.load(); }
  // Execute has returned.
  bool finished() const { return fFinished.load(); }

  // Blocks until Execute has returned and the thread is joined (at once when
  // it never started). On the main thread invoke requests are served while
  // waiting. False only when called on the worker itself.
  bool waitFor();
  void terminateAndWait() {
    terminate();
    waitFor();
  }

  // The system's id of the running thread (0 before it runs).
  uint64_t threadId() const { return fThreadId.load(); }
  const std::string& fatalError() const { return fFatalError; }
  MainLoop& mainLoop() const { return fLoop; }

 protected:
  // The thread body.
  virtual void Execute() = 0;

  // Posts to the main loop unless a stop has been requested. False when the
  // message was not queued (the payload is then freed).
  bool postMessage(MessageTarget target, uint32_t id, uintptr_t wParam, intptr_t lParam, OwnedPayload payload = {});
  // Runs fn on the main thread and waits for it. False when the loop refused
  // (closed). An exception of fn is rethrown here.
  bool synchronize(const std::function<void()>& fn) { return fLoop.invoke(fn); }

 private:
  void run();
  void applyPriority();

  MainLoop& fLoop;
  std::thread fThread;
  std::atomic<bool> fStarted{false};
  std::atomic<bool> fTerminated{false};
  std::atomic<bool> fFinished{false};
  std::atomic<uint64_t> fThreadId{0};
  std::string fFatalError;  // written by the worker before fFinished is set
  std::mutex fPostMutex;    // orders terminate() against postMessage()
  mutable std::mutex fPriorityMutex;
  TThreadPriority fPriority = TThreadPriority::tpNormal;
  std::mutex fJoinMutex;
};

}  // namespace catalog::sys
