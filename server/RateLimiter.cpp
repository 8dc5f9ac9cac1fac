#include "server/RateLimiter.h"

#include <algorithm>

namespace server {

RateLimiter::RateLimiter(double perSecond, double burst, Clock clock)
    : perSecond_(perSecond), burst_(std::max(burst, 1.0)), clock_(std::move(clock)) {
  if (!clock_) {
    clock_ = [] {
      using namespace std::chrono;
      return duration<double>(steady_clock::now().time_since_epoch()).count();
    };
  }
}

bool RateLimiter::allow(const std::string& client) {
  if (perSecond_ <= 0) return true;
  double now = clock_();
  std::lock_guard lock(mutex_);
  if (now - lastSweep_ > 60) {
    for (auto it = buckets_.begin(); it != buckets_.end();)
      it = (now - it->second.last) * perSecond_ > burst_ ? buckets_.erase(it) : std::next(it);
    lastSweep_ = now;
  }
  auto [it, inserted] = buckets_.try_emplace(client, Bucket{burst_, now});
  Bucket& b = it->second;
  b.tokens = std::min(burst_, b.tokens + (now - b.last) * perSecond_);
  b.last = now;
  if (b.tokens < 1) return false;
  b.tokens -= 1;
  return true;
}

size_t RateLimiter::trackedClients() {
  std::lock_guard lock(mutex_);
  return buckets_.size();
}

}  // namespace server
