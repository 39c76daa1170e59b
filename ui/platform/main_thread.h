// Running work on the main (GUI) thread from anywhere.
//
// QueuePump connects a queue that lives outside Qt (the catalog's main-loop
// queue of posted worker messages) with Qt's event loop: the queue calls
// wake() from any thread whenever it has something; the pump then posts one
// Qt event to itself and, on the main thread, calls the drain function that
// the owner of the queue registered. Several wakes before the event is
// handled give one drain call; a wake during a drain gives another. The
// wake-up stays safe to call after the pump is gone (it does nothing then).
//
// A drain should handle a bounded batch and return whether work remains; the
// pump then drains again after Qt has handled the events that came in
// meanwhile, so a busy worker cannot starve painting and input:
//
//   loop.setWakeup(pump.wakeup());
//   pump.setDrain([&] {
//     for (int i = 0; i < 64; ++i)
//       if (!loop.dispatchOne()) return false;
//     return loop.pending() > 0;
//   });
#pragma once

#include <functional>
#include <memory>

#include <QObject>

namespace ui::platform {

class QueuePump : public QObject {
  Q_OBJECT

 public:
  explicit QueuePump(QObject* parent = nullptr);
  ~QueuePump() override;

  // The function that empties the queue (or a batch of it); runs on the
  // pump's thread and returns true when work remains.
  void setDrain(std::function<bool()> drain);

  // Asks for a drain; callable from any thread.
  void wake();

  // A callable for the queue's wake-up hook that outlives the pump safely.
  std::function<void()> wakeup() const;

  // How many drain calls ran (for diagnostics and tests).
  int drainCount() const { return drainCount_; }

 protected:
  bool event(QEvent* event) override;

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
  std::function<bool()> drain_;
  int drainCount_ = 0;
};

// Runs fn on the thread of `context` (the main thread for widgets) from its
// event loop, inside the exception guard; dropped when context is destroyed
// first. Callable from any thread.
void postToThreadOf(QObject* context, std::function<void()> fn);

}  // namespace ui::platform
