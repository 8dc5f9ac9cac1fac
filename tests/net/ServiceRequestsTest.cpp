#include <gtest/gtest.h>

#include "net/NotificationNames.h"
#include "net/ServiceRequests.h"
#include "platform/Plist.h"
#include "settings/Manager.h"
#include "tests/net/NetTestSupport.h"

namespace {

class ServiceRequestsTest : public testing::Test {
 protected:
  void SetUp() override {
    auto& m = nettest::installClientManager(dir_.path());
    requests_.setAccount([&m] { return net::serviceAccount(m); });
    recorder_.attach(requests_);
    requests_.isNetworkConnected = true;
  }
  testsupport::TempDir dir_;
  net::ServiceRequests requests_;
  nettest::RecordedRequests recorder_;
};

constexpr const char* kPlaces = "https://svc.test/system/user_target3.php";
constexpr const char* kScores = "https://svc.test/system/user_score.php";
// MD5 of "12345wxyzUSER-" (empty input) and of "ab123wxyzUSER-" (feed id "ab").
constexpr const char* kEmptyChecksum = "a85c61ceac276c70aef73e99d3bd297d";
constexpr const char* kAbChecksum = "06e6e895f1eb06ac08f0d2b1e6940a8b";

TEST_F(ServiceRequestsTest, EachOperationSendsItsFormBody) {
  struct Case {
    std::function<void()> call;
    const char* url;
    std::string body;
    const char* success;
    const char* failure;
  };
  auto place = [](const std::string& action) {
    return "action=" + action +
           "&feed_id=ab&name=A+%26+B%3D&description=x%3Dy&lat=46.000000&lon=7.500000&alt=1200&pos=148&user=USER-ID-1"
           "&checksum=" +
           kAbChecksum;
  };
  auto r = &requests_;
  const Case cases[] = {
      {[r] { r->downloadUserTargets(); }, kPlaces,
       std::string("action=GET&feed_id=&name=&description=&lat=&lon=&alt=&pos=&user=USER-ID-1&checksum=") +
           kEmptyChecksum,
       net::kNotificationUserDownloadSuccess, net::kNotificationUserDownloadError},
      {[r] { r->addUserTarget("ab", "A & B=", "x=y", "46.000000", "7.500000", "1200", "148"); }, kPlaces, place("ADD"),
       net::kNotificationUserAddSuccess, net::kNotificationUserAddError},
      {[r] { r->editUserTarget("ab", "A & B=", "x=y", "46.000000", "7.500000", "1200", "148"); }, kPlaces,
       place("EDIT"), net::kNotificationUserEditSuccess, net::kNotificationUserEditError},
      {[r] { r->deleteUserTarget("ab", "A & B=", "x=y", "46.000000", "7.500000", "1200", "148"); }, kPlaces,
       place("DELETE"), net::kNotificationUserDeleteSuccess, net::kNotificationUserDeleteError},
      {[r] { r->addGameScore("ab", "Bern", "-60"); }, kScores,
       std::string("action=ADD&feed_id=ab&location=Bern&score=-60&user=USER-ID-1&checksum=") + kAbChecksum,
       net::kNotificationGameScoreAddSuccess, net::kNotificationGameScoreAddError},
      {[r] { r->downloadGameScore(); }, kScores,
       std::string("action=GET&feed_id=&location=&score=&user=USER-ID-1&checksum=") + kEmptyChecksum,
       net::kNotificationGameScoreDownloadSuccess, net::kNotificationGameScoreDownloadError},
  };
  for (const auto& c : cases) {
    recorder_.sent.clear();
    c.call();
    ASSERT_EQ(recorder_.sent.size(), 1u) << c.body;
    EXPECT_EQ(recorder_.sent[0].url, c.url);
    EXPECT_EQ(recorder_.sent[0].body, c.body);
    EXPECT_EQ(recorder_.sent[0].successNotification, c.success);
    EXPECT_EQ(recorder_.sent[0].failureNotification, c.failure);
  }
}

// The shared places may be a long catalogue; every other answer is a status and a few words. Each
// request carries the settings' limit of its kind, 4 MiB and 16 MiB unless the settings say
// otherwise with a positive number.
TEST_F(ServiceRequestsTest, EachRequestCarriesTheAnswerLimitOfItsKind) {
  auto& settings = settings::Manager::sharedInstance().settingDictionary;
  const struct {
    platform::PlistValue answer, places;
    size_t answerLimit, placesLimit;
  } cases[] = {
      {platform::PlistValue(), platform::PlistValue(), size_t{4} << 20, size_t{16} << 20},
      {int64_t{1000}, int64_t{250000}, 1000, 250000},
      {int64_t{-5}, 0.0, size_t{4} << 20, size_t{16} << 20},
      {std::string("lots"), 1e300, size_t{4} << 20, size_t{1} << 30},
  };
  for (const auto& c : cases) {
    settings[net::kMaxAnswerBytesKey] = c.answer;
    settings[net::kMaxPlacesBytesKey] = c.places;
    recorder_.sent.clear();
    requests_.downloadUserTargets();
    requests_.addUserTarget("ab", "A", "", "46", "7.5", "1200", "148");
    requests_.addGameScore("ab", "Bern", "10");
    ASSERT_EQ(recorder_.sent.size(), 3u);
    EXPECT_EQ(recorder_.sent[0].maxAnswerBytes, c.placesLimit);
    EXPECT_EQ(recorder_.sent[1].maxAnswerBytes, c.answerLimit);
    EXPECT_EQ(recorder_.sent[2].maxAnswerBytes, c.answerLimit);
  }
}

TEST_F(ServiceRequestsTest, NothingIsSentWithoutNetwork) {
  requests_.isNetworkConnected = false;
  requests_.downloadUserTargets();
  requests_.addUserTarget("a", "b", "", "46", "7", "0", "1");
  requests_.editUserTarget("a", "b", "", "46", "7", "0", "1");
  requests_.deleteUserTarget("a", "b", "", "46", "7", "0", "1");
  requests_.addGameScore("a", "b", "1");
  requests_.downloadGameScore();
  EXPECT_TRUE(recorder_.sent.empty());
}

TEST_F(ServiceRequestsTest, ReachabilityIsStoredOnlyWhenItCouldBeTested) {
  std::optional<bool> probe;
  requests_.setReachabilityProbe([&] { return probe; });
  requests_.isNetworkConnected = true;
  probe = std::nullopt;
  EXPECT_FALSE(requests_.checkNetworkConnection());
  EXPECT_TRUE(requests_.isNetworkConnected) << "unchanged when the test cannot be made";
  probe = false;
  EXPECT_FALSE(requests_.checkNetworkConnection());
  EXPECT_FALSE(requests_.isNetworkConnected);
  probe = true;
  EXPECT_TRUE(requests_.checkNetworkConnection());
  EXPECT_TRUE(requests_.isNetworkConnected);
}

TEST_F(ServiceRequestsTest, ChecksumUsesTheSettingsAndTheUserId) {
  EXPECT_EQ(requests_.buildChecksum("ab"), kAbChecksum);
  settings::Manager::sharedInstance().settingDictionary[net::kChecksumMixKey] = "zzzz";
  EXPECT_NE(requests_.buildChecksum("ab"), kAbChecksum);
}

TEST(ServiceSettings, DefaultsFillMissingOrEmptyEntries) {
  platform::PlistValue dictionary(platform::PlistValue::Dictionary{});
  auto defaults = net::defaultServiceSettings();
  auto s = net::serviceSettingsFrom(dictionary);
  EXPECT_EQ(s.host, defaults.host);
  EXPECT_EQ(s.checksumFiller.size(), 5u);
  EXPECT_EQ(s.checksumMix.size(), 4u);
  dictionary[net::kServiceHostKey] = "https://places.example.ch";
  dictionary[net::kChecksumFillerKey] = "";
  dictionary[net::kServiceCaFileKey] = "/etc/ca.pem";
  s = net::serviceSettingsFrom(dictionary);
  EXPECT_EQ(s.host, "https://places.example.ch/");
  EXPECT_EQ(s.checksumFiller, defaults.checksumFiller);
  EXPECT_EQ(s.caFile, "/etc/ca.pem");
}

}  // namespace
