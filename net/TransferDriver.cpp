#include "net/TransferDriver.h"

#include <curl/curl.h>

#include <map>

#include "net/Downloader.h"
#include "platform/RunLoop.h"

namespace net {

namespace {
constexpr double kTickSeconds = 0.005;
}

struct TransferDriver::Impl {
  CURLM* multi = nullptr;
  CURLSH* share = nullptr;
  std::map<CURL*, std::shared_ptr<Downloader>> running;
  platform::RunLoop::TimerId timer = 0;
};

TransferDriver& TransferDriver::shared() {
  static TransferDriver driver;
  return driver;
}

TransferDriver::TransferDriver() : impl_(std::make_unique<Impl>()) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  impl_->multi = curl_multi_init();
  impl_->share = curl_share_init();
  curl_share_setopt(impl_->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
  curl_share_setopt(impl_->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
}

TransferDriver::~TransferDriver() {
  for (auto& [easy, downloader] : impl_->running) {
    curl_multi_remove_handle(impl_->multi, easy);
    curl_easy_cleanup(easy);
  }
  curl_multi_cleanup(impl_->multi);
  curl_share_cleanup(impl_->share);
}

bool TransferDriver::add(void* easy, std::shared_ptr<Downloader> downloader) {
  auto* handle = static_cast<CURL*>(easy);
  if (curl_multi_add_handle(impl_->multi, handle) != CURLM_OK) return false;
  impl_->running[handle] = std::move(downloader);
  auto& loop = platform::RunLoop::main();
  if (impl_->timer == 0 || !loop.isScheduled(impl_->timer))
    impl_->timer = loop.scheduleRepeating(kTickSeconds, [this] { tick(); });
  return true;
}

void TransferDriver::remove(void* easy) {
  auto* handle = static_cast<CURL*>(easy);
  auto it = impl_->running.find(handle);
  if (it == impl_->running.end()) return;
  curl_multi_remove_handle(impl_->multi, handle);
  curl_easy_cleanup(handle);
  impl_->running.erase(it);  // may destroy the downloader: nothing may follow that uses it
}

size_t TransferDriver::runningCount() const { return impl_->running.size(); }

void* TransferDriver::share() const { return impl_->share; }

void TransferDriver::tick() {
  int stillRunning = 0;
  curl_multi_perform(impl_->multi, &stillRunning);
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(impl_->multi, &left)) {
    if (message->msg != CURLMSG_DONE) continue;
    CURL* easy = message->easy_handle;
    CURLcode result = message->data.result;
    auto it = impl_->running.find(easy);
    if (it == impl_->running.end()) continue;
    std::shared_ptr<Downloader> downloader = it->second;
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    std::string error = result == CURLE_OK ? std::string() : curl_easy_strerror(result);
    remove(easy);
    if (result == CURLE_OK)
      downloader->connectionDidFinishLoading(status);
    else
      downloader->connectionDidFailWithError(error);
  }
  if (impl_->running.empty() && impl_->timer != 0) {
    platform::RunLoop::main().cancel(impl_->timer);
    impl_->timer = 0;
  }
}

}  // namespace net
