// The quiz's final score sent through the application's client to a panorama-server program
// started by the test (plain HTTP on loopback), and the ranking or error shown.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>

#include "app/QuizLink.h"
#include "net/Downloader.h"
#include "net/ServiceSettings.h"
#include "platform/Localization.h"
#include "platform/RunLoop.h"
#include "settings/Manager.h"
#include "tests/net/LongAnswerServer.h"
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
    requests_.setAccount([] { return net::serviceAccount(settings::Manager::sharedInstance()); });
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

// The program run end to end: the fixture terrain with six towns near the position and two of
// one name farther away, two peaks near and one beyond the quiz radius; the score is sent to the
// service started by the test.
class QuizCommandTest : public QuizServiceTest {
 protected:
  void SetUp() override {
    QuizServiceTest::SetUp();
    resources_ = home_.path() / "resources";
    testsupport::writeTerrainAround(resources_, 46.5f, 7.5f, 9, [](double, double) { return 800.0; });
    // The program reads the terrain from its own resource path; this process keeps the default one
    // (with the compiled catalogues its texts are compared with).
    platform::Resources::resetSearchPath();
    std::ofstream towns(resources_ / "cityCoord_all.txt");
    const char* const rows[] = {"Alpha\t46.5100000\t7.5000000",   "Bravo\t46.5000000\t7.5200000",
                                "Charlie\t46.4800000\t7.5000000", "Delta\t46.5000000\t7.4600000",
                                "Echo\t46.5400000\t7.5000000",    "Foxtrot\t46.5000000\t7.5700000",
                                "Twin\t46.6000000\t7.5000000",    "Twin\t46.5000000\t7.6500000"};
    for (const char* row : rows) towns << row << "\t3\t412\n";
    towns.close();
    std::ofstream(resources_ / "cityCoord.txt") << "Thun\t46.7580000\t7.6280000\t3\t412\n";
    std::ofstream(resources_ / "peakCoord.txt") << "Niesen\t46.6460000\t7.6520000\t5\t412\n"
                                                << "Hill\t46.5200000\t7.5000000\t5\t412\n"
                                                << "Knoll\t46.5000000\t7.5300000\t5\t412\n";
    for (const char* name : {"userCoord.txt", "passCoord.txt", "glacierCoord.txt", "seeCoord.txt", "buildingCoord.txt",
                             "starCoord.txt", "constellationCoord.txt", "linkedStarMesh.txt", "constellationImage.txt"})
      std::ofstream(resources_ / name).flush();
  }

  struct Run {
    int status = -1;
    std::string out, err;
  };
  Run runProgram(const std::string& arguments) {
    const auto errFile = home_.path() / "program.err";
    const std::string command =
        "LANGUAGE=en PANORAMA_RESOURCES='" + resources_.string() + ":" + testsupport::repositoryResources().string() +
        "' XDG_DATA_HOME='" + (home_.path() / "data").string() + "' XDG_CACHE_HOME='" +
        (home_.path() / "cache").string() + "' XDG_CONFIG_HOME='" + (home_.path() / "config").string() + "' " +
        PANORAMA_PROGRAM + " " + arguments + " 2>'" + errFile.string() + "'";
    Run run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) run.out.append(buffer, n);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream err(errFile);
    run.err.assign(std::istreambuf_iterator<char>(err), {});
    return run;
  }

  std::filesystem::path resources_;
};

TEST_F(QuizCommandTest, PlaysTheGivenAnswersAndPrintsTheScoreAndTheServiceReply) {
  const std::string service = startService(10);
  Run run = runProgram(
      "--quiz --lat 46.5 --lon 7.5 --tiles 9 --kind city-all --answers '1, 2@5, -, 5, 3' --json "
      "--service " +
      service);
  ASSERT_EQ(run.status, 0) << run.err;
  auto out = nlohmann::json::parse(run.out, nullptr, false);
  ASSERT_FALSE(out.is_discarded()) << run.out;
  EXPECT_EQ(out["candidates"], 6);
  EXPECT_EQ(out["location"].get<std::string>().find("Thun") != std::string::npos, true) << out["location"];
  // Six candidates: the five nearest towns, in order of distance.
  const char* const places[] = {"Alpha", "Bravo", "Charlie", "Delta", "Echo"};
  const char* const results[] = {"right", "right", "timeout", "wrong", "wrong"};
  const int points[] = {150 + 30, 100 + 30, -30, -30, -30};
  ASSERT_EQ(out["questions"].size(), 5u);
  for (size_t q = 0; q < 5; ++q) {
    SCOPED_TRACE(q);
    EXPECT_EQ(out["questions"][q]["place"], places[q]);
    EXPECT_EQ(out["questions"][q]["result"], results[q]);
    EXPECT_EQ(out["questions"][q]["points"], points[q]);
  }
  // The markers on the 1 : 30 000 miniature one metre ahead: Alpha 1.1 km north (−z), Bravo
  // 1.5 km east (+x).
  const auto& alpha = out["questions"][0]["marker_ar"];
  EXPECT_NEAR(alpha[0].get<double>(), 0.0, 0.002);
  EXPECT_NEAR(alpha[2].get<double>(), -1.0 - 1112.0 / 30000, 0.002);
  const auto& bravo = out["questions"][1]["marker_ar"];
  EXPECT_NEAR(bravo[0].get<double>(), 1530.0 / 30000, 0.002);
  EXPECT_NEAR(bravo[2].get<double>(), -1.0, 0.002);
  EXPECT_EQ(out["score"], 220);
  EXPECT_EQ(out["service"]["answer"], "OK1");
  EXPECT_EQ(out["service"]["text"], tr("game score total") + ": 220,  " + tr("game ranking position") + ": 1");

  // A second, better game takes the first place; the text form names every question.
  run = runProgram("--quiz --lat 46.5 --lon 7.5 --tiles 9 --kind city-all --answers 1,2,3,4,5 --service " + service);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("3. Charlie (marker 3): marker 3 with 15 s left, right, +180"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("score: 900\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(tr("game ranking position") + ": 1"), std::string::npos) << run.out;
}

// A service that answers "OK" and then 64 MiB: the client reads 4 MiB of it, then refuses the
// answer once, with the reason, and the command fails; the game's results are still printed. The
// service gets to send some 8 MB (the limit and the sockets' buffers).
TEST_F(QuizCommandTest, AnEndlessAnswerIsRefusedAtTheLimit) {
  constexpr size_t kLength = size_t{64} << 20;
  nettest::LongAnswerServer service(kLength, nettest::LongAnswerServer::Framing::kConnectionClose);
  Run run = runProgram("--quiz --lat 46.5 --lon 7.5 --tiles 9 --kind city-all --answers 1,2,3,4,5 --json --service " +
                       service.baseUrl());
  EXPECT_EQ(run.status, 1) << run.err;
  const std::string reason =
      "the answer of " + service.baseUrl() + "system/user_score.php is longer than 4194304 bytes: refused";
  const size_t first = run.err.find("error: " + reason);
  EXPECT_NE(first, std::string::npos) << run.err.substr(0, 2000);
  EXPECT_EQ(run.err.find("error: ", first + 1), std::string::npos) << run.err.substr(0, 2000);
  EXPECT_LT(run.out.size(), 100000u);
  auto out = nlohmann::json::parse(run.out, nullptr, false);
  ASSERT_FALSE(out.is_discarded()) << run.out.substr(0, 2000);
  EXPECT_EQ(out["score"], 900);
  EXPECT_EQ(out["service"]["answer"], nullptr);
  EXPECT_EQ(out["service"]["error"], reason);
  EXPECT_EQ(service.answered(), 1);
  EXPECT_LT(service.bytesSent(), kLength / 2);
}

TEST_F(QuizCommandTest, TooFewPlacesIsAClearFailure) {
  Run run = runProgram("--quiz --lat 46.5 --lon 7.5 --tiles 9 --kind peak --answers 1,2,3,4,5");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find(tr("game not possible") + " (2 places of kind peak"), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");
}

TEST_F(QuizCommandTest, BadInputIsRefusedWithStatusTwo) {
  const std::pair<const char*, const char*> cases[] = {
      {"--answers 1,2,3", "needs 5 answers"},
      {"--answers 1,2,3,4,6", "'6' is not a marker number"},
      {"--answers 1,2,x,4,5", "'x' is not a marker number"},
      {"--answers 1@15,2,3,4,5", "seconds after '@'"},
      {"--answers 1@-1,2,3,4,5", "seconds after '@'"},
      {"", "--quiz needs --answers"},
      {"--answers 1,2,3,4,5 --kind star", "cannot ask for places of kind 'star'"},
      {"--answers 1,2,3,4,5 --service ftp://host/", "--service must be an http"},
  };
  for (const auto& [arguments, message] : cases) {
    SCOPED_TRACE(arguments);
    Run run = runProgram(std::string("--quiz --lat 46.5 --lon 7.5 --tiles 9 ") + arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
  }
}

}  // namespace
