#pragma once
#include <cstddef>
#include <map>
#include <memory>
#include <string>

namespace net {

// The largest answer a transfer takes unless told otherwise: the service's answers are a status and
// a few words, or a place catalogue.
inline constexpr size_t kDefaultMaxAnswerBytes = size_t{4} << 20;

// One HTTPS form POST to the service. The outcome is posted as a named notification on the
// main thread: the success name with the answer under "data" when the transfer completes with
// an HTTP 2xx status, the failure name (no data) on a connection failure, a time-out, another
// HTTP status or a cancel. An answer longer than the limit is refused as it arrives: the transfer
// stops there and the failure name carries the reason under "error". The running transfer keeps the object alive;
// callers need no reference. Transfers run on libcurl's multi interface, driven by a timer of the main run loop.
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

  // The most bytes of answer the transfer reads (the rest is refused, see above).
  void setMaximumAnswerBytes(size_t bytes) { maxAnswerBytes_ = bytes; }
  size_t maximumAnswerBytes() const { return maxAnswerBytes_; }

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

  // Connection events, called by the transfer driver. Received data beyond the limit is refused:
  // false, and the transfer is to stop.
  bool connectionDidReceiveData(const char* bytes, size_t length);
  void connectionDidFailWithError(const std::string& error);
  void connectionDidFinishLoading(long httpStatus);

 private:
  Downloader() = default;
  void* connection_ = nullptr;  // the easy handle while running
  size_t maxAnswerBytes_ = kDefaultMaxAnswerBytes;
  bool answerTooLong_ = false;
};

}  // namespace net
