// The HTTP front of the service: limits, unknown paths, request log.
#include "server/HttpService.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <mutex>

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
