#include "ui/platform/main_thread.h"

#include <atomic>
#include <mutex>

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>

#include "ui/platform/exception_guard.h"

namespace ui::platform {
namespace {

const QEvent::Type kDrainEvent = QEvent::Type(QEvent::registerEventType());

}  // namespace

struct QueuePump::Shared {
  std::mutex mutex;
  QueuePump* pump = nullptr;     // null once the pump is destroyed
  std::atomic<bool> pending{false};
};

QueuePump::QueuePump(QObject* parent) : QObject(parent), shared_(std::make_shared<Shared>()) {
  shared_->pump = this;
}

QueuePump::~QueuePump() {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  shared_->pump = nullptr;
}

void QueuePump::setDrain(std::function<bool()> drain) { drain_ = std::move(drain); }

void QueuePump::wake() { wakeup()(); }

std::function<void()> QueuePump::wakeup() const {
  std::weak_ptr<Shared> weak = shared_;
  return [weak] {
    std::shared_ptr<Shared> shared = weak.lock();
    if (!shared) return;
    if (shared->pending.exchange(true)) return;  // an event is already on its way
    std::lock_guard<std::mutex> lock(shared->mutex);
    if (shared->pump) QCoreApplication::postEvent(shared->pump, new QEvent(kDrainEvent));
  };
}

bool QueuePump::event(QEvent* event) {
  if (event->type() != kDrainEvent) return QObject::event(event);
  // Clear first: a wake during the drain must post a new event.
  shared_->pending.store(false);
  ++drainCount_;
  if (drain_) {
    auto drain = drain_;
    // A drain that fails is treated as finished; the next wake starts anew.
    if (guardedOr(false, drain)) wake();
  }
  return true;
}

void postToThreadOf(QObject* context, std::function<void()> fn) {
  if (!context || !fn) return;
  QMetaObject::invokeMethod(
      context, [fn = std::move(fn)] { guarded(fn); }, Qt::QueuedConnection);
}

}  // namespace ui::platform
