#include "platform/RunLoop.h"

#include <limits>

namespace platform {

RunLoop& RunLoop::main() {
  static RunLoop loop;
  return loop;
}

void RunLoop::setManualClock(bool manual) {
  std::lock_guard lock(mutex_);
  manual_ = manual;
}

double RunLoop::now() const {
  if (manual_) return manualNow_;
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void RunLoop::post(Task task) {
  Task hook;
  {
    std::lock_guard lock(mutex_);
    posted_.push_back(std::move(task));
    hook = wakeHook_;
  }
  wake_.notify_all();
  if (hook) hook();
}

void RunLoop::setWakeHook(Task hook) {
  std::lock_guard lock(mutex_);
  wakeHook_ = std::move(hook);
}

std::optional<double> RunLoop::secondsUntilNextTask(TimerId except) const {
  std::lock_guard lock(mutex_);
  if (!posted_.empty()) return 0.0;
  std::optional<double> due;
  for (const auto& [id, t] : timers_)
    if (id != except && (!due || t.due < *due)) due = t.due;
  if (!due) return std::nullopt;
  return std::max(0.0, *due - now());
}

RunLoop::TimerId RunLoop::schedule(double delay, Task task) {
  std::lock_guard lock(mutex_);
  TimerId id = nextId_++;
  timers_[id] = Timer{now() + std::max(0.0, delay), 0.0, std::move(task)};
  return id;
}

RunLoop::TimerId RunLoop::scheduleRepeating(double interval, Task task) {
  std::lock_guard lock(mutex_);
  TimerId id = nextId_++;
  double step = std::max(interval, 1e-4);
  timers_[id] = Timer{now() + step, step, std::move(task)};
  return id;
}

void RunLoop::cancel(TimerId id) {
  std::lock_guard lock(mutex_);
  timers_.erase(id);
}

bool RunLoop::isScheduled(TimerId id) const {
  std::lock_guard lock(mutex_);
  return timers_.count(id) > 0;
}

size_t RunLoop::pendingCount() const {
  std::lock_guard lock(mutex_);
  return posted_.size() + timers_.size();
}

bool RunLoop::nextDue(double& due) const {
  if (timers_.empty()) return false;
  due = std::numeric_limits<double>::max();
  for (const auto& [id, t] : timers_) due = std::min(due, t.due);
  return true;
}

// Runs posted tasks, then every timer due at or before `until` in order of due time
// (ties in order of creation).
int RunLoop::runDue(double until) {
  int count = 0;
  while (true) {
    Task task;
    {
      std::lock_guard lock(mutex_);
      if (!posted_.empty()) {
        task = std::move(posted_.front());
        posted_.pop_front();
      } else {
        auto best = timers_.end();
        for (auto it = timers_.begin(); it != timers_.end(); ++it)
          if (it->second.due <= until && (best == timers_.end() || it->second.due < best->second.due)) best = it;
        if (best == timers_.end()) break;
        if (manual_ && best->second.due > manualNow_) manualNow_ = best->second.due;
        if (best->second.interval > 0) {
          task = best->second.task;
          best->second.due += best->second.interval;
        } else {
          task = std::move(best->second.task);
          timers_.erase(best);
        }
      }
    }
    task();
    ++count;
  }
  return count;
}

int RunLoop::runPending() { return runDue(now()); }

void RunLoop::runFor(double seconds) {
  double end = now() + seconds;
  if (manual_) {
    runDue(end);
    std::lock_guard lock(mutex_);
    if (manualNow_ < end) manualNow_ = end;
    return;
  }
  while (true) {
    runDue(now());
    double current = now();
    if (current >= end) break;
    std::unique_lock lock(mutex_);
    double due = end;
    double timerDue;
    if (nextDue(timerDue)) due = std::min(due, timerDue);
    if (!posted_.empty()) continue;
    wake_.wait_for(lock, std::chrono::duration<double>(std::max(0.0, due - current)));
  }
}

void RunLoop::run() {
  {
    std::lock_guard lock(mutex_);
    stopRequested_ = false;
  }
  while (true) {
    {
      std::lock_guard lock(mutex_);
      if (stopRequested_) break;
      if (manual_ && posted_.empty() && timers_.empty()) break;
    }
    if (manual_) {
      double due;
      bool has;
      {
        std::lock_guard lock(mutex_);
        has = nextDue(due);
      }
      runDue(has && posted_.empty() ? due : now());
    } else {
      runFor(0.05);
    }
  }
}

void RunLoop::stop() {
  {
    std::lock_guard lock(mutex_);
    stopRequested_ = true;
  }
  wake_.notify_all();
}

}  // namespace platform
