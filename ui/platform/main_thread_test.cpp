#include "ui/platform/main_thread.h"

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <QTest>

#include "ui/platform/test_app.h"

namespace ui::platform {
namespace {

TEST(QueuePumpTest, WakesFromWorkerThreadsDrainOnTheMainThread) {
  testing::testApp();
  QueuePump pump;
  std::atomic<int> queued{0};
  int drained = 0;
  bool onMainThread = true;
  pump.setDrain([&] {
    onMainThread = onMainThread && QThread::currentThread() == pump.thread();
    drained += queued.exchange(0);
    return false;
  });
  const auto wake = pump.wakeup();
  std::vector<std::thread> workers;
  for (int t = 0; t < 4; ++t) {
    workers.emplace_back([&] {
      for (int i = 0; i < 250; ++i) {
        ++queued;
        wake();
      }
    });
  }
  for (auto& w : workers) w.join();
  ASSERT_TRUE(testing::waitFor("all 1000 wakes drained", 5000, [&] { return drained == 1000; })) << drained;
  EXPECT_TRUE(onMainThread);
  // Coalesced: far fewer drains than wakes, and at least one after the last.
  EXPECT_GE(pump.drainCount(), 1);
  EXPECT_LE(pump.drainCount(), 1000);
}

TEST(QueuePumpTest, AWakeDuringADrainDrainsAgainAndAWakeAfterTheEndIsHarmless) {
  testing::testApp();
  std::function<void()> wake;
  {
    QueuePump pump;
    wake = pump.wakeup();
    int drains = 0;
    pump.setDrain([&] {
      if (++drains == 1) wake();  // more work arrived while draining
      return false;
    });
    pump.wake();
    pump.wake();
    ASSERT_TRUE(testing::waitFor("the second drain", 5000, [&] { return drains >= 2; })) << drains;
    QTest::qWait(20);
    EXPECT_EQ(drains, 2);
    pump.wake();  // still pending when the pump goes away
  }
  wake();
  QTest::qWait(20);
}

TEST(QueuePumpTest, ADrainThatLeavesWorkIsCalledAgainAfterOtherEvents) {
  testing::testApp();
  QueuePump pump;
  int batches = 0;
  int remaining = 10;
  std::vector<int> seenAt;  // how many other events had run before each batch
  int otherEvents = 0;
  pump.setDrain([&] {
    ++batches;
    seenAt.push_back(otherEvents);
    remaining -= 3;
    // Something else arrives for the event loop while the queue is busy.
    postToThreadOf(&pump, [&] { ++otherEvents; });
    return remaining > 0;
  });
  pump.wake();
  ASSERT_TRUE(testing::waitFor("the last batch", 5000, [&] { return remaining <= 0; })) << remaining;
  EXPECT_EQ(batches, 4);
  EXPECT_EQ(seenAt, (std::vector<int>{0, 1, 2, 3}));
}

TEST(QueuePumpTest, PostedWorkRunsOnTheContextsThreadAndIsDroppedWithIt) {
  testing::testApp();
  QObject context;
  int ran = 0;
  std::thread worker([&] { postToThreadOf(&context, [&] { ++ran; }); });
  worker.join();
  ASSERT_TRUE(testing::waitFor("the posted work", 5000, [&] { return ran >= 1; })) << ran;

  auto* doomed = new QObject;
  postToThreadOf(doomed, [&] { ++ran; });
  delete doomed;
  QTest::qWait(20);
  EXPECT_EQ(ran, 1);
}

}  // namespace
}  // namespace ui::platform
