#pragma once
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace server {

// Open connections per client address and in total. A connection beyond either limit is
// refused; each refusal asks whether to log it, and gets a yes at most once per address and
// `logIntervalSeconds`, carrying how many refusals of that address the line stands for.
// Thread-safe.
class ConnectionLimiter {
 public:
  using Clock = std::function<double()>;  // seconds
  enum class Verdict { kAccepted, kTooManyFromAddress, kTooManyInTotal };

  ConnectionLimiter(size_t perAddress, size_t total, double logIntervalSeconds = 60, Clock clock = {});

  // Counts the connection as open when accepted; a refused one must not be released.
  Verdict open(const std::string& address);
  void release(const std::string& address);

  // For a refusal just made: the number of refusals of the address the log line reports
  // (this one and the unlogged ones before it), or nothing when the address was logged less
  // than the interval ago.
  std::optional<size_t> refusalToLog(const std::string& address);

  size_t openCount();
  size_t openCount(const std::string& address);

 private:
  struct Refusals {
    double lastLogged = 0;
    size_t unlogged = 0;
  };
  size_t perAddress_, total_;
  double logInterval_;
  Clock clock_;
  std::mutex mutex_;
  std::unordered_map<std::string, size_t> open_;
  size_t openTotal_ = 0;
  std::unordered_map<std::string, Refusals> refusals_;
  double lastSweep_ = 0;
};

// Log text of a refusal.
std::string refusalLogText(ConnectionLimiter::Verdict verdict, const std::string& address, size_t refusals,
                           size_t perAddress, size_t total);

}  // namespace server
