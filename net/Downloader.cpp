#include "net/Downloader.h"

#include <curl/curl.h>

#include <algorithm>

#include "net/FormEncoding.h"
#include "net/Reachability.h"
#include "net/TransferDriver.h"
#include "platform/Log.h"
#include "platform/Notifications.h"

namespace net {

namespace {

// Fewer bytes than offered (none) stop the transfer with a write error.
size_t receive(char* bytes, size_t size, size_t count, void* user) {
  return static_cast<Downloader*>(user)->connectionDidReceiveData(bytes, size * count) ? size * count : 0;
}

}  // namespace

std::shared_ptr<Downloader> Downloader::initWithFailureNotification(const std::string& failure,
                                                                    const std::string& success) {
  std::shared_ptr<Downloader> downloader(new Downloader());
  downloader->failureNotification = failure;
  downloader->successNotification = success;
  return downloader;
}

// A running downloader is owned by the transfer driver, so it is only destroyed once its
// transfer has been removed.
Downloader::~Downloader() = default;

void Downloader::startDownload(const std::string& address, const std::string& parameters) {
  if (connection_) return;
  url = escapeUrl(address);
  answerTooLong_ = false;
  downloadData.clear();
  downloadResponse.clear();
  CURL* easy = curl_easy_init();
  auto& driver = TransferDriver::shared();  // initialises libcurl before the first handle
  if (!easy) {
    connectionDidFailWithError("cannot create a transfer");
    return;
  }
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_POST, 1L);
  curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(parameters.size()));
  curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, parameters.c_str());
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &receive);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  // The connection stays in the transfer driver's cache for the next request to the service
  // (no new TLS handshake while the service keeps it open); TLS sessions are shared there too.
  curl_easy_setopt(easy, CURLOPT_SHARE, driver.share());
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https,http");
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, std::min(timeoutSeconds, 15L));
  curl_easy_setopt(easy, CURLOPT_TIMEOUT, timeoutSeconds);
  if (!caFile.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, caFile.c_str());
  connection_ = easy;
  if (!driver.add(easy, shared_from_this())) {
    curl_easy_cleanup(easy);
    connection_ = nullptr;
    connectionDidFailWithError("cannot start the transfer");
  }
}

void Downloader::cancelDownload() {
  if (connection_) {
    void* easy = connection_;
    connection_ = nullptr;
    auto keepAlive = shared_from_this();
    TransferDriver::shared().remove(easy);
  }
  downloadData.clear();
  platform::NotificationCenter::defaultCenter().post(failureNotification);
}

bool Downloader::checkNetworkConnection() { return net::checkNetworkConnection(); }

size_t Downloader::runningCount() { return TransferDriver::shared().runningCount(); }

bool Downloader::connectionDidReceiveData(const char* bytes, size_t length) {
  if (length > maxAnswerBytes_ - std::min(downloadData.size(), maxAnswerBytes_)) {
    answerTooLong_ = true;
    downloadData.clear();
    downloadData.shrink_to_fit();
    return false;
  }
  downloadData.append(bytes, length);
  return true;
}

void Downloader::connectionDidFailWithError(const std::string& error) {
  connection_ = nullptr;
  downloadData.clear();
  if (answerTooLong_) {
    const std::string reason =
        "the answer of " + url + " is longer than " + std::to_string(maxAnswerBytes_) + " bytes: refused";
    platform::log("%s", reason.c_str());
    platform::NotificationCenter::defaultCenter().post(failureNotification, {{"error", reason}});
    return;
  }
  platform::log("request to %s failed: %s", url.c_str(), error.c_str());
  platform::NotificationCenter::defaultCenter().post(failureNotification);
}

void Downloader::connectionDidFinishLoading(long httpStatus) {
  connection_ = nullptr;
  if (httpStatus < 200 || httpStatus > 299) {
    connectionDidFailWithError("HTTP status " + std::to_string(httpStatus));
    return;
  }
  downloadResponse["data"] = downloadData;
  platform::NotificationCenter::defaultCenter().post(successNotification, downloadResponse);
}

}  // namespace net
