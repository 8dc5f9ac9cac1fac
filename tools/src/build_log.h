// The build's messages on standard error: warnings, stage lines and progress counters, safe to
// call from worker threads; and the number formats of the report.
#pragma once
#include <atomic>
#include <string>
#include <vector>

namespace pd {

void warn(const std::string& s);
void info(const std::string& s);
// "[terrain] <what> (<percent>%)", the height field's progress.
void stageProgress(const char* what, double fraction);

class Progress {
 public:
  Progress(std::string stage, int total);
  void step();
  ~Progress();

 private:
  void show(int done);
  std::string stage_;
  int total_;
  std::atomic<int> done_{0};
  std::atomic<int> lastPercent_{-1};
};

// printf of one number.
std::string fmt(const char* format, double value);

// Statistics of absolute differences.
struct Stats {
  double median = 0, p95 = 0, max = 0;
  size_t n = 0, beyond30 = 0;  // beyond30: more than 30 m
};
Stats absStats(std::vector<double> differences);

}  // namespace pd
