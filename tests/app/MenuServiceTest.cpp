// The places all users share, downloaded by the menu when it opens: from a panorama-server program
// started by the test (plain HTTP on loopback) into the user place catalogue, and without a
// service the catalogue kept and the menu saying why.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "net/Downloader.h"
#include "net/NotificationNames.h"
#include "net/Reachability.h"
#include "net/ServiceRequests.h"
#include "net/ServiceSettings.h"
#include "platform/Notifications.h"
#include "platform/Plist.h"
#include "platform/RunLoop.h"
#include "settings/Manager.h"
#include "tests/net/LongAnswerServer.h"
#include "tests/render/RenderFixture.h"
#include "tests/server/ServiceProcesses.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TileFixture.h"

namespace {

constexpr const char* kEarlierPlace = "Earlier Hut\t46.5000000\t7.5000000\t2\t412\n";

class MenuService : public testing::Test {
 protected:
  void SetUp() override {
    if (net::probeReachability() != std::optional<bool>(true))
      GTEST_SKIP() << "the menu downloads only with a network (no default route here)";
    resources_ = home_.path() / "resources";
    std::filesystem::create_directories(resources_);
    testsupport::writeTerrainAround(resources_, 46.5f, 7.5f, 9, [](double, double) { return 900.0; });
    rendertest::writeWindowResources(resources_);
  }

  std::string startService() {
    const auto config = home_.path() / "server.conf";
    std::ofstream(config) << "plain_http = true\n";
    service_ = std::make_unique<servertest::ChildProcess>(
        std::vector<std::string>{PANORAMA_SERVER_BINARY, "--config", config.string(), "--db",
                                 "sqlite:" + (home_.path() / "service.db").string(), "--listen", "127.0.0.1:0"},
        home_.path() / "server.err");
    const std::string port = service_->waitForLine("serving HTTP on 127\\.0\\.0\\.1:(\\d+)");
    EXPECT_FALSE(port.empty()) << service_->errorText();
    return "http://127.0.0.1:" + port + "/";
  }

  // Another user shares a place through the application's own client (this process).
  void shareFromAnotherUser(const std::string& address, const std::string& name) {
    auto& m = testsupport::installTestManager(home_.path() / "other");
    m.userID = "B0B00000-0000-4000-8000-000000000002";
    m.settingDictionary[net::kServiceHostKey] = address;
    net::ServiceRequests requests;
    requests.setAccount([&m] { return net::serviceAccount(m); });
    requests.setReachabilityProbe([] { return std::optional<bool>(true); });
    requests.checkNetworkConnection();
    bool answered = false;
    platform::NotificationCenter::defaultCenter().addObserver(this, net::kNotificationUserAddSuccess,
                                                              [&](const platform::Notification&) { answered = true; });
    requests.addUserTarget("F00D0000-0000-4000-8000-000000000003", name, "a hut", "46.501000", "7.502000", "2100",
                           "148");
    for (int i = 0; i < 400 && !answered; ++i) platform::RunLoop::main().runFor(0.025);
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    ASSERT_TRUE(answered) << service_->errorText();
  }

  // The program's menu for `script`, on the program's own folders under `name`; `host`, when
  // given, is the service the settings name (set between a first start and this one).
  testsupport::ProgramOutput runMenu(const std::string& name, const std::string& script, const std::string& host) {
    const auto home = home_.path() / name;
    const auto env = testsupport::programEnvironment(home, resources_);
    const auto file = home_.path() / (name + "-script.txt");
    std::ofstream(file) << "quit\n";
    auto first = testsupport::runShell(env + "'" PANORAMA_PROGRAM "' --tiles 9 --script '" + file.string() + "'");
    EXPECT_EQ(first.status, 0) << first.out;
    const auto settingsFile = home / "data" / "panorama" / "userSetting.plist";
    auto settings = platform::readPlist(settingsFile);
    EXPECT_TRUE(settings && settings->isDictionary()) << settingsFile;
    if (settings) {
      (*settings)[net::kServiceHostKey] = host;
      EXPECT_TRUE(platform::writePlistAtomically(settingsFile, *settings));
    }
    // The catalogue as an earlier download left it.
    std::filesystem::create_directories(home / "cache" / "panorama");
    std::ofstream(home / "cache" / "panorama" / "userCoord.txt") << kEarlierPlace;
    std::ofstream(file) << script;
    return testsupport::runShell(env + "'" PANORAMA_PROGRAM "' --tiles 9 --script '" + file.string() + "'");
  }

  std::string userCatalogue(const std::string& name) {
    std::ifstream in(home_.path() / name / "cache" / "panorama" / "userCoord.txt");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  testsupport::TempDir home_;
  std::filesystem::path resources_;
  std::unique_ptr<servertest::ChildProcess> service_;
};

}  // namespace

TEST_F(MenuService, TheMenuReplacesTheUserPlacesWithTheSharedOnes) {
  const auto address = startService();
  shareFromAnotherUser(address, "Cabane du Test");
  const auto r = runMenu("online", "wait 2\nstate\n", address);
  ASSERT_EQ(r.status, 0) << r.out;
  ASSERT_EQ(r.jsonLines.size(), 1u) << r.out;
  EXPECT_TRUE(r.jsonLines[0]["user_places_downloaded"].get<bool>()) << r.out << service_->errorText();
  const auto catalogue = userCatalogue("online");
  EXPECT_NE(catalogue.find("Cabane du Test"), std::string::npos) << catalogue;
  EXPECT_EQ(catalogue.find("Earlier Hut"), std::string::npos) << catalogue;
}

TEST_F(MenuService, WithoutTheServiceTheCatalogueIsKeptAndTheMenuSaysSo) {
  // A port nothing listens on: the service of a closed program.
  const auto address = startService();
  service_.reset();
  const auto r = runMenu("offline", "wait 2\nstate\n", address);
  ASSERT_EQ(r.status, 0) << r.out;
  ASSERT_EQ(r.jsonLines.size(), 1u) << r.out;
  EXPECT_EQ(r.jsonLines[0]["alert"], "connection status") << r.out;
  EXPECT_EQ(r.jsonLines[0]["alert_message"], "no server connection");
  EXPECT_FALSE(r.jsonLines[0]["user_places_downloaded"].get<bool>());
  EXPECT_EQ(userCatalogue("offline"), kEarlierPlace);
}

// A service whose catalogue does not end (128 MiB): the download stops at the limit (16 MiB; the
// service gets to send some 20 MB), the catalogue stays as it was and the menu names the fault.
TEST_F(MenuService, AnEndlessCatalogueIsRefusedAndTheOldOneKept) {
  constexpr size_t kLength = size_t{128} << 20;
  nettest::LongAnswerServer service(kLength, nettest::LongAnswerServer::Framing::kContentLength);
  const auto r = runMenu("endless", "wait 2\nstate\n", service.baseUrl());
  ASSERT_EQ(r.status, 0) << r.out.substr(0, 2000);
  ASSERT_EQ(r.jsonLines.size(), 1u) << r.out.substr(0, 2000);
  EXPECT_EQ(r.jsonLines[0]["alert"], "server error") << r.out.substr(0, 2000);
  EXPECT_EQ(r.jsonLines[0]["alert_message"],
            "the answer of " + service.baseUrl() + "system/user_target3.php is longer than 16777216 bytes: refused");
  EXPECT_FALSE(r.jsonLines[0]["user_places_downloaded"].get<bool>());
  EXPECT_EQ(userCatalogue("endless"), kEarlierPlace);
  EXPECT_LT(service.bytesSent(), kLength / 2);
}
