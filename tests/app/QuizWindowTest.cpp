// The quiz in the window (SDL's offscreen video driver) on a generated terrain with exactly five
// peaks near the observer, in the opening view: the markers are drawn where their places are and
// a click on the marker of the place asked answers it.
#ifdef PANORAMA_PROGRAM
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Image.h"
#include "terrain/Distance.h"
#include "terrain/TileGrid.h"
#include "tests/render/RenderFixture.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TileFixture.h"

namespace {

class QuizWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new testsupport::TempDir();
    const auto folder = dir_->path() / "resources";
    std::filesystem::create_directories(folder);
    testsupport::writeTerrainAround(folder, 46.5f, 7.5f, 9, [](double x, double y) { return 800 + 0.3 * x + 0.1 * y; });
    std::ofstream(folder / "cityCoord.txt") << "Thun\t46.7580000\t7.6280000\t3\t412\n";
    // Five peaks 3 to 11 km south-south-west, where the opening view of this terrain looks.
    std::ofstream(folder / "peakCoord.txt") << "Peak A\t46.4739000\t7.4898000\t5\t412\n"
                                               "Peak B\t46.4592000\t7.4723000\t5\t412\n"
                                               "Peak C\t46.4380000\t7.4841000\t5\t412\n"
                                               "Peak D\t46.4299000\t7.4410000\t5\t412\n"
                                               "Peak E\t46.4070000\t7.4507000\t5\t412\n";
    rendertest::writeWindowResources(folder);
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }

  // Runs the window with the script; returns the quiz objects of the printed states.
  static std::vector<nlohmann::json> quizStates(const std::string& script, std::string& out,
                                                const std::string& arguments = "") {
    const auto& d = dir_->path();
    const auto file = d / "script.txt";
    std::ofstream(file) << script;
    const auto run = testsupport::runShell(testsupport::programEnvironment(d, d / "resources") +
                                           "'" PANORAMA_PROGRAM "' --script '" + file.string() +
                                           "' --lat 46.5 --lon 7.5 --tiles 9 --date 2026-12-13T22:00 " + arguments);
    out = run.out;
    std::vector<nlohmann::json> states;
    for (const auto& j : run.jsonLines)
      if (j.contains("quiz")) states.push_back(j);
    return states;
  }

  static std::vector<nlohmann::json> quizObjects(const std::vector<nlohmann::json>& states) {
    std::vector<nlohmann::json> quiz;
    for (const auto& j : states) quiz.push_back(j["quiz"]);
    return quiz;
  }

  static testsupport::TempDir* dir_;
};
testsupport::TempDir* QuizWindow::dir_ = nullptr;

TEST_F(QuizWindow, AClickOnTheMarkerOfThePlaceAskedAnswersIt) {
  // First game: the introduction (dismissed with return), then all five markers in the view.
  const std::string start = "key space\nwait 0.5\nkey g\nkey return\nwait 0.5\nstate\n";
  std::string out;
  auto first = quizObjects(quizStates(start, out));
  ASSERT_EQ(first.size(), 1u) << out;
  ASSERT_TRUE(first[0]["active"].get<bool>()) << out;
  EXPECT_TRUE(first[0]["open"].get<bool>());
  EXPECT_EQ(first[0]["text"], "Where is :  Peak A ?") << first[0].dump();  // the program runs in English
  ASSERT_EQ(first[0]["markers"].size(), 5u);
  for (const auto& m : first[0]["markers"]) ASSERT_FALSE(m.is_null()) << first[0].dump();
  // Farther peaks of this row lie no lower in the picture: closer to the horizon on this rising
  // ground, less the earth's curvature, which lowers the farther ones by as much here.
  EXPECT_GE(first[0]["markers"][0]["y"].get<double>(), first[0]["markers"][4]["y"].get<double>());

  // The same game again (five candidates: always the five nearest, in order): a click beside
  // the markers does nothing, a click on marker 1 answers with 15 s left.
  const int x = first[0]["markers"][0]["x"].get<int>(), y = first[0]["markers"][0]["y"].get<int>();
  out.clear();
  auto second =
      quizObjects(quizStates("key space\nwait 0.5\nkey g\nkey return\nwait 0.5\nclick 60 700\nstate\nwait 0.2\nclick " +
                                 std::to_string(x + 3) + " " + std::to_string(y - 3) + "\nstate\nwait 2.5\nstate\n",
                             out));
  ASSERT_EQ(second.size(), 3u) << out;
  EXPECT_TRUE(second[0]["open"].get<bool>()) << out;
  EXPECT_EQ(second[0]["score"], 0);
  EXPECT_FALSE(second[1]["open"].get<bool>()) << out;
  EXPECT_EQ(second[1]["score"], 150 + 25);
  for (const auto& m : second[1]["markers"]) EXPECT_TRUE(m.is_null()) << "every marker vanishes after an answer";
  EXPECT_EQ(second[2]["question"], 1);
  EXPECT_EQ(second[2]["text"], "1/5 score : 175");
}

// Where a place of the fixture lands on screen when the quiz is played on the window's AR table,
// from the desktop tracker's table alone: a 1.2 m × 0.8 m surface 0.8 m ahead of the camera (in
// the direction of its heading) and 0.4 m below it, turned with that heading; the landscape's
// 10 km disc fits its shorter side (1 : 12 500 at zoom 1); a pinhole camera of the view's angles
// whose horizontal field of view spans the aspect-filled picture's width.
struct TableView {
  double yaw, pitch, fovx;  // radians
  double zoom;
  double width, height, pictureWidth, pictureHeight;

  // (east, up, north) metres from the observer on the landscape to screen points.
  std::optional<std::pair<double, double>> project(double east, double up, double north) const {
    const double scale = 0.8 / 10000 * zoom;
    const double h = -yaw;  // the table's turn about the vertical
    const double lx = east * scale, ly = up * scale, lz = -north * scale;
    const double tx = lx * std::cos(h) + lz * std::sin(h), tz = -lx * std::sin(h) + lz * std::cos(h);
    const double p[3] = {0.8 * std::sin(yaw) + tx, -0.4 + ly, -0.8 * std::cos(yaw) + tz};
    const double forward[3] = {std::sin(yaw) * std::cos(pitch), std::sin(pitch), -std::cos(yaw) * std::cos(pitch)};
    const double right[3] = {std::cos(yaw), 0, std::sin(yaw)};
    const double up3[3] = {right[1] * forward[2] - right[2] * forward[1], right[2] * forward[0] - right[0] * forward[2],
                           right[0] * forward[1] - right[1] * forward[0]};
    auto dot = [&](const double* a) { return a[0] * p[0] + a[1] * p[1] + a[2] * p[2]; };
    const double depth = dot(forward);
    if (depth <= 0) return std::nullopt;
    const double fill = std::max(width / pictureWidth, height / pictureHeight);
    const double focal = pictureWidth * fill / 2 / std::tan(fovx / 2);
    return std::make_pair(width / 2 + focal * dot(right) / depth, height / 2 - focal * dot(up3) / depth);
  }
};

TEST_F(QuizWindow, OnTheArTableTheMarkersStandOnTheirPlacesOfTheMiniatureAndFollowItsZoom) {
  const auto picture = dir_->path() / "camera.png";
  const int pictureWidth = 320, pictureHeight = 240;
  std::vector<uint8_t> rgb(static_cast<size_t>(pictureWidth) * pictureHeight * 3, 90);
  ASSERT_TRUE(platform::writePng(picture.string(), rgb.data(), pictureWidth, pictureHeight, 3));
  // The quiz enters table mode; looking 30° down puts the view's centre on the table, where the
  // miniature is placed and the first question opens.
  std::string script = "key space\nwait 0.5\nkey g\nkey return\nwait 0.3\n";
  for (int i = 0; i < 8; ++i) script += "key down\n";
  script += "wait 2\nstate\nwait 0.1\n";
  for (int i = 0; i < 4; ++i) script += "key plus\nwait 0.05\n";
  script += "wait 0.2\nstate\n";
  std::string out;
  const auto states = quizStates(script, out, "--camera-image " + picture.string());
  ASSERT_EQ(states.size(), 2u) << out;
  for (const auto& s : states) {
    ASSERT_EQ(s["ar"]["mode"], "table") << out;
    ASSERT_TRUE(s["ar"]["placed"].get<bool>());
    ASSERT_TRUE(s["quiz"]["on_table"].get<bool>());
    ASSERT_TRUE(s["quiz"]["open"].get<bool>());
  }
  EXPECT_DOUBLE_EQ(states[0]["ar"]["zoom"].get<double>(), 1.0);
  EXPECT_NEAR(states[1]["ar"]["zoom"].get<double>(), 1.48, 1e-4);  // four steps of 0.12

  // The places of the questions, nearest first (five candidates: the five nearest in order).
  const double peaks[5][2] = {
      {46.4739, 7.4898}, {46.4592, 7.4723}, {46.4380, 7.4841}, {46.4299, 7.4410}, {46.4070, 7.4507}};
  auto gridX = [](double lon) {
    return (lon - terrain::kMinLongitude) / terrain::kMapWidth * terrain::kColumns * terrain::kTileWidth;
  };
  auto gridY = [](double lat) {
    return (terrain::kMaxLatitude - lat) / terrain::kMapHeight * terrain::kRows * terrain::kTileHeight;
  };
  auto ground = [&](double lat, double lon) { return 0.3 * gridX(lon) + 0.1 * gridY(lat); };  // less 800 m
  for (const auto& s : states) {
    const auto& r = s["renderer"];
    const TableView view{r["yaw_deg"].get<double>() * M_PI / 180,
                         r["pitch_deg"].get<double>() * M_PI / 180,
                         r["fovx_deg"].get<double>() * M_PI / 180,
                         s["ar"]["zoom"].get<double>(),
                         s["ar"]["view"][0].get<double>(),
                         s["ar"]["view"][1].get<double>(),
                         pictureWidth,
                         pictureHeight};
    int onScreen = 0;
    for (int q = 0; q < 5; ++q) {
      SCOPED_TRACE("zoom " + std::to_string(view.zoom) + ", marker " + std::to_string(q));
      const double east = (gridX(peaks[q][1]) - gridX(7.5)) * terrain::gridMetresPerPixelX();
      const double north = (gridY(46.5) - gridY(peaks[q][0])) * terrain::gridMetresPerPixelY();
      const auto expected = view.project(east, ground(peaks[q][0], peaks[q][1]) - ground(46.5, 7.5), north);
      const auto& marker = s["quiz"]["markers"][q];
      const bool visible = expected && expected->first > 0 && expected->first < view.width && expected->second > 0 &&
                           expected->second < view.height;
      if (!visible) continue;
      ++onScreen;
      ASSERT_FALSE(marker.is_null()) << s["quiz"].dump();
      EXPECT_NEAR(marker["x"].get<double>(), expected->first, 6) << s["quiz"].dump();
      EXPECT_NEAR(marker["y"].get<double>(), expected->second, 6) << s["quiz"].dump();
    }
    EXPECT_GE(onScreen, 1) << s["quiz"].dump() << s["ar"].dump();
  }
}

}  // namespace
#endif
