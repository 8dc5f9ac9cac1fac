// `panorama --fly --window`: the flight game in the real window (SDL's offscreen video driver, no
// audio device), driven by an input script on the manual clock over a small generated terrain.
#if defined(PANORAMA_PROGRAM) && defined(PANORAMA_FLIGHT_ASSETS)
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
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

  // One game in the window; `home` holds the settings, data and cache folders (the suite's
  // folder unless given, so that a test can start from a first launch).
  // `game`: the options choosing the game (the race of track 2 unless given).
  static testsupport::ProgramOutput run(const std::string& script, const std::filesystem::path& home = {},
                                        const std::string& game = "--track 2") {
    const auto& d = dir_->path();
    const auto file = d / "flight-script.txt";
    std::ofstream(file) << script;
    return testsupport::runShell(testsupport::programEnvironment(home.empty() ? d : home, d / "resources") +
                                 "'" PANORAMA_PROGRAM "' --fly " + game +
                                 " --window --tiles 49 --date 2026-06-21T12:00 --script '" + file.string() + "'");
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

// The number in a label such as "| 432", "1234 |" or "210°".
double labelNumber(const std::string& label) {
  const auto digit = label.find_first_of("-0123456789");
  return digit == std::string::npos ? std::nan("") : std::atof(label.c_str() + digit);
}

TEST_F(FlightWindow, TheCockpitHeadUpLabelsShowTheStateAtTheirAnchors) {
  auto r =
      run("wait 1\n"
          "key v\n"  // behind → orbital → airshow → cockpit
          "key v\n"
          "key v\n"
          "wait 0.6\n"
          "state\n");
  ASSERT_EQ(r.status, 0) << r.out;
  ASSERT_EQ(r.jsonLines.size(), 1u) << r.out;
  const auto& state = r.jsonLines[0];
  ASSERT_EQ(state["view"], 4) << "cockpit";
  const auto& hud = state["hud"];
  EXPECT_TRUE(hud["cockpit_visible"].get<bool>());
  const std::string speed = hud["speed"], altitude = hud["altitude"], heading = hud["heading"];
  EXPECT_EQ(speed.rfind("| ", 0), 0u) << speed;
  EXPECT_EQ(altitude.substr(altitude.size() - 2), " |") << altitude;
  EXPECT_EQ(heading.substr(heading.size() - 2), "°") << heading;
  EXPECT_NEAR(labelNumber(speed), state["speed"].get<double>() * 3.6, 1.0) << "km/h";
  EXPECT_NEAR(labelNumber(altitude), state["height_above_ground_m"].get<double>(), 1.0) << "metres above the ground";
  const double degrees = labelNumber(heading);
  EXPECT_GE(degrees, 0);
  EXPECT_LT(degrees, 360.5);
  // Speed on the left, heading in the middle, height on the right, all inside the 1280 × 720 window.
  const double speedX = hud["speed_at"][0], headingX = hud["heading_at"][0], altitudeX = hud["altitude_at"][0];
  EXPECT_LT(speedX, headingX);
  EXPECT_LT(headingX, altitudeX);
  for (const char* at : {"speed_at", "heading_at", "altitude_at"}) {
    EXPECT_GT(hud[at][0].get<double>(), 0) << at;
    EXPECT_LT(hud[at][0].get<double>(), 1280) << at;
    EXPECT_GT(hud[at][1].get<double>(), 0) << at;
    EXPECT_LT(hud[at][1].get<double>(), 720) << at;
  }
  // The race's texts: the next orb, the clock, the empty boost tank.
  EXPECT_NE(hud["orb"].get<std::string>().find("/19"), std::string::npos) << hud["orb"];
  EXPECT_NEAR(std::atof(hud["race_clock"].get<std::string>().c_str()), state["race_time_s"].get<double>(), 0.15);
  EXPECT_EQ(hud["boost"], "0.0");
}

TEST_F(FlightWindow, TiltStepsThroughTheScriptsAttitudesAndTheHelpAlertPausesTheGame) {
  // A first launch steers by tilt whenever a motion sensor is there: the attitude held 0.3 s after
  // the start is neutral.
  const auto home = dir_->path() / "tilt-home";
  auto r =
      run("attitude 1.5708 0 0\n"
          "wait 1\n"
          "state\n"
          "attitude 1.5708 0.3 0\n"  // turned like a wheel, beyond the full travel
          "wait 0.3\n"
          "state\n"
          "wait 0.1\n"  // a state is printed after the inputs of its moment
          "key g\n"
          "wait 0.2\n"
          "state\n"
          "wait 0.1\n"
          "key h\n"
          "wait 0.5\n"
          "state\n"
          "wait 0.1\n"
          "key return\n"
          "wait 0.5\n"
          "state\n",
          home);
  ASSERT_EQ(r.status, 0) << r.out;
  ASSERT_EQ(r.jsonLines.size(), 5u) << r.out;
  const auto &neutral = r.jsonLines[0], &turned = r.jsonLines[1], &off = r.jsonLines[2], &help = r.jsonLines[3],
             &closed = r.jsonLines[4];
  EXPECT_TRUE(neutral["tilt_control"].get<bool>());
  EXPECT_NEAR(neutral["stick"][0].get<double>(), 0, 1e-3);
  EXPECT_NEAR(neutral["stick"][1].get<double>(), 0, 1e-3);
  EXPECT_NEAR(turned["stick"][0].get<double>(), 1, 1e-3) << "full roll input";
  EXPECT_NEAR(turned["joystick_roll"].get<double>(), 1.65, 1e-3);
  EXPECT_FALSE(off["tilt_control"].get<bool>());
  EXPECT_EQ(off["action"], "Stick steering");
  EXPECT_NEAR(off["stick"][0].get<double>(), 0, 1e-3);

  // Without a controller the help recommends one; the game waits under the alert.
  EXPECT_EQ(help["plane_state"], 2);
  ASSERT_TRUE(help.contains("alert")) << help;
  EXPECT_EQ(help["alert"]["title"], "Controls");
  EXPECT_NE(help["alert"]["message"].get<std::string>().find("game controller"), std::string::npos);
  EXPECT_EQ(closed["plane_state"], 1);
  EXPECT_FALSE(closed.contains("alert"));
  EXPECT_GT(closed["race_time_s"].get<double>(), help["race_time_s"].get<double>() + 0.2) << "the clock runs again";
}

TEST_F(FlightWindow, TheTiltChoiceLastsIntoTheNextGame) {
  // Each game starts with the choice the previous one ended with, then switches it.
  const auto home = dir_->path() / "choice-home";
  const std::string script =
      "attitude 1.5708 0 0\n"
      "wait 0.5\n"
      "state\n"
      "wait 0.1\n"
      "key g\n"
      "wait 0.2\n"
      "state\n";
  struct Game {
    bool startsWithTilt;
    const char* switchedAction;
  };
  const Game games[] = {{true, "Stick steering"}, {false, "Tilt steering"}};
  for (size_t i = 0; i < std::size(games); ++i) {
    auto r = run(script, home);
    ASSERT_EQ(r.status, 0) << "game " << i << "\n" << r.out;
    ASSERT_EQ(r.jsonLines.size(), 2u) << "game " << i << "\n" << r.out;
    EXPECT_EQ(r.jsonLines[0]["tilt_control"].get<bool>(), games[i].startsWithTilt) << "game " << i;
    EXPECT_EQ(r.jsonLines[1]["tilt_control"].get<bool>(), !games[i].startsWithTilt) << "game " << i;
    EXPECT_EQ(r.jsonLines[1]["action"], games[i].switchedAction) << "game " << i;
  }
  // Without a motion sensor the game steers by stick and leaves the stored choice alone.
  auto r = run("wait 0.5\nstate\n", home);
  ASSERT_EQ(r.status, 0) << r.out;
  ASSERT_EQ(r.jsonLines.size(), 1u) << r.out;
  EXPECT_FALSE(r.jsonLines[0]["tilt_control"].get<bool>());
  r = run(script, home);
  ASSERT_EQ(r.jsonLines.size(), 2u) << r.out;
  EXPECT_TRUE(r.jsonLines[0]["tilt_control"].get<bool>()) << "tilt again, as the second game left it";
}

TEST_F(FlightWindow, FreeFlightFliesOverThePanoramaOfThePositionWithoutOrbsOrClock) {
  const auto r = run("wait 1\nstate\nwait 2\nstate\n", {}, "--game free --lat 46.60 --lon 7.87");
  ASSERT_EQ(r.status, 0) << r.out;
  ASSERT_EQ(r.jsonLines.size(), 2u) << r.out;
  const auto &start = r.jsonLines[0], &later = r.jsonLines[1];
  EXPECT_EQ(start["kind"], "free");
  EXPECT_EQ(start["plane_state"], 1) << "flying";
  EXPECT_TRUE(start["orb"].is_null());
  EXPECT_EQ(start["hud"]["race_clock"], "");
  EXPECT_EQ(later["race_time_s"], 0) << "no race clock";
  const double moved = std::hypot(later["position_m"][0].get<double>() - start["position_m"][0].get<double>(),
                                  later["position_m"][2].get<double>() - start["position_m"][2].get<double>());
  EXPECT_GT(moved, 100) << start.dump() << "\n" << later.dump();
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
