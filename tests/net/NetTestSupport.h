#pragma once
// Shared pieces of the client tests: a Manager on temporary folders with the service settings,
// a recorder of requests and one of notifications.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/ServiceRequests.h"
#include "net/ServiceSettings.h"
#include "platform/Notifications.h"
#include "platform/RunLoop.h"
#include "tests/support/TileFixture.h"

namespace nettest {

inline settings::Manager& installClientManager(const std::filesystem::path& root) {
  auto& manager = testsupport::installTestManager(root);
  manager.userID = "USER-ID-1";
  auto& s = manager.settingDictionary;
  s[net::kServiceHostKey] = "https://svc.test/";
  s[net::kChecksumFillerKey] = "12345";
  s[net::kChecksumMixKey] = "wxyz";
  return manager;
}

// Requests leave into a list instead of the network.
struct RecordedRequests {
  std::vector<net::ServiceRequest> sent;
  void attach(net::ServiceRequests& requests) {
    requests.setTransport([this](const net::ServiceRequest& r) { sent.push_back(r); });
  }
};

// Notifications of the given names, in order of delivery.
class NotificationRecorder {
 public:
  explicit NotificationRecorder(std::vector<std::string> names) {
    for (const auto& name : names)
      platform::NotificationCenter::defaultCenter().addObserver(
          this, name, [this](const platform::Notification& n) { received.push_back(n); });
  }
  ~NotificationRecorder() { platform::NotificationCenter::defaultCenter().removeObserver(this); }
  // Spins the main loop until `count` notifications have arrived or `seconds` have passed.
  bool waitFor(size_t count, double seconds = 10) {
    for (double t = 0; t < seconds && received.size() < count; t += 0.02) platform::RunLoop::main().runFor(0.02);
    return received.size() >= count;
  }
  std::vector<platform::Notification> received;
};

}  // namespace nettest
