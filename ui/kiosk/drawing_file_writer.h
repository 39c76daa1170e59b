// The presentation view's per-page drawing files, written on a thread of
// their own so that the window goes on while a file is written and made
// durable (on a slow disk that takes longer than a frame).
//
// The window takes a snapshot of what the file is to become (its bytes, or
// its removal) and hands it over; one thread writes the snapshots in the
// order they came, each atomically (a temporary file, flushed, renamed over
// the old one, the folder flushed). A snapshot still waiting when a newer
// one comes is replaced by it, never the other way round, so the file always
// ends with the newest snapshot. flush() waits until every snapshot handed
// over is written; a failure is kept until flush() or takeFailure() tells it.
// writeNow() writes on the calling thread, through the same function.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace ui {

// What a page's drawing file is to become.
struct DrawingFileSnapshot {
  std::string folder;               // created when missing, for a file that is written
  std::string path;                 // the file, in the folder
  std::optional<std::string> text;  // the file's bytes; none: the file is removed
};

class DrawingFileWriter {
 public:
  struct Result {
    bool ok = true;
    std::string error;  // why the file could not be written or removed
  };

  // How a snapshot is written.
  using WriteFunction = std::function<Result(const DrawingFileSnapshot&)>;

  // Writes the snapshot: the folder is created when the file has bytes; a
  // file to be removed in a folder that does not exist is no failure.
  static Result writeFile(const DrawingFileSnapshot& snapshot);

  explicit DrawingFileWriter(WriteFunction write = &DrawingFileWriter::writeFile);
  // Writes what was handed over, then ends the thread.
  ~DrawingFileWriter();
  DrawingFileWriter(const DrawingFileWriter&) = delete;
  DrawingFileWriter& operator=(const DrawingFileWriter&) = delete;

  // Hands a snapshot over and returns at once.
  void submit(DrawingFileSnapshot snapshot);
  // Writes a snapshot on the calling thread (call flush() first to keep the
  // order).
  Result writeNow(const DrawingFileSnapshot& snapshot);
  // For tests: another way of writing (a slow or failing disk).
  void setWriteFunction(WriteFunction write);
  // Waits until every snapshot handed over is written. The result of the
  // last one written since the last look: a failure that a later snapshot
  // made good counts no more.
  Result flush();
  // The same without waiting: a failure of the last snapshot written, if
  // nobody has been told of it yet.
  std::optional<Result> takeFailure();

 private:
  void run();

  std::mutex mutex_;
  std::condition_variable work_;
  std::condition_variable idle_;
  std::optional<DrawingFileSnapshot> waiting_;
  bool writing_ = false;
  bool ending_ = false;
  Result last_;
  WriteFunction write_;
  std::thread thread_;
};

}  // namespace ui
