// The main thread's message queue: how worker threads hand results to the
// user interface and run short jobs on the main thread.
//
// A receiver (a window of the user interface) registers a handler and gets a
// MessageTarget. Any thread may post a message to a target; the message waits
// in the queue until the main thread dispatches it, one per dispatchOne call.
// A worker may also invoke a function on the main thread and block until it
// has run there.
//
// Contracts:
//  - post never blocks. A message owns its payload; a payload that is never
//    delivered (the target is unknown or detached, the message is removed,
//    the loop is closed or destroyed) is freed, never leaked.
//  - Messages to one target are dispatched in the order they were posted.
//  - Pending invoke requests are served before posted messages, so a worker
//    waiting in invoke is never held up behind a long queue of messages.
//  - dispatchOne, detach, removeMessages and close must be called on the
//    thread that created the loop (the main thread); post, invoke and the
//    queries may be called on any thread.
//  - The wake-up callback runs on the posting thread, outside the queue's
//    lock, once for every message or invoke request that enters the queue.
//    It must be thread-safe and cheap; the user interface posts an event to
//    its own event loop there and drains the queue from that event.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <typeinfo>
#include <utility>

namespace catalog::sys {

// Message numbers of the application start here; each worker defines its
// messages as WM_APP + n.
constexpr uint32_t WM_APP = 0x8000;

// Names a receiver of posted messages. 0 names none; ids are never reused.
using MessageTarget = uint64_t;

// An owned object of any type carried by a message (a new material for each
// search hit, for example). Moving it moves the ownership.
class OwnedPayload {
 public:
  OwnedPayload() = default;
  template <class T>
  explicit OwnedPayload(std::unique_ptr<T> object)
      : fObject(object.release(), [](void* p) { delete static_cast<T*>(p); }), fType(&typeid(T)) {}

  explicit operator bool() const { return fObject != nullptr; }
  // True when the payload holds an object of exactly type T.
  template <class T>
  bool holds() const {
    return fObject && *fType == typeid(T);
  }
  // Takes the object out when it is of exactly type T; null otherwise (the
  // payload then keeps it).
  template <class T>
  std::unique_ptr<T> take() {
    if (!holds<T>()) return nullptr;
    fType = nullptr;
    return std::unique_ptr<T>(static_cast<T*>(fObject.release()));
  }
  // Looks at the object without taking it; null when it is not a T.
  template <class T>
  T* get() const {
    return holds<T>() ? static_cast<T*>(fObject.get()) : nullptr;
  }

 private:
  std::unique_ptr<void, void (*)(void*)> fObject{nullptr, [](void*) {}};
  const std::type_info* fType = nullptr;
};

// One posted message.
struct PostedMessage {
  MessageTarget target = 0;
  uint32_t id = 0;
  uintptr_t wParam = 0;
  intptr_t lParam = 0;
  OwnedPayload payload;
};

class MainLoop {
 public:
  using Handler = std::function<void(PostedMessage&)>;

  // The calling thread becomes the loop's main thread.
  MainLoop();
  // Frees every queued payload. Threads that post or invoke must have ended
  // before the loop is destroyed (close() first releases their waits).
  ~MainLoop();
  MainLoop(const MainLoop&) = delete;
  MainLoop& operator=(const MainLoop&) = delete;

  // Registers a receiver; its handler runs on the main thread for each
  // message dispatched to it and may take the payload.
  MessageTarget registerTarget(Handler handler);
  // Unregisters the receiver and frees the payloads of its queued messages.
  // Later posts to it are refused. Call it before the receiver goes away.
  void detach(MessageTarget target);

  // Queues a message. False (the payload is freed at once) when the target
  // is not registered or the loop is closed.
  bool post(MessageTarget target, uint32_t id, uintptr_t wParam, intptr_t lParam, OwnedPayload payload = {});

  // Runs fn on the main thread and returns when it has run; true then. On
  // the main thread itself fn runs at once. An exception thrown by fn is
  // rethrown here. Called on another thread, false without running fn when
  // the loop is closed, or closes before serving the request.
  bool invoke(const std::function<void()>& fn);

  // Serves one invoke request, or else dispatches one posted message to its
  // receiver. False when nothing was pending. Never waits.
  bool dispatchOne();
  // Serves invoke requests only (not posted messages); the number served.
  int serveInvokes();
  // Blocks the main thread until done() holds, serving invoke requests in
  // the meantime. done is evaluated under the loop's lock; whoever makes it
  // true must call notifyWaiters() afterwards.
  void serveInvokesUntil(const std::function<bool()>& done);
  // Wakes serveInvokesUntil so that it looks at its condition again.
  void notifyWaiters();

  // Removes the queued messages of target with ids in [firstId, lastId]
  // and frees their payloads; the number removed.
  int removeMessages(MessageTarget target, uint32_t firstId, uint32_t lastId);

  // Refuses posts and invokes from now on, frees every queued payload and
  // releases waiting invokes without running them.
  void close();
  bool closed() const;

  // The number of queued messages and invoke requests.
  std::size_t pending() const;
  bool isMainThread() const { return std::this_thread::get_id() == fMainThread; }

  // Called for each message or request that enters the queue (see above).
  void setWakeup(std::function<void()> wakeup);

 private:
  struct InvokeRequest {
    const std::function<void()>* fn = nullptr;
    bool finished = false;
    bool ran = false;
    std::exception_ptr error;
  };

  void wake();
  // Runs the front request; the lock is held on entry and on return.
  void runInvoke(std::unique_lock<std::mutex>& lock);
  void releaseInvokes();

  const std::thread::id fMainThread;
  mutable std::mutex fMutex;
  std::condition_variable fInvokeDone;     // a request was served or released
  std::condition_variable fMainWaiters;    // a request arrived, or notifyWaiters
  std::deque<PostedMessage> fMessages;
  std::deque<std::shared_ptr<InvokeRequest>> fInvokes;
  std::map<MessageTarget, std::shared_ptr<Handler>> fTargets;
  MessageTarget fNextTarget = 1;
  bool fClosed = false;
  std::shared_ptr<std::function<void()>> fWakeup;
};

// When a message or invoke request is pending, handles exactly one of them;
// otherwise returns at once. True when one was handled.
bool YieldMessage(MainLoop& loop);
// Calls YieldMessage n + 1 times (not at all for a negative n), so at most
// n + 1 items are handled; it never waits for one to arrive.
void YieldMessages(MainLoop& loop, int n);

}  // namespace catalog::sys
