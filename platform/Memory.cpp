#include "platform/Memory.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <thread>

#include "platform/Paths.h"

namespace platform {

std::optional<uint64_t> processResidentBytes() {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return std::nullopt;
  unsigned long size = 0, resident = 0;
  int n = std::fscanf(f, "%lu %lu", &size, &resident);
  std::fclose(f);
  if (n != 2) return std::nullopt;
  return static_cast<uint64_t>(resident) * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
}

std::optional<uint64_t> processPeakResidentBytes() {
  rusage usage{};
  if (getrusage(RUSAGE_SELF, &usage) != 0) return std::nullopt;
  return static_cast<uint64_t>(usage.ru_maxrss) * 1024u;
}

uint64_t physicalMemoryBytes() {
  long pages = sysconf(_SC_PHYS_PAGES);
  long pageSize = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return 0;
  return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
}

int processorCount() {
  long n = sysconf(_SC_NPROCESSORS_ONLN);
  if (n > 0) return static_cast<int>(n);
  unsigned h = std::thread::hardware_concurrency();
  return h > 0 ? static_cast<int>(h) : 1;
}

bool MemoryPressureMonitor::parsePressure(const std::string& text, double thresholdPercent) {
  // "some avg10=0.00 avg60=0.00 avg300=0.00 total=0"
  auto pos = text.find("some");
  if (pos == std::string::npos) return false;
  auto avg = text.find("avg10=", pos);
  if (avg == std::string::npos) return false;
  return std::atof(text.c_str() + avg + 6) > thresholdPercent;
}

bool MemoryPressureMonitor::parseMeminfo(const std::string& text, double availablePercent) {
  auto field = [&](const char* name) -> double {
    auto pos = text.find(name);
    if (pos == std::string::npos) return -1;
    return std::atof(text.c_str() + pos + std::strlen(name));
  };
  double total = field("MemTotal:");
  double available = field("MemAvailable:");
  if (total <= 0 || available < 0) return false;
  return available / total * 100.0 < availablePercent;
}

bool MemoryPressureMonitor::systemUnderPressure() {
  if (auto psi = readFile("/proc/pressure/memory"); psi && !psi->empty()) return parsePressure(*psi);
  if (auto meminfo = readFile("/proc/meminfo")) return parseMeminfo(*meminfo);
  return false;
}

MemoryPressureMonitor::MemoryPressureMonitor(Source source, double interval)
    : source_(std::move(source)), interval_(interval) {}

MemoryPressureMonitor::~MemoryPressureMonitor() { stop(); }

void MemoryPressureMonitor::start(RunLoop& loop) {
  stop();
  loop_ = &loop;
  timer_ = loop.scheduleRepeating(interval_, [this] { poll(); });
}

void MemoryPressureMonitor::stop() {
  if (loop_ && timer_) loop_->cancel(timer_);
  timer_ = 0;
  loop_ = nullptr;
}

void MemoryPressureMonitor::poll() {
  underPressure_ = source_ && source_();
  if (underPressure_ && handler_) handler_();
}

}  // namespace platform
