#pragma once
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

// A named notification with string entries (bytes; "data" carries a raw body).
struct Notification {
  std::string name;
  std::map<std::string, std::string> userInfo;
};

// Named notifications, always delivered on the main thread: post() from any thread queues
// the delivery on RunLoop::main(); postNow() delivers at once (main thread only).
class NotificationCenter {
 public:
  using Callback = std::function<void(const Notification&)>;
  static NotificationCenter& defaultCenter();

  void addObserver(const void* owner, const std::string& name, Callback callback);
  void removeObserver(const void* owner);
  void removeObserver(const void* owner, const std::string& name);

  void post(const std::string& name, std::map<std::string, std::string> userInfo = {});
  void postNow(const Notification& notification);

 private:
  struct Entry {
    const void* owner;
    std::string name;
    Callback callback;
    uint64_t id;
  };
  std::mutex mutex_;
  std::vector<Entry> entries_;
  uint64_t nextId_ = 1;
};

}  // namespace platform
