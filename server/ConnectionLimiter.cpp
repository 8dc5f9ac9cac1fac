#include "server/ConnectionLimiter.h"

#include <chrono>
#include <iterator>

namespace server {

ConnectionLimiter::ConnectionLimiter(size_t perAddress, size_t total, double logIntervalSeconds, Clock clock)
    : perAddress_(perAddress), total_(total), logInterval_(logIntervalSeconds), clock_(std::move(clock)) {
  if (!clock_) {
    clock_ = [] { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); };
  }
}

ConnectionLimiter::Verdict ConnectionLimiter::open(const std::string& address) {
  std::lock_guard lock(mutex_);
  if (openTotal_ >= total_) return Verdict::kTooManyInTotal;
  size_t& count = open_[address];
  if (count >= perAddress_) return Verdict::kTooManyFromAddress;
  ++count;
  ++openTotal_;
  return Verdict::kAccepted;
}

void ConnectionLimiter::release(const std::string& address) {
  std::lock_guard lock(mutex_);
  auto it = open_.find(address);
  if (it == open_.end() || it->second == 0) return;
  --openTotal_;
  if (--it->second == 0) open_.erase(it);
}

std::optional<size_t> ConnectionLimiter::refusalToLog(const std::string& address) {
  std::lock_guard lock(mutex_);
  double now = clock_();
  // Addresses not refused for a while are forgotten, so that the table stays small; an unlogged
  // count is kept for ten intervals at most.
  if (now - lastSweep_ > logInterval_) {
    for (auto it = refusals_.begin(); it != refusals_.end();) {
      double age = now - it->second.lastLogged;
      bool forget = (age >= logInterval_ && it->second.unlogged == 0) || age >= 10 * logInterval_;
      it = forget ? refusals_.erase(it) : std::next(it);
    }
    lastSweep_ = now;
  }
  auto [it, fresh] = refusals_.try_emplace(address);
  Refusals& r = it->second;
  ++r.unlogged;
  if (!fresh && now - r.lastLogged < logInterval_) return std::nullopt;
  r.lastLogged = now;
  size_t count = r.unlogged;
  r.unlogged = 0;
  return count;
}

size_t ConnectionLimiter::openCount() {
  std::lock_guard lock(mutex_);
  return openTotal_;
}

size_t ConnectionLimiter::openCount(const std::string& address) {
  std::lock_guard lock(mutex_);
  auto it = open_.find(address);
  return it == open_.end() ? 0 : it->second;
}

std::string refusalLogText(ConnectionLimiter::Verdict verdict, const std::string& address, size_t refusals,
                           size_t perAddress, size_t total) {
  std::string why = verdict == ConnectionLimiter::Verdict::kTooManyFromAddress
                        ? "more than " + std::to_string(perAddress) + " connections from this address"
                        : "more than " + std::to_string(total) + " connections in total";
  return address + " connection refused: " + why + " (" + std::to_string(refusals) +
         (refusals == 1 ? " refusal" : " refusals") + " since the last line)";
}

}  // namespace server
