// The quiz's final score sent through the application's client to a panorama-server program
// started by the test (plain HTTP on loopback), and the ranking or error shown.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "app/QuizLink.h"
#include "net/Downloader.h"
#include "net/ServiceSettings.h"
#include "platform/Localization.h"
#include "platform/RunLoop.h"
#include "settings/Manager.h"
#include "tests/server/ServiceProcesses.h"
#include "tests/support/TileFixture.h"

namespace {

using platform::tr;

flight::QuizNeighbours twelvePlaces() {
  flight::QuizNeighbours n;
  for (int i = 0; i < 12; ++i) {
    n.distance.push_back(800.0f * static_cast<float>(i + 1));
    n.name.push_back("Place " + std::to_string(i));
    n.index.push_back(i + 1);
  }
  return n;
}

class QuizServiceTest : public testing::Test {
 protected:
  void SetUp() override {
    testsupport::installTestManager(home_.path()).userID = "A11CE-0000-4000-8000-000000000001";
    requests_.setReachabilityProbe([] { return std::optional<bool>(true); });
    clock_.setManualClock(true);
  }
  void TearDown() override {
    for (int i = 0; i < 200 && net::Downloader::runningCount() > 0; ++i) platform::RunLoop::main().runFor(0.05);
  }

  // Starts the service with at most `rankingSize` scores in its ranking; returns its address.
  std::string startService(int rankingSize) {
    auto config = home_.path() / "server.conf";
    std::ofstream(config) << "plain_http = true\nranking_size = " << rankingSize << "\n";
    service_ = std::make_unique<servertest::ChildProcess>(
        std::vector<std::string>{PANORAMA_SERVER_BINARY, "--config", config.string(), "--db",
                                 "sqlite:" + (home_.path() / "scores.db").string(), "--listen", "127.0.0.1:0"},
        home_.path() / "server.err");
    const std::string port = service_->waitForLine("serving HTTP on 127\\.0\\.0\\.1:(\\d+)");
    EXPECT_FALSE(port.empty()) << service_->errorText();
    return "http://127.0.0.1:" + port + "/";
  }
  void useService(const std::string& address) {
    settings::Manager::sharedInstance().settingDictionary[net::kServiceHostKey] = address;
  }

  struct Played {
    int score = 0;
    std::string label;
    std::vector<std::string> alerts;  // "title: message"
    int sent = 0;
  };
  // Plays a quiz with the given right (true) and wrong answers, all given at once, and waits for
  // the service's answer (10 s at most).
  Played play(const std::vector<bool>& answers) {
    flight::FixedMiniature table(glm::mat4(1.0f));
    flight::QuizGame game(clock_, table);
    Played out;
    game.neighbours = [](bool) { return twelvePlaces(); };
    game.random32 = [] { return 0u; };
    game.showAlert = [&](const std::string& title, const std::string& message, std::function<void()>) {
      out.alerts.push_back(title + ": " + message);
    };
    game.nearestCity = "3.2 km from Thun";
    app::QuizScoreLink link(game, requests_);
    EXPECT_TRUE(game.buildGame());
    clock_.runFor(0.25);
    for (size_t q = 0; q < answers.size(); ++q) {
      if (q > 0) game.continueButtonPressed();
      EXPECT_TRUE(game.markerTapped(answers[q] ? game.gamePositionRun : (game.gamePositionRun + 1) % 5));
      clock_.runFor(2.0);
    }
    for (int i = 0; i < 400 && link.sent() > 0 && link.answered() == 0; ++i) platform::RunLoop::main().runFor(0.025);
    out.score = game.gameScore;
    out.label = game.bar.gameLabel;
    out.sent = link.sent();
    return out;
  }

  testsupport::TempDir home_;
  net::ServiceRequests requests_;
  platform::RunLoop clock_;
  std::unique_ptr<servertest::ChildProcess> service_;
};

TEST_F(QuizServiceTest, TheScoreReachesTheServiceAndTheRankingPositionIsShown) {
  useService(startService(2));
  const std::string total = tr("game score total");
  auto first = play({true, true, false, true, true});  // 4 × 210 − 60
  EXPECT_EQ(first.sent, 1);
  EXPECT_TRUE(first.alerts.empty());
  EXPECT_EQ(first.label, total + ": 780,  " + tr("game ranking position") + ": 1");
  auto better = play({true, true, true, true, true});
  EXPECT_EQ(better.label, total + ": 1050,  " + tr("game ranking position") + ": 1");
  // Third of three with a ranking of two: below the ranking.
  auto worse = play({false, false, false, false, false});
  EXPECT_EQ(worse.label, total + ": -300,  " + tr("game below ranking"));
}

TEST_F(QuizServiceTest, ARefusedScoreShowsTheServiceErrorText) {
  useService(startService(10));
  settings::Manager::sharedInstance().settingDictionary[net::kChecksumMixKey] = "Wxyz";
  auto played = play({true, true, true, true, true});
  ASSERT_EQ(played.alerts.size(), 1u);
  EXPECT_EQ(played.alerts[0], tr("server error") + ": invalid checksum");
  EXPECT_EQ(played.label, platform::format("5/5 %s : 1050", tr("game score").c_str()));
}

TEST_F(QuizServiceTest, NoServiceShowsTheConnectionAlert) {
  useService("http://127.0.0.1:" + std::to_string(servertest::freeLoopbackPort()) + "/");
  auto played = play({true, false, true, false, true});
  EXPECT_EQ(played.sent, 1);
  ASSERT_EQ(played.alerts.size(), 1u);
  EXPECT_EQ(played.alerts[0], tr("connection status") + ": " + tr("no server connection"));
}

TEST_F(QuizServiceTest, WithoutNetworkTheScoreStaysOnTheDevice) {
  requests_.setReachabilityProbe([] { return std::optional<bool>(false); });
  auto played = play({true, true, true, true, true});
  EXPECT_EQ(played.sent, 0);
  EXPECT_TRUE(played.alerts.empty());
  EXPECT_EQ(played.label, tr("game score total") + ": 1050 (offline)");
}

}  // namespace
