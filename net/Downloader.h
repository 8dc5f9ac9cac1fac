#pragma once
#include <map>
#include <memory>
#include <string>

namespace net {

// One HTTPS form POST to the service. The outcome is posted as a named notification on the
// main thread: the success name with the answer under "data" when the transfer completes with
// an HTTP 2xx status, the failure name (no data) on a connection failure, a time-out, another
// HTTP status or a cancel. The running transfer keeps the object alive; callers need no
// reference. Transfers run on libcurl's multi interface, driven by a timer of the main run loop.
class Downloader : public std::enable_shared_from_this<Downloader> {
 public:
  static std::shared_ptr<Downloader> initWithFailureNotification(const std::string& failure,
                                                                 const std::string& success);
  ~Downloader();
  Downloader(const Downloader&) = delete;
  Downloader& operator=(const Downloader&) = delete;

  // POSTs the body (sent as given, content type application/x-www-form-urlencoded) to the
  // address (percent-escaped as UTF-8). Main thread.
  void startDownload(const std::string& address, const std::string& parameters);
  // Stops the transfer, drops the collected data and posts the failure notification.
  void cancelDownload();
  static bool checkNetworkConnection();

  // Certificate authorities to trust (PEM file); empty: the system's. Peer and host name are
  // always verified.
  std::string caFile;
  long timeoutSeconds = 30;

  std::string url;
  std::string downloadData;
  std::map<std::string, std::string> downloadResponse;
  std::string failureNotification;
  std::string successNotification;

  bool isRunning() const { return connection_ != nullptr; }
  // Transfers in flight in the process (tests).
  static size_t runningCount();

  // Connection events, called by the transfer driver.
  void connectionDidReceiveData(const char* bytes, size_t length);
  void connectionDidFailWithError(const std::string& error);
  void connectionDidFinishLoading(long httpStatus);

 private:
  Downloader() = default;
  void* connection_ = nullptr;  // the easy handle while running
};

}  // namespace net
