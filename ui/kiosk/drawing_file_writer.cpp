/*
 * Writes page drawing snapshots on one background thread. submit() stores the newest snapshot in a
 * single waiting slot, and run() takes it out under the mutex, writes it with the mutex released
 * and keeps the result in last_, which flush() and takeFailure() hand out and reset. The waiting
 * slot and writing_ together tell flush() when the thread is idle. The write function is copied
 * under the lock before each write, so setWriteFunction() takes effect from the next write on.
 */
#include "ui/kiosk/drawing_file_writer.h"

#include <utility>

#include "catalog/sys/paths.h"
#include "ui/kiosk/user_page_attached_elements.h"

namespace ui {

DrawingFileWriter::Result DrawingFileWriter::writeFile(const DrawingFileSnapshot& snapshot) {
  // A removal (no text) never creates the folder; only a file that gets bytes needs it.
  if (snapshot.text && !catalog::sys::forceDirectories(snapshot.folder))
    return {false, "Der Ordner " + snapshot.folder + " kann nicht angelegt werden."};
  if (!catalog::sys::directoryExists(snapshot.folder)) return {};  // nothing to remove
  const TUserPageAttachedElements::WriteResult result =
      TUserPageAttachedElements::replaceFile(snapshot.path, snapshot.text);
  return {result.ok, result.error};
}

// thread_ is declared last, so the mutex, the condition variables and write_ are all constructed
// before run() starts using them.
DrawingFileWriter::DrawingFileWriter(WriteFunction write) : write_(std::move(write)), thread_([this] { run(); }) {}

DrawingFileWriter::~DrawingFileWriter() {
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
  }
  work_.notify_one();
  thread_.join();
}

void DrawingFileWriter::submit(DrawingFileSnapshot snapshot) {
  {
    std::lock_guard lock(mutex_);
    // A snapshot that run() has not taken yet is overwritten here, so only the newest one waiting
    // is ever written.
    waiting_ = std::move(snapshot);
  }
  work_.notify_one();
}

DrawingFileWriter::Result DrawingFileWriter::writeNow(const DrawingFileSnapshot& snapshot) {
  WriteFunction write;
  {
    std::lock_guard lock(mutex_);
    write = write_;
  }
  return write(snapshot);
}

void DrawingFileWriter::setWriteFunction(WriteFunction write) {
  std::lock_guard lock(mutex_);
  write_ = std::move(write);
}

DrawingFileWriter::Result DrawingFileWriter::flush() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return !waiting_ && !writing_; });
  return std::exchange(last_, Result{});
}

std::optional<DrawingFileWriter::Result> DrawingFileWriter::takeFailure() {
  std::lock_guard lock(mutex_);
  if (last_.ok) return std::nullopt;
  return std::exchange(last_, Result{});
}

void DrawingFileWriter::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    work_.wait(lock, [this] { return waiting_ || ending_; });
    // What was handed over is written before the thread ends.
    if (!waiting_) return;
    const DrawingFileSnapshot snapshot = std::move(*waiting_);
    waiting_.reset();
    writing_ = true;
    const WriteFunction write = write_;
    // The lock is released during the write so that submit() can replace the waiting snapshot
    // meanwhile.
    lock.unlock();
    Result result = write(snapshot);
    lock.lock();
    writing_ = false;
    last_ = std::move(result);
    // flush() is woken only when nothing new arrived during the write; otherwise the loop writes
    // that snapshot first.
    if (!waiting_) idle_.notify_all();
  }
}

}  // namespace ui
