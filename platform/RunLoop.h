#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>

namespace platform {

// The main thread's task queue: posted tasks, one-shot and repeating timers, and spins
// ("run the loop for 0.1 s") that let other main-thread work happen during long stages.
// post() may be called from any thread; everything else belongs to the main thread.
//
// With a manual clock (tests, headless runs) runFor() does not sleep: it advances the
// loop's own time to each due timer in turn, so long sequences of timers run instantly.
class RunLoop {
 public:
  using TimerId = uint64_t;
  using Task = std::function<void()>;

  static RunLoop& main();

  RunLoop() = default;
  RunLoop(const RunLoop&) = delete;
  RunLoop& operator=(const RunLoop&) = delete;

  void setManualClock(bool manual);
  bool manualClock() const { return manual_; }
  // Seconds on the loop's clock (monotonic, or the manual clock).
  double now() const;

  // Runs the task on the main thread at the next turn of the loop. Thread-safe.
  void post(Task task);
  // Runs the task once after `delay` seconds.
  TimerId schedule(double delay, Task task);
  // Runs the task every `interval` seconds, the first time after one interval.
  TimerId scheduleRepeating(double interval, Task task);
  void cancel(TimerId id);
  bool isScheduled(TimerId id) const;

  // Processes tasks and timers for `seconds` (the 0.1 s spins of long stages).
  void runFor(double seconds);
  // Processes what is due now, without waiting. Returns the number of tasks run.
  int runPending();
  // Runs until stop() is called.
  void run();
  void stop();
  // Timers and posted tasks still waiting.
  size_t pendingCount() const;
  // Seconds until the earliest timer other than `except` is due (0 when one is late or a task is
  // posted); nothing when no other timer waits. A window that waits for its events waits no longer.
  std::optional<double> secondsUntilNextTask(TimerId except) const;
  // Called (from the posting thread) after each post(), so that a loop asleep elsewhere, such as
  // in a window's wait for events, can be woken; none by default.
  void setWakeHook(Task hook);

 private:
  struct Timer {
    double due;
    double interval;  // 0 for a one-shot timer
    Task task;
  };
  int runDue(double until);
  bool nextDue(double& due) const;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Task> posted_;
  std::map<TimerId, Timer> timers_;
  TimerId nextId_ = 1;
  bool manual_ = false;
  double manualNow_ = 0;
  bool stopRequested_ = false;
  Task wakeHook_;
};

}  // namespace platform
