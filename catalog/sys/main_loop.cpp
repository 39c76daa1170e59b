/*
 * Queues posted messages and invoke requests for the main thread under fMutex. Producers append
 * under the lock and call wake outside it. dispatchOne serves one invoke request before any
 * message, and runs handlers and invoked functions with the lock released so that they may post or
 * invoke in turn. Handlers are held by shared_ptr, so a dispatch can keep one alive while it runs.
 * Removed messages move into a local deque, so their payloads are destroyed after the lock is
 * dropped.
 */
#include "catalog/sys/main_loop.h"

namespace catalog::sys {

MainLoop::MainLoop() : fMainThread(std::this_thread::get_id()) {}

MainLoop::~MainLoop() { close(); }

// Ids come from a counter that starts at 1 and only increases, so a detached id is not handed out
// again.
MessageTarget MainLoop::registerTarget(Handler handler) {
  std::lock_guard<std::mutex> lock(fMutex);
  MessageTarget id = fNextTarget++;
  fTargets.emplace(id, std::make_shared<Handler>(std::move(handler)));
  return id;
}

void MainLoop::detach(MessageTarget target) {
  std::deque<PostedMessage> dropped;
  {
    std::lock_guard<std::mutex> lock(fMutex);
    // Erasing the target first means a post that races with this call is refused rather than
    // queued after the sweep below.
    fTargets.erase(target);
    for (auto it = fMessages.begin(); it != fMessages.end();) {
      if (it->target == target) {
        dropped.push_back(std::move(*it));
        it = fMessages.erase(it);
      } else {
        ++it;
      }
    }
  }
  // The payloads are freed here, outside the lock.
}

bool MainLoop::post(MessageTarget target, uint32_t id, uintptr_t wParam, intptr_t lParam, OwnedPayload payload) {
  {
    std::lock_guard<std::mutex> lock(fMutex);
    if (fClosed || fTargets.find(target) == fTargets.end()) {
      // Refused: the payload is freed when this function returns, after the
      // lock is released.
      return false;
    }
    fMessages.push_back(PostedMessage{target, id, wParam, lParam, std::move(payload)});
  }
  wake();
  return true;
}

bool MainLoop::invoke(const std::function<void()>& fn) {
  if (isMainThread()) {
    fn();
    return true;
  }
  // The request is shared with the queue. fn points at the caller's function, which stays valid
  // because this thread blocks until the request is finished.
  auto request = std::make_shared<InvokeRequest>();
  request->fn = &fn;
  {
    std::lock_guard<std::mutex> lock(fMutex);
    if (fClosed) return false;
    fInvokes.push_back(request);
  }
  fMainWaiters.notify_all();
  wake();
  {
    std::unique_lock<std::mutex> lock(fMutex);
    // finished is set either by runInvoke after fn has run, or by close, which leaves ran false so
    // that this returns false.
    fInvokeDone.wait(lock, [&] { return request->finished; });
  }
  if (request->error) std::rethrow_exception(request->error);
  return request->ran;
}

void MainLoop::runInvoke(std::unique_lock<std::mutex>& lock) {
  // Popping before unlocking keeps another dispatch from serving the same request. fn then runs
  // without the lock, and any exception it throws is captured and rethrown by the waiting invoke.
  std::shared_ptr<InvokeRequest> request = std::move(fInvokes.front());
  fInvokes.pop_front();
  lock.unlock();
  std::exception_ptr error;
  try {
    (*request->fn)();
  } catch (...) {
    error = std::current_exception();
  }
  lock.lock();
  request->error = error;
  request->ran = true;
  request->finished = true;
  fInvokeDone.notify_all();
}

bool MainLoop::dispatchOne() {
  if (!isMainThread()) return false;
  std::unique_lock<std::mutex> lock(fMutex);
  if (!fInvokes.empty()) {
    runInvoke(lock);
    return true;
  }
  if (fMessages.empty()) return false;
  PostedMessage message = std::move(fMessages.front());
  fMessages.pop_front();
  std::shared_ptr<Handler> handler;
  auto it = fTargets.find(message.target);
  if (it != fTargets.end()) handler = it->second;
  lock.unlock();
  // A message whose handler is empty, or whose target is no longer registered, is dropped. Its
  // payload is freed with message at scope end.
  if (handler && *handler) (*handler)(message);
  return true;
}

int MainLoop::serveInvokes() {
  if (!isMainThread()) return 0;
  int served = 0;
  std::unique_lock<std::mutex> lock(fMutex);
  while (!fInvokes.empty()) {
    runInvoke(lock);
    ++served;
  }
  return served;
}

void MainLoop::serveInvokesUntil(const std::function<bool()>& done) {
  std::unique_lock<std::mutex> lock(fMutex);
  while (!done()) {
    if (!fInvokes.empty() && isMainThread()) {
      runInvoke(lock);
      continue;
    }
    fMainWaiters.wait(lock);
  }
}

// Taking and dropping the lock orders this after any serveInvokesUntil that sits between checking
// done and waiting, so the notification is not lost.
void MainLoop::notifyWaiters() {
  { std::lock_guard<std::mutex> lock(fMutex); }
  fMainWaiters.notify_all();
}

int MainLoop::removeMessages(MessageTarget target, uint32_t firstId, uint32_t lastId) {
  std::deque<PostedMessage> dropped;
  {
    std::lock_guard<std::mutex> lock(fMutex);
    for (auto it = fMessages.begin(); it != fMessages.end();) {
      if (it->target == target && it->id >= firstId && it->id <= lastId) {
        dropped.push_back(std::move(*it));
        it = fMessages.erase(it);
      } else {
        ++it;
      }
    }
  }
  return static_cast<int>(dropped.size());
}

void MainLoop::releaseInvokes() {
  // Called with the lock held. Requests already taken by runInvoke are no longer queued and finish
  // normally; the rest finish with ran false.
  for (auto& request : fInvokes) request->finished = true;
  fInvokes.clear();
  fInvokeDone.notify_all();
}

void MainLoop::close() {
  std::deque<PostedMessage> dropped;
  {
    std::lock_guard<std::mutex> lock(fMutex);
    fClosed = true;
    dropped.swap(fMessages);
    releaseInvokes();
  }
  fMainWaiters.notify_all();
}

bool MainLoop::closed() const {
  std::lock_guard<std::mutex> lock(fMutex);
  return fClosed;
}

std::size_t MainLoop::pending() const {
  std::lock_guard<std::mutex> lock(fMutex);
  return fMessages.size() + fInvokes.size();
}

void MainLoop::setWakeup(std::function<void()> wakeup) {
  // Held through shared_ptr, so wake can copy it under the lock and call it outside; a concurrent
  // setWakeup cannot destroy it mid-call. An empty function clears it.
  auto shared = wakeup ? std::make_shared<std::function<void()>>(std::move(wakeup)) : nullptr;
  std::lock_guard<std::mutex> lock(fMutex);
  fWakeup = std::move(shared);
}

void MainLoop::wake() {
  std::shared_ptr<std::function<void()>> wakeup;
  {
    std::lock_guard<std::mutex> lock(fMutex);
    wakeup = fWakeup;
  }
  if (wakeup) (*wakeup)();
}

bool YieldMessage(MainLoop& loop) { return loop.dispatchOne(); }

void YieldMessages(MainLoop& loop, int n) {
  for (int i = 0; i <= n; ++i) YieldMessage(loop);
}

}  // namespace catalog::sys
