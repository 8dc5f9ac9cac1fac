#include <gtest/gtest.h>

#include <regex>

#include "net/NotificationNames.h"
#include "net/UserTargetStore.h"
#include "platform/Plist.h"
#include "platform/Uuid.h"
#include "tests/net/NetTestSupport.h"

namespace {

using platform::PlistValue;

class UserTargetStoreTest : public testing::Test {
 protected:
  void SetUp() override {
    auto& m = nettest::installClientManager(dir_.path());
    requests_.setAccount([&m] { return net::serviceAccount(m); });
    recorder_.attach(requests_);
    requests_.isNetworkConnected = true;
    position_ = {46.0, 7.5, 1200, true, true};
    store_ = std::make_unique<net::UserTargetStore>(
        requests_, net::UserTargetStore::Places{m.targetArray, m.targetPath}, [this] { return position_; });
    store_->onAlert = [this](const net::UserTargetAlert& a) { alerts_.push_back(a); };
    store_->onActivity = [this](bool running) { activity_ = running; };
  }
  void TearDown() override { store_.reset(); }

  PlistValue::Array& list() { return settings::Manager::sharedInstance().targetArray.array(); }
  std::string action(size_t i) { return list().at(i)["action"].stringValue(); }
  // The list as written in "userTarget.plist".
  PlistValue::Array stored() {
    auto value = platform::readPlist(settings::Manager::sharedInstance().targetPath);
    return value && value->isArray() ? value->array() : PlistValue::Array{};
  }
  void fill(int count, const std::string& state = "OK") {
    for (int i = 0; i < count; ++i)
      list().push_back(PlistValue::Dictionary{{"feed_id", platform::newUuidString()},
                                              {"action", state},
                                              {"name", "P" + std::to_string(i)},
                                              {"description", ""},
                                              {"latitude", "46.1" + std::to_string(i)},
                                              {"longitude", "7.000000"},
                                              {"altitude", "500"},
                                              {"position", "200"}});
  }
  void answer(const char* name, std::optional<std::string> data) {
    platform::Notification n{name, {}};
    if (data) n.userInfo["data"] = *data;
    platform::NotificationCenter::defaultCenter().postNow(n);
  }
  std::string lastAlert() { return alerts_.empty() ? std::string() : alerts_.back().titleKey; }

  testsupport::TempDir dir_;
  net::ServiceRequests requests_;
  nettest::RecordedRequests recorder_;
  net::ObserverPosition position_;
  std::unique_ptr<net::UserTargetStore> store_;
  std::vector<net::UserTargetAlert> alerts_;
  bool activity_ = false;
};

TEST_F(UserTargetStoreTest, AddingIsAllowedUpToElevenPlacesWithAPositionInsideTheArea) {
  struct Case {
    const char* what;
    int stored;
    net::ObserverPosition position;
    const char* alert;  // nothing: the edit panel opens
  };
  const Case cases[] = {
      {"ten stored places allow the eleventh", 10, {46.0, 7.5, 0, true, true}, nullptr},
      {"eleven refuse a new one", 11, {46.0, 7.5, 0, true, true}, "cannot add"},
      {"pending deletions count", 11, {46.0, 7.5, 0, true, true}, "cannot add"},
      {"location not allowed", 0, {46.0, 7.5, 0, false, true}, "no gps localization"},
      {"no position found yet", 0, {46.0, 7.5, 0, true, false}, "no gps localization"},
      {"east of the area", 0, {46.0, 10.6, 0, true, true}, "unknown location"},
      {"on the southern edge", 0, {45.8, 7.5, 0, true, true}, "unknown location"},
  };
  for (const auto& c : cases) {
    list().clear();
    fill(c.stored, std::string(c.what).find("deletions") != std::string::npos ? "TO_DELETE" : "OK");
    position_ = c.position;
    alerts_.clear();
    auto refused = store_->addButtonPressed();
    if (c.alert) {
      ASSERT_TRUE(refused) << c.what;
      EXPECT_EQ(refused->titleKey, c.alert) << c.what;
      EXPECT_EQ(lastAlert(), c.alert) << c.what;
    } else {
      EXPECT_FALSE(refused) << c.what;
      EXPECT_FALSE(store_->editMode);
    }
  }
}

TEST_F(UserTargetStoreTest, LimitMessageNamesTen) {
  fill(11);
  auto refused = store_->addButtonPressed();
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->messageKey, "detail cannot add %d");
  EXPECT_NE(refused->message.find("10"), std::string::npos) << refused->message;
}

TEST_F(UserTargetStoreTest, CreatedPlaceIsStoredAndSent) {
  position_ = {46.0, 7.5, 1234, true, true};
  store_->addTarget("A & B=", "first visit");
  ASSERT_EQ(list().size(), 1u);
  const auto& record = list()[0];
  EXPECT_TRUE(std::regex_match(record["feed_id"].stringValue(),
                               std::regex("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}")));
  EXPECT_EQ(record["action"].stringValue(), "TO_ADD");
  EXPECT_EQ(record["latitude"].stringValue(), "46.000000");
  EXPECT_EQ(record["longitude"].stringValue(), "7.500000");
  EXPECT_EQ(record["altitude"].stringValue(), "1234");
  EXPECT_EQ(record["position"].stringValue(), "148");  // 16 + 44 · 3
  EXPECT_EQ(stored(), list());
  EXPECT_EQ(store_->targetIndex, 0);
  ASSERT_EQ(recorder_.sent.size(), 1u);
  EXPECT_EQ(recorder_.sent[0].successNotification, net::kNotificationUserAddSuccess);
  EXPECT_NE(recorder_.sent[0].body.find("&name=A+%26+B%3D&description=first+visit&lat=46.000000&lon=7.500000"
                                        "&alt=1234&pos=148&"),
            std::string::npos)
      << recorder_.sent[0].body;
  EXPECT_TRUE(activity_);
}

TEST_F(UserTargetStoreTest, TileNumbers) {
  EXPECT_EQ(net::UserTargetStore::positionNumber(46.0, 7.5), 148);
  store_->lookForIndex(46.0, 7.5);
  EXPECT_EQ(store_->index_x, 16);
  EXPECT_EQ(store_->index_y, 3);
}

TEST_F(UserTargetStoreTest, NamesAndPositionsMustBeNew) {
  store_->addTarget("Hut", "");
  position_.latitude = 46.2;
  store_->addTarget("Hut", "");
  EXPECT_EQ(lastAlert(), "already uploaded") << "same name";
  store_->addTarget("   ", "");
  EXPECT_EQ(list().size(), 2u) << "a name of spaces is accepted";
  store_->addTarget("Other", "");
  EXPECT_EQ(lastAlert(), "already uploaded") << "same position";
  EXPECT_EQ(list().size(), 2u);
  store_->editMode = false;
  store_->editTargetValidateButtonPressed("", "description");
  EXPECT_EQ(lastAlert(), "format error");
  EXPECT_EQ(list().size(), 2u);
}

TEST_F(UserTargetStoreTest, OfflineChangesWaitInTheFile) {
  requests_.isNetworkConnected = false;
  store_->addTarget("Hut", "");
  EXPECT_EQ(lastAlert(), "upload later");
  EXPECT_TRUE(alerts_.back().runsUploadAlertOK);
  ASSERT_EQ(stored().size(), 1u);
  EXPECT_EQ(stored()[0]["action"].stringValue(), "TO_ADD");
  store_->deleteTarget();
  EXPECT_EQ(lastAlert(), "delete later");
  EXPECT_EQ(stored()[0]["action"].stringValue(), "TO_DELETE");
  store_->checkTargetToUpload();
  EXPECT_TRUE(recorder_.sent.empty());
}

TEST_F(UserTargetStoreTest, PendingChangeIsSentOneAtATime) {
  fill(1, "OK");
  fill(1, "TO_EDIT");
  fill(1, "TO_ADD");
  store_->checkTargetToUpload();
  ASSERT_EQ(recorder_.sent.size(), 1u);
  EXPECT_EQ(recorder_.sent[0].successNotification, net::kNotificationUserEditSuccess);
  EXPECT_EQ(store_->targetIndex, 1);
  EXPECT_EQ(store_->newTarget["name"].stringValue(), list()[1]["name"].stringValue());
}

TEST_F(UserTargetStoreTest, EditingANeverUploadedPlaceSendsAnEdit) {
  requests_.isNetworkConnected = false;
  store_->addTarget("Hut", "");
  requests_.isNetworkConnected = true;
  ASSERT_TRUE(store_->selectTarget(0));
  store_->editTargetValidateButtonPressed("Hut 2", "new");
  EXPECT_EQ(action(0), "TO_EDIT");
  EXPECT_EQ(list()[0]["latitude"].stringValue(), "46.000000");
  ASSERT_EQ(recorder_.sent.size(), 1u);
  EXPECT_EQ(recorder_.sent[0].successNotification, net::kNotificationUserEditSuccess);
}

TEST_F(UserTargetStoreTest, SyncStatesFollowTheChanges) {
  struct Case {
    const char* from;
    const char* change;  // "edit" or "remove"
    const char* to;
  };
  const Case cases[] = {
      {"TO_ADD", "edit", "TO_EDIT"},      {"TO_ADD", "remove", "TO_DELETE"}, {"TO_EDIT", "edit", "TO_EDIT"},
      {"TO_EDIT", "remove", "TO_DELETE"}, {"TO_DELETE", "edit", "TO_EDIT"},  {"OK", "edit", "TO_EDIT"},
      {"OK", "remove", "TO_DELETE"},
  };
  for (const auto& c : cases) {
    list().clear();
    fill(1, c.from);
    store_->selectTarget(0);
    if (std::string(c.change) == "edit")
      store_->editTarget("renamed", "");
    else
      store_->deleteTarget();
    EXPECT_EQ(action(0), c.to) << c.from << " " << c.change;
    EXPECT_EQ(stored()[0]["action"].stringValue(), c.to);
  }
}

TEST_F(UserTargetStoreTest, ConfirmedAddBecomesOk) {
  store_->addTarget("Hut", "");
  answer(net::kNotificationUserAddSuccess, "OK");
  EXPECT_EQ(action(0), "OK");
  EXPECT_EQ(stored()[0]["action"].stringValue(), "OK");
  EXPECT_EQ(lastAlert(), "upload ok");
  EXPECT_TRUE(alerts_.back().runsUploadAlertOK);
  EXPECT_FALSE(activity_);
  recorder_.sent.clear();
  store_->uploadAlertOK();
  ASSERT_EQ(recorder_.sent.size(), 1u);
  EXPECT_EQ(recorder_.sent[0].successNotification, net::kNotificationUserDownloadSuccess);
}

TEST_F(UserTargetStoreTest, ConfirmedDeleteRemovesTheEntry) {
  fill(2);
  store_->selectTarget(1);
  store_->deleteTarget();
  answer(net::kNotificationUserDeleteSuccess, "OK");
  ASSERT_EQ(list().size(), 1u);
  EXPECT_EQ(list()[0]["name"].stringValue(), "P0");
  EXPECT_EQ(stored().size(), 1u);
  EXPECT_EQ(lastAlert(), "delete ok");
  EXPECT_TRUE(store_->newTarget.isNone());
}

TEST_F(UserTargetStoreTest, RefusalsAndFailuresKeepThePendingState) {
  struct Case {
    const char* notification;
    std::optional<std::string> data;
    const char* alert;  // empty: no alert
    const char* message;
  };
  const Case cases[] = {
      {net::kNotificationUserAddSuccess, std::string("ERthe name is too long"), "server error", "the name is too long"},
      {net::kNotificationUserAddError, std::nullopt, "connection status", nullptr},
      {net::kNotificationUserAddSuccess, std::string(""), "", nullptr},
  };
  for (const auto& c : cases) {
    list().clear();
    alerts_.clear();
    store_->addTarget("Hut", "");
    answer(c.notification, c.data);
    EXPECT_EQ(action(0), "TO_ADD") << c.alert;
    EXPECT_EQ(lastAlert(), c.alert);
    if (c.message) {
      EXPECT_EQ(alerts_.back().message, c.message);
    }
    EXPECT_FALSE(activity_) << "the indicator stops in every case";
  }
}

TEST_F(UserTargetStoreTest, AnswerForAnEntryThatIsGoneChangesNothing) {
  store_->addTarget("Hut", "");
  list().clear();
  answer(net::kNotificationUserAddSuccess, "OK");
  EXPECT_TRUE(list().empty());
  EXPECT_EQ(lastAlert(), "upload ok");
}

}  // namespace
