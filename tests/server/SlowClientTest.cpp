// Slow and half-open connections from one address must not keep the service from answering
// other clients, must be closed at the deadline, and beyond the per-address limit are refused
// with one log line.
#include <arpa/inet.h>
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <mutex>

#include "tests/server/ServiceFixture.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSlowConnections = 200;
constexpr double kDeadlineSeconds = 5;

enum class Attack {
  kPartialTlsHello,   // a few bytes of the TLS handshake, then nothing
  kHalfRequestHead,   // TLS handshake done, half a request head, then nothing
  kShortRequestBody,  // the whole head, a tenth of the announced body, then nothing
};

// One attacking connection from 127.0.0.1.
class SlowConnection {
 public:
  SlowConnection(int port, Attack attack, SSL_CTX* context) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) return;
    if (attack == Attack::kPartialTlsHello) {
      const unsigned char hello[] = {0x16, 0x03, 0x01, 0x02, 0x00, 0x01};
      ok_ = send(fd_, hello, sizeof hello, 0) == sizeof hello;
      return;
    }
    // A refused connection is closed by the service before the handshake can end.
    timeval limit{1, 0};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ssl_ = SSL_new(context);
    SSL_set_fd(ssl_, fd_);
    if (SSL_connect(ssl_) != 1) return;
    std::string text = "POST /system/user_target3.php HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    if (attack == Attack::kHalfRequestHead)
      text += "Content-Ty";
    else
      text += "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 100\r\n\r\naction=GET";
    ok_ = SSL_write(ssl_, text.data(), static_cast<int>(text.size())) == static_cast<int>(text.size());
  }
  ~SlowConnection() {
    if (ssl_) SSL_free(ssl_);
    if (fd_ >= 0) close(fd_);
  }
  bool sent() const { return ok_; }
  // True when the service has closed the connection (end of stream or reset) within `seconds`.
  bool closedByService(double seconds) {
    auto end = Clock::now() + std::chrono::duration<double>(seconds);
    char buffer[512];
    while (Clock::now() < end) {
      pollfd p{fd_, POLLIN, 0};
      int left = static_cast<int>(std::chrono::duration<double, std::milli>(end - Clock::now()).count());
      if (poll(&p, 1, std::max(left, 1)) <= 0) continue;
      ssize_t n = recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) return true;
      // Otherwise data (a TLS session ticket or alert) before the end: keep waiting.
    }
    return false;
  }

 private:
  int fd_ = -1;
  SSL* ssl_ = nullptr;
  bool ok_ = false;
};

size_t collect(char* bytes, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->append(bytes, size * count);
  return size * count;
}

// A legitimate client at 127.0.0.2: a new TLS connection per request, the deadline as its time
// limit. Returns the seconds each request took, or -1 for a request without an "OK" answer.
std::vector<double> legitimateRequests(int port, int count) {
  std::vector<double> seconds;
  std::string url = "https://127.0.0.1:" + std::to_string(port) + "/system/user_target3.php";
  std::string body = servertest::getPlacesBody("USER1");
  for (int i = 0; i < count; ++i) {
    CURL* easy = curl_easy_init();
    std::string answer;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_INTERFACE, "host!127.0.0.2");
    curl_easy_setopt(easy, CURLOPT_CAINFO, servertest::TestCertificates::shared().caFile.c_str());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &collect);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &answer);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(kDeadlineSeconds * 1000));
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    auto start = Clock::now();
    CURLcode result = curl_easy_perform(easy);
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(easy);
    bool ok = result == CURLE_OK && status == 200 && answer.substr(0, 2) == "OK";
    seconds.push_back(ok ? std::chrono::duration<double>(Clock::now() - start).count() : -1);
  }
  return seconds;
}

struct SlowCase {
  const char* name;
  Attack attack;
  int perAddressLimit;
  int expectedHeld;  // connections the service keeps open until the deadline
};

class SlowClientTest : public testing::TestWithParam<SlowCase> {};

TEST_P(SlowClientTest, OtherClientsAreAnsweredAndSlowOnesClosedAtTheDeadline) {
  const SlowCase& c = GetParam();
  ASSERT_TRUE(servertest::TestCertificates::shared().ok);
  std::signal(SIGPIPE, SIG_IGN);  // handshakes the service refuses write to closed sockets
  servertest::BackendStore backend("sqlite");
  std::mutex mutex;
  std::vector<std::string> log;
  servertest::RunningService service(
      backend.store(), true, {servertest::kFiller, servertest::kMix, 11, 100},
      [&](server::ServerConfig& config) {
        config.headTimeoutSeconds = kDeadlineSeconds;
        config.bodyTimeoutSeconds = kDeadlineSeconds;
        config.maxConnectionsPerAddress = c.perAddressLimit;
        config.logRequests = false;
      },
      [&](const std::string& line) {
        std::lock_guard lock(mutex);
        log.push_back(line);
      });
  ASSERT_GT(service.port(), 0);

  SSL_CTX* context = SSL_CTX_new(TLS_client_method());
  auto opened = Clock::now();
  std::vector<std::unique_ptr<SlowConnection>> slow;
  int sent = 0;
  for (int i = 0; i < kSlowConnections; ++i) {
    slow.push_back(std::make_unique<SlowConnection>(service.port(), c.attack, context));
    sent += slow.back()->sent();
  }
  EXPECT_GE(sent, c.expectedHeld);
  // The service takes them in as fast as the machine lets it; the count is read before the first of
  // them can reach its deadline.
  const auto countBy = opened + std::chrono::duration<double>(0.8 * kDeadlineSeconds);
  while (Clock::now() < countBy && service.service().openConnections() < static_cast<size_t>(c.expectedHeld))
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  auto held = service.service().openConnections();
  EXPECT_EQ(held, static_cast<size_t>(c.expectedHeld));

  // While they hang, another client is answered, each request well within the deadline.
  auto seconds = legitimateRequests(service.port(), 40);
  double elapsed = std::chrono::duration<double>(Clock::now() - opened).count();
  EXPECT_EQ(std::count(seconds.begin(), seconds.end(), -1.0), 0) << "requests without an answer";
  std::sort(seconds.begin(), seconds.end());
  std::printf("[ %s ] %zu slow connections held, other client: median %.1f ms, slowest %.1f ms\n", c.name, held,
              1000 * seconds[seconds.size() / 2], 1000 * seconds.back());
  if (elapsed < kDeadlineSeconds) {
    EXPECT_GE(service.service().openConnections(), static_cast<size_t>(c.expectedHeld))
        << "the slow connections were dropped before their deadline";
  }

  // At the deadline the service closes every slow connection it held.
  int closed = 0;
  for (auto& connection : slow) closed += connection->closedByService(kDeadlineSeconds + 3);
  EXPECT_EQ(closed, kSlowConnections);
  for (int i = 0; i < 100 && service.service().openConnections() > 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(service.service().openConnections(), 0u);
  slow.clear();
  SSL_CTX_free(context);

  // Refusals: one line for the address, however many there were.
  std::lock_guard lock(mutex);
  size_t refusalLines = std::count_if(log.begin(), log.end(), [](const std::string& line) {
    return line.find("connection refused") != std::string::npos;
  });
  if (c.expectedHeld < kSlowConnections) {
    ASSERT_EQ(refusalLines, 1u);
    auto line = *std::find_if(log.begin(), log.end(),
                              [](const std::string& l) { return l.find("connection refused") != std::string::npos; });
    EXPECT_NE(line.find(" 127.0.0.1 connection refused: more than " + std::to_string(c.perAddressLimit) +
                        " connections from this address (1 refusal"),
              std::string::npos)
        << line;
  } else {
    EXPECT_EQ(refusalLines, 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Attacks, SlowClientTest,
    testing::Values(SlowCase{"PartialTlsHello", Attack::kPartialTlsHello, 256, kSlowConnections},
                    SlowCase{"HalfRequestHead", Attack::kHalfRequestHead, 256, kSlowConnections},
                    SlowCase{"ShortRequestBody", Attack::kShortRequestBody, 256, kSlowConnections},
                    SlowCase{"HalfRequestHeadBeyondTheAddressLimit", Attack::kHalfRequestHead, 64, 64}),
    [](const testing::TestParamInfo<SlowCase>& caseInfo) { return std::string(caseInfo.param.name); });

}  // namespace
