// `panorama --script`: timed inputs played in the real window (SDL's offscreen video driver) on
// a small generated terrain; the printed states show the view turned, zoomed and moved in time.
#ifdef PANORAMA_PROGRAM
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Image.h"
#include "tests/render/RenderFixture.h"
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
    // A second peak lies south-south-west, where the opening view of this terrain looks.
    std::ofstream(folder / "peakCoord.txt") << "Niesen\t46.6460000\t7.6520000\t5\t412\n"
                                               "Gantrisch\t46.4300000\t7.4700000\t5\t412\n";
    for (const char* name : {"cityCoord_all.txt", "userCoord.txt", "passCoord.txt", "glacierCoord.txt", "seeCoord.txt",
                             "buildingCoord.txt", "starCoord.txt", "constellationCoord.txt", "linkedStarMesh.txt",
                             "constellationImage.txt"})
      std::ofstream(folder / name).flush();
    // Sky, sprite and moon pictures of the renderer (every moon age draws the same disc).
    rendertest::writeRenderResources(folder);
    for (int age = 0; age < 100; ++age)
      if (age != 3)
        std::filesystem::copy_file(folder / "moon3.png", folder / ("moon" + std::to_string(age) + ".png"),
                                   std::filesystem::copy_options::overwrite_existing);
    platform::Resources::resetSearchPath();
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }

  static Result run(const std::string& script, const std::string& extra = "") {
    const auto& d = dir_->path();
    const auto file = d / "script.txt";
    std::ofstream(file) << script;
    std::string command = "SDL_VIDEODRIVER=offscreen LANGUAGE=en PANORAMA_RESOURCES='" + (d / "resources").string() +
                          ":" + testsupport::repositoryResources().string() + ":" +
                          rendertest::repositoryShaders().string() + "' XDG_DATA_HOME='" +
                          (d / "data").string() + "' XDG_CACHE_HOME='" + (d / "cache").string() +
                          "' XDG_CONFIG_HOME='" + (d / "config").string() + "' '" PANORAMA_PROGRAM "' --script '" +
                          file.string() + "' --lat 46.5 --lon 7.5 --tiles 9 --date 2026-12-13T22:00 " + extra +
                          " 2>&1";
    Result r;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
      char buffer[4096];
      size_t n;
      while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) r.out.append(buffer, n);
      int status = ::pclose(pipe);
      r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::istringstream lines(r.out);
    std::string line;
    while (std::getline(lines, line))
      if (!line.empty() && line[0] == '{') r.states.push_back(nlohmann::json::parse(line, nullptr, false));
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
  auto r = run("key space   # the click that starts the view\n"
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
               "capture " + capture + "\n");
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
  auto r = run("attitude 1.5707964 0 0.5\n"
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

TEST_F(ScriptCommand, UnreadableScriptOrReplayIsAUsageError) {
  struct Case {
    std::string script, extra, message;
  } cases[] = {
      {"wait x\n", "", "line 1: wait needs a number of seconds"},
      {"sensor nowhere.rec\n", "", "cannot read sensor recording"},
      {"state\n", "--replay /nonexistent.rec", "cannot read sensor recording /nonexistent.rec"},
  };
  for (const auto& c : cases) {
    auto r = run(c.script, c.extra);
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    EXPECT_TRUE(r.states.empty());
  }
}
#endif
