// `panorama --fly --window`: the flight game in the real window (SDL's offscreen video driver, no
// audio device), driven by an input script on the manual clock over a small generated terrain.
#if defined(PANORAMA_PROGRAM) && defined(PANORAMA_FLIGHT_ASSETS)
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Image.h"
#include "tests/render/RenderFixture.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TileFixture.h"

namespace {

class FlightWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new testsupport::TempDir();
    const auto folder = dir_->path() / "resources";
    std::filesystem::create_directories(folder);
    // Rolling ground well below the plane's start height, around the race's centre.
    testsupport::writeTerrainAround(folder, 46.614179f, 7.88196f, 49, [](double x, double y) {
      return 700 + 40 * std::sin(x / 300) * std::cos(y / 250);
    });
    rendertest::writeWindowResources(folder);
    const std::string assets =
        std::string("'") + PANORAMA_FLIGHT_ASSETS + "' --out '" + folder.string() + "' >/dev/null";
    ASSERT_EQ(std::system(assets.c_str()), 0);
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }

  static testsupport::ProgramOutput run(const std::string& script) {
    const auto& d = dir_->path();
    const auto file = d / "flight-script.txt";
    std::ofstream(file) << script;
    return testsupport::runShell(testsupport::programEnvironment(d, d / "resources") +
                                 "'" PANORAMA_PROGRAM
                                 "' --fly --track 2 --window --tiles 49 --date 2026-06-21T12:00 --script '" +
                                 file.string() + "'");
  }

  static testsupport::TempDir* dir_;
};
testsupport::TempDir* FlightWindow::dir_ = nullptr;

}  // namespace

TEST_F(FlightWindow, KeysThrottleChangeTheViewAndPauseTheRace) {
  const auto capture = (dir_->path() / "flight.png").string();
  auto r =
      run("wait 1\n"
          "state\n"
          "keydown plus\n"
          "wait 1\n"
          "keyup plus\n"
          "state\n"
          "wait 0.1\n"  // a state is printed after the inputs of its moment
          "key v\n"
          "wait 0.2\n"
          "state\n"
          "wait 0.1\n"
          "key p\n"
          "wait 2\n"
          "state\n"
          "capture " +
          capture + "\n");
  ASSERT_EQ(r.status, 0) << r.out;
  ASSERT_EQ(r.jsonLines.size(), 4u) << r.out;
  const auto &start = r.jsonLines[0], &throttled = r.jsonLines[1], &viewed = r.jsonLines[2], &paused = r.jsonLines[3];
  EXPECT_EQ(start["plane_state"], 1) << "flying";
  EXPECT_EQ(start["view"], 3) << "behind the plane";
  EXPECT_EQ(start["orbs_total"], 19);
  EXPECT_GT(start["race_time_s"].get<double>(), 0.5);
  EXPECT_EQ(start["crashes"], 0);
  EXPECT_GT(throttled["throttle"].get<double>(), start["throttle"].get<double>() + 0.1);
  EXPECT_NE(viewed["view"], throttled["view"]);
  EXPECT_EQ(paused["plane_state"], 2) << "paused";
  // The race clock stands while the game is paused.
  EXPECT_NEAR(paused["race_time_s"].get<double>(), viewed["race_time_s"].get<double>(), 0.15);

  // The window's picture: sky at the top, ground at the bottom.
  auto image = platform::decodeImageFile(capture);
  ASSERT_TRUE(image) << capture;
  EXPECT_EQ(image->width, 1280);
  const uint8_t *sky = image->pixel(image->width / 2, 40), *ground = image->pixel(image->width / 2, image->height - 60);
  EXPECT_GT(std::abs(sky[0] - ground[0]) + std::abs(sky[1] - ground[1]) + std::abs(sky[2] - ground[2]), 30);
}

TEST_F(FlightWindow, AnUnreadableScriptIsRefusedBeforeAWindowOpens) {
  const auto& d = dir_->path();
  const auto r = testsupport::runShell(testsupport::programEnvironment(d, d / "resources") +
                                       "'" PANORAMA_PROGRAM
                                       "' --fly --track 2 --window --tiles 49 --script /nonexistent/script.txt");
  const int status = r.status;
  const std::string& out = r.out;
  EXPECT_EQ(status, 2) << out;
  EXPECT_NE(out.find("script /nonexistent/script.txt"), std::string::npos) << out;
}
#endif
