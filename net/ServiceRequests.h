#pragma once
#include <functional>
#include <optional>
#include <string>

#include "net/ServiceSettings.h"

namespace net {

// One request to the service, ready to send.
struct ServiceRequest {
  std::string url;   // host + path, after the localization look-up
  std::string body;  // form body
  std::string successNotification;
  std::string failureNotification;
  size_t maxAnswerBytes = 0;  // the longest answer taken (the settings' limit for this request)
};

// The request operations of the shared state: each builds the form body of one request with the
// user id (the settings' "USER") and the checksum and hands it to the transport (a Downloader by
// default). Nothing is sent unless isNetworkConnected is set. Field values are form-encoded, so
// "&" or "=" in a place name reach the service intact; the checksum covers the plain texts.
class ServiceRequests {
 public:
  static ServiceRequests& shared();

  using Transport = std::function<void(const ServiceRequest&)>;
  using Probe = std::function<std::optional<bool>()>;
  ServiceRequests();
  // Replaces how requests leave (tests record them); an empty function restores the Downloader.
  void setTransport(Transport transport);
  // Replaces the reachability probe (tests); an empty function restores the system's.
  void setReachabilityProbe(Probe probe);
  // Who the requests speak for and the service settings, asked at each request (the application
  // gives the settings manager's; none: no user and the default settings).
  void setAccount(std::function<ServiceAccount()> account) { account_ = std::move(account); }

  bool isNetworkConnected = false;
  // Tests reachability; stores the result in isNetworkConnected when the test could be made.
  bool checkNetworkConnection();

  std::string buildChecksum(const std::string& input) const;
  static std::string MD5Hash(const std::string& text);  // NOLINT(readability-identifier-naming)

  void downloadUserTargets();
  void addUserTarget(const std::string& feedId, const std::string& name, const std::string& description,
                     const std::string& latitude, const std::string& longitude, const std::string& altitude,
                     const std::string& position);
  void editUserTarget(const std::string& feedId, const std::string& name, const std::string& description,
                      const std::string& latitude, const std::string& longitude, const std::string& altitude,
                      const std::string& position);
  void deleteUserTarget(const std::string& feedId, const std::string& name, const std::string& description,
                        const std::string& latitude, const std::string& longitude, const std::string& altitude,
                        const std::string& position);
  void addGameScore(const std::string& feedId, const std::string& location, const std::string& score);
  void downloadGameScore();

 private:
  void placeRequest(const char* action, const std::string& feedId, const std::string& name,
                    const std::string& description, const std::string& latitude, const std::string& longitude,
                    const std::string& altitude, const std::string& position, const char* success, const char* failure);
  void send(const char* path, const std::string& body, const char* success, const char* failure,
            bool placesDownload = false);
  std::string userID() const;
  ServiceAccount account() const;

  Transport transport_;
  Probe probe_;
  std::function<ServiceAccount()> account_;
};

}  // namespace net
