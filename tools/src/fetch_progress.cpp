#include "fetch_progress.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace pd {

namespace {

std::string duration(double seconds) {
  const long s = std::max(1L, std::lround(seconds));
  char text[48];
  if (s < 60)
    std::snprintf(text, sizeof text, "%ld s", s);
  else if (s < 3600)
    std::snprintf(text, sizeof text, "%ld min %ld s", s / 60, s % 60);
  else
    std::snprintf(text, sizeof text, "%ld h %ld min", s / 3600, s / 60 % 60);
  return text;
}

}  // namespace

FetchProgress::FetchProgress(std::function<void(const std::string&)> draw, std::function<void(const std::string&)> say)
    : draw_(std::move(draw)), say_(std::move(say)) {}

std::string FetchProgress::line(std::int64_t done, std::int64_t total, int filesDone, int files, double seconds) {
  char text[160];
  std::snprintf(text, sizeof text, "[fetch] %.1f of %.1f MB, %d of %d files", static_cast<double>(done) / 1e6,
                static_cast<double>(std::max(done, total)) / 1e6, filesDone, files);
  std::string out = text;
  // The time left at the mean rate so far, once there is a rate to speak of.
  if (done > 0 && done < total && seconds >= 1)
    out += ", about " + duration(static_cast<double>(total - done) * seconds / static_cast<double>(done)) + " left";
  return out;
}

void FetchProgress::expect(std::int64_t bytes, int files) {
  std::lock_guard<std::mutex> lock(mutex_);
  total_ += std::max<std::int64_t>(0, bytes);
  files_ += files;
  drawLocked(false);
}

void FetchProgress::advance(std::int64_t bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  done_ += bytes;
  drawLocked(false);
}

void FetchProgress::fileDone() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++filesDone_;
  drawLocked(false);
}

void FetchProgress::message(const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (say_) say_(text);
  drawLocked(true);
}

void FetchProgress::finish() {
  std::lock_guard<std::mutex> lock(mutex_);
  drawLocked(true);
}

void FetchProgress::drawLocked(bool force) {
  if (!draw_) return;
  const Clock::time_point now = Clock::now();
  if (!force && now - lastDraw_ < std::chrono::milliseconds(250)) return;
  lastDraw_ = now;
  draw_(line(done_, total_, filesDone_, files_, std::chrono::duration<double>(now - start_).count()));
}

}  // namespace pd
