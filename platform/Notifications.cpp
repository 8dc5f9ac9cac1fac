#include "platform/Notifications.h"

#include <algorithm>

#include "platform/RunLoop.h"

namespace platform {

NotificationCenter& NotificationCenter::defaultCenter() {
  static NotificationCenter center;
  return center;
}

void NotificationCenter::addObserver(const void* owner, const std::string& name, Callback callback) {
  std::lock_guard lock(mutex_);
  entries_.push_back(Entry{owner, name, std::move(callback), nextId_++});
}

void NotificationCenter::removeObserver(const void* owner) {
  std::lock_guard lock(mutex_);
  std::erase_if(entries_, [&](const Entry& e) { return e.owner == owner; });
}

void NotificationCenter::removeObserver(const void* owner, const std::string& name) {
  std::lock_guard lock(mutex_);
  std::erase_if(entries_, [&](const Entry& e) { return e.owner == owner && e.name == name; });
}

void NotificationCenter::post(const std::string& name, std::map<std::string, std::string> userInfo) {
  Notification n{name, std::move(userInfo)};
  RunLoop::main().post([this, n] { postNow(n); });
}

void NotificationCenter::postNow(const Notification& notification) {
  std::vector<std::pair<uint64_t, Callback>> targets;
  {
    std::lock_guard lock(mutex_);
    for (const auto& e : entries_)
      if (e.name == notification.name) targets.emplace_back(e.id, e.callback);
  }
  for (auto& target : targets) {
    const auto id = target.first;
    bool stillRegistered;
    {
      std::lock_guard lock(mutex_);
      stillRegistered = std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.id == id; });
    }
    if (stillRegistered) target.second(notification);
  }
}

}  // namespace platform
