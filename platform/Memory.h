#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/RunLoop.h"

namespace platform {

// Resident memory of this process in bytes (nothing when /proc cannot be read).
std::optional<uint64_t> processResidentBytes();
// Peak resident memory of this process in bytes.
std::optional<uint64_t> processPeakResidentBytes();
// Physical memory of the machine in bytes.
uint64_t physicalMemoryBytes();
// Number of processors online.
int processorCount();

// Memory pressure, the stand-in for the platform's memory warnings. A reading is taken every
// `interval` seconds on the main run loop; a warning is delivered (on the main thread) at every
// reading that finds pressure, so warnings repeat while the pressure lasts. The reading source
// can be replaced in tests.
class MemoryPressureMonitor {
 public:
  // True when the system is short of memory now.
  using Source = std::function<bool()>;
  using Handler = std::function<void()>;

  // Default source: PSI ("some avg10" of /proc/pressure/memory above 10 %) where the kernel
  // has it, else MemAvailable of /proc/meminfo below 5 % of MemTotal.
  static bool systemUnderPressure();
  static bool parsePressure(const std::string& psiText, double thresholdPercent = 10.0);
  static bool parseMeminfo(const std::string& meminfoText, double availablePercent = 5.0);

  explicit MemoryPressureMonitor(Source source = systemUnderPressure, double interval = 1.0);
  ~MemoryPressureMonitor();

  void setHandler(Handler handler) { handler_ = std::move(handler); }
  void start(RunLoop& loop = RunLoop::main());
  void stop();
  // Takes one reading now (the timer calls this).
  void poll();

 private:
  Source source_;
  double interval_;
  Handler handler_;
  RunLoop* loop_ = nullptr;
  RunLoop::TimerId timer_ = 0;
  bool underPressure_ = false;  // the last reading
};

}  // namespace platform
