#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "net/Downloader.h"
#include "tests/net/LongAnswerServer.h"
#include "tests/net/NetTestSupport.h"

namespace {

// A plain HTTP answerer on 127.0.0.1.
class LocalService {
 public:
  LocalService() {
    server_.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content("OK" + req.body + "|" + req.get_header_value("Content-Type"), "text/plain");
    });
    server_.Post("/fail", [](const httplib::Request&, httplib::Response& res) {
      res.status = 500;
      res.set_content("ERbroken", "text/plain");
    });
    server_.Post("/slow", [](const httplib::Request&, httplib::Response& res) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
      res.set_content("OKlate", "text/plain");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::yield();
  }
  ~LocalService() {
    server_.stop();
    thread_.join();
  }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
};

TEST(Downloader, PostsTheBodyAndReportsTheAnswer) {
  LocalService service;
  nettest::NotificationRecorder recorder({"ok", "failed"});
  auto d = net::Downloader::initWithFailureNotification("failed", "ok");
  d->startDownload(service.url("/echo"), "action=GET&name=a%26b");
  d.reset();  // the running transfer keeps it alive
  ASSERT_TRUE(recorder.waitFor(1));
  EXPECT_EQ(recorder.received[0].name, "ok");
  EXPECT_EQ(recorder.received[0].userInfo.at("data"), "OKaction=GET&name=a%26b|application/x-www-form-urlencoded");
}

TEST(Downloader, FailuresPostTheFailureName) {
  LocalService service;
  // A loopback port that nothing listens on: bound, then closed again.
  int closedPort = 0;
  {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    closedPort = ntohs(address.sin_port);
    ::close(fd);
  }
  nettest::NotificationRecorder recorder({"ok", "failed"});
  net::Downloader::initWithFailureNotification("failed", "ok")->startDownload(service.url("/fail"), "x=1");
  net::Downloader::initWithFailureNotification("failed", "ok")
      ->startDownload("http://127.0.0.1:" + std::to_string(closedPort) + "/echo", "x=1");
  ASSERT_TRUE(recorder.waitFor(2));
  for (const auto& n : recorder.received) {
    EXPECT_EQ(n.name, "failed");
    EXPECT_TRUE(n.userInfo.empty());
  }
}

TEST(Downloader, CancelDropsTheAnswer) {
  LocalService service;
  nettest::NotificationRecorder recorder({"ok", "failed"});
  auto d = net::Downloader::initWithFailureNotification("failed", "ok");
  d->startDownload(service.url("/slow"), "x=1");
  platform::RunLoop::main().runFor(0.1);
  d->cancelDownload();
  EXPECT_FALSE(d->isRunning());
  EXPECT_TRUE(d->downloadData.empty());
  recorder.waitFor(2, 2.5);
  ASSERT_EQ(recorder.received.size(), 1u);
  EXPECT_EQ(recorder.received[0].name, "failed");
}

// An answer of any length is read only up to the limit: the transfer stops there, the data is
// dropped and the failure says why; the service's sending stalls soon after (the socket buffers).
TEST(Downloader, AnAnswerLongerThanTheLimitIsRefusedAsItArrives) {
  constexpr size_t kLimit = 64 << 10, kLength = size_t{64} << 20;
  for (auto framing :
       {nettest::LongAnswerServer::Framing::kContentLength, nettest::LongAnswerServer::Framing::kConnectionClose}) {
    SCOPED_TRACE(static_cast<int>(framing));
    nettest::LongAnswerServer service(kLength, framing);
    nettest::NotificationRecorder recorder({"ok", "failed"});
    auto d = net::Downloader::initWithFailureNotification("failed", "ok");
    d->setMaximumAnswerBytes(kLimit);
    d->startDownload(service.baseUrl() + "system/user_score.php", "action=ADD");
    ASSERT_TRUE(recorder.waitFor(1, 20));
    ASSERT_EQ(recorder.received[0].name, "failed");
    EXPECT_EQ(recorder.received[0].userInfo.count("data"), 0u);
    EXPECT_EQ(recorder.received[0].userInfo.at("error"),
              "the answer of " + service.baseUrl() + "system/user_score.php is longer than 65536 bytes: refused");
    EXPECT_TRUE(d->downloadData.empty());
    EXPECT_LT(service.bytesSent(), kLength / 4);
    EXPECT_EQ(net::Downloader::runningCount(), 0u);
  }
}

TEST(Downloader, AnAnswerOfExactlyTheLimitIsTaken) {
  nettest::LongAnswerServer service(998, nettest::LongAnswerServer::Framing::kConnectionClose);
  nettest::NotificationRecorder recorder({"ok", "failed"});
  auto d = net::Downloader::initWithFailureNotification("failed", "ok");
  d->setMaximumAnswerBytes(1000);  // "OK" and 998 bytes
  d->startDownload(service.baseUrl(), "x=1");
  ASSERT_TRUE(recorder.waitFor(1));
  ASSERT_EQ(recorder.received[0].name, "ok");
  EXPECT_EQ(recorder.received[0].userInfo.at("data"), "OK" + std::string(998, '7'));
  // Without a limit of its own a transfer takes the default one.
  EXPECT_EQ(net::Downloader::initWithFailureNotification("a", "b")->maximumAnswerBytes(), size_t{4} << 20);
}

TEST(Downloader, ConcurrentRequestsPostTheirOwnNames) {
  LocalService service;
  nettest::NotificationRecorder recorder({"a-ok", "b-ok", "a-failed", "b-failed"});
  net::Downloader::initWithFailureNotification("a-failed", "a-ok")->startDownload(service.url("/echo"), "who=a");
  net::Downloader::initWithFailureNotification("b-failed", "b-ok")->startDownload(service.url("/echo"), "who=b");
  ASSERT_TRUE(recorder.waitFor(2));
  for (const auto& n : recorder.received) {
    std::string who = n.name.substr(0, 1);
    EXPECT_EQ(n.name, who + "-ok");
    EXPECT_EQ(n.userInfo.at("data").substr(0, 7), "OKwho=" + who);
  }
  EXPECT_EQ(net::Downloader::runningCount(), 0u);
}

}  // namespace
