#include "build_log.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>

namespace pd {

namespace {
std::mutex gOut;
}

void warn(const std::string& s) {
  std::lock_guard<std::mutex> l(gOut);
  std::fprintf(stderr, "warning: %s\n", s.c_str());
}

void info(const std::string& s) {
  std::lock_guard<std::mutex> l(gOut);
  std::fprintf(stderr, "%s\n", s.c_str());
}

void stageProgress(const char* what, double fraction) {
  std::lock_guard<std::mutex> l(gOut);
  std::fprintf(stderr, "[terrain] %s (%d%%)\n", what, static_cast<int>(fraction * 100));
}

Progress::Progress(std::string stage, int total) : stage_(std::move(stage)), total_(total) { show(0); }

void Progress::step() { show(++done_); }

Progress::~Progress() {
  // What was done: all of it, unless the stage stopped on an error.
  int done = std::min(done_.load(), total_);
  std::lock_guard<std::mutex> l(gOut);
  std::fprintf(stderr, "\r[%s] %d/%d (%d%%)\n", stage_.c_str(), done, total_,
               total_ ? static_cast<int>(100.0 * done / total_) : 100);
}

void Progress::show(int done) {
  int percent = total_ ? static_cast<int>(100.0 * done / total_) : 100;
  int last = lastPercent_.load();
  if (percent == last && done != 0) return;
  if (!lastPercent_.compare_exchange_strong(last, percent)) return;
  std::lock_guard<std::mutex> l(gOut);
  std::fprintf(stderr, "\r[%s] %d/%d (%d%%)", stage_.c_str(), done, total_, percent);
  std::fflush(stderr);
}

std::string fmt(const char* format, double value) {
  char b[128];
  std::snprintf(b, sizeof b, format, value);
  return b;
}

Stats absStats(std::vector<double> d) {
  Stats s;
  s.n = d.size();
  if (d.empty()) return s;
  for (double& v : d) v = std::fabs(v);
  std::sort(d.begin(), d.end());
  s.median = d[d.size() / 2];
  s.p95 = d[std::min(d.size() - 1, d.size() * 95 / 100)];
  s.max = d.back();
  s.beyond30 = static_cast<size_t>(std::count_if(d.begin(), d.end(), [](double v) { return v > 30; }));
  return s;
}

}  // namespace pd
