#include "ui/kiosk/drawing_file_writer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "catalog/base/catalog_test_util.h"

namespace ui {
namespace {

using catalog::testing::readFileBytes;
using catalog::testing::TempFolder;
using namespace std::chrono_literals;

// A disk that keeps the texts written to it, holds a write while it is
// closed, and fails the texts it is told to fail.
struct FakeDisk {
  std::mutex mutex;
  std::condition_variable changed;
  bool open = true;
  int started = 0;
  std::vector<std::string> written;
  std::string failing;

  DrawingFileWriter::WriteFunction function() {
    return [this](const DrawingFileSnapshot& snapshot) {
      std::unique_lock lock(mutex);
      ++started;
      changed.notify_all();
      changed.wait_for(lock, 10s, [this] { return open; });
      const std::string text = snapshot.text.value_or("(removed)");
      written.push_back(text);
      changed.notify_all();
      if (text == failing) return DrawingFileWriter::Result{false, "disk full"};
      return DrawingFileWriter::Result{};
    };
  }
  void setOpen(bool on) {
    std::lock_guard lock(mutex);
    open = on;
    changed.notify_all();
  }
  bool waitForStarted(int n) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, 10s, [&] { return started >= n; });
  }
  bool waitForWritten(std::size_t n) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, 10s, [&] { return written.size() >= n; });
  }
};

DrawingFileSnapshot snapshotOf(const std::string& text) { return {"/folder/", "/folder/file.xml", text}; }

// One write at a time, in the order handed over; a snapshot still waiting
// when a newer one comes is dropped for it, so the disk ends with the
// newest, whatever the timing.
TEST(DrawingFileWriterTest, WritesInOrderAndTheNewestSnapshotLast) {
  FakeDisk disk;
  DrawingFileWriter writer(disk.function());
  disk.setOpen(false);
  writer.submit(snapshotOf("1 stroke"));
  ASSERT_TRUE(disk.waitForStarted(1));
  writer.submit(snapshotOf("2 strokes"));
  writer.submit(snapshotOf("3 strokes"));
  disk.setOpen(true);
  EXPECT_TRUE(writer.flush().ok);
  EXPECT_EQ(disk.written, (std::vector<std::string>{"1 stroke", "3 strokes"}));

  // Many snapshots in a row: the last one handed over is the last written.
  for (int i = 4; i <= 200; ++i) writer.submit(snapshotOf(std::to_string(i) + " strokes"));
  EXPECT_TRUE(writer.flush().ok);
  EXPECT_EQ(disk.written.back(), "200 strokes");
  for (std::size_t i = 1; i < disk.written.size(); ++i)
    EXPECT_LT(std::stoi(disk.written[i - 1]), std::stoi(disk.written[i]));
  // A write on the calling thread goes through the same disk.
  EXPECT_TRUE(writer.writeNow(snapshotOf("now")).ok);
  EXPECT_EQ(disk.written.back(), "now");
}

// A failed write is told once, by the first look; a later snapshot that is
// written makes it good.
TEST(DrawingFileWriterTest, AFailureIsToldOnceUnlessALaterWriteMadeItGood) {
  FakeDisk disk;
  disk.failing = "bad";
  DrawingFileWriter writer(disk.function());
  EXPECT_FALSE(writer.takeFailure());
  writer.submit(snapshotOf("bad"));
  const DrawingFileWriter::Result failed = writer.flush();
  EXPECT_FALSE(failed.ok);
  EXPECT_EQ(failed.error, "disk full");
  EXPECT_TRUE(writer.flush().ok);

  writer.submit(snapshotOf("bad"));
  ASSERT_TRUE(disk.waitForWritten(2));
  std::optional<DrawingFileWriter::Result> told;
  for (int i = 0; i < 1000 && !told; ++i, std::this_thread::sleep_for(1ms)) told = writer.takeFailure();
  ASSERT_TRUE(told);
  EXPECT_EQ(told->error, "disk full");
  EXPECT_FALSE(writer.takeFailure());

  writer.submit(snapshotOf("bad"));
  writer.submit(snapshotOf("good"));
  EXPECT_TRUE(writer.flush().ok);
  EXPECT_FALSE(writer.takeFailure());
  EXPECT_EQ(disk.written.back(), "good");
}

// What was handed over is written before the writer goes.
TEST(DrawingFileWriterTest, WhatWasHandedOverIsWrittenBeforeTheWriterGoes) {
  FakeDisk disk;
  {
    DrawingFileWriter writer(disk.function());
    disk.setOpen(false);
    writer.submit(snapshotOf("first"));
    ASSERT_TRUE(disk.waitForStarted(1));
    writer.submit(snapshotOf("last"));
    disk.setOpen(true);
  }
  EXPECT_EQ(disk.written, (std::vector<std::string>{"first", "last"}));
}

// The real disk: the folder is made for a file with drawings, a file
// without drawings is removed (no failure when its folder does not even
// exist), and a folder that cannot be made is a failure that names it.
TEST(DrawingFileWriterTest, WritesCreatesTheFolderAndRemoves) {
  TempFolder tmp;
  DrawingFileWriter writer;
  const std::string folder = tmp.path("user/Quendral 2.0/");
  const std::string file = folder + "qv2UserElement_x_007.xml";
  writer.submit({folder, file, std::string("<data/>")});
  EXPECT_TRUE(writer.flush().ok);
  EXPECT_EQ(readFileBytes(file), "<data/>");
  // Nothing but the file is left in the folder (no temporary file).
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);

  writer.submit({folder, file, std::nullopt});
  EXPECT_TRUE(writer.flush().ok);
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_TRUE(DrawingFileWriter::writeFile({tmp.path("missing/"), tmp.path("missing/f.xml"), std::nullopt}).ok);

  tmp.write("blocked", "a file where a folder should be");
  const DrawingFileWriter::Result blocked =
      DrawingFileWriter::writeFile({tmp.path("blocked/sub/"), tmp.path("blocked/sub/f.xml"), std::string("x")});
  EXPECT_FALSE(blocked.ok);
  EXPECT_EQ(blocked.error, "Der Ordner " + tmp.path("blocked/sub/") + " kann nicht angelegt werden.");
}

}  // namespace
}  // namespace ui
