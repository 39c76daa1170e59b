/*
 * Exercises MainLoop from the thread that creates it, which acts as the main thread, while spawned
 * threads play workers. Counted payloads adjust a shared atomic when built and destroyed, so a
 * count of zero after a step shows that every payload was freed. Tests that need a worker's
 * request queued spin on pending() before dispatching, which fixes the order without sleeps.
 */
#include "catalog/sys/main_loop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace catalog::sys {
namespace {

// A payload that counts how many of its kind are alive.
struct Counted {
  // Increments alive on construction and decrements it on destruction; value tags the item for
  // order checks.
  explicit Counted(std::atomic<int>& alive, int value = 0) : alive(alive), value(value) { ++alive; }
  ~Counted() { --alive; }
  std::atomic<int>& alive;
  int value;
};

OwnedPayload counted(std::atomic<int>& alive, int value = 0) {
  return OwnedPayload(std::make_unique<Counted>(alive, value));
}

TEST(MainLoopTest, DispatchesInOrderWithParametersAndPayload) {
  MainLoop loop;
  std::atomic<int> alive{0};
  std::vector<std::string> seen;
  std::unique_ptr<Counted> kept;
  MessageTarget target = loop.registerTarget([&](PostedMessage& m) {
    seen.push_back(std::to_string(m.id) + ":" + std::to_string(m.wParam) + ":" + std::to_string(m.lParam));
    EXPECT_EQ(m.payload.get<std::string>(), nullptr);  // another type is not handed out
    if (m.payload.holds<Counted>()) kept = m.payload.take<Counted>();
  });
  // An empty queue returns false at once.
  EXPECT_FALSE(loop.dispatchOne());
  EXPECT_TRUE(loop.post(target, WM_APP + 1, 7, -1));
  EXPECT_TRUE(loop.post(target, WM_APP + 2, 0, 1, counted(alive, 42)));
  EXPECT_EQ(loop.pending(), 2u);
  EXPECT_TRUE(loop.dispatchOne());
  EXPECT_TRUE(loop.dispatchOne());
  EXPECT_FALSE(loop.dispatchOne());
  // WM_APP is 0x8000 = 32768, so ids WM_APP + 1 and WM_APP + 2 print as 32769 and 32770.
  EXPECT_EQ(seen, (std::vector<std::string>{"32769:7:-1", "32770:0:1"}));
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->value, 42);
  EXPECT_EQ(alive, 1);  // taken by the handler, so not freed by the loop
  kept.reset();
  EXPECT_EQ(alive, 0);
}

// Every way a message can fail to reach its receiver frees its payload.
TEST(MainLoopTest, UndeliveredPayloadsAreFreed) {
  // Each case disposes of two queued messages, ids WM_APP and WM_APP + 1, in a different way.
  struct Case {
    const char* name;
    std::function<void(MainLoop&, MessageTarget)> drop;  // disposes of the two queued messages
  };
  const std::vector<Case> cases = {
      {"detach", [](MainLoop& l, MessageTarget t) { l.detach(t); }},
      {"removeMessages",
       [](MainLoop& l, MessageTarget t) {
         EXPECT_EQ(l.removeMessages(t, WM_APP + 10, WM_APP + 10), 0);
         // The range is inclusive: [WM_APP, WM_APP + 1] covers both messages, while [WM_APP + 10,
         // WM_APP + 10] matches none.
         EXPECT_EQ(l.removeMessages(t, WM_APP, WM_APP + 1), 2);
       }},
      {"close", [](MainLoop& l, MessageTarget) { l.close(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::atomic<int> alive{0};
    int handled = 0;
    MainLoop loop;
    MessageTarget target = loop.registerTarget([&](PostedMessage&) { ++handled; });
    loop.post(target, WM_APP, 0, 0, counted(alive));
    loop.post(target, WM_APP + 1, 0, 0, counted(alive));
    EXPECT_EQ(alive, 2);
    c.drop(loop, target);
    EXPECT_EQ(alive, 0);
    // Draining afterwards shows that nothing reaches the handler.
    while (loop.dispatchOne()) {
    }
    EXPECT_EQ(handled, 0);
  }

  // A refused post frees its payload at once.
  std::atomic<int> alive{0};
  MainLoop loop;
  MessageTarget detached = loop.registerTarget([](PostedMessage&) {});
  loop.detach(detached);
  EXPECT_FALSE(loop.post(detached, WM_APP, 0, 0, counted(alive)));
  // Only one target was registered in this loop so far, so 999 names no receiver.
  EXPECT_FALSE(loop.post(999, WM_APP, 0, 0, counted(alive)));
  EXPECT_EQ(alive, 0);
  MessageTarget live = loop.registerTarget([](PostedMessage&) {});
  loop.close();
  EXPECT_FALSE(loop.post(live, WM_APP, 0, 0, counted(alive)));
  EXPECT_EQ(alive, 0);

  // Destroying the loop frees what is still queued.
  {
    // The destructor closes the loop, which frees the queued payload.
    MainLoop other;
    MessageTarget target = other.registerTarget([](PostedMessage&) {});
    other.post(target, WM_APP, 0, 0, counted(alive));
    EXPECT_EQ(alive, 1);
  }
  EXPECT_EQ(alive, 0);
}

TEST(MainLoopTest, DetachLeavesOtherReceiversAlone) {
  MainLoop loop;
  int a = 0, b = 0;
  MessageTarget ta = loop.registerTarget([&](PostedMessage&) { ++a; });
  MessageTarget tb = loop.registerTarget([&](PostedMessage&) { ++b; });
  EXPECT_NE(ta, tb);
  loop.post(ta, WM_APP, 0, 0);
  loop.post(tb, WM_APP, 0, 0);
  loop.detach(ta);
  while (loop.dispatchOne()) {
  }
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  // A new receiver never gets the id of a detached one.
  EXPECT_NE(loop.registerTarget([](PostedMessage&) {}), ta);
}

TEST(MainLoopTest, InvokeRunsOnTheMainThreadBeforeQueuedMessages) {
  MainLoop loop;
  std::vector<std::string> order;
  MessageTarget target = loop.registerTarget([&](PostedMessage&) { order.push_back("message"); });
  loop.post(target, WM_APP, 0, 0);
  std::thread::id ranOn;
  std::atomic<bool> returned{false};
  std::thread worker([&] {
    EXPECT_TRUE(loop.invoke([&] {
      ranOn = std::this_thread::get_id();
      order.push_back("invoke");
    }));
    returned = true;
  });
  while (loop.pending() < 2) std::this_thread::yield();
  // By now the worker's request is queued behind the earlier message, and the worker is still
  // blocked in invoke.
  EXPECT_FALSE(returned);
  // The first dispatch serves the invoke request even though it was queued second; the second
  // dispatch delivers the message.
  EXPECT_TRUE(loop.dispatchOne());
  EXPECT_TRUE(loop.dispatchOne());
  worker.join();
  EXPECT_TRUE(returned);
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  EXPECT_EQ(order, (std::vector<std::string>{"invoke", "message"}));
}

TEST(MainLoopTest, InvokeRethrowsInlineOnMainAndFailsWhenClosed) {
  MainLoop loop;
  int runs = 0;
  EXPECT_TRUE(loop.invoke([&] { ++runs; }));  // on the main thread: at once
  EXPECT_EQ(runs, 1);

  std::string caught;
  std::thread thrower([&] {
    try {
      loop.invoke([] { throw std::runtime_error("kaputt"); });
    } catch (const std::runtime_error& e) {
      caught = e.what();
    }
  });
  while (loop.pending() == 0) std::this_thread::yield();
  // Runs the throwing function here; the exception travels back and is rethrown in the thrower
  // thread.
  EXPECT_TRUE(loop.dispatchOne());
  thrower.join();
  EXPECT_EQ(caught, "kaputt");

  // A request waiting when the loop closes is released without running.
  std::atomic<int> result{-1};
  std::thread waiting([&] { result = loop.invoke([&] { ++runs; }) ? 1 : 0; });
  while (loop.pending() == 0) std::this_thread::yield();
  // close releases the waiting request without running fn, so that invoke returns false.
  loop.close();
  waiting.join();
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(loop.invoke([&] { ++runs; }));  // the main thread still runs it inline
  std::thread late([&] { result = loop.invoke([&] { ++runs; }) ? 1 : 0; });
  late.join();
  EXPECT_EQ(result, 0);
  // runs counts the first inline call and the inline call after close; the thrower, the released
  // request and the late request add nothing.
  EXPECT_EQ(runs, 2);
}

TEST(MainLoopTest, YieldMessagesHandlesAtMostNPlusOne) {
  MainLoop loop;
  int handled = 0;
  MessageTarget target = loop.registerTarget([&](PostedMessage&) { ++handled; });
  for (int i = 0; i < 40; ++i) loop.post(target, WM_APP, 0, 0);
  // With 40 queued, n = 30 makes 31 calls and handles 31; n = -1 makes no call.
  YieldMessages(loop, 30);
  EXPECT_EQ(handled, 31);
  YieldMessages(loop, -1);
  EXPECT_EQ(handled, 31);
  YieldMessages(loop, 30);  // only 9 left: returns without waiting
  EXPECT_EQ(handled, 40);
  EXPECT_FALSE(YieldMessage(loop));
}

TEST(MainLoopTest, WakeupRunsForEveryEnqueue) {
  MainLoop loop;
  std::atomic<int> wakes{0};
  loop.setWakeup([&] { ++wakes; });
  MessageTarget target = loop.registerTarget([](PostedMessage&) {});
  loop.post(target, WM_APP, 0, 0);
  loop.post(999, WM_APP, 0, 0);  // refused: no wake-up
  std::thread worker([&] { loop.invoke([] {}); });
  while (loop.pending() < 2) std::this_thread::yield();
  while (loop.dispatchOne()) {
  }
  worker.join();
  // One accepted post and one invoke request each woke once.
  EXPECT_EQ(wakes, 2);
  loop.setWakeup(nullptr);
  // Once the wake-up is cleared, posting calls nothing.
  loop.post(target, WM_APP, 0, 0);
  EXPECT_EQ(wakes, 2);
}

// Several producers post and invoke while the main thread drains the queue
// from its wake-up signal; every payload arrives exactly once, in order per
// producer, and nothing leaks.
TEST(MainLoopTest, StressWithConcurrentConsumer) {
  constexpr int kProducers = 4;
  constexpr int kPerProducer = 2000;
  MainLoop loop;
  std::atomic<int> alive{0};
  std::atomic<int> wakes{0};
  loop.setWakeup([&] { ++wakes; });
  std::vector<int> next(kProducers, 0);
  // These are touched only by the handler and by invoked functions, which run on this thread, so
  // they need no atomics.
  int received = 0, invoked = 0;
  bool inOrder = true;
  MessageTarget target = loop.registerTarget([&](PostedMessage& m) {
    auto item = m.payload.take<Counted>();
    // ASSERT_TRUE returns from the handler only, not from the test.
    ASSERT_TRUE(item);
    // wParam carries the producer index, so next[producer] checks the order per producer.
    int producer = static_cast<int>(m.wParam);
    inOrder = inOrder && item->value == next[producer];
    next[producer] = item->value + 1;
    ++received;
  });
  std::vector<std::thread> producers;
  for (int p = 0; p < kProducers; ++p) {
    producers.emplace_back([&, p] {
      for (int i = 0; i < kPerProducer; ++i) {
        loop.post(target, WM_APP, static_cast<uintptr_t>(p), 0, counted(alive, i));
        // i = 0, 100, ..., 1900 gives 20 invokes per producer, 80 in all, which matches kProducers
        // * kPerProducer / 100.
        if (i % 100 == 0) loop.invoke([&] { ++invoked; });
      }
    });
  }
  // Invoke requests block their producers, so dispatching must go on until every message and
  // invoke has arrived before the joins.
  while (received < kProducers * kPerProducer || invoked < kProducers * kPerProducer / 100) {
    if (!loop.dispatchOne()) std::this_thread::yield();
  }
  for (auto& t : producers) t.join();
  EXPECT_FALSE(loop.dispatchOne());
  EXPECT_TRUE(inOrder);
  EXPECT_EQ(alive, 0);
  // 8000 accepted posts plus 80 invoke requests give 8080 wake-ups.
  EXPECT_EQ(wakes, kProducers * kPerProducer + invoked);
}

}  // namespace
}  // namespace catalog::sys
