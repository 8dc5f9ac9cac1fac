// Finding a place inside an open panorama, in the real window (SDL's offscreen video driver) on the
// manual clock: search by name puts the panorama in search mode on the place and F leaves it; the
// map raises the observer, turns the view towards a clicked point, and a click on a place's marker
// searches that place; closing the map brings the altitude back.
#ifdef PANORAMA_PROGRAM
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/Image.h"
#include "tests/render/RenderFixture.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TileFixture.h"

namespace {

constexpr double kLatitude = 46.5, kLongitude = 7.5;
// The taps on the map fall 0.1° (7.7 km) east of the observer, inside the view's 13 km: the peak
// due east lies 3.8 km away, another one south-west.
constexpr double kTapEast = 0.1;
// Points per degree of longitude on the map: a 470 × 302 map fills the 720-point height, 1120.5
// points for the 4.6° of the area.
constexpr double kMapPointsPerDegree = 720.0 * 470 / 302 / 4.6;

class PanoramaFinder : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new testsupport::TempDir();
    const auto folder = dir_->path() / "resources";
    std::filesystem::create_directories(folder);
    testsupport::writeTerrainAround(folder, kLatitude, kLongitude, 9,
                                    [](double x, double y) { return 800 + 0.3 * x + 0.1 * y; });
    std::ofstream(folder / "peakCoord.txt") << "West peak\t46.4500000\t7.4500000\t5\t412\n"
                                               "East peak\t46.5000000\t7.5500000\t5\t412\n"
                                               "Far peak\t47.5000000\t9.5000000\t5\t0\n";  // tile 0: not loaded
    std::ofstream(folder / "cityCoord.txt") << "Thun\t46.7580000\t7.6280000\t3\t412\n";
    std::vector<uint8_t> map(470 * 302 * 3, 120);
    platform::writePng(folder / "swiss_map.png", map.data(), 470, 302, 3);
    rendertest::writeWindowResources(folder);
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }

  // The panorama at the observer, started, then `script`; the printed states.
  static std::vector<nlohmann::json> run(const std::string& script, std::string* out = nullptr) {
    const auto& d = dir_->path();
    const auto file = d / "script.txt";
    std::ofstream(file) << "key space\nwait 1.5\n" << script;
    const auto r = testsupport::runShell(testsupport::programEnvironment(d, d / "resources") +
                                         "'" PANORAMA_PROGRAM "' --script '" + file.string() +
                                         "' --lat 46.5 --lon 7.5 --tiles 9 --date 2026-06-13T12:00");
    EXPECT_EQ(r.status, 0) << r.out;
    if (out) *out = r.out;
    return r.jsonLines;
  }

  static const nlohmann::json* marker(const nlohmann::json& state, const std::string& name) {
    for (const auto& m : state["finder"]["markers"])
      if (m["name"] == name) return &m;
    return nullptr;
  }

  static std::string click(double x, double y) {
    char text[64];
    std::snprintf(text, sizeof text, "click %.0f %.0f\nwait 0.3\n", x, y);
    return text;
  }

  static double yawDifference(double a, double b) { return std::fmod(a - b + 540.0, 360.0) - 180.0; }

  static testsupport::TempDir* dir_;
};
testsupport::TempDir* PanoramaFinder::dir_ = nullptr;

}  // namespace

TEST_F(PanoramaFinder, ASearchedPlaceIsTheOnlyLabelUntilSearchIsPressedAgain) {
  std::string out;
  const auto states =
      run("key f\nwait 0.3\ntype EAST\nwait 0.3\nstate\nwait 0.1\n"  // the search screen over the neighbours
          "key return\nwait 0.5\nstate\nwait 0.1\n"                  // the first result chosen
          "key left\nwait 0.5\nstate\nwait 0.1\n"                    // turned away: the arrow shows the way
          "key f\nwait 0.5\nstate\n",                                // search mode left
          &out);
  ASSERT_EQ(states.size(), 4u) << out;

  const auto& screen = states[0]["finder"];
  EXPECT_EQ(screen["screen"], "search");
  EXPECT_TRUE(screen["use_neighbours"].get<bool>());
  EXPECT_EQ(screen["results"], nlohmann::json::array({"East peak"}));  // case ignored, the other peak not listed

  const auto& searched = states[1];
  EXPECT_EQ(searched["finder"]["screen"], "");
  EXPECT_TRUE(searched["search"]["mode"].get<bool>());
  EXPECT_EQ(searched["search"]["record0"]["name"], "East peak");
  EXPECT_EQ(searched["search"]["record0"]["index"], 2);
  EXPECT_NEAR(searched["search"]["record0"]["azimuth_deg"].get<double>(), 90, 1.5);
  EXPECT_EQ(searched["action"], "Search mode");
  for (const auto& label : searched["labels"]) EXPECT_EQ(label["name"], "East peak");

  const auto& turned = states[2];
  EXPECT_TRUE(turned["search"]["mode"].get<bool>());
  EXPECT_TRUE(turned["search"]["arrow"]["visible"].get<bool>());
  EXPECT_EQ(turned["action"], "Search mode");  // stays while search mode lasts

  const auto& left = states[3];
  EXPECT_FALSE(left["search"]["mode"].get<bool>());
  EXPECT_FALSE(left["search"]["arrow"]["visible"].get<bool>());
  EXPECT_EQ(left["action"], "");
}

TEST_F(PanoramaFinder, TheSwitchSearchesThePlaceFileBeyondTheNeighbours) {
  std::string out;
  // The switch: the 120-point button at the right end above the 600-point list centred in the window.
  const auto states =
      run("key f\nwait 0.3\ntype FAR\nwait 0.3\nstate\nwait 0.1\n"
          "click 880 40\nwait 0.3\nstate\nwait 0.1\n"
          "key return\nwait 0.5\nstate\n",
          &out);
  ASSERT_EQ(states.size(), 3u) << out;
  EXPECT_TRUE(states[0]["finder"]["use_neighbours"].get<bool>());
  EXPECT_EQ(states[0]["finder"]["results"], nlohmann::json::array());  // not in the loaded area
  EXPECT_FALSE(states[1]["finder"]["use_neighbours"].get<bool>());
  EXPECT_EQ(states[1]["finder"]["results"], nlohmann::json::array({"Far peak"}));
  const auto& searched = states[2];
  EXPECT_TRUE(searched["search"]["mode"].get<bool>());
  EXPECT_EQ(searched["search"]["record0"]["name"], "Far peak");
  EXPECT_EQ(searched["search"]["record0"]["index"], 3);
  // Beyond the view's distance a searched place is drawn faint.
  EXPECT_NEAR(searched["search"]["record0"]["visibility"].get<double>(), 0.8, 1e-6);
}

TEST_F(PanoramaFinder, MovingTheObserverLeavesSearchMode) {
  std::string out;
  const auto states =
      run("key f\nwait 0.3\ntype east\nwait 0.3\nkey return\nwait 0.5\nstate\nwait 0.1\n"
          "doubleclick 640 360\nwait 2.5\nstate\n",  // the flight to the centre point and the move there
          &out);
  ASSERT_EQ(states.size(), 2u) << out;
  EXPECT_TRUE(states[0]["search"]["mode"].get<bool>());
  const auto& moved = states[1];
  EXPECT_GT(std::hypot(moved["latitude"].get<double>() - kLatitude, moved["longitude"].get<double>() - kLongitude),
            1e-3)
      << moved.dump();
  EXPECT_FALSE(moved["search"]["mode"].get<bool>());
  EXPECT_NE(moved["action"], "Search mode");
}

TEST_F(PanoramaFinder, AClickOnTheMapTurnsTheViewAndClosingItBringsTheAltitudeBack) {
  std::string out;
  const auto opened = run("state\nwait 0.1\nkey c\nwait 0.3\nstate\n", &out);
  ASSERT_EQ(opened.size(), 2u) << out;
  const double altitude = opened[0]["altitude_m"].get<double>();
  EXPECT_LT(altitude, 5000);
  const auto& map = opened[1];
  EXPECT_EQ(map["finder"]["screen"], "map");
  EXPECT_TRUE(map["search"]["map_open"].get<bool>());
  EXPECT_DOUBLE_EQ(map["altitude_m"].get<double>(), 35000);
  const auto& markers = map["finder"]["markers"];
  ASSERT_GE(markers.size(), 2u) << map.dump();
  EXPECT_EQ(markers[0]["name"], "Center");
  EXPECT_EQ(markers[0]["index"], -2);
  EXPECT_EQ(markers[1]["name"], "Me");
  EXPECT_EQ(markers[1]["index"], -1);
  EXPECT_EQ(markers[1]["image"], "me");
  const double meX = markers[1]["x"].get<double>(), meY = markers[1]["y"].get<double>();

  // A click east of the observer, on its row of the map.
  const auto states = run("key c\nwait 0.3\n" + click(meX + kTapEast * kMapPointsPerDegree, meY) +
                              "state\nwait 0.1\nkey escape\nwait 0.3\nstate\n",
                          &out);
  ASSERT_EQ(states.size(), 2u) << out;
  const auto& tapped = states[0];
  EXPECT_NEAR(yawDifference(tapped["yaw_deg"].get<double>(), 90), 0, 2);
  EXPECT_EQ(tapped["finder"]["screen"], "map");
  ASSERT_NE(marker(tapped, "East peak"), nullptr) << out;  // the places on that heading
  EXPECT_EQ(marker(tapped, "West peak"), nullptr);
  const auto& closed = states[1];
  EXPECT_EQ(closed["finder"]["screen"], "");
  EXPECT_FALSE(closed["search"]["map_open"].get<bool>());
  EXPECT_NEAR(closed["altitude_m"].get<double>(), altitude, 1e-3);
  EXPECT_NEAR(closed["renderer"]["altitude_m"].get<double>(), altitude, 1e-3);
  EXPECT_NEAR(yawDifference(closed["yaw_deg"].get<double>(), 90), 0, 2);
  EXPECT_FALSE(closed["search"]["mode"].get<bool>());
}

TEST_F(PanoramaFinder, AClickOnAPlaceMarkerSearchesThatPlace) {
  std::string out;
  const auto opened = run("key c\nwait 0.3\nstate\n", &out);
  ASSERT_EQ(opened.size(), 1u) << out;
  const auto& me = opened[0]["finder"]["markers"][1];
  const std::string tap = click(me["x"].get<double>() + kTapEast * kMapPointsPerDegree, me["y"].get<double>());
  const auto tapped = run("state\nwait 0.1\nkey c\nwait 0.3\n" + tap + "state\n", &out);
  ASSERT_EQ(tapped.size(), 2u) << out;
  const auto* peak = marker(tapped[1], "East peak");
  ASSERT_NE(peak, nullptr) << tapped[1].dump();

  const auto states = run(
      "key c\nwait 0.3\n" + tap + click((*peak)["x"].get<double>(), (*peak)["y"].get<double>()) + "wait 0.3\nstate\n",
      &out);
  ASSERT_EQ(states.size(), 1u) << out;
  const auto& searched = states[0];
  EXPECT_EQ(searched["finder"]["screen"], "");
  EXPECT_TRUE(searched["search"]["mode"].get<bool>());
  EXPECT_EQ(searched["search"]["record0"]["name"], "East peak");
  EXPECT_EQ(searched["action"], "Search mode");
  EXPECT_NEAR(searched["altitude_m"].get<double>(), tapped[0]["altitude_m"].get<double>(), 1e-3);
}
#endif
