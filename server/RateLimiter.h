#pragma once
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

namespace server {

// Token buckets per client address: `perSecond` tokens a second up to `burst`. A rate of 0
// turns the limit off. Thread-safe; idle buckets are dropped now and then.
class RateLimiter {
 public:
  using Clock = std::function<double()>;  // seconds
  RateLimiter(double perSecond, double burst, Clock clock = {});
  bool allow(const std::string& client);
  size_t trackedClients();

 private:
  struct Bucket {
    double tokens;
    double last;
  };
  double perSecond_, burst_;
  Clock clock_;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
  double lastSweep_ = 0;
};

}  // namespace server
