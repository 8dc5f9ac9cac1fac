// `panorama --script`: timed inputs played in the real window (SDL's offscreen video driver) on
// a small generated terrain; the printed states show the view turned, zoomed and moved in time.
#ifdef PANORAMA_PROGRAM
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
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

struct Result {
  int status = -1;
  std::string out;
  std::vector<nlohmann::json> states;
};

class ScriptCommand : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new testsupport::TempDir();
    const auto folder = dir_->path() / "resources";
    std::filesystem::create_directories(folder);
    testsupport::writeTerrainAround(folder, 46.5f, 7.5f, 9, [](double x, double y) { return 800 + 0.3 * x + 0.1 * y; });
    std::ofstream(folder / "cityCoord.txt") << "Thun\t46.7580000\t7.6280000\t3\t412\n";
    // A second peak lies south-south-west, where the opening view of this terrain looks (within the
    // labels' azimuth window round the terrain met 6 km ahead on the curved earth).
    std::ofstream(folder / "peakCoord.txt") << "Niesen\t46.6460000\t7.6520000\t5\t412\n"
                                               "Gantrisch\t46.4300000\t7.4780000\t5\t412\n";
    // Sky, sprite and moon pictures of the renderer (every moon age draws the same disc).
    rendertest::writeWindowResources(folder);
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }

  static Result run(const std::string& script, const std::string& extra = "") {
    const auto& d = dir_->path();
    const auto file = d / "script.txt";
    std::ofstream(file) << script;
    const auto run = testsupport::runShell(testsupport::programEnvironment(d, d / "resources") +
                                           "'" PANORAMA_PROGRAM "' --script '" + file.string() +
                                           "' --lat 46.5 --lon 7.5 --tiles 9 --date 2026-12-13T22:00 " + extra);
    Result r;
    r.status = run.status;
    r.out = run.out;
    r.states = run.jsonLines;
    return r;
  }

  static double yawChange(double from, double to) {
    double d = std::fmod(to - from + 540.0, 360.0) - 180.0;
    return d;
  }

  static testsupport::TempDir* dir_;
};
testsupport::TempDir* ScriptCommand::dir_ = nullptr;

}  // namespace

TEST_F(ScriptCommand, TurnsZoomsAndChangesTheTimeOfTheWindow) {
  const auto capture = (dir_->path() / "window.png").string();
  auto r =
      run("key space   # the click that starts the view\n"
          "wait 0.5\n"
          "state\n"
          "key left\n"
          "wait 1\n"
          "state\n"
          "key up\n"
          "key plus\n"
          "wait 1\n"
          "state\n"
          "key ]\n"
          "key ]\n"
          "mouse down 1250 400\n"
          "mouse move 1250 370\n"
          "mouse up 1250 370\n"
          "state\n"
          "capture " +
          capture + "\n");
  ASSERT_EQ(r.status, 0) << r.out;
  ASSERT_EQ(r.states.size(), 4u) << r.out;
  const auto& start = r.states[0];
  EXPECT_TRUE(start["started"].get<bool>());
  EXPECT_EQ(start["mode"], "touch");  // no motion source: touch mode
  EXPECT_EQ(start["time"], "22h00");
  EXPECT_DOUBLE_EQ(start["zoom"].get<double>(), 1);

  // Left arrow: a 10-point drag to the right, 10 × 0.6 × 1.2 = 7.2° to the left once filtered.
  const auto& turned = r.states[1];
  EXPECT_NEAR(yawChange(start["yaw_deg"], turned["yaw_deg"]), -7.2, 0.05);
  EXPECT_NEAR(turned["renderer"]["yaw_deg"].get<double>(), turned["yaw_deg"].get<double>(), 1e-3);

  // Up arrow: a 10-point drag down raises the view by 10 × 0.5 × 1.2 = 6°; plus: two pinch
  // updates at scale 3 add 2 × 0.24 to the zoom and narrow the field of view.
  const auto& zoomed = r.states[2];
  EXPECT_NEAR(zoomed["pitch_deg"].get<double>() - turned["pitch_deg"].get<double>(), 6, 0.05);
  EXPECT_NEAR(zoomed["renderer"]["pitch_deg"].get<double>(), zoomed["pitch_deg"].get<double>(), 1e-3);
  EXPECT_NEAR(zoomed["zoom"].get<double>(), 1.48, 1e-5);
  EXPECT_NEAR(zoomed["renderer"]["fovx_deg"].get<double>() * 1.48, start["renderer"]["fovx_deg"].get<double>(), 1e-3);

  // ] twice: half an hour later; then the time strip dragged up 30 points: 30 × 0.0008 of a day.
  const auto& later = r.states[3];
  EXPECT_EQ(later["time"], "23h04");
  EXPECT_NEAR(later["lighting"].get<double>() * 1440, 22 * 60 + 30 + 30 * 0.0008 * 1440, 0.01);

  auto image = platform::decodeImageFile(capture);
  ASSERT_TRUE(image) << "no capture";
  EXPECT_EQ(image->width, 1280);
  EXPECT_EQ(image->height, 720);
}

TEST_F(ScriptCommand, AClickOnALabelTapsItsPlace) {
  auto shown = run("key space\nwait 1.5\nstate\n");
  ASSERT_EQ(shown.status, 0) << shown.out;
  ASSERT_EQ(shown.states.size(), 1u) << shown.out;
  const auto& labels = shown.states[0]["labels"];
  ASSERT_FALSE(labels.empty()) << shown.out;  // the opening view faces a peak
  const auto& label = labels[0];
  char click[96];
  std::snprintf(click, sizeof click, "click %.0f %.0f\n", label["x"].get<double>(), label["y"].get<double>());
  auto tapped = run(std::string("key space\nwait 1.5\n") + click + "state\nclick 5 5\nstate\n");
  ASSERT_EQ(tapped.states.size(), 2u) << tapped.out;
  EXPECT_EQ(tapped.states[0]["last_tap"], label["name"]);
  EXPECT_EQ(tapped.states[1]["last_tap"], label["name"]);  // a click far from every label taps nothing new
}

TEST_F(ScriptCommand, TapsOnALabelAndOnTheCentreOpenTheBottomBar) {
  auto shown = run("key space\nwait 1.5\nstate\n");
  ASSERT_EQ(shown.states.size(), 1u) << shown.out;
  EXPECT_EQ(shown.states[0]["bottom_bar"], "");  // no bar before a tap
  const auto& labels = shown.states[0]["labels"];
  ASSERT_FALSE(labels.empty()) << shown.out;
  const auto& label = labels[0];
  char click[96];
  std::snprintf(click, sizeof click, "click %.0f %.0f\n", label["x"].get<double>(), label["y"].get<double>());
  auto tapped = run(std::string("key space\nwait 1.5\n") + click + "state\nclick 640 360\nstate\n");
  ASSERT_EQ(tapped.states.size(), 2u) << tapped.out;
  // The place's bar: visit icon, name, altitude, distance and azimuth; or hidden, in brackets.
  const std::string name = label["name"];
  const std::string bar = tapped.states[0]["bottom_bar"];
  const bool visible = bar.rfind("G   " + name + " (", 0) == 0, hidden = bar.rfind("[hidden] " + name + " (", 0) == 0;
  EXPECT_TRUE(visible || hidden) << bar;
  EXPECT_NE(bar.find(" m - "), std::string::npos) << bar;
  EXPECT_NE(bar.find(" km \xE2\x86\x92"), std::string::npos) << bar;
  // The centre cursor: the terrain in the middle of the view, or the direction when there is none.
  const std::string centre = tapped.states[1]["bottom_bar"];
  EXPECT_NE(centre, bar);
  EXPECT_NE(centre.find("\xC2\xB0"), std::string::npos) << centre;
}

TEST_F(ScriptCommand, SensorRecordsTurnTheViewAfterTheCompassSetsTheNorth) {
  // The device held level, turned 0.5 rad anticlockwise; the compass reads 90° (landscape: the
  // view looks a quarter turn from the device's long side, 180°).
  auto r =
      run("attitude 1.5707964 0 0.5\n"
          "key space\n"
          "wait 0.5\n"
          "heading 90 5\n"
          "wait 3\n"
          "state\n"
          "heading 120 -1   # an invalid heading changes nothing\n"
          "wait 0.5\n"
          "state\n");
  ASSERT_EQ(r.status, 0) << r.out;
  ASSERT_EQ(r.states.size(), 2u) << r.out;
  const auto& s = r.states[0];
  EXPECT_TRUE(s["motion_sensor"].get<bool>());
  EXPECT_EQ(s["mode"], "calibration");  // the start mode is the sensor mode, which calibrates first
  EXPECT_NEAR(s["north_offset_deg"].get<double>(), 180 - (360 - 0.5 * 180 / M_PI), 0.01);
  EXPECT_NEAR(std::fmod(s["yaw_deg"].get<double>() + 360, 360), 180, 0.5);
  EXPECT_NEAR(s["pitch_deg"].get<double>(), 0, 0.5);
  EXPECT_DOUBLE_EQ(r.states[1]["north_offset_deg"].get<double>(), s["north_offset_deg"].get<double>());
}

TEST_F(ScriptCommand, TheClickRunsTheDescentOntoTheObserver) {
  auto r =
      run("state\n"
          "wait 0.1\n"
          "key space\n"
          "state        # printed once the key is through, a few steps down\n"
          "wait 1\n"
          "state\n");
  ASSERT_EQ(r.status, 0) << r.out;
  ASSERT_EQ(r.states.size(), 3u) << r.out;
  const auto& top = r.states[0]["animation"];
  const auto& midway = r.states[1]["animation"];
  const auto& landed = r.states[2]["animation"];
  // Held at the top while "click to start" shows: about the view distance (13 km for 9 tiles)
  // above the observer, looking straight down.
  EXPECT_FALSE(r.states[0]["started"].get<bool>());
  EXPECT_TRUE(top["descending"].get<bool>());
  const double ground = landed["camera"]["altitude_m"].get<double>();
  EXPECT_GT(top["camera"]["altitude_m"].get<double>() - ground, 10000);
  EXPECT_NEAR(r.states[0]["renderer"]["pitch_deg"].get<double>(), -90, 0.01);
  // Just after the click: some steps further down, the view not yet started.
  EXPECT_TRUE(midway["descending"].get<bool>()) << r.out;
  EXPECT_LT(midway["descent_steps_left"].get<int>(), top["descent_steps_left"].get<int>());
  EXPECT_LT(midway["camera"]["altitude_m"].get<double>(), top["camera"]["altitude_m"].get<double>());
  EXPECT_FALSE(r.states[1]["started"].get<bool>());
  EXPECT_FALSE(r.states[1]["labels_shown"].get<bool>());
  // Landed on the observer, whose altitude the view reports, in the start mode (touch).
  EXPECT_FALSE(landed["descending"].get<bool>());
  EXPECT_TRUE(r.states[2]["started"].get<bool>());
  EXPECT_EQ(r.states[2]["mode"], "touch");
  EXPECT_TRUE(r.states[2]["labels_shown"].get<bool>());
  EXPECT_NEAR(ground, r.states[2]["altitude_m"].get<double>(), 1e-3);
  EXPECT_GT(r.states[2]["renderer"]["pitch_deg"].get<double>(), -10);  // looking at the landscape again
}

TEST_F(ScriptCommand, FlightsToThe360ViewAndToANewStandpoint) {
  auto r =
      run("key space\n"
          "wait 1.5\n"
          "state\n"
          "wait 0.1\n"
          "key v        # fly to the centre point\n"
          "wait 0.05\n"
          "state\n"
          "wait 2\n"
          "state\n"
          "wait 0.1\n"
          "drag 640 360 700 360\n"
          "wait 2\n"
          "state\n"
          "wait 0.1\n"
          "key backspace\n"
          "wait 0.5\n"
          "state\n"
          "wait 0.1\n"
          "doubleclick 640 360\n"
          "wait 2\n"
          "state\n");
  ASSERT_EQ(r.status, 0) << r.out;
  ASSERT_EQ(r.states.size(), 6u) << r.out;
  const auto& before = r.states[0];
  const auto& flying = r.states[1]["animation"];
  const auto& arrived = r.states[2]["animation"];
  const auto& orbiting = r.states[3]["animation"];
  const auto& back = r.states[4]["animation"];
  const auto& moved = r.states[5];
  EXPECT_TRUE(flying["flying"].get<bool>()) << r.out;
  EXPECT_GT(flying["flight_step"].get<int>(), 0);
  // The 360° view: the centre point's position and altitude as its name, the camera on the orbit.
  EXPECT_TRUE(orbiting["view360"].get<bool>()) << r.out;
  EXPECT_FALSE(orbiting["flying"].get<bool>());
  EXPECT_NE(orbiting["name360"].get<std::string>().find("° - "), std::string::npos);
  EXPECT_NE(orbiting["name360"].get<std::string>().find(" m)"), std::string::npos);
  ASSERT_TRUE(orbiting.contains("orbit"));
  EXPECT_LE(orbiting["orbit"]["distance_m"].get<double>(), 3500);
  // Arrived looking the way it flew; the drag to the right then takes the camera round the
  // point (the view turns left, at most 60 × 0.6° × 1.2 × 1.5), at the same distance.
  EXPECT_NEAR(yawChange(before["yaw_deg"], r.states[2]["yaw_deg"]), 0, 0.01);
  const double turned = yawChange(r.states[2]["yaw_deg"], r.states[3]["yaw_deg"]);
  EXPECT_LT(turned, -5);
  EXPECT_GT(turned, -64.9);
  EXPECT_NEAR(orbiting["orbit"]["alpha_deg"].get<double>() - arrived["orbit"]["alpha_deg"].get<double>(), -turned,
              0.01);
  EXPECT_DOUBLE_EQ(orbiting["orbit"]["distance_m"].get<double>(), arrived["orbit"]["distance_m"].get<double>());
  EXPECT_NE(orbiting["camera"]["x"].get<double>(), arrived["camera"]["x"].get<double>());
  // Back: on the observer again, facing where the flight started.
  EXPECT_FALSE(back["view360"].get<bool>());
  EXPECT_DOUBLE_EQ(back["camera"]["x"].get<double>(), 0);
  EXPECT_DOUBLE_EQ(back["camera"]["y"].get<double>(), 0);
  EXPECT_DOUBLE_EQ(back["camera"]["z"].get<double>(), 0);
  EXPECT_NEAR(yawChange(before["yaw_deg"], r.states[4]["yaw_deg"]), 0, 0.01);
  // The double click on the centre moves the observer there, facing back the way it came.
  EXPECT_FALSE(moved["animation"]["view360"].get<bool>());
  EXPECT_GT(std::hypot(moved["latitude"].get<double>() - 46.5, moved["longitude"].get<double>() - 7.5), 0.005);
  EXPECT_NEAR(std::fabs(yawChange(before["yaw_deg"], moved["yaw_deg"])), 180, 0.5);
  EXPECT_NE(moved["animation"]["camera"]["x"].get<double>(), 0);
}

// In sensor mode the device turns the 360° view's orbit: turned left, the camera goes round the
// point the same angle; tilted up, it sinks toward the point's level, at the same distance.
TEST_F(ScriptCommand, TheMotionSensorTurnsThe360ViewsOrbit) {
  auto r =
      run("attitude 1.2 0 0         # held 0.37 rad down, at the ground\n"
          "key space\n"
          "wait 1.5\n"
          "key v        # fly to the centre point\n"
          "wait 3\n"
          "state\n"
          "attitude 1.2 0 0.3       # turned 0.3 rad left\n"
          "wait 3\n"
          "state\n"
          "attitude 1.5 0 0.3       # and tilted 0.3 rad up\n"
          "wait 3\n"
          "state\n");
  ASSERT_EQ(r.status, 0) << r.out;
  ASSERT_EQ(r.states.size(), 3u) << r.out;
  const auto &down = r.states[0]["animation"], &turned = r.states[1]["animation"], &tilted = r.states[2]["animation"];
  ASSERT_TRUE(r.states[0]["motion_sensor"].get<bool>()) << r.out;
  ASSERT_TRUE(down["view360"].get<bool>()) << r.out;
  ASSERT_TRUE(down.contains("orbit")) << r.out;
  const double deg = 180 / M_PI;
  // Looking down by 0.37 rad, the camera stands above the point by as much (beta from the vertical).
  EXPECT_NEAR(down["orbit"]["beta_deg"].get<double>(), 1.2 * deg, 0.1);
  const double alphaTurn =
      std::fmod(turned["orbit"]["alpha_deg"].get<double>() - down["orbit"]["alpha_deg"].get<double>() + 540.0, 360.0) -
      180.0;
  EXPECT_NEAR(alphaTurn, 0.3 * deg, 0.1);
  EXPECT_NEAR(yawChange(r.states[0]["yaw_deg"], r.states[1]["yaw_deg"]), -0.3 * deg, 0.1) << "the view turns left";
  EXPECT_NEAR(turned["orbit"]["beta_deg"].get<double>(), 1.2 * deg, 0.1);
  EXPECT_NEAR(tilted["orbit"]["beta_deg"].get<double>(), 1.5 * deg, 0.1);
  EXPECT_NEAR(tilted["orbit"]["alpha_deg"].get<double>(), turned["orbit"]["alpha_deg"].get<double>(), 0.1);
  // Tilted up, the camera sinks by more than a fifth of the orbit's radius (cos 1.2 − cos 1.5 ≈ 0.29).
  const double radius = down["orbit"]["distance_m"].get<double>();
  EXPECT_LT(tilted["camera"]["y"].get<double>(), turned["camera"]["y"].get<double>() - 0.2 * radius) << r.out;
  EXPECT_DOUBLE_EQ(tilted["orbit"]["distance_m"].get<double>(), down["orbit"]["distance_m"].get<double>());
}

// The skyline (first terrain row per column) of a snapshot at a step of the descent.
TEST_F(ScriptCommand, SnapshotShowsAStepOfTheDescent) {
  const auto& d = dir_->path();
  auto skyline = [&](const std::string& step) {
    const auto json = d / ("skyline" + step + ".json");
    std::string command = "LANGUAGE=en PANORAMA_RESOURCES='" + (d / "resources").string() + ":" +
                          testsupport::repositoryResources().string() + ":" + rendertest::repositoryShaders().string() +
                          "' XDG_DATA_HOME='" + (d / "data").string() + "' XDG_CACHE_HOME='" + (d / "cache").string() +
                          "' XDG_CONFIG_HOME='" + (d / "config").string() + "' '" PANORAMA_PROGRAM "' --snapshot '" +
                          (d / "descent.png").string() + "' --skyline '" + json.string() +
                          "' --width 160 --height 90 --lat 46.5 --lon 7.5 --tiles 9 --descent-step " + step +
                          " > /dev/null 2>&1";
    const int status = std::system(command.c_str());
    std::vector<int> rows;
    if (status == 0) rows = nlohmann::json::parse(std::ifstream(json), nullptr, false).get<std::vector<int>>();
    return rows;
  };
  const auto top = skyline("1000"), landed = skyline("0");
  ASSERT_EQ(top.size(), 160u);
  ASSERT_EQ(landed.size(), 160u);
  // From the top, looking straight down, the terrain fills the picture; on the observer the sky
  // shows above the horizon.
  EXPECT_EQ(*std::max_element(top.begin(), top.end()), 0);
  EXPECT_GT(*std::min_element(landed.begin(), landed.end()), 0);
  const int refused = std::system(("'" PANORAMA_PROGRAM "' --snapshot " + (d / "x.png").string() +
                                   " --descent-step -1 --lat 46.5 --lon 7.5 > /dev/null 2>&1")
                                      .c_str());
  EXPECT_TRUE(WIFEXITED(refused) && WEXITSTATUS(refused) == 2);
}

// The script's clock is the run loop's manual one: a wait draws only the frames around its steps
// (a quarter of a second after a step, for the interface to take its input, and the frame before
// the next one), so that half a minute of waiting costs no real time; a drag still draws a frame
// at each of its moves. In the panorama and in the menu.
TEST_F(ScriptCommand, AWaitDrawsOnlyTheFramesAroundItsSteps) {
  const std::string script = "wait 1.5\nstate\nwait 30\nstate\ndrag 640 300 740 300 1\nwait 1.5\nstate\n";
  const auto& d = dir_->path();
  const auto menuScript = d / "menu-script.txt";
  std::ofstream(menuScript) << script;
  const auto menu = testsupport::runShell(testsupport::programEnvironment(d / "menu", d / "resources") +
                                          "'" PANORAMA_PROGRAM "' --tiles 9 --script '" + menuScript.string() + "'");
  const auto panorama = run("key space\n" + script);
  for (const auto* r : {&menu.jsonLines, &panorama.states}) {
    ASSERT_EQ(r->size(), 3u) << menu.out << panorama.out;
    const int waited = (*r)[1]["window_frames"].get<int>() - (*r)[0]["window_frames"].get<int>();
    const int dragged = (*r)[2]["window_frames"].get<int>() - (*r)[1]["window_frames"].get<int>();
    EXPECT_GE(waited, 1);
    EXPECT_LE(waited, 0.25 * 60 + 2);  // 30 s at 60 frames a second would be 1800
    EXPECT_GE(dragged, 60);
  }
  // The panorama's view is where the wait left it, and the drag turned it.
  const auto& states = panorama.states;
  EXPECT_NEAR(yawChange(states[0]["yaw_deg"].get<double>(), states[1]["yaw_deg"].get<double>()), 0, 0.01);
  EXPECT_GT(std::fabs(yawChange(states[1]["yaw_deg"].get<double>(), states[2]["yaw_deg"].get<double>())), 5)
      << panorama.out;
}

TEST_F(ScriptCommand, UnreadableScriptOrReplayIsAUsageError) {
  struct Case {
    std::string script, extra, message;
  } cases[] = {
      {"wait x\n", "", "line 1: wait needs a number of seconds"},
      {"sensor nowhere.rec\n", "", "cannot read sensor recording"},
      {"state\n", "--replay /nonexistent.rec", "cannot read sensor recording /nonexistent.rec"},
      // A folder or a device is no recording, and a script that would not end is refused at once.
      {"state\n", "--replay '" + dir_->path().string() + "'", "(a folder, not a file)"},
      {"state\n", "--replay /dev/zero", "cannot read sensor recording /dev/zero (not a regular file"},
      {"key space\nwait 1e6\nstate\n", "", "line 2: wait lasts at most 3600 s"},
      {"drag 1 2 3 4 inf\n", "", "line 1: a drag lasts at most 60 s"},
      {"drag 1 2 3 4 nan\n", "", "line 1: drag needs X1 Y1 X2 Y2 [SECONDS] [ctrl]"},
      {"drag 1 2 3 4 1e7\n", "", "line 1: a drag lasts at most 60 s"},
  };
  for (const auto& c : cases) {
    auto r = run(c.script, c.extra);
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    EXPECT_TRUE(r.states.empty());
  }
  // A folder given as the script.
  const auto& d = dir_->path();
  const auto folder =
      testsupport::runShell(testsupport::programEnvironment(d, d / "resources") + "'" PANORAMA_PROGRAM "' --script '" +
                            d.string() + "' --lat 46.5 --lon 7.5");
  EXPECT_EQ(folder.status, 2) << folder.out;
  EXPECT_NE(folder.out.find("cannot read " + d.string() + " (a folder, not a file)"), std::string::npos) << folder.out;
  EXPECT_TRUE(folder.jsonLines.empty());
}
#endif
