// The label layouts from the command line and in the window, on a small generated terrain with
// three summits ahead: `--snapshot … --label-layout skyline|focus --labels-json` (each label's
// text box and prominence), the key that switches the layout in the window and stores it, and the
// refusal of a layout no reader knows, as an option or as a stored setting.
#ifdef PANORAMA_PROGRAM
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "terrain/TileGrid.h"
#include "tests/render/RenderFixture.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TileFixture.h"

namespace {

constexpr int kW = 640, kH = 360;

struct Summit {
  const char* name;
  double lat, lon, metres;
  int prominence;
};
// North of the observer (46.5° N 7.5° E), 5 to 6 km away within ±14° (the frame is 45° wide), on
// 700 m ground.
constexpr Summit kSummits[] = {{"Westhorn", 46.545, 7.485, 1700, 900},
                               {"Mittelhorn", 46.552, 7.5, 2300, 1500},
                               {"Osthorn", 46.54, 7.515, 1500, 700}};

double gridX(double lon) {
  return (lon - terrain::kMinLongitude) / terrain::kMapWidth * terrain::kColumns * terrain::kTileWidth;
}
double gridY(double lat) {
  return (terrain::kMaxLatitude - lat) / terrain::kMapHeight * terrain::kRows * terrain::kTileHeight;
}

class LabelLayoutCommand : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new testsupport::TempDir();
    const auto folder = dir_->path() / "resources";
    std::filesystem::create_directories(folder);
    // Cones steeper than the lines of sight, and a 30 m knoll under the observer.
    const double ox = gridX(7.5), oy = gridY(46.5);
    testsupport::writeTerrainAround(folder, 46.5f, 7.5f, 9, [=](double x, double y) {
      double h = 700 + 30 * std::exp(-((x - ox) * (x - ox) + (y - oy) * (y - oy)) / 200.0);
      for (const auto& s : kSummits)
        h = std::max(h, 700 + (s.metres - 700) - 37 * std::hypot(x - gridX(s.lon), y - gridY(s.lat)));
      return h;
    });
    std::ofstream peaks(folder / "peakCoord.txt");
    for (const auto& s : kSummits)
      peaks << s.name << "\t" << s.lat << "\t" << s.lon << "\t3\t"
            << terrain::tileNumberAt(static_cast<float>(s.lat), static_cast<float>(s.lon)) << "\t" << s.prominence
            << (std::string(s.name) == "Mittelhorn" ? "\tMittlerer Horn" : "") << "\n";
    rendertest::writeWindowResources(folder);
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static std::string path(const std::string& name) { return (dir_->path() / name).string(); }

  static testsupport::ProgramOutput run(const std::string& arguments, const std::string& home = "") {
    const auto d = home.empty() ? dir_->path() : std::filesystem::path(home);
    return testsupport::runShell(testsupport::programEnvironment(d, dir_->path() / "resources") +
                                 "'" PANORAMA_PROGRAM "' --lat 46.5 --lon 7.5 --tiles 9 --date 2026-07-01T12:00 " +
                                 arguments + " 2>&1");
  }
  static nlohmann::json snapshotLabels(const std::string& layout) {
    const std::string json = path(layout + ".json");
    const auto r =
        run("--snapshot " + path(layout + ".png") + " --width " + std::to_string(kW) + " --height " +
            std::to_string(kH) + " --yaw 0 --pitch 8 --kind peak --label-layout " + layout + " --labels-json " + json);
    EXPECT_EQ(r.status, 0) << r.out;
    std::ifstream in(json);
    return nlohmann::json::parse(in);
  }

  static testsupport::TempDir* dir_;
};
testsupport::TempDir* LabelLayoutCommand::dir_ = nullptr;

TEST_F(LabelLayoutCommand, TheSkylineNamesEverySummitWithItsBoxAndProminence) {
  const auto out = snapshotLabels("skyline");
  EXPECT_EQ(out["label_layout"], "skyline");
  std::set<std::string> names;
  std::vector<std::array<double, 4>> boxes;
  for (const auto& l : out["labels"]) {
    names.insert(l["name"].get<std::string>());
    const auto box = l["box"].get<std::array<double, 4>>();
    EXPECT_GE(box[0], 0);
    EXPECT_GE(box[1], 0);
    EXPECT_LE(box[2], kW);
    EXPECT_LE(box[3], kH);
    // The box stands above the summit, over its leader.
    EXPECT_LE(box[3], l["y"].get<double>());
    EXPECT_LE(box[0], l["x"].get<double>());
    EXPECT_GE(box[2], l["x"].get<double>());
    EXPECT_EQ(l["text"].get<std::string>().rfind(l["name"].get<std::string>(), 0), 0u) << l["text"];
    for (const auto& s : kSummits) {
      if (l["name"] == s.name) {
        EXPECT_EQ(l["prominence_m"].get<double>(), s.prominence);
      }
    }
    for (const auto& other : boxes)
      EXPECT_FALSE(box[0] < other[2] && other[0] < box[2] && box[1] < other[3] && other[1] < box[3]) << l["name"];
    boxes.push_back(box);
  }
  EXPECT_EQ(names, (std::set<std::string>{"Westhorn", "Mittelhorn", "Osthorn"}));
}

TEST_F(LabelLayoutCommand, TheFanKeepsItsLabelsAndGainsTheirBoxes) {
  const auto out = snapshotLabels("focus");
  EXPECT_EQ(out["label_layout"], "focus");
  ASSERT_FALSE(out["labels"].empty());
  for (const auto& l : out["labels"]) {
    const auto box = l["box"].get<std::array<double, 4>>();
    // A fan label starts at its place and runs out from it: the place lies on its box's edge.
    EXPECT_LT(box[0], box[2]);
    EXPECT_LT(box[1], box[3]);
    EXPECT_NEAR(std::clamp(l["x"].get<double>(), box[0], box[2]), l["x"].get<double>(), 2.0);
    EXPECT_FALSE(l["prominence_m"].is_null());
    EXPECT_FALSE(l.contains("text"));
  }
}

TEST_F(LabelLayoutCommand, TheKeySwitchesTheLayoutInTheWindowAndTheChoiceLasts) {
  const std::string home = path("window-home");
  std::ofstream(path("script.txt")) << "key space\nwait 1.5\nstate\nwait 0.2\nkey l\nwait 0.5\nstate\n";
  auto r = run("--script " + path("script.txt"), home);
  ASSERT_EQ(r.status, 0) << r.out;
  std::vector<nlohmann::json> states;
  for (const auto& j : r.jsonLines)
    if (j.contains("label_layout")) states.push_back(j);
  ASSERT_EQ(states.size(), 2u) << r.out;
  EXPECT_EQ(states[0]["label_layout"], "focus");
  EXPECT_EQ(states[1]["label_layout"], "skyline");
  std::set<std::string> names;
  for (const auto& l : states[1]["labels"]) names.insert(l["name"].get<std::string>());
  EXPECT_EQ(names, (std::set<std::string>{"Westhorn", "Mittelhorn", "Osthorn"}));
  EXPECT_EQ(states[1]["action"], "Skyline");

  // The next panorama opens with the skyline, until the key switches back.
  std::ofstream(path("script.txt")) << "key space\nwait 1.5\nstate\nwait 0.2\nkey l\nwait 0.5\nstate\n";
  r = run("--script " + path("script.txt"), home);
  states.clear();
  for (const auto& j : r.jsonLines)
    if (j.contains("label_layout")) states.push_back(j);
  ASSERT_EQ(states.size(), 2u) << r.out;
  EXPECT_EQ(states[0]["label_layout"], "skyline");
  EXPECT_EQ(states[1]["label_layout"], "focus");
}

TEST_F(LabelLayoutCommand, ALayoutNoReaderKnowsIsRefusedWithStatusTwo) {
  const std::string png = path("refused.png");
  auto r = run("--snapshot " + png + " --label-layout sideways");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.out.find("--label-layout must be focus or skyline (not 'sideways')"), std::string::npos) << r.out;
  EXPECT_FALSE(std::filesystem::exists(png));

  // A stored setting out of range: every command says which and where, and stops.
  const std::string home = path("bad-setting");
  std::filesystem::create_directories(home + "/data/panorama");
  std::ofstream(home + "/data/panorama/userSetting.plist")
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>LABEL_LAYOUT</key>"
         "<integer>7</integer></dict></plist>\n";
  for (const std::string& command : {"--snapshot " + png, std::string("--load-only --json")}) {
    r = run(command, home);
    EXPECT_EQ(r.status, 2) << command;
    EXPECT_NE(r.out.find("the setting LABEL_LAYOUT in"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("is 7: it must be 0 (the focus fan of labels) or 1 (the skyline)"), std::string::npos)
        << r.out;
  }
  EXPECT_FALSE(std::filesystem::exists(png));
}

}  // namespace
#endif
