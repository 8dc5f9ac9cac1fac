// Hostile requests end their own connection with a 4xx answer or a close, while the service
// keeps answering everybody else; an exception in one connection's work ends that connection
// alone.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <latch>
#include <mutex>
#include <thread>

#include "tests/server/ServiceFixture.h"

namespace {

using Clock = std::chrono::steady_clock;

// A plain connection to the service on 127.0.0.1.
class RawConnection {
 public:
  explicit RawConnection(int port) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~RawConnection() {
    if (fd_ >= 0) close(fd_);
  }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  // False when the service no longer takes what is sent (it closed or reset the connection).
  bool send(std::string_view bytes) {
    while (fd_ >= 0 && !bytes.empty()) {
      ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<size_t>(n));
    }
    return fd_ >= 0;
  }
  // What the service sends until it closes the connection or `seconds` pass.
  std::string receive(double seconds) {
    std::string received;
    auto end = Clock::now() + std::chrono::duration<double>(seconds);
    char buffer[4096];
    while (fd_ >= 0 && Clock::now() < end) {
      pollfd p{fd_, POLLIN, 0};
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
      if (poll(&p, 1, static_cast<int>(std::max<int64_t>(left, 1))) <= 0) continue;
      ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) break;  // closed or reset
      received.append(buffer, static_cast<size_t>(n));
    }
    return received;
  }

 private:
  int fd_ = -1;
};

const std::string kChunkedHead =
    "POST /system/user_target3.php HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n";

struct Attack {
  const char* name;
  std::string start;   // sent, then the connection waits while another client is served
  size_t floodBytes;   // then this many filler bytes, as fast as the service takes them
  std::string finish;  // then this, if the service still takes it
};

const Attack kAttacks[] = {
    {"TrailerFieldOf64KiB", kChunkedHead + "1\r\na\r\n0\r\nX-Big: ", 64 * 1024, "\r\n\r\n"},
    {"EndlessChunkExtension", kChunkedHead + "1;ext=", 16 << 20, "\r\na\r\n0\r\n\r\n"},
    {"EndlessTrailerField", kChunkedHead + "1\r\na\r\n0\r\nX-Long: ", 16 << 20, "\r\n\r\n"},
    {"EndlessHeaderField", "POST /system/user_target3.php HTTP/1.1\r\nX-Long: ", 16 << 20, "\r\n\r\n"},
};

struct AttackResult {
  bool tookEverything = false;
  std::string answer;
};

class HostileRequestTest : public testing::TestWithParam<Attack> {};

TEST_P(HostileRequestTest, IsRefusedWhileOthersAreAnswered) {
  const Attack& attack = GetParam();
  servertest::BackendStore backend("sqlite");
  servertest::RunningService service(backend.store(), false);
  ASSERT_GT(service.port(), 0);

  constexpr int kAttackers = 4;
  std::latch started(kAttackers);
  std::promise<void> go;
  std::shared_future<void> going = go.get_future().share();
  std::vector<AttackResult> results(kAttackers);
  std::vector<std::thread> attackers;
  for (int i = 0; i < kAttackers; ++i)
    attackers.emplace_back([&, i] {
      RawConnection c(service.port());
      bool taken = c.send(attack.start);
      started.count_down();
      going.wait();
      const std::string filler(64 * 1024, 'x');
      for (size_t sent = 0; taken && sent < attack.floodBytes; sent += filler.size())
        taken = c.send(std::string_view(filler).substr(0, std::min(filler.size(), attack.floodBytes - sent)));
      taken = taken && c.send(attack.finish);
      results[i].tookEverything = taken;
      results[i].answer = c.receive(10);
    });

  // While every attacker is in the middle of its request, another client is answered.
  started.wait();
  httplib::Client other("127.0.0.1", service.port());
  other.set_read_timeout(10, 0);
  std::string get = servertest::getPlacesBody("OTHER");
  auto during = other.Post("/system/user_target3.php", get, "application/x-www-form-urlencoded");
  ASSERT_TRUE(during);
  EXPECT_EQ(during->body, "OK");

  // And while they flood, each of its requests too.
  go.set_value();
  std::vector<double> milliseconds;
  auto attackEnd = std::async(std::launch::async, [&] {
    for (auto& t : attackers) t.join();
  });
  do {
    auto start = Clock::now();
    auto r = other.Post("/system/user_target3.php", get, "application/x-www-form-urlencoded");
    milliseconds.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->body, "OK");
  } while (attackEnd.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready);
  std::printf("[ %s ] other client during the attack: %zu requests, slowest %.1f ms\n", attack.name,
              milliseconds.size(), *std::max_element(milliseconds.begin(), milliseconds.end()));

  // Each attacker got a 4xx answer, or was cut off before it could send everything.
  for (const auto& result : results) {
    bool answered4xx = result.answer.rfind("HTTP/1.1 4", 0) == 0;
    EXPECT_TRUE(answered4xx || !result.tookEverything) << "answer: " << result.answer.substr(0, 40);
    EXPECT_EQ(result.answer.find("200 OK"), std::string::npos);
  }
  auto after = other.Post("/system/user_target3.php", get, "application/x-www-form-urlencoded");
  ASSERT_TRUE(after);
  EXPECT_EQ(after->body, "OK");
}

INSTANTIATE_TEST_SUITE_P(Attacks, HostileRequestTest, testing::ValuesIn(kAttacks),
                         [](const testing::TestParamInfo<Attack>& caseInfo) {
                           return std::string(caseInfo.param.name);
                         });

// A log sink that throws for one path makes the work of that request's connection throw on the
// service's I/O thread.
TEST(HostileRequestFailure, AnExceptionInOneConnectionEndsThatConnectionAlone) {
  servertest::BackendStore backend("sqlite");
  std::mutex mutex;
  std::vector<std::string> log;
  servertest::RunningService service(backend.store(), false, {servertest::kFiller, servertest::kMix, 11, 100}, {},
                                     [&](const std::string& line) {
                                       if (line.find("/explode") != std::string::npos)
                                         throw std::runtime_error("the log sink failed");
                                       std::lock_guard lock(mutex);
                                       log.push_back(line);
                                     });
  ASSERT_GT(service.port(), 0);
  std::string get = servertest::getPlacesBody("USER1");
  httplib::Client kept("127.0.0.1", service.port());
  kept.set_keep_alive(true);
  auto first = kept.Post("/system/user_target3.php", get, "application/x-www-form-urlencoded");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->body, "OK");

  RawConnection failing(service.port());
  ASSERT_TRUE(failing.send("POST /explode HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n\r\n"));
  EXPECT_EQ(failing.receive(5), "");  // closed without an answer

  // The kept-alive connection and a new one are still answered.
  auto again = kept.Post("/system/user_target3.php", get, "application/x-www-form-urlencoded");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->body, "OK");
  httplib::Client fresh("127.0.0.1", service.port());
  auto other = fresh.Post("/system/user_score.php", get, "application/x-www-form-urlencoded");
  ASSERT_TRUE(other);
  EXPECT_EQ(other->body, "OK");
  EXPECT_EQ(service.service().acceptedConnections(), 3u);
  std::lock_guard lock(mutex);
  EXPECT_EQ(std::count_if(log.begin(), log.end(),
                          [](const std::string& line) {
                            return line.find(
                                       " 127.0.0.1 connection closed after an internal error: the log sink "
                                       "failed") != std::string::npos;
                          }),
            1);
}

}  // namespace
