// The application's client and the service together over loopback TLS.
#include <gtest/gtest.h>

#include "net/Downloader.h"
#include "net/NotificationNames.h"
#include "net/ServiceAnswer.h"
#include "net/ServiceRequests.h"
#include "net/ServiceSettings.h"
#include "net/UserTargetStore.h"
#include "platform/Notifications.h"
#include "platform/Paths.h"
#include "platform/RunLoop.h"
#include "tests/server/ServiceFixture.h"

namespace {

using platform::Notification;

const char* const kAllNames[] = {
    net::kNotificationUserDownloadSuccess,      net::kNotificationUserDownloadError,
    net::kNotificationUserAddSuccess,           net::kNotificationUserAddError,
    net::kNotificationUserEditSuccess,          net::kNotificationUserEditError,
    net::kNotificationUserDeleteSuccess,        net::kNotificationUserDeleteError,
    net::kNotificationGameScoreAddSuccess,      net::kNotificationGameScoreAddError,
    net::kNotificationGameScoreDownloadSuccess, net::kNotificationGameScoreDownloadError,
};

class EndToEndTest : public testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    SKIP_WITHOUT_BACKEND(GetParam());
    ASSERT_TRUE(servertest::TestCertificates::shared().ok) << "openssl could not make the test certificates";
    backend_ = std::make_unique<servertest::BackendStore>(GetParam());
    service_ = std::make_unique<servertest::RunningService>(backend_->store(), true);
    ASSERT_GT(service_->port(), 0);
    auto& manager = testsupport::installTestManager(home_.path());
    manager.userID = "A11CE-0000-4000-8000-000000000001";
    requests_.setAccount([] { return net::serviceAccount(settings::Manager::sharedInstance()); });
    configureClient(servertest::kFiller, servertest::TestCertificates::shared().caFile.string());
    requests_.isNetworkConnected = true;
    for (const char* name : kAllNames)
      platform::NotificationCenter::defaultCenter().addObserver(
          this, name, [this](const Notification& n) { received_.push_back(n); });
  }
  void TearDown() override {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    // Let transfers still in flight end before the service goes.
    for (int i = 0; i < 200 && net::Downloader::runningCount() > 0; ++i) platform::RunLoop::main().runFor(0.05);
  }
  void configureClient(const std::string& filler, const std::string& caFile) {
    auto& settings = settings::Manager::sharedInstance().settingDictionary;
    settings[net::kServiceHostKey] = service_->address();
    settings[net::kServiceCaFileKey] = caFile;
    settings[net::kChecksumFillerKey] = filler;
    settings[net::kChecksumMixKey] = servertest::kMix;
  }
  // Runs the main loop until a notification arrives (10 s at most); returns it.
  Notification next() {
    for (int i = 0; i < 400 && received_.empty(); ++i) platform::RunLoop::main().runFor(0.025);
    if (received_.empty()) {
      ADD_FAILURE() << "no answer from the service";
      return {};
    }
    Notification n = received_.front();
    received_.erase(received_.begin());
    return n;
  }
  std::string data(const Notification& n) {
    auto it = n.userInfo.find("data");
    return it == n.userInfo.end() ? std::string() : it->second;
  }
  std::string downloadPlaces() {
    requests_.downloadUserTargets();
    Notification n = next();
    EXPECT_EQ(n.name, net::kNotificationUserDownloadSuccess);
    return data(n);
  }
  std::unique_ptr<net::UserTargetStore> makeStore() {
    auto& m = settings::Manager::sharedInstance();
    auto store = std::make_unique<net::UserTargetStore>(requests_,
                                                        net::UserTargetStore::Places{m.targetArray, m.targetPath}, [] {
                                                          return net::ObserverPosition{46.0, 7.5, 1200, true, true};
                                                        });
    store->onAlert = [this](const net::UserTargetAlert& a) { alerts_.push_back(a); };
    return store;
  }
  const std::string& entryAction(int index) {
    static std::string text;
    text =
        settings::Manager::sharedInstance().targetArray.array().at(static_cast<size_t>(index))["action"].stringValue();
    return text;
  }
  // The entry as stored in "userTarget.plist".
  std::string storedAction(int index) {
    auto list = platform::readPlist(settings::Manager::sharedInstance().targetPath);
    if (!list || !list->isArray() || list->array().size() <= static_cast<size_t>(index)) return "<missing>";
    return list->array()[static_cast<size_t>(index)]["action"].stringValue();
  }

  testsupport::TempDir home_;
  std::unique_ptr<servertest::BackendStore> backend_;
  std::unique_ptr<servertest::RunningService> service_;
  net::ServiceRequests requests_;
  std::vector<Notification> received_;
  std::vector<net::UserTargetAlert> alerts_;
};

TEST_P(EndToEndTest, PlaceIsAddedEditedAndDeletedThroughTheStore) {
  auto store = makeStore();
  store->addTarget("Hut & Co=", "key=value&more");
  next();
  ASSERT_EQ(alerts_.back().titleKey, "upload ok");
  EXPECT_EQ(entryAction(0), "OK");
  EXPECT_EQ(storedAction(0), "OK");
  EXPECT_EQ(downloadPlaces(), "OKHut & Co=\t46.000000\t7.500000\t1200\t104\tkey=value&more\n");

  store->selectTarget(0);
  store->editTarget("Hut", "");
  next();
  EXPECT_EQ(alerts_.back().titleKey, "upload ok");
  EXPECT_EQ(downloadPlaces(), "OKHut\t46.000000\t7.500000\t1200\t104\t\n");

  store->deleteTarget();
  next();
  EXPECT_EQ(alerts_.back().titleKey, "delete ok");
  EXPECT_EQ(store->count(), 0);
  EXPECT_EQ(downloadPlaces(), "OK");
}

TEST_P(EndToEndTest, DownloadOfAnEmptyServiceEmptiesTheCatalogue) {
  auto path = settings::Manager::sharedInstance().coordinatePath(5);
  ASSERT_TRUE(platform::writeFileAtomically(path, "Old\t46.0\t7.0\t0\t1\tstale\n"));
  std::string answer = downloadPlaces();
  EXPECT_EQ(answer, "OK");
  EXPECT_EQ(net::writeUserPlacesAnswer(answer, path), net::UserPlacesDownload::Written);
  EXPECT_EQ(platform::readFile(path).value_or("<missing>"), "");
}

TEST_P(EndToEndTest, DownloadedCatalogueIsMacRoman) {
  requests_.addUserTarget("F-1", "Z\xC3\xBCrich", "caf\xC3\xA9", "47.37", "8.54", "408", "0");
  ASSERT_EQ(data(next()), "OK");
  auto path = settings::Manager::sharedInstance().coordinatePath(5);
  EXPECT_EQ(net::writeUserPlacesAnswer(downloadPlaces(), path), net::UserPlacesDownload::Written);
  EXPECT_EQ(platform::readFile(path).value_or(""), "Z\x9Frich\t47.370000\t8.540000\t408\t950\tcaf\x8E\n");
}

TEST_P(EndToEndTest, ShortAndEmptyFeedIdsPassTheChecksum) {
  requests_.addUserTarget("ab", "Short id", "", "46.2", "7.0", "500", "0");
  EXPECT_EQ(data(next()), "OK");
  EXPECT_EQ(downloadPlaces().substr(0, 2), "OK");
  requests_.downloadGameScore();
  EXPECT_EQ(data(next()), "OK");
}

TEST_P(EndToEndTest, AnotherUsersPlaceIsRefusedAndStaysPending) {
  auto store = makeStore();
  store->addTarget("Mine", "");
  next();
  // Another installation sends a change of the same place.
  settings::Manager::sharedInstance().userID = "B0B00-0000-4000-8000-000000000002";
  store->selectTarget(0);
  store->editTarget("Stolen", "");
  next();
  EXPECT_EQ(alerts_.back().titleKey, "server error");
  EXPECT_EQ(alerts_.back().message, "this place belongs to another user");
  EXPECT_EQ(entryAction(0), "TO_EDIT");
  store->deleteTarget();
  next();
  EXPECT_EQ(alerts_.back().message, "this place belongs to another user");
  EXPECT_EQ(entryAction(0), "TO_DELETE");
  EXPECT_EQ(downloadPlaces(), "OKMine\t46.000000\t7.500000\t1200\t104\t\n");
}

TEST_P(EndToEndTest, TabInANameIsRefused) {
  auto store = makeStore();
  store->addTarget("a\tb", "");
  next();
  EXPECT_EQ(alerts_.back().titleKey, "server error");
  EXPECT_EQ(alerts_.back().message, "the name holds a tab, line break or control character");
  EXPECT_EQ(entryAction(0), "TO_ADD");
  EXPECT_EQ(downloadPlaces(), "OK");
}

TEST_P(EndToEndTest, WrongChecksumIsRefused) {
  configureClient("wrong", servertest::TestCertificates::shared().caFile.string());
  requests_.addUserTarget("F-1", "Name", "", "46.2", "7.0", "500", "0");
  EXPECT_EQ(data(next()), "ERinvalid checksum");
  requests_.downloadUserTargets();
  EXPECT_EQ(data(next()), "ERinvalid checksum");
}

TEST_P(EndToEndTest, OfflineChangesAreSentWhenTheScreenOpensAgain) {
  requests_.isNetworkConnected = false;
  {
    auto store = makeStore();
    store->addTarget("First", "");
    store->addTarget("Second", "");  // same position: refused on the device
    EXPECT_EQ(alerts_.back().titleKey, "already uploaded");
    EXPECT_EQ(alerts_.front().titleKey, "upload later");
    EXPECT_TRUE(alerts_.front().runsUploadAlertOK);
  }
  EXPECT_EQ(storedAction(0), "TO_ADD");
  for (int i = 0; i < 20; ++i) platform::RunLoop::main().runFor(0.01);
  EXPECT_TRUE(received_.empty()) << "nothing is sent offline";

  requests_.isNetworkConnected = true;
  auto store = makeStore();
  store->checkTargetToUpload();
  next();
  EXPECT_EQ(alerts_.back().titleKey, "upload ok");
  EXPECT_EQ(storedAction(0), "OK");
  store->uploadAlertOK();
  Notification download = next();
  EXPECT_EQ(download.name, net::kNotificationUserDownloadSuccess);
  EXPECT_EQ(data(download), "OKFirst\t46.000000\t7.500000\t1200\t104\t\n");
}

TEST_P(EndToEndTest, ScoresAreRanked) {
  requests_.addGameScore("GAME-1", "Bern", "120");
  Notification n = next();
  EXPECT_EQ(n.name, net::kNotificationGameScoreAddSuccess);
  EXPECT_EQ(data(n), "OK1");
  requests_.addGameScore("GAME-2", "Thun", "-15");
  EXPECT_EQ(data(next()), "OK2");
  requests_.downloadGameScore();
  n = next();
  EXPECT_EQ(n.name, net::kNotificationGameScoreDownloadSuccess);
  EXPECT_EQ(data(n), "OK1\t120\tBern\n2\t-15\tThun\n");
}

TEST_P(EndToEndTest, UntrustedCertificateFails) {
  configureClient(servertest::kFiller, servertest::TestCertificates::shared().otherCaFile.string());
  requests_.downloadUserTargets();
  Notification n = next();
  EXPECT_EQ(n.name, net::kNotificationUserDownloadError);
  EXPECT_EQ(n.userInfo.count("data"), 0u);
}

TEST_P(EndToEndTest, SuccessiveRequestsShareOneConnection) {
  EXPECT_EQ(downloadPlaces(), "OK");
  requests_.addUserTarget("F-1", "Name", "", "46.0", "7.5", "1200", "0");
  EXPECT_EQ(data(next()), "OK");
  EXPECT_EQ(downloadPlaces(), "OKName\t46.000000\t7.500000\t1200\t104\t\n");
  requests_.downloadGameScore();
  EXPECT_EQ(data(next()), "OK");
  EXPECT_EQ(service_->service().acceptedConnections(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Backends, EndToEndTest, testing::Values("sqlite", "postgresql"), servertest::backendName);

}  // namespace
