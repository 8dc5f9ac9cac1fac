#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/Log.h"
#include "platform/Memory.h"
#include "platform/Notifications.h"
#include "platform/RunLoop.h"

using namespace platform;

TEST(RunLoop, TimersFireInOrderOfDueTimeOnTheManualClock) {
  RunLoop loop;
  loop.setManualClock(true);
  std::vector<std::string> order;
  loop.schedule(0.2, [&] { order.push_back("start"); });
  loop.schedule(0.1, [&] { order.push_back("early"); });
  auto cancelled = loop.schedule(0.15, [&] { order.push_back("cancelled"); });
  loop.cancel(cancelled);
  int ticks = 0;
  auto repeating = loop.scheduleRepeating(0.05, [&] { ++ticks; });
  loop.runFor(0.1);
  EXPECT_EQ(order, std::vector<std::string>{"early"});
  loop.runFor(0.1);
  EXPECT_EQ(order, (std::vector<std::string>{"early", "start"}));
  EXPECT_EQ(ticks, 4);
  EXPECT_NEAR(loop.now(), 0.2, 1e-9);
  loop.cancel(repeating);
  EXPECT_EQ(loop.pendingCount(), 0u);
}

TEST(RunLoop, TasksPostedFromAnotherThreadRunOnTheLoop) {
  RunLoop loop;
  std::thread::id ranOn;
  std::thread worker([&] { loop.post([&] { ranOn = std::this_thread::get_id(); }); });
  worker.join();
  loop.runFor(0.01);
  EXPECT_EQ(ranOn, std::this_thread::get_id());
}

// What a window waiting for its events needs: how long until the loop's next task (its own tick
// aside), and a call when another thread posts one.
TEST(RunLoop, TheNextTaskOtherThanTheWindowsTickAndAWakeOnEachPost) {
  RunLoop loop;
  loop.setManualClock(true);
  const auto tick = loop.scheduleRepeating(1.0 / 60, [] {});
  EXPECT_FALSE(loop.secondsUntilNextTask(tick));  // the tick alone
  loop.schedule(0.75, [] {});
  const auto soon = loop.schedule(0.25, [] {});
  EXPECT_DOUBLE_EQ(*loop.secondsUntilNextTask(tick), 0.25);
  loop.cancel(soon);
  EXPECT_DOUBLE_EQ(*loop.secondsUntilNextTask(tick), 0.75);
  std::atomic<int> wakes{0};
  loop.setWakeHook([&] { ++wakes; });
  std::thread([&] { loop.post([] {}); }).join();
  EXPECT_EQ(wakes.load(), 1);
  EXPECT_DOUBLE_EQ(*loop.secondsUntilNextTask(tick), 0);  // a posted task: no wait
  loop.runPending();
  loop.setWakeHook(nullptr);
  loop.post([] {});
  EXPECT_EQ(wakes.load(), 1);
}

TEST(RunLoop, RealClockSpinWaitsForTimers) {
  RunLoop loop;
  bool fired = false;
  loop.schedule(0.02, [&] { fired = true; });
  loop.runFor(0.005);
  EXPECT_FALSE(fired);
  loop.runFor(0.05);
  EXPECT_TRUE(fired);
}

TEST(Notifications, DeliveredOnTheMainLoopToCurrentObserversOnly) {
  auto& center = NotificationCenter::defaultCenter();
  int owner = 0;
  std::string received;
  std::thread::id thread;
  center.addObserver(&owner, "kNotificationTestSuccess", [&](const Notification& n) {
    received = n.userInfo.at("data");
    thread = std::this_thread::get_id();
  });
  std::thread worker([&] { center.post("kNotificationTestSuccess", {{"data", "OK12"}}); });
  worker.join();
  EXPECT_TRUE(received.empty());  // not before the main loop runs
  RunLoop::main().runPending();
  EXPECT_EQ(received, "OK12");
  EXPECT_EQ(thread, std::this_thread::get_id());

  received.clear();
  center.post("kNotificationTestSuccess", {{"data", "late"}});
  center.removeObserver(&owner);
  RunLoop::main().runPending();
  EXPECT_TRUE(received.empty());
}

TEST(MemoryPressure, ReadingsAndAWarningAtEveryReadingUnderPressure) {
  EXPECT_TRUE(MemoryPressureMonitor::parsePressure("some avg10=23.50 avg60=1.00 avg300=0.10 total=1\nfull avg10=0"));
  EXPECT_FALSE(MemoryPressureMonitor::parsePressure("some avg10=0.00 avg60=0.00 avg300=0.00 total=0"));
  EXPECT_TRUE(MemoryPressureMonitor::parseMeminfo("MemTotal: 1000000 kB\nMemFree: 1 kB\nMemAvailable: 30000 kB\n"));
  EXPECT_FALSE(MemoryPressureMonitor::parseMeminfo("MemTotal: 1000000 kB\nMemAvailable: 600000 kB\n"));

  bool pressure = false;
  int warnings = 0;
  RunLoop loop;
  loop.setManualClock(true);
  MemoryPressureMonitor monitor([&] { return pressure; }, 1.0);
  monitor.setHandler([&] { ++warnings; });
  monitor.start(loop);
  loop.runFor(2.5);
  EXPECT_EQ(warnings, 0);
  pressure = true;
  loop.runFor(3);
  EXPECT_EQ(warnings, 3);  // readings at 3, 4 and 5 s: steady pressure keeps warning
  pressure = false;
  loop.runFor(1.75);  // readings at 6 and 7 s
  EXPECT_EQ(warnings, 3);
  pressure = true;
  loop.runFor(0.5);
  EXPECT_EQ(warnings, 3);  // no reading before the next interval
  loop.runFor(0.5);
  EXPECT_EQ(warnings, 4);
  monitor.stop();
  EXPECT_GT(physicalMemoryBytes(), 0u);
  EXPECT_GT(processResidentBytes().value_or(0), 0u);
}
