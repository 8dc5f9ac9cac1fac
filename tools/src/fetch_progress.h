// The fetch's one progress line: megabytes done of the total, files done of all, the time left at
// the rate so far. Safe to update from the worker threads; messages printed in between go above
// the line, which is then drawn again.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace pd {

class FetchProgress {
 public:
  using Clock = std::chrono::steady_clock;
  // `draw` shows the line (replacing the last one); `say` prints a message line. Either may be empty.
  FetchProgress(std::function<void(const std::string&)> draw, std::function<void(const std::string&)> say);

  void expect(std::int64_t bytes, int files);  // more to fetch
  void advance(std::int64_t bytes);            // bytes received
  void fileDone();
  void message(const std::string& text);
  // The last line, drawn whatever the time since the one before.
  void finish();

  // The line for these figures: "[fetch] 12.3 of 45.6 MB, 3 of 29 files, about 1 min 20 s left".
  static std::string line(std::int64_t done, std::int64_t total, int filesDone, int files, double seconds);

 private:
  void drawLocked(bool force);
  std::function<void(const std::string&)> draw_, say_;
  std::mutex mutex_;
  Clock::time_point start_ = Clock::now(), lastDraw_{};
  std::int64_t done_ = 0, total_ = 0;
  int filesDone_ = 0, files_ = 0;
};

}  // namespace pd
