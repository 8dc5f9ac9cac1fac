// The HTTP front of the service: limits, unknown paths, request log.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>
#include <thread>

#include "server/HttpService.h"
#include "tests/server/ServiceFixture.h"

namespace {

using servertest::PlaceFields;

class HttpServiceTest : public testing::Test {
 protected:
  void start(const std::function<void(server::ServerConfig&)>& adjust) {
    backend_ = std::make_unique<servertest::BackendStore>("sqlite");
    service_ = std::make_unique<servertest::RunningService>(
        backend_->store(), false, server::HandlerSettings{servertest::kFiller, servertest::kMix, 11, 100}, adjust,
        [this](const std::string& line) {
          std::lock_guard lock(mutex_);
          log_.push_back(line);
        });
    ASSERT_GT(service_->port(), 0);
    client_ = std::make_unique<httplib::Client>("127.0.0.1", service_->port());
  }
  httplib::Result post(const std::string& path, const std::string& body) {
    return client_->Post(path, body, "application/x-www-form-urlencoded");
  }
  std::unique_ptr<servertest::BackendStore> backend_;
  std::unique_ptr<servertest::RunningService> service_;
  std::unique_ptr<httplib::Client> client_;
  std::mutex mutex_;
  std::vector<std::string> log_;
};

TEST_F(HttpServiceTest, RequestsBeyondTheRateAreRefused) {
  start([](server::ServerConfig& c) {
    c.rateLimitPerSecond = 0.01;
    c.rateLimitBurst = 3;
  });
  std::string body = servertest::getPlacesBody("USER1");
  for (int i = 0; i < 3; ++i) {
    auto r = post("/system/user_target3.php", body);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
  }
  auto refused = post("/system/user_score.php", body);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 429);
  EXPECT_EQ(refused->body, "ERtoo many requests, please try again later");
}

TEST_F(HttpServiceTest, OversizedBodiesAndUnknownPathsAreRefused) {
  start([](server::ServerConfig& c) { c.maxBodyBytes = 1024; });
  auto big = post("/system/user_target3.php", "action=GET&user=U&checksum=" + std::string(2000, 'a'));
  ASSERT_TRUE(big);
  EXPECT_EQ(big->status, 413);
  auto unknown = post("/system/other.php", servertest::getPlacesBody("USER1"));
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->status, 404);
  EXPECT_EQ(unknown->body, "ERnot found");
  auto get = client_->Get("/system/user_target3.php");
  ASSERT_TRUE(get);
  EXPECT_EQ(get->status, 404);
}

// Sends the parts one after the other on one plain connection, each after the answer text
// received so far has settled; returns everything the service sent until it closed.
std::string exchange(int port, const std::vector<std::string>& parts) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(port));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  timeval limit{0, 300000};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  std::string received;
  if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) {
    for (const auto& part : parts) {
      send(fd, part.data(), part.size(), MSG_NOSIGNAL);
      char buffer[4096];
      ssize_t n;
      while ((n = recv(fd, buffer, sizeof buffer, 0)) > 0) received.append(buffer, static_cast<size_t>(n));
      if (n == 0) break;
    }
  }
  close(fd);
  return received;
}

TEST_F(HttpServiceTest, RequestFramings) {
  start([](server::ServerConfig& c) { c.maxBodyBytes = 1024; });
  std::string body = servertest::getPlacesBody("USER1");
  std::string head = "POST /system/user_target3.php HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
  std::string length = "Content-Length: " + std::to_string(body.size()) + "\r\n";
  char chunkSize[16];
  std::snprintf(chunkSize, sizeof chunkSize, "%zx\r\n", body.size());
  struct Case {
    const char* name;
    std::vector<std::string> parts;
    std::vector<std::string> expected;  // in this order in the answer
  };
  const Case cases[] = {
      {"plain", {head + length + "\r\n" + body}, {"HTTP/1.1 200 OK", "\r\n\r\nOK"}},
      {"expect 100-continue",
       {head + length + "Expect: 100-continue\r\n\r\n", body},
       {"HTTP/1.1 100 Continue\r\n\r\n", "HTTP/1.1 200 OK", "\r\n\r\nOK"}},
      {"chunked",
       {head + "Transfer-Encoding: chunked\r\n\r\n" + chunkSize + body + "\r\n0\r\n\r\n"},
       {"HTTP/1.1 200 OK", "\r\n\r\nOK"}},
      {"announced body too large",
       {head + "Content-Length: 5000\r\n\r\n"},
       {"HTTP/1.1 413 ", "\r\n\r\nERrequest too large"}},
      {"malformed request line", {"GARBAGE\r\n\r\n"}, {"HTTP/1.1 400 ", "\r\n\r\nERbad request"}},
      {"chunked with a small trailer",
       {head + "Transfer-Encoding: chunked\r\n\r\n" + chunkSize + body + "\r\n0\r\nX-Sum: 1\r\n\r\n"},
       {"HTTP/1.1 200 OK", "\r\n\r\nOK"}},
      // Framings the proxy in front refuses.
      {"obsolete line folding",
       {head + "X-Note: a\r\n folded\r\n" + length + "\r\n" + body},
       {"HTTP/1.1 400 ", "\r\n\r\nERbad request"}},
      {"gzip, chunked",
       {head + "Transfer-Encoding: gzip, chunked\r\n\r\n" + chunkSize + body + "\r\n0\r\n\r\n"},
       {"HTTP/1.1 400 ", "\r\n\r\nERbad request"}},
      {"a transfer coding with a length",
       {head + "Transfer-Encoding: gzip\r\n" + length + "\r\n" + body},
       {"HTTP/1.1 400 ", "\r\n\r\nERbad request"}},
      {"chunked with a length",
       {head + "Transfer-Encoding: chunked\r\n" + length + "\r\n" + chunkSize + body + "\r\n0\r\n\r\n"},
       {"HTTP/1.1 400 ", "\r\n\r\nERbad request"}},
      {"trailer beyond the head limit",
       {head + "Transfer-Encoding: chunked\r\n\r\n" + chunkSize + body + "\r\n0\r\nX-Big: " + std::string(20000, 'v') +
        "\r\n\r\n"},
       {"HTTP/1.1 400 ", "\r\n\r\nERbad request"}},
      {"two requests on one connection",
       {"POST /system/user_score.php HTTP/1.1\r\nHost: x\r\n" + length + "\r\n" + body, head + length + "\r\n" + body},
       {"HTTP/1.1 200 OK", "\r\n\r\nOK", "HTTP/1.1 200 OK", "\r\n\r\nOK"}},
  };
  for (const auto& c : cases) {
    std::string answer = exchange(service_->port(), c.parts);
    size_t at = 0;
    for (const auto& piece : c.expected) {
      size_t found = answer.find(piece, at);
      ASSERT_NE(found, std::string::npos) << c.name << ": \"" << piece << "\" missing in\n" << answer;
      at = found + piece.size();
    }
  }
}

// A store whose writes take longer than the request deadlines.
class SlowWritingStore : public server::Store {
 public:
  SlowWritingStore(server::Store& inner, std::chrono::milliseconds delay) : inner_(inner), delay_(delay) {}
  server::WriteResult putPlace(const server::PlaceRecord& place, int maxPlacesPerUser) override {
    std::this_thread::sleep_for(delay_);
    return inner_.putPlace(place, maxPlacesPerUser);
  }
  server::WriteResult deletePlace(const std::string& userId, const std::string& feedId) override {
    return inner_.deletePlace(userId, feedId);
  }
  std::vector<server::PlaceRecord> places() override { return inner_.places(); }
  int64_t revision() override { return inner_.revision(); }
  server::WriteResult addScore(const server::ScoreRecord& score, int64_t& position) override {
    return inner_.addScore(score, position);
  }
  std::vector<server::ScoreRecord> ranking(int limit) override { return inner_.ranking(limit); }
  int schemaVersion() override { return inner_.schemaVersion(); }

 private:
  server::Store& inner_;
  std::chrono::milliseconds delay_;
};

TEST(HttpServiceDeadlines, AnAnswerSlowerThanTheRequestDeadlinesIsStillSent) {
  servertest::BackendStore backend("sqlite");
  SlowWritingStore store(backend.store(), std::chrono::milliseconds(1200));
  servertest::RunningService service(store, false, {servertest::kFiller, servertest::kMix, 11, 100},
                                     [](server::ServerConfig& c) {
                                       c.headTimeoutSeconds = 0.4;
                                       c.bodyTimeoutSeconds = 0.4;
                                     });
  httplib::Client client("127.0.0.1", service.port());
  client.set_read_timeout(5, 0);
  auto r = client.Post("/system/user_target3.php", servertest::placeBody("ADD", {}, "USER1"),
                       "application/x-www-form-urlencoded");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(r->body, "OK");
}

TEST_F(HttpServiceTest, LogHasOneLinePerRequestWithoutUserTexts) {
  start({});
  PlaceFields f;
  f.name = "SecretName";
  f.description = "PrivateNote";
  auto r = post("/system/user_target3.php", servertest::placeBody("ADD", f, "USER1"));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->body, "OK");
  post("/system/user_target3.php", servertest::getPlacesBody("USER1"));
  std::lock_guard lock(mutex_);
  ASSERT_EQ(log_.size(), 2u);
  EXPECT_NE(log_[0].find(" 127.0.0.1 POST /system/user_target3.php ADD 200 ok "), std::string::npos) << log_[0];
  EXPECT_NE(log_[1].find(" GET 200 ok "), std::string::npos) << log_[1];
  for (const auto& line : log_) {
    EXPECT_EQ(line.find("SecretName"), std::string::npos);
    EXPECT_EQ(line.find("PrivateNote"), std::string::npos);
    EXPECT_EQ(line.find("USER1"), std::string::npos);
  }
}

}  // namespace
